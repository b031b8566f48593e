#pragma once
// A logic component: a piece of a level object that game logic updates every running frame.
//
// The seven component operations come first, then Update (dt in seconds) and one more slot that
// every logic component leaves empty and nothing calls. Game logic lists every logic component
// but the player's and updates them in list order; the player component is updated last, by the
// system itself (GameLogic.h).

#include "Engine/Component.h"

namespace Logic
{
    class IGameLogicComponent : public Engine::IComponent
    {
    public:
        explicit IGameLogicComponent(Engine::Object* owner) : Engine::IComponent(owner) {}
        virtual void Update(float dt) = 0;
        virtual void Unused(int) {} // nothing calls it
        ~IGameLogicComponent() override = default;

        using Engine::IComponent::Unused;
    };
}
