#pragma once
// What game logic asks of the renderer (Logic/Services.h): the player model index, written as it
// is or through the selector table. The engine object installs one when both systems exist.

#include "Graphics/Graphics.h"

#include "Logic/Services.h"

class LogicRendererService final : public Logic::IRendererService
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
};
