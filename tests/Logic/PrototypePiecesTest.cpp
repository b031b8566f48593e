// The Prototype course's pieces as a player meets them, through physics and game logic: every
// behaviour and each of its ways of working is in the shipped level; the lifts carry the player
// up, the switches answer its steps; a jump at roof E that misses the ride wall ends before the
// gap and comes back on roof D. (The course runner meets the wind that follows its speed.)

#include "BehaviourFixture.h"
#include "PhysicsFixture.h"

#include "Logic/AgentState.h"
#include "Logic/Car.h"
#include "Logic/CheckPoint.h"
#include "Logic/Collectible.h"
#include "Logic/FallingPlatform.h"
#include "Logic/GoalTrigger.h"
#include "Logic/LightEffect.h"
#include "Logic/Mute.h"
#include "Logic/ParticleElevator.h"
#include "Logic/PlayerComponent.h"
#include "Logic/Rail.h"
#include "Logic/RideableWall.h"
#include "Logic/SoundGenerator.h"
#include "Logic/TrackTraverser.h"
#include "Logic/TrafficController.h"

#include "Engine/Communications.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace
{
    class PrototypePieces : public LogicTest::WithPhysics<LogicTest::BehaviourFixture>
    {
    protected:
        void SetUp() override
        {
            WithPhysics::SetUp();
            LoadPrototype(); // physics and game logic only
            ASSERT_NE(Player(), nullptr);
            Frames(60); // the player falls onto the start street
        }

        // Puts the player at a point, at rest, and runs frames.
        void PlaceAt(const D3DXVECTOR3& at, int frames)
        {
            PlayerObject().m_position = at;
            PlayerObject().m_velocity = D3DXVECTOR3(0, 0, 0);
            Frames(frames);
        }
        D3DXVECTOR3 Above(const char* name, float height) const
        {
            const D3DXVECTOR3 at = Find(name)->m_position;
            return D3DXVECTOR3(at.x, at.y + height, at.z);
        }

        float Y() const { return PlayerObject().m_position.y; }

        // Each kind of behaviour in the level and, where a kind works in more than one way, which.
        std::set<std::string> WaysInTheLevel() const
        {
            std::set<std::string> ways;
            for (const auto& [id, object] : factory->GetObjects())
            {
                if (const auto* sound = object->GetComponentAs<Logic::SoundGenerator>(Logic::SoundGenerator::Family))
                    ways.insert(sound->m_scaleVolume ? "sound generator, volume by speed" : "sound generator");
                if (const auto* trigger = object->GetComponentAs<Logic::cTrigger>(Logic::cTrigger::Family))
                    ways.insert(trigger->m_isGoal ? "goal" : "trigger");
                const auto* agent = object->GetComponentAs<Logic::Agent>(Logic::Agent::Family);
                const Logic::AIB* b = agent ? agent->GetBehaviour() : nullptr;
                if (!b)
                    continue;
                if (const auto* light = dynamic_cast<const Logic::LightEffect*>(b))
                    ways.insert("light effect " + std::to_string(light->m_mode));
                else if (const auto* track = dynamic_cast<const Logic::TrackTraverser*>(b))
                    ways.insert(track->m_mode == 2 ? "track, a leg while triggered" : "track, a loop");
                else if (const auto* platform = dynamic_cast<const Logic::FallingPlatform*>(b))
                    ways.insert(platform->m_respawns ? "falling platform, comes back" : "falling platform, stays down");
                else if (dynamic_cast<const Logic::Rail*>(b))
                    ways.insert("rail");
                else if (dynamic_cast<const Logic::RideableWall*>(b))
                    ways.insert("rideable wall");
                else if (dynamic_cast<const Logic::ParticleElevator*>(b))
                    ways.insert("particle elevator");
                else if (dynamic_cast<const Logic::CheckPoint*>(b))
                    ways.insert("checkpoint");
                else if (dynamic_cast<const Logic::Collectible*>(b))
                    ways.insert("collectible");
                else if (dynamic_cast<const Logic::Mute*>(b))
                    ways.insert("mute");
                else if (dynamic_cast<const Logic::Car*>(b))
                    ways.insert("car");
                else if (dynamic_cast<const Logic::TrafficController*>(b))
                    ways.insert("traffic controller");
            }
            return ways;
        }
    };
}

