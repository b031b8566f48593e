#pragma once
// What game logic asks of the renderer (Logic/Services.h): the player model index, written as it
// is or through the selector table, and for the light effects the lights of an object's model and
// the darkened level. The engine object installs one when both systems exist; header-only so that
// the renderer does not link game logic.

#include "Graphics/Graphics.h"

#include "Logic/Services.h"

class LogicRendererService final : public Logic::IRendererService, public Logic::ILightService
{
public:
    void WritePlayerModel(int32_t index) override
    {
        if (GraphicsEngine* renderer = GetGraphicsEngine())
            renderer->WritePlayerModel(index);
    }
    void SetPlayerModel(int32_t selector) override
    {
        if (GraphicsEngine* renderer = GetGraphicsEngine())
            renderer->SetPlayerModel(selector);
    }

    void SetModelLights(Engine::Object& object, bool on) override
    {
        if (GraphicsEngine* renderer = GetGraphicsEngine())
            renderer->SetModelLights(&object, on);
    }
    void SetDarkenLevel(bool on) override
    {
        if (GraphicsEngine* renderer = GetGraphicsEngine())
            renderer->darkenLevel = on;
    }
};
