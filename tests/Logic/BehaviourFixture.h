/*
 * Lets tests build agents from JSON, run their behaviours and read back what those asked of the
 * lights and quad particle systems. SetUp points two slots of the global services table at fakes
 * owned by the fixture, and TearDown empties them again. The free functions make component sources
 * for a level description. Once that level is loaded, the lookups go from an object's name to its
 * agent, behaviour, movement or body.
 */
#pragma once
// A level fixture for the behaviours: fakes of the lights and the quad particle systems beside
// the player's fakes, real bodies on demand, and helpers to build agents and reach their behaviours.

#include "LevelFixture.h"

#include "Logic/AIB.h"
#include "Logic/Agent.h"
#include "Logic/Movement.h"
#include "Logic/Services.h"

#include "Physics/Body.h"
#include "Physics/Primitive.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LogicTest
{
    class FakeLights : public Logic::ILightService
    {
    public:
        void SetModelLights(Engine::Object& object, bool on) override { modelLights.push_back({object.GetId(), on}); }
        void SetDarkenLevel(bool on) override { darken.push_back(on); }
        std::vector<std::pair<uint32_t, bool>> modelLights;
        std::vector<bool> darken;
    };

    struct FakeQuad
    {
        D3DXVECTOR3 position, direction;
        uint32_t flags = 0, duration = 0;
        std::string preset;
        bool alive = true;
        bool killed = false;
    };

    // Records are kept after a kill, so a test can still inspect them by id. Kill() leaves `alive`
    // as it was: a test clears that flag itself to play a system that has run out.
    class FakeQuads : public Logic::IQuadParticleService
    {
    public:
        Particles::SystemId AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t flags,
                                          uint32_t duration, const char* preset) override
        {
            auto quad = std::make_unique<FakeQuad>();
            *quad = FakeQuad{position, direction, flags, duration, preset ? preset : ""};
            // Each record has its own allocation, so a pointer from Of() stays good when a later
            // add makes the vector grow.
            systems.push_back(std::move(quad));
            return systems.size(); // the id: the record's place, counted from 1
        }
        bool IsAlive(Particles::SystemId s) override { return Of(s)->alive; }
        void SetPosition(Particles::SystemId s, const D3DXVECTOR3& p) override { Of(s)->position = p; }
        void Kill(Particles::SystemId s) override
        {
            // Fails the test when code kills a system it should have found dead through IsAlive().
            EXPECT_TRUE(Of(s)->alive) << "a deleted system was touched";
            Of(s)->killed = true;
        }

        // Id 0 or an id never handed out makes at() throw, so a bad handle cannot read some other
        // record.
        FakeQuad* Of(Particles::SystemId s) { return systems.at(s - 1).get(); }

        std::vector<std::unique_ptr<FakeQuad>> systems;
    };

    // With `sounds` left null the field is omitted altogether, rather than written as a JSON null.
    inline Builder::ComponentSource AgentWith(nlohmann::json behaviour, nlohmann::json sounds = nullptr, bool lethal = false)
    {
        nlohmann::json fields = {{"lethal", lethal}, {"behaviour", std::move(behaviour)}};
        if (!sounds.is_null())
            fields["sounds"] = std::move(sounds);
        return {"Agent", fields};
    }

    inline Builder::ComponentSource MovementSource() { return {"Movement", nlohmann::json::object()}; }

    // The sound table entry of a state word, and the key a voice knows the file by.
    inline nlohmann::json Sound(const char* file, const char* state) { return {{"file", file}, {"state", state}}; }
    inline uint32_t Key(const char* file) { return Engine::Hash(file); }

    class BehaviourFixture : public LevelFixture
    {
    protected:
        void SetUp() override
        {
            LevelFixture::SetUp();
            // InstalledFakes assigns the whole services table and names only four services, so
            // these two must be filled in after it has been set up.
            Logic::GetServices().lights = &lights;
            Logic::GetServices().quads = &quads;
        }
        void TearDown() override
        {
            // The base goes first, so whatever it tears down can still reach both fakes through
            // the table.
            LevelFixture::TearDown();
            Logic::GetServices().lights = nullptr;
            Logic::GetServices().quads = nullptr;
        }

        Logic::Agent* AgentOf(const char* name) const
        {
            Engine::Object* object = Find(name);
            return object ? object->GetComponentAs<Logic::Agent>(Logic::Agent::Family) : nullptr;
        }
        // Null also when the agent runs a behaviour of another type, so check the result before
        // using it.
        template <class T>
        T* Behaviour(const char* name) const
        {
            Logic::Agent* agent = AgentOf(name);
            return agent ? dynamic_cast<T*>(agent->GetBehaviour()) : nullptr;
        }
        Logic::Movement* MovementOf(const char* name) const
        {
            Engine::Object* object = Find(name);
            return object ? object->GetComponentAs<Logic::Movement>(Logic::Movement::Family) : nullptr;
        }
        // Needs a loaded level with an object named "Player": the lookup is dereferenced
        // unchecked.
        Engine::Object& PlayerObject() const { return *Find("Player"); }
        // Writes the table directly, without the collision event that would normally do it.
        void SetTrigger(const char* name, int32_t value) { logic->m_triggers.Set(Id(name), value); }

        // A physics body with one box of these half extents, put on the object in place of any
        // body it has (the factory deletes it with the object). Not registered with physics:
        // these tests step no physics.
        Physics::Body* GiveBody(const char* name, float mass, D3DXVECTOR3 halfExtents)
        {
            TakeBody(name);
            Engine::Object* object = Find(name);
            auto* body = new Physics::Body(object);
            body->SetMass(mass);
            auto* box = new Physics::Box();
            box->m_halfExtents = halfExtents;
            body->AddPrimitive(box);
            body->m_primitiveCount = 1;
            object->AddComponent(body);
            return body;
        }
        // Pointers got earlier from GiveBody() or BodyOf() dangle after this. An object without a
        // body is left unchanged, but the object itself must exist.
        void TakeBody(const char* name)
        {
            Engine::Object* object = Find(name);
            auto it = object->m_components.find(Physics::BodyFamily());
            if (it == object->m_components.end())
                return;
            // The map holds plain pointers, so erasing the entry alone would leak the body.
            delete it->second;
            object->m_components.erase(it);
        }
        Physics::Body* BodyOf(const char* name) const
        {
            return Find(name)->GetComponentAs<Physics::Body>(Physics::BodyFamily());
        }

        FakeLights lights;
        FakeQuads quads;
    };
}
