// Whole scenes: builder-made levels loaded by the factory, stepped by the physics system, with
// the events going through the event manager.

#include "Scene.h"

#include "Physics/ForceGenerators.h"

#include <cmath>

using namespace PhysicsTest;
using nlohmann::json;

namespace
{
    const json PlayerFields = {{"mass", 100}, {"shape", "PlayerCollisionBox"}, {"values", {5, 10, 5, 6, 11, 6}}};
    const json FloorFields = {{"mass", 0}, {"shape", "ExtentsDefinedBox"}, {"values", {2000, 100, 2000}}};

    json BoxFields(float x, float y, float z) { return {{"mass", 0}, {"shape", "ExtentsDefinedBox"}, {"values", {x, y, z}}}; }
}

class Landing : public Scene
{
protected:
    // The player dropped from `height` onto a floor whose top is at y = 10 (the player's box
    // reaches 10 below its position, its trigger box 11).
    void Drop(float height)
    {
        Load({BodyObject("Player", {0, height, 0}, PlayerFields), BodyObject("Floor", {0, 0, 0}, FloorFields)});
        player = Find("Player");
        body = BodyOf("Player");
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->m_isPlayer);
    }

    // Steps until the player's box begins touching the floor; false if it never does.
    bool FallUntilLanded(int limit = 300)
    {
        for (int i = 0; i < limit; ++i)
        {
            Steps(1);
            if (!Of("ActorEnvironmentCollision").empty())
                return true;
        }
        return false;
    }

    Engine::Object* player = nullptr;
    Physics::Body* body = nullptr;
};

TEST_F(Landing, FallsFreelyUntilItTouches)
{
    Drop(100.0f);
    float v = 0.0f;
    for (int i = 0; Of("ActorEnvironmentCollision").empty(); ++i)
    {
        ASSERT_LT(i, 300);
        const float y = player->m_position.y;
        const float before = player->m_velocity.y;
        Steps(1);
        if (!Of("ActorEnvironmentCollision").empty())
            break;
        EXPECT_EQ(player->m_position.y, y + before * Physics::System::StepSeconds) << "step " << i;
        v = (v - 2.5f) * 0.980134f;
        EXPECT_NEAR(player->m_velocity.y, v, 1e-5f * (1.0f - v)) << "step " << i;
    }
}

TEST_F(Landing, LandsWithOneBeginEventAndStaysAtRest)
{
    // Landing slower than 10 units per second: the contact's penetration stays under the
    // resolver's epsilon, so the player is not pushed back out (a fast landing hops out once).
    Drop(20.3f);
    ASSERT_TRUE(FallUntilLanded());
    const auto landed = Of("ActorEnvironmentCollision");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_TRUE(landed[0].began);
    EXPECT_EQ(landed[0].id, player->GetId());
    EXPECT_EQ(landed[0].otherId, Find("Floor")->GetId());
    // The fast normalise of the box's bottom face normal (0, -100, 0), turned toward the player.
    EXPECT_NEAR(landed[0].vector.x, 0.0f, 1e-6f);
    EXPECT_NEAR(landed[0].vector.y, 0.99836f, 1e-5f);
    EXPECT_NEAR(landed[0].vector.z, 0.0f, 1e-6f);
    // The trigger box reached into the floor from the start: (0, 1, 0).
    const auto trigger = Of("PlayerTriggerEnvironment");
    ASSERT_EQ(trigger.size(), 1u);
    EXPECT_EQ(trigger[0].vector.y, 1.0f);

    const float restY = player->m_position.y;
    log.seen.clear();
    Steps(600);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_NEAR(player->m_position.y, restY, 1e-3f);
    EXPECT_NEAR(player->m_velocity.y, 0.0f, 1e-3f);
    EXPECT_TRUE(body->m_contact);
}

TEST_F(Landing, AFastLandingIsPushedOutByItsSpeed)
{
    // Penetration is 0.0001 * speed^2 along the normal: from 100 units up the player lands at
    // about 130 units per second and is lifted by more than a unit.
    Drop(100.0f);
    ASSERT_TRUE(FallUntilLanded());
    EXPECT_GT(player->m_position.y, 20.0f);
    EXPECT_NEAR(player->m_velocity.y, 0.0f, 1e-3f);
}

TEST_F(Landing, ARestartForgetsTheContactAndTheNextLandingBeginsAgain)
{
    Drop(20.3f);
    ASSERT_TRUE(FallUntilLanded());
    Steps(10);
    log.seen.clear();

    Engine::Send<Engine::FactoryCleanEvent>(GetLevelInfo()->m_levelFile, 0);
    factory->Update();
    EXPECT_EQ(player->m_position.y, 20.3f);
    EXPECT_EQ(body->m_position.y, 20.3f);
    ASSERT_TRUE(FallUntilLanded());
    for (const auto& e : log.seen)
        EXPECT_TRUE(e.began) << e.type;
    EXPECT_EQ(Of("ActorEnvironmentCollision").size(), 1u);
}

