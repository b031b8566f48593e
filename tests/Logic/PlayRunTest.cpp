// The player played through physics and logic on a builder-made level: a scripted input sequence
// runs, jumps and lands the player, lands it on a lethal box and brushes a lethal one in the air.

#include "Logic/AgentState.h"
#include "Logic/GameLogic.h"
#include "Logic/PlayerComponent.h"

#include "BehaviourFixture.h"
#include "LevelFixture.h"
#include "PhysicsFixture.h"

#include "Physics/Body.h"

namespace
{
    using LogicTest::AgentSource;
    using LogicTest::AgentWith;
    using LogicTest::MovementSource;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;

    Builder::ComponentSource Box(float mass, const char* shape, std::vector<float> values = {})
    {
        nlohmann::json fields = {{"mass", mass}, {"shape", shape}};
        if (!values.empty())
            fields["values"] = values;
        return {"PhysicsComponent", fields};
    }

    Builder::ObjectSource Scaled(Builder::ObjectSource object, Builder::Vec3 scale)
    {
        object.transform.scale = scale;
        return object;
    }

    class PlayRun : public LogicTest::WithPhysics<LogicTest::LevelFixture>
    {
    protected:
        // Floor top at y = 19.69; a lethal pad 4 high from z -190 to -270 on the path the player runs
        // (forward is -z at the start yaw); a wall to the player's right, from x = 90 on.
        void LoadCourse(std::vector<Builder::ObjectSource> extra = {})
        {
            std::vector<Builder::ObjectSource> objects = {
                Scaled(MakeObject("Floor", {0, 0, 0}, {Box(0, "CollisionBox")}), {200, 1, 200}),
                MakeObject("Player", {0, 40, 0}, {PlayerSource(), Box(100, "PlayerCollisionBox", {5, 10, 5, 6, 11, 6})}),
                MakeObject("Spikes", {0, 21.69f, -230}, {AgentSource(true), Box(0, "ExtentsDefinedBox", {400, 20, 400})}),
                MakeObject("Wall", {100, 69.69f, 0}, {Box(0, "ExtentsDefinedBox", {100, 500, 1000})}),
            };
            objects.insert(objects.end(), extra.begin(), extra.end());
            Load(objects);
            player = Find("Player");
            ASSERT_NE(player, nullptr);
            ASSERT_NE(Player(), nullptr);
        }

        // Frames until the player stands on something (at most `limit`); the frames run.
        int UntilGrounded(int limit)
        {
            for (int f = 1; f <= limit; ++f)
            {
                Frames(1);
                if (Player()->m_groundContacts > 0)
                    return f;
            }
            return -1;
        }

        void Hold(D3DXVECTOR2 stick, int frames)
        {
            fakes.input.move = stick;
            for (int f = 0; f < frames; ++f)
                Frames(1);
        }

        // One frame with the jump button newly pressed.
        void PressJump()
        {
            fakes.input.jump = true;
            Frames(1);
            fakes.input.jump = false;
        }

        Engine::Object* player = nullptr;
    };

    const D3DXVECTOR2 kForward(0, 1);
    const D3DXVECTOR2 kRight(1, 0);
    const D3DXVECTOR2 kNone(0, 0);
}

