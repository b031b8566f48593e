/*
 * Drives the firework slots through whole launches by calling the manager's update a counted
 * number of times and reading the slot's fields in between. A slot goes from a start countdown to
 * a rising rocket, then to an explosion countdown and a burst, and then back to idle. The random
 * source is pinned to one value, so every slot moves in step and the counts and positions can be
 * worked out by hand. Each step depends on the updates before it, so adding or dropping an update
 * shifts every later number.
 */
#include "ParticleFixtures.h"

#include "Particles/Firework.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"

#include <gtest/gtest.h>

using namespace ParticleTest;
using namespace Particles;

namespace
{
    class Fireworks : public ManagerFixture
    {
    protected:
        // The launch preset keeps the default values, while every explosion preset gets mode 0 and
        // duration 5. The burst test reads these back as the Timed flag and the duration.
        void LoadPresets() override
        {
            PresetValues burst;
            burst.mode = 0;
            burst.duration = 5;
            std::vector<std::pair<std::string, PresetValues>> files{{"FireworkOneLaunch.txt", PresetValues{}}};
            for (const char* name : ExplosionPresets)
                files.emplace_back(std::string(name) + ".txt", burst);
            presets.Load(files);
        }

        // The first slot of the first bank stands for all of them, as the pinned random source
        // makes the others behave alike.
        Firework& Slot() { return FireworkBanks()[0][0]; }
    };
}

TEST_F(Fireworks, InitializeSetsTheBanksLaunchPointsAndIdleSlots)
{
    // One launch point per bank, in bank order; all slots of a bank share it. A countdown of -1
    // means that nothing is pending.
    const D3DXVECTOR3 points[4] = {{1100, 20, -3000}, {1400, 20, -3000}, {1200, 20, -3200}, {1300, 20, -3200}};
    for (int b = 0; b < FireworkBankCount; ++b)
        for (const Firework& slot : FireworkBanks()[b])
        {
            EXPECT_EQ(slot.launchPoint, points[b]);
            EXPECT_EQ(slot.startCountdown, -1);
            EXPECT_FALSE(slot.launched);
            EXPECT_EQ(slot.explosionCountdown, -1);
        }
}

TEST_F(Fireworks, ARocketRisesThreeHundredUpdatesAndBurstsTenLater)
{
    rand.Always(0); // every drawn countdown is 0: each slot launches in its first update
    Firework& slot = Slot();
    manager->Update(0.016f); // update 1: launched, and it rises once in the same update
    ASSERT_TRUE(slot.launched);
    QuadParticleSystem* rocket = slot.rocket;
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->m_flags & (Looping | NoFade), uint32_t(Looping | NoFade));
    EXPECT_EQ(rocket->m_presetName, "FireworkOneLaunch");
    // One rise from 20: 0.4 of climb plus a drift of 0.01 x 0 gives 20.4, and the 300 rise steps
    // drop to 299.
    EXPECT_FLOAT_EQ(rocket->m_position.y, 20.4f);
    EXPECT_EQ(slot.riseSteps, 299u);

    for (int update = 2; update <= 300; ++update)
        manager->Update(0.016f);
    // drift y = 0.01 with r = 0: the climb is 0.4 x 300 + 0.01 x (0 + 1 + ... + 299) = 568.5.
    EXPECT_NEAR(rocket->m_position.y - 20.0f, 568.5f, 0.05f);
    // The sideways drift grows in the same way: 0 + 1 + ... + 299 = 44,850, times 0.0055 is
    // 246.675, so x ends near 853.3.
    EXPECT_NEAR(rocket->m_position.x, 1100.0f - 0.0055f * (299.0f * 300.0f / 2.0f), 0.05f);
    ASSERT_TRUE(manager->IsSystemAlive(rocket->m_id));

    // The rocket pointer must not be read after this update, because a killed system may be
    // deleted.
    manager->Update(0.016f); // update 301: the rocket is killed and forgotten
    EXPECT_EQ(slot.rocket, nullptr);
    EXPECT_EQ(slot.explosionCountdown, 10);
    EXPECT_STREQ(slot.explosionPreset, "FireworkOneExplosionOne");
    // Copied, because the slot's own point goes on moving during the countdown.
    const D3DXVECTOR3 killedAt = slot.explosionPoint;

    const size_t pointsBefore = manager->GetSystems(PointType).size();
    // Nine updates take the countdown from 10 to 1, so nothing has burst yet; the tenth ends it.
    for (int update = 302; update <= 310; ++update)
        manager->Update(0.016f);
    EXPECT_TRUE(slot.launched);
    EXPECT_EQ(manager->GetSystems(PointType).size(), pointsBefore);
    manager->Update(0.016f); // update 311: two point systems burst
    EXPECT_FALSE(slot.launched);
    EXPECT_EQ(slot.explosionCountdown, -1);
    EXPECT_GT(slot.explosionPoint.y, killedAt.y) << "the burst point kept moving with the rocket";
    // 60 slots burst at once, two systems each, taking their Timed mode and duration from the preset.
    const auto& bursts = manager->GetSystems(PointType);
    ASSERT_EQ(bursts.size(), pointsBefore + 120);
    // New systems go to the end of the list, so the first one past the old size belongs to the
    // first slot.
    const ParticleSystem* first = bursts[pointsBefore];
    EXPECT_EQ(first->m_flags & (Timed | Looping | NoFade), uint32_t(Timed | NoFade));
    EXPECT_EQ(first->m_duration, 4u) << "the preset's 5, counted once by the update that made it";
    EXPECT_EQ(first->m_position, slot.explosionPoint);
}

TEST_F(Fireworks, PauseHoldsEverySlotWhereItWas)
{
    rand.Always(0);
    manager->Update(0.016f);
    const float y = Slot().rocket->m_position.y;
    Engine::Send<Engine::PauseEvent>();
    // Twenty paused updates would carry the rocket well up if any of them counted; the step count
    // stays at 299 and the next running update makes it 298.
    for (int i = 0; i < 20; ++i)
        manager->Update(0.0f);
    EXPECT_EQ(Slot().rocket->m_position.y, y);
    EXPECT_EQ(Slot().riseSteps, 299u);
    Engine::Send<Engine::NotPauseEvent>();
    manager->Update(0.016f);
    EXPECT_EQ(Slot().riseSteps, 298u);
}

TEST_F(Fireworks, ACountdownIsDrawnFromZeroToTwoHundred)
{
    rand.Always(32767);
    manager->Update(0.016f);
    EXPECT_EQ(Slot().startCountdown, 199) << "armed at 200, then stepped once";
    EXPECT_FALSE(Slot().launched);
}

TEST_F(Fireworks, ABurstWithoutItsPresetIsLeftOut)
{
    // The presets go away after the manager is set up, so the slot still runs its course but finds
    // nothing to burst with.
    ClearPresets();
    rand.Always(0);
    // A full course: launch in update 1, the last rise in 300, the kill in 301 and the burst due
    // in 311.
    for (int update = 1; update <= 311; ++update)
        manager->Update(0.016f);
    EXPECT_FALSE(Slot().launched) << "the slot goes idle all the same";
    EXPECT_EQ(manager->GetSystems(PointType).size(), 0u) << "no never-ending default systems pile up";
}
