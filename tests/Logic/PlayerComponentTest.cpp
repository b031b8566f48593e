/*
 * Drives a single player component by hand, with no physics step and no level: a test writes
 * ground contacts, velocity and fake input, runs updates, and reads back the force, state, camera
 * angles and what the fakes recorded. Contacts and velocity stay as written until the test changes
 * them, because nothing here moves the object. State rules compare the current state with the
 * previous one, so a test that starts inside a state sets both. The input, audio, renderer,
 * particle and screen fakes are shared by all players in a test.
 */
#include "Logic/PlayerComponent.h"

#include "Logic/AgentState.h"

#include "FakeServices.h"
#include "RecordBytes.h"
#include "support/RecordingAsserts.h"

#include "Engine/HashString.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr float kDt = 1.0f / 60.0f;

    class PlayerTest : public ::testing::Test
    {
    protected:
        // The object and the player hold each other's address, so both live in the fixture side by
        // side. Initialize runs after the component is attached, and with the fakes already
        // installed.
        PlayerTest() : object("Player"), player(&object)
        {
            object.AddComponent(&player);
            player.Initialize();
            // Far above the longest run here, 60 updates of half a second or 30 seconds, so the
            // time runs out only where a test lowers the limit.
            player.m_timeLimit = 300.0f;
        }

        // One update with a fresh force accumulator (physics clears it every step).
        void Step(float dt = kDt)
        {
            object.m_force = D3DXVECTOR3(0, 0, 0);
            player.Update(dt);
        }

        // The order of these members matters: the fakes are built before the player that uses
        // them, and destroyed after it.
        TestSupport::RecordingAsserts asserts;
        LogicTest::InstalledFakes fakes;
        Engine::Object object;
        Logic::PlayerComponent player;
    };

    // Leaves out y, so a sideways push can be measured whatever its heading and apart from a
    // jump's force.
    float HorizontalLength(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}

