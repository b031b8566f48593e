#pragma once
// A small physics world for tests: a factory (for the creators), the event manager and one
// physics system, plus hand-made objects with bodies and shapes that the factory does not know.
// Everything is taken down in the game's order: objects and bodies, the system, the factory,
// the event manager.

#include "Physics/Body.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/Primitive.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PhysicsTest
{
    // Makes a shape of class T with the given size, role and solid flag (body not yet set).
    template <class T>
    T* Shape(const D3DXVECTOR3& halfExtents, int32_t role, bool solid, const D3DXVECTOR3& offset = {})
    {
        T* p = new T();
        p->m_halfExtents = halfExtents;
        p->m_extentsRead[0] = halfExtents.x;
        p->m_role = role;
        p->m_solid = solid;
        p->m_geometry.localOffset = offset;
        return p;
    }

    // An object and its body, owned together; the body is deleted first, as the factory does.
    struct Thing
    {
        std::unique_ptr<Engine::Object> object;
        Physics::Body* body = nullptr;

        ~Thing()
        {
            if (object && body)
                object->m_components.clear();
            delete body;
        }
    };

    inline std::unique_ptr<Thing> MakeThing(const std::string& name, const D3DXVECTOR3& position, float mass)
    {
        auto t = std::make_unique<Thing>();
        t->object = std::make_unique<Engine::Object>(name);
        t->object->m_position = position;
        t->object->m_scale = D3DXVECTOR3(1, 1, 1);
        t->object->m_right = D3DXVECTOR3(1, 0, 0);
        t->object->m_up = D3DXVECTOR3(0, 1, 0);
        t->body = new Physics::Body(t->object.get());
        t->body->SetMass(mass);
        t->object->AddComponent(t->body);
        return t;
    }

    inline Physics::Primitive* Attach(Thing& t, Physics::Primitive* p)
    {
        t.body->AddPrimitive(p);
        ++t.body->m_primitiveCount;
        return p;
    }

    // Makes the thing's body the player's, as the "PlayerCollisionBox" shape does.
    inline void MakePlayer(Thing& t)
    {
        t.body->m_isPlayer = true;
        t.body->m_playerState = new Physics::PlayerContactState();
        t.body->m_playerState->body = t.body;
    }

    // Records the collision events physics sends, in order.
    struct EventLog
    {
        struct Seen
        {
            std::string type;
            uint32_t id = 0;
            uint32_t otherId = 0;
            bool began = false;
            D3DXVECTOR3 vector;
        };

        void Listen()
        {
            Engine::Listen(this, &EventLog::OnPayload, Engine::ActorEnvironmentCollision::Type);
            Engine::Listen(this, &EventLog::OnPayload, Engine::PlayerTriggerEnvironment::Type);
            Engine::Listen(this, &EventLog::OnPayload, Engine::ActorActorCollision::Type);
            Engine::Listen(this, &EventLog::OnTrigger, Engine::TriggerCollision::Type);
        }

        bool OnPayload(Engine::BaseEvent* e)
        {
            const auto* p = dynamic_cast<const Engine::CollisionPayload*>(e);
            seen.push_back({e->GetType().GetText(), p->m_id, p->m_otherId, p->m_began, {p->m_vector[0], p->m_vector[1], p->m_vector[2]}});
            return true;
        }

        bool OnTrigger(Engine::BaseEvent* e)
        {
            const auto* t = static_cast<const Engine::TriggerCollision*>(e);
            seen.push_back({e->GetType().GetText(), t->m_id, 0, t->m_began, {}});
            return true;
        }

        // The events of one type, and clears the log.
        std::vector<Seen> Take()
        {
            std::vector<Seen> out;
            out.swap(seen);
            return out;
        }

        std::vector<Seen> seen;
    };

    class World : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Engine::g_factory = new Engine::Factory();
            system = new Physics::System();
            Engine::g_physics = system;
            system->Initialize();
        }

        void TearDown() override
        {
            // Bodies go before their system, as the factory's clearing does.
            things.clear();
            delete system;
            system = nullptr;
            Engine::g_physics = nullptr;
            delete Engine::g_factory;
            Engine::g_factory = nullptr;
            Engine::EventManager::Destroy();
        }

        // A thing of the test's own (the factory does not know it), not yet registered.
        Thing& Add(const std::string& name, const D3DXVECTOR3& position, float mass)
        {
            things.push_back(MakeThing(name, position, mass));
            return *things.back();
        }

        void Register(Thing& t) { EXPECT_TRUE(system->AddComponent(t.body)); }

        // A kinematic level box (an "ExtentsDefinedBox"), registered.
        Thing& LevelBox(const std::string& name, const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents)
        {
            Thing& t = Add(name, position, 0.0f);
            Attach(t, Shape<Physics::AABox>(halfExtents, Physics::EnvironmentRole, true));
            Register(t);
            return t;
        }

        // An enemy-style actor box, registered.
        Thing& ActorBox(const std::string& name, const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents, float mass)
        {
            Thing& t = Add(name, position, mass);
            Attach(t, Shape<Physics::Box>(halfExtents, Physics::ActorRole, true));
            Register(t);
            return t;
        }

        // A trigger sphere, registered.
        Thing& TriggerSphere(const std::string& name, const D3DXVECTOR3& position, float radius)
        {
            Thing& t = Add(name, position, 0.0f);
            Attach(t, Shape<Physics::Sphere>({radius, radius, radius}, Physics::TriggerRole, false));
            Register(t);
            return t;
        }

        // The player as the "PlayerCollisionBox" shape makes it, registered.
        Thing& Player(const std::string& name, const D3DXVECTOR3& position, const D3DXVECTOR3& box, const D3DXVECTOR3& trigger)
        {
            Thing& t = Add(name, position, 100.0f);
            Attach(t, Shape<Physics::PlayerBox>(box, Physics::PlayerBoxRole, true, {0, 0, 0.5f * box.z}));
            Attach(t, Shape<Physics::PlayerTriggerBox>(trigger, Physics::PlayerTriggerRole, false));
            MakePlayer(t);
            Register(t);
            return t;
        }

        void Steps(int count)
        {
            for (int i = 0; i < count; ++i)
                system->Step(Physics::System::StepSeconds);
        }
        void LevelState(int32_t state) { Engine::Send<Engine::LevelState>(state); }

        Physics::System* system = nullptr;
        std::vector<std::unique_ptr<Thing>> things;
    };
}
