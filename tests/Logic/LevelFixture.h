/*
 * Gives each test a small running game that is built and torn down around it. SetUp makes the
 * factory, any extra systems and then game logic, and publishes factory and logic through engine
 * globals. Tests describe objects as plain data, and Load turns them into records in a temporary
 * folder and loads the level from there. Find and Player then hand out pointers to the live parts,
 * which the tests do not own. TearDown undoes all this so that the globals do not carry over to
 * the next test.
 */
#pragma once
// A level made with the builder and loaded through the factory, with game logic, the camera
// system and the fake services in place. Tests add their objects as level sources, then Load().

#include "FakeServices.h"

#include "support/TempFolder.h"

#include "Logic/GameLogic.h"
#include "Logic/PlayerComponent.h"

#include "builder/LevelBuilder.h"
#include "records/Records.h"
#include "support/RecordingAsserts.h"
#include "support/TestLevel.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace LogicTest
{
    inline Builder::ObjectSource MakeObject(const std::string& name, Builder::Vec3 position,
                                            std::vector<Builder::ComponentSource> components)
    {
        Builder::ObjectSource object;
        object.name = name;
        object.transform.position = position;
        object.components = std::move(components);
        return object;
    }

    inline Builder::ComponentSource PlayerSource(float timeLimit = 300.0f)
    {
        return {"Player", {{"jumpImpulse", 700000.0}, {"moveForce", 25000.0}, {"timeLimit", timeLimit}}};
    }

    inline Builder::ComponentSource AgentSource(bool lethal) { return {"Agent", {{"lethal", lethal}}}; }

    class LevelFixture : public ::testing::Test
    {
    protected:
        // Systems that must exist before game logic (physics) are made by an override.
        virtual void MakeSystemsBeforeLogic() {}

        void SetUp() override
        {
            Engine::SetProgramFolder(folder.Path() + "/");
            factory = new Engine::Factory();
            // Set before the hook and game logic run, so that both can reach the factory through
            // the global.
            Engine::g_factory = factory;
            MakeSystemsBeforeLogic();
            logic = std::make_unique<Logic::GameLogic>();
            Engine::g_gameLogic = logic.get();
            logic->Initialize();
            Engine::Listen(this, &LevelFixture::OnLevelState, Engine::LevelState::Type);
        }

        void TearDown() override
        {
            // Objects go first, while game logic and the globals are still there for components
            // that use them as they shut down.
            factory->ClearAll();
            delete factory;
            Engine::g_factory = nullptr;
            Engine::g_gameLogic = nullptr;
            logic.reset();
            DestroySystemsAfterLogic();
            FreeLevelInfo();
            // Listeners were registered with this fixture's address, so they must be gone before
            // it is.
            Engine::EventManager::Destroy();
            Engine::SetProgramFolder("");
        }

        virtual void DestroySystemsAfterLogic() {}

        bool OnLevelState(Engine::BaseEvent*) { return false; }

        void Load(std::vector<Builder::ObjectSource> objects)
        {
            Builder::RecordRegistry records;
            Builder::RegisterAllRecords(records);
            TestSupport::LoadTestLevel(folder.Path(), std::move(objects), records);
        }

        // The content's Prototype level, with only the components whose creators this fixture has.
        void LoadPrototype()
        {
            const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
            // A failure here leaves this helper but not the calling test, which runs on with no
            // level loaded.
            ASSERT_NE(sourceDir, nullptr);
            Builder::LevelSource level = Builder::LoadLevelSource(std::string(sourceDir) + "/content/Level/Prototype.json");
            // A component whose creator name has no creator in the factory is dropped; its object
            // stays, even with no components left.
            for (Builder::ObjectSource& object : level.objects)
                std::erase_if(object.components, [this](const Builder::ComponentSource& c) {
                    return factory->GetCreator(Engine::Hash(c.creator.c_str())) == nullptr;
                });
            Load(level.objects);
        }

        Engine::Object* Find(const char* name) const { return factory->GetObject(Engine::Hash(name)); }
        uint32_t Id(const char* name) const { return Engine::Hash(name); }
        Logic::PlayerComponent* Player() const { return logic->m_playerComponent; }

        TestSupport::RecordingAsserts asserts;
        // Members are destroyed in reverse order, so the folder and the fakes outlive game logic
        // even if TearDown did not reset it.
        TestSupport::TempFolder folder;
        InstalledFakes fakes;
        Engine::Factory* factory = nullptr;
        std::unique_ptr<Logic::GameLogic> logic;
    };
}