class Walls : public Scene
{
protected:
    void SetUp() override
    {
        Scene::SetUp();
        // The player stands on the floor 40 units from a wall whose near face is at x = 50.
        Load({BodyObject("Player", {10, 21, 0}, PlayerFields), BodyObject("Floor", {0, 0, 0}, FloorFields),
              BodyObject("Wall", {60, 60, 0}, BoxFields(200, 1000, 2000)), BodyObject("Goal", {0, 30, 200}, {{"mass", 0}, {"shape", "TriggerSphere"}, {"values", {40}}})});
        player = Find("Player");
        Steps(30);
        log.seen.clear();
    }

    Engine::Object* player = nullptr;
};

TEST_F(Walls, RunningIntoAWallRemovesTheVelocityIntoIt)
{
    player->m_velocity = D3DXVECTOR3(600, 0, 0);
    for (int i = 0; i < 20 && Of("ActorEnvironmentCollision").empty(); ++i)
        Steps(1);
    const auto hit = Of("ActorEnvironmentCollision");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].otherId, Find("Wall")->GetId());
    EXPECT_NEAR(hit[0].vector.x, -0.998f, 1e-3f); // from the wall toward the player
    EXPECT_LE(player->m_velocity.x, 1.0f);
    EXPECT_LT(player->m_position.x + 5.0f, 50.0f + 10.0f);
}

TEST_F(Walls, RemovingTheWallEndsTheContact)
{
    player->m_position.x = 44.0f; // the solid box reaches x = 49 + 5 of margin: touching after the step below
    player->m_velocity = D3DXVECTOR3(600, 0, 0);
    for (int i = 0; i < 20 && Of("ActorEnvironmentCollision").empty(); ++i)
        Steps(1);
    ASSERT_EQ(Of("ActorEnvironmentCollision").size(), 1u);
    log.seen.clear();

    factory->QueueRemoval(Find("Wall")->GetId());
    factory->Update();
    Steps(1);
    const auto ended = Of("ActorEnvironmentCollision");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].began);
    EXPECT_EQ(ended[0].otherId, Find("Wall")->GetId());
}

TEST_F(Walls, ATriggerSphereSeesThePlayerComeAndGo)
{
    player->m_position.z = 180.0f;
    Steps(1);
    auto seen = Of("TriggerCollision");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, Find("Goal")->GetId());
    EXPECT_TRUE(seen[0].began);

    player->m_position.z = 0.0f;
    Steps(1);
    seen = Of("TriggerCollision");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].began);
}

TEST_F(Walls, ABodyBroughtBackAfterTheLoadSurvivesRestartsAndTheUnload)
{
    // Removed, then restarted: it registers again, after the table was built.
    const uint32_t goal = Find("Goal")->GetId();
    factory->QueueRemoval(Find("Wall")->GetId());
    factory->QueueRemoval(goal);
    factory->Update();
    Steps(3);
    for (int restart = 0; restart < 2; ++restart)
    {
        Engine::Send<Engine::FactoryCleanEvent>(GetLevelInfo()->m_levelFile, 0);
        factory->Update();
        Steps(3);
    }
    EXPECT_EQ(system->Triggers().size(), 1u);
    EXPECT_EQ(system->Environment().size(), 2u);

    // Loading the level again clears everything (state 0) and builds a fresh table (state 2).
    Engine::Send<Engine::FactoryCleanEvent>(GetLevelInfo()->m_levelFile, 2);
    factory->Update();
    EXPECT_EQ(system->Pairs().Size(), 4u); // player box, trigger box, floor, wall
    Steps(3);
}

// ---- The player's friction, which finds the player through the factory -------------------------

struct FrictionCase
{
    D3DXVECTOR3 velocity;
    bool touching;
    float forceX;
};

class PlayerFrictionTable : public Scene, public ::testing::WithParamInterface<FrictionCase>
{
};

TEST_P(PlayerFrictionTable, BrakesTheHorizontalMotionOnTheGround)
{
    const FrictionCase& c = GetParam();
    Load({BodyObject("Player", {0, 100, 0}, PlayerFields)});
    Physics::Body* body = BodyOf("Player");
    ASSERT_NE(body, nullptr);
    body->m_velocity = c.velocity;
    body->m_contact = c.touching;
    system->Friction()->UpdateForce(Physics::System::StepSeconds);
    EXPECT_NEAR(body->m_force.x, c.forceX, 0.05f);
    EXPECT_EQ(body->m_force.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFrictionTable,
                         ::testing::Values(FrictionCase{{10, 0, 0}, true, -10483.7f},  // not -10500: the fast normalise
                                           FrictionCase{{3, 4, 0}, true, -6290.22f},   // weaker while also moving vertically
                                           FrictionCase{{0, 0, 0}, true, 0.0f},        // the normalised zero vector is zero
                                           FrictionCase{{10, 0, 0}, false, 0.0f}));    // in the air

using Friction = Scene;

TEST_F(Friction, WaitsForAPlayerAndForgetsOneThatIsGone)
{
    Physics::PlayerFriction* friction = system->Friction();
    EXPECT_EQ(friction->m_playerId, Physics::NoPlayerId());
    friction->UpdateForce(Physics::System::StepSeconds); // nothing to do

    Load({BodyObject("Player", {0, 100, 0}, PlayerFields)});
    EXPECT_EQ(friction->m_playerId, Find("Player")->GetId());
    factory->ClearAll();
    friction->UpdateForce(Physics::System::StepSeconds);
    EXPECT_EQ(friction->m_playerId, Physics::NoPlayerId());
}