TEST_F(PlayerTest, StartValuesThatOthersReadEarly)
{
    Engine::Object other("Other");
    // Initialize is not called on this one, so the values checked are those of construction alone.
    Logic::PlayerComponent fresh(&other);
    EXPECT_EQ(fresh.m_speedFactor, 0.0f);
    EXPECT_EQ(fresh.m_contactNormal, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(fresh.m_yaw, -1.5707964f);
    EXPECT_EQ(fresh.m_state, AgentState::Idle);
    EXPECT_TRUE(object.m_hasInput); // set by Initialize
}

TEST_F(PlayerTest, TurnsAirborneInTheTwentiethFrameWithoutContact)
{
    player.m_groundContacts = 1;
    Step();
    EXPECT_FALSE(object.m_airborne);
    // The update with contact leaves 19. The nineteen updates without contact that follow keep the
    // player grounded, and the twentieth turns it airborne.
    EXPECT_EQ(player.m_graceFrames, 19);
    player.m_groundContacts = 0;
    for (int frame = 1; frame < 20; ++frame)
    {
        Step();
        ASSERT_FALSE(object.m_airborne) << "frame " << frame;
    }
    Step();
    EXPECT_TRUE(object.m_airborne);
}

TEST_F(PlayerTest, JumpNeedsOpenGroundContacts)
{
    fakes.input.jump = true;
    player.m_groundContacts = 1;
    Step();
    EXPECT_TRUE(player.m_jumping);
    EXPECT_TRUE(object.m_airborne) << "a jump turns the player airborne at once";
    EXPECT_EQ(object.m_force.y, 700000.0f);
    // The grace frames are dropped by the jump; if they were kept, the player would count as
    // grounded for the first part of it.
    EXPECT_EQ(player.m_graceFrames, 0);
    EXPECT_EQ(player.m_state, AgentState::Jump);

    // Inside the grace frames, but with no contact: nothing.
    Engine::Object other("Other");
    // A second player starts without the first one's jump. It reads the same fake input, so the
    // button is released while it collects its grace frames and pressed only once the contact is
    // gone.
    Logic::PlayerComponent second(&other);
    other.AddComponent(&second);
    second.m_timeLimit = 300.0f;
    second.m_groundContacts = 1;
    fakes.input.jump = false;
    second.Update(kDt);
    second.m_groundContacts = 0;
    fakes.input.jump = true;
    // Step serves only the fixture's own player, so this force is cleared by hand.
    other.m_force = D3DXVECTOR3(0, 0, 0);
    second.Update(kDt);
    EXPECT_GT(second.m_graceFrames, 0);
    EXPECT_FALSE(second.m_jumping);
    EXPECT_EQ(other.m_force.y, 0.0f);
}

TEST_F(PlayerTest, JumpFlagLastsUntilTheGroundAfterTheJump)
{
    player.m_groundContacts = 1;
    fakes.input.jump = true;
    Step();
    fakes.input.jump = false;
    ASSERT_TRUE(player.m_jumping);

    Step(); // the take-off floor is still touched in the next step
    EXPECT_TRUE(player.m_jumping);
    EXPECT_EQ(player.m_state, AgentState::Jump);

    player.m_groundContacts = 0;
    // Rising and then sinking without contact covers both halves of the jump; the downward speed
    // must not turn Jump into Falling.
    object.m_velocity = D3DXVECTOR3(0, 50, 0);
    Step();
    object.m_velocity = D3DXVECTOR3(0, -50, 0);
    Step();
    EXPECT_TRUE(player.m_jumping);
    EXPECT_EQ(player.m_state, AgentState::Jump) << "a jump is Jump all the way down";

    player.m_groundContacts = 1;
    // At rest, so that the landing gives Idle; from a speed of 32 it would give Moving.
    object.m_velocity = D3DXVECTOR3(0, 0, 0);
    Step();
    EXPECT_FALSE(player.m_jumping);
    EXPECT_EQ(player.m_state, AgentState::Idle);
}

TEST_F(PlayerTest, FallingWithoutAJump)
{
    // No contact was ever made, so there are no grace frames, and a slow sink of 1 is already
    // enough for Falling.
    player.m_groundContacts = 0;
    object.m_velocity = D3DXVECTOR3(0, -1, 0);
    Step();
    EXPECT_EQ(player.m_state, AgentState::Falling);
    EXPECT_EQ(player.m_previousState, AgentState::Idle);
}

TEST_F(PlayerTest, WallRideLastsUntilLanding)
{
    player.m_groundContacts = 1;
    fakes.input.jump = true;
    Step();
    fakes.input.jump = false;
    player.m_groundContacts = 0;
    Step();
    // The wall takes the player (its update runs before the player's).
    player.m_previousState = player.m_state;
    // The previous state is saved first, so the player's next update sees a change from Jump to
    // WallRiding. The downward speed of 20 would mean Falling in an ordinary drop, but the ride
    // holds.
    player.m_state = AgentState::WallRiding;
    object.m_velocity = D3DXVECTOR3(100, -20, 0);
    Step();
    EXPECT_EQ(player.m_state, AgentState::WallRiding);
    Step();
    EXPECT_EQ(player.m_state, AgentState::WallRiding);
    player.m_groundContacts = 1;
    Step();
    // Contact ends the ride, and the speed of about 102 is above 32, so the player goes straight
    // to Moving.
    EXPECT_EQ(player.m_state, AgentState::Moving);
}

TEST_F(PlayerTest, MovingFromSpeedThirtyTwo)
{
    player.m_groundContacts = 1;
    object.m_velocity = D3DXVECTOR3(0, 0, 32); // |v|^2 = 1024
    Step();
    EXPECT_EQ(player.m_state, AgentState::Moving);
    // Just under the limit: 31.999 squared is about 1023.94, while exactly 1024 still counts as
    // Moving.
    object.m_velocity = D3DXVECTOR3(0, 0, 31.999f);
    Step();
    EXPECT_EQ(player.m_state, AgentState::Idle);
}

TEST_F(PlayerTest, MovementForceOnTheGroundAndInTheAir)
{
    fakes.input.move = D3DXVECTOR2(0, 0);
    player.m_groundContacts = 0;
    Step();
    EXPECT_EQ(object.m_force, D3DXVECTOR3(0, 0, 0));

    fakes.input.move = D3DXVECTOR2(0, 1); // full stick forward, heading -pi/2: along -z
    player.m_groundContacts = 1;
    Step();
    EXPECT_NEAR(object.m_force.z, -25000.0f, 0.01f);
    // The cosine of the float nearest -pi/2 is not quite zero: about 4e-8 times 25000 leaves
    // roughly 0.001, hence the tolerance.
    EXPECT_NEAR(object.m_force.x, 0.0f, 0.01f);
    player.m_groundContacts = 0;
    Step();
    // One update after contact the grace frames are still running, yet the push is already down to
    // 17500: it goes by the contact count, not by the airborne flag.
    EXPECT_NEAR(HorizontalLength(object.m_force), 0.7f * 25000.0f, 0.01f);
    EXPECT_EQ(object.m_force.y, 0.0f);
    // The vector is (cos yaw, sin yaw) in x and z, here (0, -1), which is also the direction of
    // the forward push.
    EXPECT_NEAR(object.m_right.x, std::cos(player.m_yaw), 1e-6f);
    EXPECT_NEAR(object.m_right.z, std::sin(player.m_yaw), 1e-6f);

    // A quarter turn added to -pi/2 gives a heading of 0, which is +x.
    fakes.input.move = D3DXVECTOR2(1, 0); // full stick right turns a quarter further
    player.m_groundContacts = 1;
    Step();
    EXPECT_NEAR(object.m_force.x, 25000.0f, 0.01f);
}

TEST_F(PlayerTest, GrindingAndWallRidingTakeNoStickButLookAndJump)
{
    for (int state : {AgentState::Grinding, AgentState::WallRiding})
    {
        player.m_state = player.m_previousState = state;
        player.m_groundContacts = 1;
        // A value no heading gives, since its length is not 1, so any rewrite of the vector would
        // show.
        object.m_right = D3DXVECTOR3(0.25f, 0, 0.5f);
        fakes.input.move = D3DXVECTOR2(1, 1);
        fakes.input.controlType = 0;
        fakes.input.mouseX = 10;
        fakes.input.jump = true;
        const float yaw = player.m_yaw;
        Step();
        EXPECT_EQ(object.m_force.x, 0.0f) << state;
        EXPECT_EQ(object.m_force.z, 0.0f) << state;
        EXPECT_EQ(object.m_force.y, 700000.0f) << state;
        EXPECT_EQ(object.m_right, D3DXVECTOR3(0.25f, 0, 0.5f)) << state;
        EXPECT_NE(player.m_yaw, yaw) << state;
        // Clears the jump and the state before the next pass; the vector and the input are set
        // again at the top of the loop.
        player.Reset();
    }
}

TEST_F(PlayerTest, LookFromMouseAndPad)
{
    Camera& camera = fakes.camera();
    fakes.input.controlType = 0;
    fakes.input.mouseX = 20;
    fakes.input.mouseY = 6;
    Step(0.5f);
    // 20 * 0.5 * 0.09 is 0.9, added alike to the camera's yaw from 0 and to the player's yaw from
    // -pi/2. The pitch of 0.27 stays under its upper limit of 0.35, so the clamp does not hide the
    // formula.
    EXPECT_FLOAT_EQ(camera.m_yaw, 20 * 0.5f * 0.09f);
    EXPECT_FLOAT_EQ(player.m_yaw, -1.5707964f + 20 * 0.5f * 0.09f);
    EXPECT_FLOAT_EQ(camera.m_pitch, 6 * 0.5f * 0.09f);

    camera.m_yaw = camera.m_pitch = 0.0f;
    player.m_yaw = 0.0f;
    fakes.input.controlType = 3;
    fakes.input.look = D3DXVECTOR2(1, 0.5f);
    fakes.input.invertLook = true;
    Step(0.1f);
    EXPECT_FLOAT_EQ(player.m_yaw, 0.1f) << "a pad's yaw is not scaled by the look speed";
    EXPECT_FLOAT_EQ(camera.m_yaw, 0.1f);
    // This comes to -0.0675, inside the lower limit of -0.36. Unlike the pad's yaw, its pitch does
    // carry the 0.09 look speed.
    EXPECT_FLOAT_EQ(camera.m_pitch, -15.0f * 0.5f * 0.1f * 0.09f);
}

TEST_F(PlayerTest, PitchClampsToItsLimits)
{
    Camera& camera = fakes.camera();
    fakes.input.controlType = 0;
    // Each update asks for 25 * 0.5 * 0.09 = 1.125, more than the whole range, so the first one
    // reaches the limit and the rest show that it holds. The limits are not symmetric: 0.35 one
    // way and -0.36 the other.
    fakes.input.mouseY = 25;
    for (int i = 0; i < 20; ++i)
        Step(0.5f);
    EXPECT_EQ(camera.m_pitch, 0.35f);
    fakes.input.mouseY = -25;
    for (int i = 0; i < 40; ++i)
        Step(0.5f);
    EXPECT_EQ(camera.m_pitch, -0.36f);
}

TEST_F(PlayerTest, NoControlOrNoCameraReadsNoInput)
{
    fakes.input.jump = true;
    fakes.input.move = D3DXVECTOR2(1, 1);
    fakes.input.mouseX = 25;
    // With a contact open the jump would be allowed, so its absence comes from the input not being
    // read.
    player.m_groundContacts = 1;
    object.m_right = D3DXVECTOR3(0, 0, 1);

    fakes.hasControl = false;
    Step();
    EXPECT_EQ(object.m_force, D3DXVECTOR3(0, 0, 0));
    EXPECT_FALSE(player.m_jumping);
    EXPECT_EQ(fakes.camera().m_yaw, 0.0f);

    // Without a camera system the accessor's assertion is raised and the update goes on.
    fakes.hasControl = true;
    Engine::g_cameraMan = nullptr;
    // Drops anything recorded so far, so the message checked below must come from this update.
    asserts.Clear();
    Step();
    EXPECT_TRUE(asserts.Saw("Camera man isn't on the set right now"));
    EXPECT_EQ(object.m_force, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(object.m_right, D3DXVECTOR3(0, 0, 1));
    EXPECT_FALSE(player.m_jumping);
}

TEST_F(PlayerTest, LoseScreenWhenTheTimeIsUsedUp)
{
    player.m_timeLimit = 1.0f;
    // Halves add up exactly, so the second update lands on the limit itself and shows that
    // equality already loses.
    Step(0.5f);
    EXPECT_TRUE(fakes.screens.changes.empty());
    Step(0.5f); // elapsed equals the limit
    ASSERT_EQ(fakes.screens.changes.size(), 1u);
    EXPECT_EQ(fakes.screens.changes[0], Logic::ScreenId::Lose);
    Step(0.5f);
    EXPECT_EQ(fakes.screens.changes.size(), 2u) << "asked again in every update";
}

TEST_F(PlayerTest, ModelIndexOnEveryStateChange)
{
    const struct { int from; int to; const char* call; } cases[] = {
        {AgentState::Moving, AgentState::Idle, "write 0"},     {AgentState::Idle, AgentState::Moving, "write 1"},
        {AgentState::Idle, AgentState::Jump, "write 2"},       {AgentState::Idle, AgentState::Grinding, "set 3"},
        {AgentState::Idle, AgentState::Falling, "set 4"},      {AgentState::Jump, AgentState::WallRiding, nullptr},
    };
    // Without control no input is read, so each state comes only from the contacts, velocity and
    // flags set below.
    fakes.hasControl = false;
    for (const auto& c : cases)
    {
        fakes.renderer.calls.clear();
        // Set up the state the rules will produce in this update, from `from`.
        player.Reset();
        // Both start equal, so the update sees exactly one change. A null call in the table means
        // that this change must leave the renderer alone.
        player.m_previousState = player.m_state = c.from;
        player.m_groundContacts = 1;
        object.m_velocity = D3DXVECTOR3(0, 0, 0);
        switch (c.to)
        {
        case AgentState::Idle: break;
        // 40 is above the speed of 32 where Moving starts.
        case AgentState::Moving: object.m_velocity = D3DXVECTOR3(40, 0, 0); break;
        case AgentState::Jump: player.m_jumping = true; break;
        case AgentState::Grinding: player.m_state = c.to; break; // a rail set it
        // The contact has to go as well, since touching the ground would end the ride within this
        // update.
        case AgentState::WallRiding: player.m_state = c.to; player.m_groundContacts = 0; break; // a wall set it
        case AgentState::Falling: player.m_groundContacts = 0; object.m_velocity = D3DXVECTOR3(0, -5, 0); break;
        }
        Step();
        // Stops here if the setup gave another state, because the call check would then be about
        // the wrong change.
        ASSERT_EQ(player.m_state, c.to);
        if (c.call)
        {
            ASSERT_EQ(fakes.renderer.calls.size(), 1u) << c.call;
            EXPECT_EQ(fakes.renderer.calls[0], c.call);
        }
        else
        {
            EXPECT_TRUE(fakes.renderer.calls.empty());
        }
    }
    // No change, no call.
    fakes.renderer.calls.clear();
    player.Reset();
    player.m_groundContacts = 1;
    Step();
    Step();
    EXPECT_TRUE(fakes.renderer.calls.empty());
}

TEST_F(PlayerTest, SoundsWithAndWithoutABody)
{
    player.m_sounds = {{AgentState::Jump, 5}, {AgentState::Shake, 9}, {AgentState::Moving, 7}};
    // The jump makes Jump the current state, so its sound 5 would be due if the object had a body.
    player.m_jumping = true;
    Step();
    EXPECT_EQ(fakes.audio.played, (std::vector<uint32_t>{9})) << "no body: only the Shake sound";

    fakes.audio.played.clear();
    fakes.audio.hasVoice = false;
    Step();
    EXPECT_TRUE(fakes.audio.played.empty()) << "no voice: silent";
}

TEST_F(PlayerTest, RailSparksFollowThePlayerAndEnd)
{
    player.m_state = player.m_previousState = AgentState::Grinding;
    player.m_groundContacts = 1;
    fakes.hasControl = false;
    // The position and velocity are set before the first update, since the sparks are created in
    // it and take both from there.
    object.m_position = D3DXVECTOR3(1, 2, 3);
    object.m_velocity = D3DXVECTOR3(10, 0, 0);
    Step();
    auto& systems = fakes.particles.systems;
    ASSERT_EQ(systems.size(), 2u);
    for (const auto& s : systems)
    {
        EXPECT_EQ(s->preset, "rail_sparks");
        EXPECT_EQ(s->flags, 12u);
        EXPECT_EQ(s->duration, 23232u);
        EXPECT_EQ(s->position, D3DXVECTOR3(1, 2, 3));
        ASSERT_TRUE(s->hasDirection);
        // At creation the direction is the plain negated velocity, still at its full length of 10;
        // the tilt and the split between the two sprays come with the next update.
        EXPECT_EQ(s->direction, D3DXVECTOR3(-10, 0, 0));
    }
    EXPECT_EQ(object.m_velocity, D3DXVECTOR3(10, 0, 0)) << "the velocity is not normalised in place";

    object.m_position = D3DXVECTOR3(5, 2, 3);
    Step();
    ASSERT_EQ(systems.size(), 2u);
    for (const auto& s : systems)
    {
        EXPECT_EQ(s->position, D3DXVECTOR3(5, 2, 3));
        EXPECT_LT(s->direction.x, -0.8f) << "sprays point behind the player";
        EXPECT_GT(s->direction.y, 0.1f) << "tilted upward";
    }
    // The two sprays mirror each other in z, one to each side of the path along x; the check below
    // rules out that both are simply zero.
    EXPECT_NEAR(systems[0]->direction.z, -systems[1]->direction.z, 1e-5f);
    EXPECT_NE(systems[0]->direction.z, 0.0f);

    player.m_groundContacts = 0;
    Step();
    // Losing the contact ends the grind in the same update, without waiting for the grace frames
    // and without any downward speed.
    EXPECT_EQ(player.m_state, AgentState::Falling);
    EXPECT_TRUE(systems[0]->killed);
    EXPECT_TRUE(systems[1]->killed);
    // The handle is cleared along with the kill, so later updates do not address a system that has
    // ended.
    EXPECT_EQ(player.m_sparks[0], Particles::kNoSystem);
}

TEST_F(PlayerTest, RailSparksAtZeroSpeedHaveNoDirection)
{
    player.m_state = player.m_previousState = AgentState::Grinding;
    player.m_groundContacts = 1;
    fakes.hasControl = false;
    Step();
    auto& systems = fakes.particles.systems;
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_FALSE(systems[0]->hasDirection);
    EXPECT_FALSE(systems[1]->hasDirection);
    Step();
    // A zero velocity has no direction and normalising it could give NaN, so updates leave the
    // direction unset until the player moves. The count covers directions set after creation.
    EXPECT_EQ(systems[0]->directionsSet, 0);
    object.m_velocity = D3DXVECTOR3(0, 0, 3);
    Step();
    EXPECT_EQ(systems[0]->directionsSet, 1);
    EXPECT_FALSE(std::isnan(systems[0]->direction.x));
}

TEST_F(PlayerTest, ResetRestoresTheStart)
{
    // Starting in a grind creates both spark systems, which Reset must end as well as restoring
    // the plain values.
    player.m_state = player.m_previousState = AgentState::Grinding;
    player.m_groundContacts = 1;
    Step();
    ASSERT_EQ(fakes.particles.systems.size(), 2u);
    player.m_jumping = true;
    player.m_elapsed = 50.0f;
    player.m_yaw = 1.0f;
    fakes.camera().m_yaw = 2.0f;
    player.Reset();
    EXPECT_EQ(player.m_elapsed, 0.0f);
    EXPECT_EQ(player.m_yaw, -1.5707964f);
    EXPECT_EQ(player.m_state, AgentState::Idle);
    EXPECT_EQ(player.m_previousState, AgentState::Idle);
    EXPECT_FALSE(player.m_jumping);
    EXPECT_EQ(player.m_groundContacts, 0);
    EXPECT_EQ(player.m_graceFrames, 0);
    // The camera goes back to 0 while the player goes back to -pi/2; the two yaws share their
    // changes, not their start.
    EXPECT_EQ(fakes.camera().m_yaw, 0.0f);
    EXPECT_TRUE(fakes.particles.systems[0]->killed);
    EXPECT_TRUE(fakes.particles.systems[1]->killed);
}

TEST_F(PlayerTest, SpeedFactorRampsWithFastRunning)
{
    object.m_velocity = D3DXVECTOR3(300, 0, 0); // f = 0.09
    Step(1.0f);
    // The factor rises by a third per second. Five more seconds would take it to 2 if it were not
    // held at 1.
    EXPECT_FLOAT_EQ(player.m_speedFactor, 1.0f / 3.0f);
    for (int i = 0; i < 5; ++i)
        Step(1.0f);
    EXPECT_FLOAT_EQ(player.m_speedFactor, 1.0f);
    object.m_velocity = D3DXVECTOR3(0, 0, 0);
    for (int i = 0; i < 5; ++i)
        Step(1.0f);
    // Five seconds at rest do not bring the factor to zero: it reads 0.1 / 3, about 0.033.
    EXPECT_FLOAT_EQ(player.m_speedFactor, 0.1f / 3.0f);
}
