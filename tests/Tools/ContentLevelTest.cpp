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

    // What the loading screen does. Nothing is dropped: a dropped object prints a line naming it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    const std::string loadErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadErrors.find("dropped"), std::string::npos) << loadErrors;
    EXPECT_EQ(GetLevelInfo()->m_levelFile, "Prototype.level");
    engine->Frame();

    // Every object is built, with its transform and all its components: the whole game is here.
    size_t built = 0;
    for (const Builder::ObjectSource& source : level.objects)
    {
        for (const auto& component : source.components)
            EXPECT_NE(factory->GetCreator(Engine::Hash(component.creator.c_str())), nullptr) << source.name << ": " << component.creator;
        Engine::Object* object = factory->GetObject(Engine::Hash(source.name.c_str()));
        EXPECT_NE(object, nullptr) << source.name;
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
    EXPECT_EQ(built, level.objects.size());

    // Play: the player falls onto the start street and stands there (on the street's top at
    // y = 20, its box 4.2 below its centre and a little sunk in).
    Engine::Object* player = factory->GetObject(Engine::Hash("Player"));
    ASSERT_NE(player, nullptr);
    const float startY = player->m_position.y;
    Engine::Send<Engine::TimerEvent>();
    int resting = 0;
    for (int frame = 0; frame < 900 && resting < 10; ++frame)
    {
        engine->Frame();
        const bool fell = player->m_position.y < startY - 10.0f;
        resting = (fell && player->m_velocity.y > -0.01f && player->m_velocity.y < 0.01f && !player->m_airborne) ? resting + 1 : 0;
    }
    EXPECT_EQ(resting, 10) << "the player comes to rest on the ground";
    EXPECT_NEAR(player->m_position.y, 24.05f, 0.1f);
    Engine::Send<Engine::TimerEvent>(); // paused again for what follows

    // A restart request goes through the event manager and the next frame's factory update.
    Engine::Object* floor = factory->GetObject(Engine::Hash("Ground_Start"));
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
