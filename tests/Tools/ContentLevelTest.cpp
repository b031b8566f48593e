// The game's own level, built from content/ by the builder, loaded through the engine object.

#include "builder/LevelBuilder.h"

#include "Engine/Engine.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"
#include "Engine/Communications.h"

#include "support/ContentGame.h"

#include <gtest/gtest.h>

TEST(ContentLevel, PrototypeLoadsThroughTheEngineAndFactory)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(TestSupport::BuildContent(folder));
    const Builder::LevelSource level = Builder::LoadLevelSource(TestSupport::ContentFolder() + "/Level/Prototype.json");
    auto* engine = TestSupport::StartEngine(folder);
    Engine::Factory* factory = Engine::GetFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(Engine::g_levelInfo, nullptr);
    EXPECT_TRUE(Engine::g_levelInfo->m_loadPending);

    // What the loading screen does.
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    EXPECT_EQ(GetLevelInfo()->m_levelFile, "Prototype.level");
    engine->Frame();

    // Every object whose creators all exist is built with its transform and components; the
    // others are dropped (their systems are not part of this build yet).
    size_t built = 0;
    for (const Builder::ObjectSource& source : level.objects)
    {
        bool creatorsKnown = true;
        for (const auto& component : source.components)
            creatorsKnown = creatorsKnown && factory->GetCreator(Engine::Hash(component.creator.c_str()));
        Engine::Object* object = factory->GetObject(Engine::Hash(source.name.c_str()));
        ASSERT_EQ(object != nullptr, creatorsKnown) << source.name;
        if (!object)
            continue;
        ++built;
        EXPECT_EQ(object->m_position.x, source.transform.position[0]) << source.name;
        EXPECT_EQ(object->m_position.y, source.transform.position[1]) << source.name;
        // A body rewrites its object's axes from its own rotation: equal to the last bits or so.
        EXPECT_NEAR(object->m_right.z, source.transform.right[2], 1e-6f) << source.name;
        EXPECT_EQ(object->m_scale.x, source.transform.scale[0]) << source.name;
        EXPECT_EQ(object->m_components.size(), source.components.size()) << source.name;
        EXPECT_FALSE(object->m_inactive);
    }
    EXPECT_GE(built, 1u);

    // A restart request goes through the event manager and the next frame's factory update.
    Engine::Object* floor = factory->GetObject(Engine::Hash("Floor"));
    ASSERT_NE(floor, nullptr);
    floor->m_position.y = -100;
    Engine::Send<Engine::FactoryCleanEvent>(GetLevelInfo()->m_levelFile, 0);
    engine->Frame();
    EXPECT_EQ(floor->m_position.y, 0.0f);

    engine->Shutdown();
    EXPECT_TRUE(factory->GetObjects().empty());
    EXPECT_EQ(Engine::g_levelInfo, nullptr);
    delete engine;
    EXPECT_EQ(Engine::g_factory, nullptr);
}