TEST_F(PrototypePieces, EveryBehaviourAndEachOfItsWaysIsInTheLevel)
{
    const std::set<std::string> expected = {
        "car", "checkpoint", "collectible", "falling platform, comes back", "falling platform, stays down", "goal",
        "light effect 0", "light effect 1", "light effect 2", "light effect 3", "mute", "particle elevator", "rail",
        "rideable wall", "sound generator", "sound generator, volume by speed", "track, a leg while triggered",
        "track, a loop", "traffic controller"};
    const std::set<std::string> found = WaysInTheLevel();
    std::set<std::string> missing;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::inserter(missing, missing.end()));
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

TEST_F(PrototypePieces, TheLiftsCarryThePlayerUpToTheirCoins)
{
    // The street lift: standing at its foot, the player is pushed up through the coin above.
    PlaceAt(Above("Lift_Street", -40.0f), 1);
    EXPECT_TRUE(Until([&] { return Y() > Find("Lift_Street")->m_position.y + 40.0f; }, 180)) << "lifted to " << Y();
    EXPECT_TRUE(Until([&] { return Find("Coin_Lift")->m_inactive; }, 120)) << "the coin at the top was picked up";

    // The middle street's lift rises one leg after the other while the player stands on it.
    const float floor = Find("Lift_Mid")->m_position.y;
    PlaceAt(Above("Lift_Mid", 10.0f), 1);
    EXPECT_TRUE(Until([&] { return Y() > floor + 80.0f && Player()->m_groundContacts > 0; }, 900)) << "carried to " << Y();
    EXPECT_EQ(Behaviour<Logic::TrackTraverser>("Lift_Mid")->m_current, 2u) << "at its last point";
    EXPECT_TRUE(Until([&] { return Find("Coin_LiftMid")->m_inactive; }, 120)) << "the coin at the top was picked up";
}

TEST_F(PrototypePieces, TheSwitchesAnswerThePlayersSteps)
{
    // Standing on a switch plate (just under the floor the player stands on) toggles once per visit.
    const auto visit = [&](const char* name, float floorTop) {
        const D3DXVECTOR3 at = Find(name)->m_position;
        PlaceAt(D3DXVECTOR3(at.x, floorTop + 4.2f, at.z), 20);
        PlaceAt(D3DXVECTOR3(at.x, floorTop + 4.2f, at.z + 60.0f), 20); // off it again
    };
    visit("Switch_StreetLight", 20.0f);
    visit("Switch_StreetLight", 20.0f);
    std::vector<bool> street;
    for (const auto& [id, on] : lights.modelLights)
        if (id == Id("Switch_StreetLight") && (street.empty() || street.back() != on))
            street.push_back(on);
    EXPECT_EQ(street, (std::vector<bool>{false, true})) << "off at the first visit, on at the second";

    // Into the sewer the level darkens; out of it, it lightens again.
    visit("Switch_SewerDark", -98.0f);
    ASSERT_FALSE(lights.darken.empty());
    EXPECT_TRUE(lights.darken.back());
    visit("Switch_SewerLight", -102.0f);
    EXPECT_FALSE(lights.darken.back());
}

