#pragma once
// A level fixture that steps real physics: the physics system is made before game logic and
// destroyed after it, and Frames runs frames as the engine does.

#include "Physics/PhysicsSystem.h"

#include "Engine/Globals.h"

#include <functional>
#include <memory>

namespace LogicTest
{
    template <class Fixture>
    class WithPhysics : public Fixture
    {
    protected:
        static constexpr float kDt = 1.0f / 60.0f;

        void MakeSystemsBeforeLogic() override
        {
            physics = std::make_unique<Physics::System>();
            Engine::g_physics = physics.get();
            physics->Initialize();
        }
        void DestroySystemsAfterLogic() override
        {
            physics.reset();
            Engine::g_physics = nullptr;
        }

        // Each frame: the factory's pending work, then physics, then logic.
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                this->factory->Update();
                physics->Update(kDt);
                this->logic->Update(kDt);
            }
        }

        // Runs frames until the condition holds, at most `limit`; whether it came to hold.
        bool Until(const std::function<bool()>& condition, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                Frames(1);
                if (condition())
                    return true;
            }
            return false;
        }

        std::unique_ptr<Physics::System> physics;
    };
}
