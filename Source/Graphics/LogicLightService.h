#pragma once
// What game logic's light effects ask of the renderer (Logic/BehaviourServices.h): the lights of
// an object's model and the darkened level. The engine object installs one when both systems
// exist; header-only so that the renderer does not link game logic.

#include "Graphics/Graphics.h"

#include "Logic/BehaviourServices.h"

class LogicLightService final : public Logic::ILightService
{
public:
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
