#pragma once
// A level made with the builder and loaded the game's way: records written by the builder's
// "PhysicsComponent" writer, an archive and level file in a temporary program folder, the
// factory's level load (which sends "Level_State_Event" 2), the physics system and a log of the
// collision events it sends.

#include "PhysicsWorld.h"

#include "support/TempFolder.h"
#include "support/TestLevel.h"

#include "Engine/LevelManager.h"
#include "builder/LevelBuilder.h"
#include "records/Records.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace PhysicsTest
{
    // An object whose only component is a body with these record fields.
    inline Builder::ObjectSource BodyObject(const std::string& name, const Builder::Vec3& position, const nlohmann::json& fields,
                                            const Builder::Vec3& scale = {1, 1, 1})
    {
        Builder::ObjectSource o;
        o.name = name;
        o.transform.position = position;
        o.transform.scale = scale;
        o.components.push_back({"PhysicsComponent", fields});
        return o;
    }

    class Scene : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Engine::SetProgramFolder(folder.Path() + "/");
            factory = new Engine::Factory();
            Engine::g_factory = factory;
            system = new Physics::System();
            Engine::g_physics = system;
            system->Initialize();
            log.Listen();
            Builder::RegisterAllRecords(records);
        }

        void TearDown() override
        {
            factory->ClearAll();
            delete system;
            Engine::g_physics = nullptr;
            delete factory;
            Engine::g_factory = nullptr;
            FreeLevelInfo();
            Engine::EventManager::Destroy();
            Engine::SetProgramFolder("");
        }

        // Builds the objects into "Scene.level" and loads it.
        void Load(const std::vector<Builder::ObjectSource>& objects)
        {
            TestSupport::LoadTestLevel(folder.Path(), objects, records, "Scene");
        }

        Engine::Object* Find(const std::string& name) const { return factory->GetObject(Engine::Hash(name.c_str())); }
        Physics::Body* BodyOf(const std::string& name) const
        {
            Engine::Object* o = Find(name);
            return o ? o->GetComponentAs<Physics::Body>(Physics::BodyFamily()) : nullptr;
        }

        void Steps(int count)
        {
            for (int i = 0; i < count; ++i)
                system->Update(Physics::System::StepSeconds * 2.0f);
        }

        // The logged events of one type.
        std::vector<EventLog::Seen> Of(const std::string& type) const
        {
            std::vector<EventLog::Seen> out;
            for (const auto& e : log.seen)
                if (e.type == type)
                    out.push_back(e);
            return out;
        }

        TestSupport::TempFolder folder;
        Builder::RecordRegistry records;
        Engine::Factory* factory = nullptr;
        Physics::System* system = nullptr;
        EventLog log;
    };
}
