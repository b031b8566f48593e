#pragma once
// A level fixture that steps real physics: the physics system is made before game logic and
// destroyed after it, and Frames runs frames as the engine does.

#include "Physics/PhysicsSystem.h"

#include "Engine/Globals.h"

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

        std::unique_ptr<Physics::System> physics;
    };
}