TEST_F(PlayRun, FallsLandsRunsAndJumps)
{
    LoadCourse();
    const int landed = UntilGrounded(120);
    ASSERT_GT(landed, 0);
    EXPECT_NEAR(Player()->m_contactNormal.y, 1.0f, 0.01f) << "the floor's top face";
    Hold(kNone, 5);
    EXPECT_EQ(Player()->m_state, AgentState::Idle);
    EXPECT_FALSE(player->m_airborne);
    EXPECT_NEAR(player->m_position.y, 29.69f, 0.1f);

    Player()->m_sounds = {{AgentState::Moving, 70}, {AgentState::Jump, 50}, {AgentState::Shake, 90}};
    fakes.audio.played.clear();
    Hold(kForward, 40);
    EXPECT_EQ(Player()->m_state, AgentState::Moving);
    EXPECT_EQ(fakes.audio.played.back(), 90u);
    EXPECT_EQ(fakes.audio.played[fakes.audio.played.size() - 2], 70u) << "steps while running on the ground";
    EXPECT_LT(player->m_position.z, -20.0f) << "forward is -z at the start yaw";
    EXPECT_NEAR(player->m_position.x, 0.0f, 0.01f);
    EXPECT_LT(player->m_velocity.z, -32.0f);

    PressJump();
    EXPECT_TRUE(Player()->m_jumping);
    EXPECT_EQ(Player()->m_state, AgentState::Jump);

    // The take-off floor is still touched in the next step; the flag outlives it.
    Frames(1);
    EXPECT_EQ(Player()->m_groundContacts, 1);
    EXPECT_TRUE(Player()->m_jumping);
    EXPECT_GT(player->m_velocity.y, 0.0f);

    int frames = 0;
    bool descended = false;
    while (Player()->m_groundContacts == 0 || frames == 0)
    {
        ASSERT_TRUE(Player()->m_jumping) << "frame " << frames << " of the jump";
        ASSERT_EQ(Player()->m_state, AgentState::Jump) << "frame " << frames << " of the jump";
        descended = descended || player->m_velocity.y < 0.0f;
        Frames(1);
        ASSERT_LT(++frames, 200) << "never landed";
    }
    EXPECT_TRUE(descended);
    EXPECT_EQ(fakes.audio.played[fakes.audio.played.size() - 4], 50u) << "the jump sound through the jump";
    EXPECT_GT(frames, 60) << "a jump of about a second and a half";
    EXPECT_FALSE(Player()->m_jumping) << "cleared on the ground after the jump";
    EXPECT_EQ(Player()->m_state, AgentState::Moving);
    EXPECT_FALSE(factory->IsRespawnPending());
}

TEST_F(PlayRun, AWallStopsTheRunAndIsNoGround)
{
    LoadCourse();
    ASSERT_GT(UntilGrounded(120), 0);
    Hold(kRight, 120);
    EXPECT_EQ(Player()->m_groundContacts, 1) << "the floor only";
    EXPECT_NEAR(Player()->m_contactNormal.x, -1.0f, 0.01f) << "the wall's face toward the player";
    EXPECT_EQ(Player()->m_contactNormal.y, 0.0f);
    EXPECT_LT(player->m_position.x, 90.0f);
    EXPECT_GT(player->m_position.x, 80.0f);
    EXPECT_EQ(logic->m_triggers.Get(Id("Wall")), 1);
    EXPECT_EQ(logic->m_triggers.Get(Id("Floor")), 1);
}

TEST_F(PlayRun, LandingOnTheLethalPadEndsTheJumpAndRespawns)
{
    LoadCourse();
    ASSERT_GT(UntilGrounded(120), 0);
    Hold(kNone, 5);
    const D3DXVECTOR3 start = player->m_position;
    factory->SetCheckpoint(Id("Player"), -1.5707964f, 0.0);

    Hold(kForward, 78);
    ASSERT_GT(player->m_position.z, -100.0f);
    PressJump();
    ASSERT_TRUE(Player()->m_jumping);

    // Whatever the jump touches on the way spares it; the landing on the pad's top does not.
    int frames = 0;
    while (!factory->IsRespawnPending())
    {
        ASSERT_TRUE(Player()->m_jumping) << "frame " << frames;
        Frames(1);
        ASSERT_LT(++frames, 200) << "never landed on the pad";
    }
    EXPECT_FALSE(Player()->m_jumping) << "the landing ended the jump";
    EXPECT_EQ(Player()->m_lethalContacts, 1);
    EXPECT_GT(player->m_position.y, 30.0f) << "on top of the pad";
    EXPECT_LT(player->m_position.z, -190.0f);
    EXPECT_EQ(logic->m_triggers.Size(), 0u) << "the table was cleared by the request";
    Player()->m_elapsed = 100.0f;

    // The factory carries the respawn out; the contact with the pad then ends, which asks for a
    // second respawn at the same place.
    Hold(kNone, 2);
    EXPECT_FALSE(factory->IsRespawnPending());
    EXPECT_NEAR(player->m_position.x, start.x, 1.0f);
    EXPECT_NEAR(player->m_position.z, start.z, 3.0f);
    EXPECT_GT(player->m_position.y, start.y + 25.0f) << "respawned above the checkpoint";
    EXPECT_EQ(Player()->m_elapsed, static_cast<float>(factory->GetCheckpoint().m_time) + kDt);
    EXPECT_EQ(Player()->m_groundContacts, 0);
    EXPECT_EQ(Player()->m_lethalContacts, 0);

    ASSERT_GT(UntilGrounded(120), 0);
    EXPECT_NEAR(player->m_position.y, start.y, 1.0f);
}

