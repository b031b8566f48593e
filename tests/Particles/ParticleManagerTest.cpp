/*
 * Drives a running manager through updates and engine events, and checks which systems it shows,
 * fades, ends and deletes. Each update judges a system against the camera, so the tests first turn
 * the camera along +z and then place systems at chosen distances. Ending depends on the Kill flag,
 * the live count and whether the system is hidden, and the tests set these by hand instead of
 * letting particles fly. Nothing is drawn, as the fixture supplies no device.
 */
#include "ParticleFixtures.h"

#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include "Engine/EngineEvents.h"

#include <gtest/gtest.h>

using namespace ParticleTest;
using namespace Particles;

namespace
{
    class Manager : public ManagerFixture
    {
    protected:
        // A sprite system (the fireworks never make sprites, so the sprite list is the test's own).
        SpriteParticleSystem* Add(const D3DXVECTOR3& at, uint32_t flags = 0)
        {
            // Made with new and not deleted by the tests: AddSystem hands the system to the
            // manager. The pointer dangles once the manager ends the system, so tests that expect
            // an ending take the id beforehand and ask IsSystemAlive.
            auto* s = new SpriteParticleSystem(at, flags, nullptr);
            manager->AddSystem(s);
            return s;
        }
        PointParticleSystem* AddTimed(uint32_t duration)
        {
            // Needs a named vector, because the direction constructor normalises its argument in
            // place.
            D3DXVECTOR3 down(0, -1, 0);
            auto* s = new PointParticleSystem(far, down, Timed, duration, nullptr);
            manager->AddSystem(s);
            return s;
        }
        static bool IsVisible(const ParticleSystem* s) { return (s->m_flags & Visible) != 0; }

        const D3DXVECTOR3 far{0, 0, -20000}; // behind and beyond: always hidden
    };
}

// Camera at the origin looking along +z with far distance F = 25000: F/50 = 500, F/9 = 2777.8.
struct VisibilityCase
{
    const char* where;
    D3DXVECTOR3 position;
    bool visible;
    float fade; // -1: hidden, the fade keeps its last value
};

class Visibility : public Manager, public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(Visibility, FollowsDistanceAndViewDirection)
{
    LookAlongZ();
    SpriteParticleSystem* s = Add(GetParam().position);
    // A start value that no visible case expects, so a hidden case shows that the update left the
    // fade alone.
    s->m_fade = 0.25f;
    manager->Update(0.016f);
    EXPECT_EQ(IsVisible(s), GetParam().visible);
    EXPECT_NEAR(s->m_fade, GetParam().fade < 0 ? 0.25f : GetParam().fade, 1e-5f);
}

