// The game's own level through the engine object: its bodies fall and land once play runs.

#include "Physics/Body.h"

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "support/ContentGame.h"

#include <gtest/gtest.h>

TEST(PrototypeLevel, BodiesFallAndLandWhilePlayRuns)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(TestSupport::BuildContent(folder));
    auto* engine = TestSupport::StartEngine(folder);
    ASSERT_NE(Engine::g_physics, nullptr);
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    // The player is built only once every system its components need exists in this build.
    Engine::Object* player = Engine::GetFactory()->GetObject(Engine::Hash("Player"));
    Engine::Object* crate = Engine::GetFactory()->GetObject(Engine::Hash("Crate"));
    ASSERT_NE(crate, nullptr);
    const float startY = crate->m_position.y;

    // Paused at start: frames leave the bodies alone.
    for (int i = 0; i < 5; ++i)
        engine->Frame();
    EXPECT_EQ(crate->m_position.y, startY);

    // Play: one fixed step a frame once the accumulator is warm, until the watched body has rested
    // for a few frames. Counted in frames, not seconds: a drawn frame's time varies with the machine.
    Engine::Send<Engine::TimerEvent>();
    int landedFrames = 0;
    for (int frame = 0; frame < 600 && landedFrames < 10; ++frame)
    {
        engine->Frame();
        const Engine::Object* watched = player ? player : crate;
        const bool resting = watched->m_velocity.y > -0.01f && watched->m_velocity.y < 0.01f && watched->m_position.y < startY - 10.0f;
        landedFrames = resting ? landedFrames + 1 : 0;
    }
    // The start street's top is at y = 20; the crate's box reaches 20 below its centre, the
    // player's 4.2.
    EXPECT_GT(landedFrames, 0);
    EXPECT_NEAR(crate->m_position.y, 40.0f, 2.0f);
    if (player)
    {
        EXPECT_NEAR(player->m_position.y, 24.0f, 1.5f);
    }

    engine->Shutdown();
    delete engine;
}