TEST_F(PlayRun, ALethalLampBrushedInTheAirSparesTheJump)
{
    // Hanging above the start, low enough for a standing jump to touch it with the head.
    LoadCourse({MakeObject("Lamp", {0, 66, 0}, {AgentSource(true), Box(0, "ExtentsDefinedBox", {40, 20, 40})})});
    ASSERT_GT(UntilGrounded(120), 0);
    Hold(kNone, 5);
    factory->SetCheckpoint(Id("Player"), -1.5707964f, 0.0);
    PressJump();
    ASSERT_TRUE(Player()->m_jumping);

    bool touched = false;
    int frames = 0;
    while (Player()->m_jumping)
    {
        Frames(1);
        touched = touched || Player()->m_lethalContacts > 0;
        ASSERT_FALSE(factory->IsRespawnPending()) << "frame " << frames;
        ASSERT_LT(++frames, 200) << "never landed";
    }
    EXPECT_TRUE(touched) << "the jump reached the lamp";
    EXPECT_EQ(Player()->m_lethalContacts, 0) << "and left it before landing";
    EXPECT_GT(Player()->m_groundContacts, 0);
    Frames(5);
    EXPECT_FALSE(factory->IsRespawnPending());
}

TEST_F(PlayRun, RunningIntoTheLethalPadRespawnsAtOnce)
{
    LoadCourse();
    ASSERT_GT(UntilGrounded(120), 0);
    factory->SetCheckpoint(Id("Player"), -1.5707964f, 0.0);
    int frames = 0;
    while (!factory->IsRespawnPending())
    {
        Hold(kForward, 1);
        ASSERT_LT(++frames, 300) << "never reached the pad";
    }
    EXPECT_GT(player->m_position.z, -196.0f) << "at the pad's near side";
    EXPECT_LT(Player()->m_contactNormal.y, 0.7f) << "a side contact";
}

TEST_F(PlayRun, DeathsNeverGiveTheClockBack)
{
    // A checkpoint on the way to the pad, a little away from the start; a coin beyond it. The
    // player respawned above the checkpoint falls back into its sphere.
    LoadCourse({
        MakeObject("Flag", {0, 30, -60}, {AgentWith({{"kind", "CheckPoint"}, {"respawnYaw", -1.5707964}}), Box(0, "TriggerSphere", {30})}),
        MakeObject("Coin", {0, 30, -130}, {AgentWith({{"kind", "Collectible"}, {"spinRate", 3}, {"radius", 14}}), MovementSource(),
                                           Box(0, "TriggerSphere", {24})}),
    });
    ASSERT_GT(UntilGrounded(120), 0);
    Hold(kNone, 60);
    int frames = 0;
    while (factory->GetCheckpoint().m_id != Id("Player"))
    {
        Hold(kForward, 1);
        ASSERT_LT(++frames, 200) << "the checkpoint was never reached";
    }
    const float leftAtCheckpoint = Player()->GetTimeLeft();
    ASSERT_LT(leftAtCheckpoint, 298.0f);

    for (int death = 1; death <= 3; ++death)
    {
        const float beforeCoin = Player()->m_elapsed;
        frames = 0;
        while (!factory->IsRespawnPending())
        {
            Hold(kForward, 1);
            ASSERT_LT(++frames, 400) << "death " << death << ": never reached the pad";
        }
        EXPECT_TRUE(Find("Coin")->m_inactive) << "death " << death << ": the coin was picked up on the way";
        EXPECT_LT(Player()->m_elapsed, beforeCoin + frames * kDt - 4.0f) << "death " << death << ": with its five seconds";

        // The respawn, the pad's ended contact asking for another, and the fall back to the floor.
        Hold(kNone, 1);
        for (int settle = 0; settle < 10 && factory->IsRespawnPending(); ++settle)
            Hold(kNone, 1);
        ASSERT_FALSE(factory->IsRespawnPending());
        EXPECT_LE(Player()->GetTimeLeft(), leftAtCheckpoint) << "death " << death;
        EXPECT_FALSE(Find("Coin")->m_inactive) << "death " << death << ": the coin is back";
        ASSERT_GT(UntilGrounded(120), 0);
        EXPECT_LE(Player()->GetTimeLeft(), leftAtCheckpoint) << "death " << death;
    }
}