// Within F/50 a system is visible from any side, and height is left out of that distance: (0,
// 5000, 400) counts as 400 away. Further out it must lie near the view direction and within F/9,
// and the fade is 1 - d²/(F/9)². Halfway, d = 1388.9 gives 1 - 0.25 = 0.75; at (600, 0, 1000) d² =
// 1360000 gives about 0.824.
INSTANTIATE_TEST_SUITE_P(
    Cases, Visibility,
    ::testing::Values(VisibilityCase{"ahead at F/50", {0, 0, 500}, true, 1.0f},
                      VisibilityCase{"behind at F/50", {0, 0, -500}, true, 1.0f},
                      VisibilityCase{"beside at F/50", {-300, 0, 400}, true, 1.0f},
                      VisibilityCase{"high above within F/50", {0, 5000, 400}, true, 1.0f},
                      VisibilityCase{"behind beyond F/50", {0, 0, -501}, false, -1},
                      VisibilityCase{"ahead at F/9", {0, 0, 25000.0f / 9.0f}, true, 0.0f},
                      VisibilityCase{"ahead halfway", {0, 0, 25000.0f / 18.0f}, true, 0.75f},
                      VisibilityCase{"ahead beyond F/9", {0, 0, 2800}, false, -1},
                      VisibilityCase{"cosine 0.857", {600, 0, 1000}, true, 1.0f - (600.0f * 600 + 1000.0f * 1000) / (2777.7778f * 2777.7778f)},
                      VisibilityCase{"cosine 0.707", {1000, 0, 1000}, false, -1},
                      VisibilityCase{"ahead but steeply above", {0, 3000, 600}, false, -1}),
    [](const ::testing::TestParamInfo<VisibilityCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "ahead at F/50" becomes
        // ahead_at_F_50. Labels must stay distinct after this replacement. The cast is needed
        // because isalnum is undefined for negative char values.
        for (char c : std::string(info.param.where))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(Manager, ATimedSystemRunsItsDurationThenEndsAndPauseHoldsTheCount)
{
    LookAlongZ();
    PointParticleSystem* s = AddTimed(3);
    const SystemId id = s->m_id;
    manager->Update(0.016f);
    manager->Update(0.016f);
    // The duration counts updates, not seconds: 3 less two updates leaves 1.
    EXPECT_EQ(s->m_duration, 1u);

    Engine::Send<Engine::PauseEvent>();
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_TRUE(Shared().paused);
    for (int i = 0; i < 5; ++i)
        manager->Update(0.0f);
    EXPECT_EQ(s->m_duration, 1u) << "paused updates do not count";
    Engine::Send<Engine::NotPauseEvent>();
    EXPECT_FALSE(Shared().paused);

    manager->Update(0.016f); // the 3rd running update
    // ASSERT, not EXPECT: the next line reads through s, which would dangle if the system had
    // already gone.
    ASSERT_TRUE(manager->IsSystemAlive(id));
    EXPECT_EQ(s->m_flags & Kill, 0u);
    manager->Update(0.016f); // the 4th marks it Kill; hidden with no live particles, it goes at once
    EXPECT_FALSE(manager->IsSystemAlive(id));
}

TEST_F(Manager, AVisibleKilledSystemDiesOnceItsParticlesHaveRunOut)
{
    LookAlongZ();
    SpriteParticleSystem* s = Add({0, 0, 100});
    const SystemId id = s->m_id;
    s->m_liveCount = 5; // particles still flying
    s->m_flags |= Kill;
    manager->Update(0.016f);
    ASSERT_TRUE(manager->IsSystemAlive(id));
    // With particles left, the killed system is kept and marked Dying, which stops new emission.
    // It goes in the first update that finds the live count at 0.
    EXPECT_NE(s->m_flags & Dying, 0u);
    s->m_liveCount = 0;
    manager->Update(0.016f);
    EXPECT_FALSE(manager->IsSystemAlive(id));
}

TEST_F(Manager, ASystemKilledWhileHiddenIsDeletedInTheSameUpdate)
{
    LookAlongZ();
    SpriteParticleSystem* s = Add(far);
    const SystemId id = s->m_id;
    s->m_liveCount = 40;
    // Lets the manager mark the system hidden before it is killed. The 40 live particles then do
    // not delay its end, unlike those of a visible system.
    manager->Update(0.016f);
    ASSERT_TRUE(manager->IsSystemAlive(id));
    s->m_flags |= Kill;
    manager->Update(0.016f);
    EXPECT_FALSE(manager->IsSystemAlive(id));
    EXPECT_FALSE(manager->IsSystemAlive(kNoSystem));
}

TEST_F(Manager, LevelRestartAndUnloadDeleteComponentSystemsAndEmptyTheOthers)
{
    // Both states must have the same effect, so each gets a round with freshly added systems.
    // State 2 is sent first in each round to show that not every level event clears them.
    for (int state : {3, 0})
    {
        LookAlongZ();
        SpriteParticleSystem* owned = Add({0, 0, 100}, ComponentOwned);
        const SystemId ownedId = owned->m_id;
        SpriteParticleSystem* other = Add({0, 0, 100});
        other->m_liveCount = 7;
        other->m_flags |= Looping;
        Engine::Send<Engine::LevelState>(2);
        EXPECT_TRUE(manager->IsSystemAlive(ownedId)) << "a finished load changes nothing";
        Engine::Send<Engine::LevelState>(state);
        EXPECT_FALSE(manager->IsSystemAlive(ownedId));
        ASSERT_TRUE(manager->IsSystemAlive(other->m_id));
        EXPECT_EQ(other->m_liveCount, 0);
        // Burst comes from the sprite defaults and Looping was set above. Visible is absent
        // because no update has run since the system was added.
        EXPECT_EQ(other->m_flags & ~Allocated, uint32_t(Looping | Burst)) << "its flags stay as they were";
        other->m_flags |= Kill;
        manager->Update(0.016f);
    }
}

TEST_F(Manager, SystemsAreListedByKindInOrderOfAddition)
{
    SpriteParticleSystem* a = Add(far);
    SpriteParticleSystem* b = Add(far);
    // A null system is ignored, so the list still holds 2.
    manager->AddSystem(nullptr);
    ASSERT_EQ(manager->GetSystems(SpriteType).size(), 2u);
    EXPECT_EQ(manager->GetSystems(SpriteType)[0], a);
    EXPECT_EQ(manager->GetSystems(SpriteType)[1], b);
    D3DXVECTOR3 d(0, 1, 0);
    auto* quad = new QuadParticleSystem(far, d, Looping, 0, nullptr);
    manager->AddSystem(quad);
    // Looks at the last entry only, as the quad list may also hold systems that the test did not
    // add.
    EXPECT_EQ(manager->GetSystems(QuadType).back(), quad);
}

TEST_F(Manager, WithoutACameraEverySystemIsHiddenButStillEnds)
{
    Engine::g_cameraMan = nullptr;
    // Ten units ahead would be visible with a camera. Without one it counts as hidden, so Kill
    // removes it in a single update.
    SpriteParticleSystem* s = Add({0, 0, 10});
    const SystemId id = s->m_id;
    s->m_flags |= Kill;
    manager->Update(0.016f);
    EXPECT_FALSE(manager->IsSystemAlive(id));
    EXPECT_TRUE(asserts.Saw("Camera man isn't on the set right now"));
}

TEST_F(Manager, TheAccessorNamesAMissingManager)
{
    Engine::g_particleManager = nullptr;
    EXPECT_EQ(Engine::GetParticleManager(), nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "0 && \"Particle Manager is currently unavailable\"");
    // Text and line must both match the recorded report, so moving or rewording that assert means
    // updating this test.
    EXPECT_EQ(asserts.Reports()[0].line, 302);
    Engine::g_particleManager = manager.get();
}

TEST_F(Manager, ShutdownDeletesEverySystem)
{
    SpriteParticleSystem* s = Add(far);
    const SystemId id = s->m_id;
    // The manager object outlives its Shutdown: it still answers queries and can be initialised
    // again.
    manager->Shutdown();
    EXPECT_FALSE(manager->IsSystemAlive(id));
    EXPECT_EQ(manager->GetSystemCount(), 0u);
    EXPECT_FALSE(manager->IsReady());
    manager->Initialize(); // TearDown shuts it down again
}