// Jumps at roof E's face from roof D away from the ride wall, from several run-ups: none gets on,
// each ends in the acid of the gap, and the player comes back on roof D, before the gap.
TEST_F(PrototypePieces, OnlyTheRideWallLeadsOntoRoofE)
{
    const float roofETop = Find("Roof_E")->m_position.y + 112.0f;
    const float roofDTop = Find("Roof_D")->m_position.y + 95.0f;
    PlaceAt(Above("Checkpoint_RoofD", 0.0f), 5);
    ASSERT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_RoofD")->m_reached);

    struct RunUp { float x, fromZ, jumpZ; } runUps[] = {
        {-60, -3450, -3600}, {-60, -3450, -3625}, {-60, -3450, -3645}, {0, -3350, -3630}, {40, -3500, -3640}};
    for (const RunUp& r : runUps)
    {
        PlaceAt(D3DXVECTOR3(r.x, roofDTop + 4.2f, r.fromZ), 30);
        bool jumped = false, onRoofE = false, rode = false, back = false;
        for (int i = 0; i < 600 && !back; ++i)
        {
            fakes.input.move = D3DXVECTOR2(0, 1); // straight on toward -z
            fakes.input.jump = !jumped && Player()->m_groundContacts > 0 && PlayerObject().m_position.z < r.jumpZ;
            jumped = jumped || fakes.input.jump;
            Frames(1);
            fakes.input.jump = false;
            rode = rode || Player()->m_state == AgentState::WallRiding;
            onRoofE = onRoofE || (Player()->m_groundContacts > 0 && Y() > roofETop);
            back = jumped && PlayerObject().m_position.z > -3500.0f; // respawned
        }
        fakes.input.move = D3DXVECTOR2(0, 0);
        EXPECT_TRUE(jumped) << "x " << r.x << ", jump at " << r.jumpZ;
        EXPECT_FALSE(rode) << "x " << r.x << ", jump at " << r.jumpZ;
        EXPECT_FALSE(onRoofE) << "x " << r.x << ", jump at " << r.jumpZ;
        EXPECT_TRUE(back) << "x " << r.x << ", jump at " << r.jumpZ << ": not sent back to roof D";
        EXPECT_NEAR(PlayerObject().m_position.z, Find("Checkpoint_RoofD")->m_position.z, 60.0f);
        EXPECT_FALSE(Behaviour<Logic::CheckPoint>("Checkpoint_RoofEnd")->m_reached);
    }
}

// Wherever the player leaves the course (behind the buildings, past the acid's end, beyond the
// start and the plaza), it falls onto the lethal floor under the level and comes back at the
// last checkpoint in less than three and a half seconds.
TEST_F(PrototypePieces, EveryFallOffTheCourseEndsSoon)
{
    PlaceAt(Above("Checkpoint_Start", 0.0f), 5);
    ASSERT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
    const D3DXVECTOR3 checkpoint = Find("Checkpoint_Start")->m_position;
    const D3DXVECTOR3 drops[] = {{-700, 100, -2000}, {-1000, 100, -5000}, {1600, 60, -500}, {0, 60, 700}, {0, 60, -6700}};
    for (const D3DXVECTOR3& drop : drops)
    {
        PlaceAt(drop, 0);
        float lowest = drop.y;
        const bool back = Until([&] {
            lowest = std::min(lowest, Y());
            const D3DXVECTOR3 away = PlayerObject().m_position - checkpoint;
            return std::fabs(away.x) < 1.0f && std::fabs(away.z) < 1.0f;
        }, 200);
        EXPECT_TRUE(back) << "dropped at " << drop.x << ", " << drop.z << ": still falling at " << Y();
        EXPECT_GT(lowest, -200.0f) << "dropped at " << drop.x << ", " << drop.z;
    }
}


// A death before any checkpoint was recorded shows the lose screen, however much time is left.
// So the start checkpoint must catch every way down the start street: down the middle, along
// either sidewalk or brushing either wall, the runner records it before it meets the crossing's
// traffic, and a car sends it back there instead of to the lose screen.
TEST_F(PrototypePieces, NoWayDownTheStartStreetMissesItsCheckpoint)
{
    int losses = 0;
    factory->Hooks().showLoseScreen = [&] { ++losses; };
    const D3DXVECTOR3 checkpoint = Find("Checkpoint_Start")->m_position;
    const auto* start = Behaviour<Logic::CheckPoint>("Checkpoint_Start");
    // The east sidewalk first: at the first death the level has no checkpoint but this one.
    for (const float x : {170.0f, 216.0f, 0.0f, -170.0f, -216.0f})
    {
        SCOPED_TRACE(::testing::Message() << "down the street at x " << x);
        Engine::Send<Engine::FactoryCleanEvent>(std::string(), 0); // restart: no checkpoint reached
        Frames(2);
        losses = 0;
        PlaceAt(D3DXVECTOR3(x, 24.05f, 100.0f), 5);
        ASSERT_FALSE(start->m_reached);

        // Straight on into the first lane of the crossing, then standing in it until a car comes.
        fakes.input.move = D3DXVECTOR2(0, 1);
        Until([&] { return PlayerObject().m_position.z < -470.0f; }, 600);
        fakes.input.move = D3DXVECTOR2(0, 0);
        EXPECT_TRUE(start->m_reached) << "passed it unrecorded";
        ASSERT_TRUE(Until([&] { return PlayerObject().m_position.z > -300.0f || losses > 0; }, 60 * 30)) << "no car came";
        EXPECT_EQ(losses, 0) << "the lose screen with " << Player()->m_timeLimit - Player()->m_elapsed << " s left";
        // The respawn keeps the velocity the car gave: one step carries the player on a little.
        EXPECT_NEAR(PlayerObject().m_position.x, checkpoint.x, 10.0f);
        EXPECT_NEAR(PlayerObject().m_position.z, checkpoint.z, 10.0f);
    }
}

// Each later checkpoint covers the whole width of its roof or landing: a runner along its middle
// or either edge records it, so a death further on comes back here and not one checkpoint back.
// None reaches the gap behind it: a player falling there, short of the roof, does not record it.
TEST_F(PrototypePieces, EveryCheckpointSpansItsRoofAndStopsShortOfItsGap)
{
    struct Stretch { const char* checkpoint; float top, fromZ, toZ, halfWidth; } stretches[] = {
        {"Checkpoint_Roofs", 100.0f, -1210.0f, -1420.0f, 128.0f}, {"Checkpoint_Rail", 90.0f, -2490.0f, -2740.0f, 128.0f},
        {"Checkpoint_RoofD", 90.0f, -3160.0f, -3600.0f, 128.0f}, {"Checkpoint_RoofEnd", 124.0f, -3690.0f, -3940.0f, 128.0f},
        {"Checkpoint_Sewer", -98.0f, -4760.0f, -4845.0f, 56.0f}};
    for (const Stretch& s : stretches)
        for (const float x : {-s.halfWidth, 0.0f, s.halfWidth})
        {
            SCOPED_TRACE(::testing::Message() << s.checkpoint << " along x " << x);
            Engine::Send<Engine::FactoryCleanEvent>(std::string(), 0); // restart: nothing recorded
            Frames(2);
            PlaceAt(D3DXVECTOR3(x, s.top + 4.2f, s.fromZ), 5);
            fakes.input.move = D3DXVECTOR2(0, 1);
            Until([&] { return PlayerObject().m_position.z < s.toZ; }, 600);
            fakes.input.move = D3DXVECTOR2(0, 0);
            EXPECT_TRUE(Behaviour<Logic::CheckPoint>(s.checkpoint)->m_reached);
        }

    // Just short of the roof's face, in the gap it guards: the jump from the last falling platform,
    // a fall beside the rail, the plain jump at roof E.
    struct Gap { const char* checkpoint; D3DXVECTOR3 at; } gaps[] = {
        {"Checkpoint_Rail", {0, 95, -2476}}, {"Checkpoint_Rail", {-120, 95, -2476}},
        {"Checkpoint_RoofD", {-100, 95, -3146}}, {"Checkpoint_RoofEnd", {0, 125, -3671}}};
    for (const Gap& g : gaps)
    {
        SCOPED_TRACE(::testing::Message() << g.checkpoint << " from the gap at x " << g.at.x);
        Engine::Send<Engine::FactoryCleanEvent>(std::string(), 0);
        Frames(2);
        PlaceAt(g.at, 0);
        const bool died = Until([&] { return factory->IsRespawnPending(); }, 300);
        EXPECT_TRUE(died) << "did not fall into the acid";
        EXPECT_FALSE(Behaviour<Logic::CheckPoint>(g.checkpoint)->m_reached);
    }
}
