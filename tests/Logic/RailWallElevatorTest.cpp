// The behaviours that carry the player: rails, rideable walls and particle elevators.

#include "BehaviourFixture.h"

#include "Logic/ParticleElevator.h"
#include "Logic/PlayerComponent.h"
#include "Logic/Rail.h"
#include "Logic/RideableWall.h"

namespace
{
    using LogicTest::AgentWith;
    using LogicTest::Key;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;
    using LogicTest::Sound;

    constexpr float kDt = 1.0f / 60.0f;
    // Forces and velocities are therefore compared with a relative slack, while copied values are
    // compared exactly.
    constexpr float kRel = 0.005f; // the fast square root is off by up to about 0.2 %

    void ExpectNearVec(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what)
    {
        // The slack grows with the whole expected vector, so a component expected to be 0 gets it
        // too: for (50000, 0, 0) every axis may be off by about 250. The added 1e-4 keeps the
        // slack above zero when the expected vector is zero.
        const float tol = kRel * (std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z)) + 1e-4f;
        EXPECT_NEAR(a.x, b.x, tol) << what;
        EXPECT_NEAR(a.y, b.y, tol) << what;
        EXPECT_NEAR(a.z, b.z, tol) << what;
    }

    // One player and three carriers stand in a small level, and contact is faked by hand. A test
    // sets the trigger value and the player's contact fields, calls Update on a single behaviour
    // and reads the player's force, velocity and state. Trigger 1 stands for a contact with the
    // actor itself, 2 for the trigger box only and 0 for none.
    class CarryTest : public LogicTest::BehaviourFixture
    {
    protected:
        void SetUp() override
        {
            BehaviourFixture::SetUp();
            // The lift's direction has length 2 on purpose of the check on its force: only a
            // normalised direction gives 500 and not 1000.
            Load({
                MakeObject("Player", {0, 10, 0}, {PlayerSource()}),
                MakeObject("Rail", {0, 0, 0}, {AgentWith({{"kind", "Rail"}, {"speedScale", 2}}, {Sound("grind.wav", "Idle")})}),
                MakeObject("Wall", {0, 0, 0}, {AgentWith({{"kind", "Rideable Wall"}, {"speedScale", 2}}, {Sound("ride.wav", "Idle")})}),
                MakeObject("Lift", {0, 0, 0}, {AgentWith({{"kind", "Particle Elevator"}, {"direction", {0, 2, 0}}, {"magnitude", 500}})}),
            });
            GiveBody("Rail", 0.0f, D3DXVECTOR3(50, 2, 2));
            // The mass of 100 enters the rail's bound X, so changing it shifts the expected drives
            // below.
            GiveBody("Player", 100.0f, D3DXVECTOR3(2, 5, 3));
            rail = Behaviour<Logic::Rail>("Rail");
            wall = Behaviour<Logic::RideableWall>("Wall");
            lift = Behaviour<Logic::ParticleElevator>("Lift");
            // A fatal failure in SetUp keeps the test body from running, so the tests can use the
            // three pointers without checking them.
            ASSERT_TRUE(rail && wall && lift);
        }

        // The player standing on the rail with a velocity.
        void OnRail(D3DXVECTOR3 velocity, float normalY = 1.0f)
        {
            Player()->m_groundContacts = 1;
            Player()->m_contactNormal = D3DXVECTOR3(0, normalY, 0);
            PlayerObject().m_velocity = velocity;
            // Clearing the accumulator lets a test tell a rail that left it alone from one that
            // wrote to it.
            PlayerObject().m_force = D3DXVECTOR3(0, 0, 0);
            SetTrigger("Rail", 1);
        }

        Logic::Rail* rail = nullptr;
        Logic::RideableWall* wall = nullptr;
        Logic::ParticleElevator* lift = nullptr;
    };
}

TEST_F(CarryTest, RailGrindsAPlayerStandingOnTop)
{
    // The multiplier comes from the "speedScale" entry of the level source and doubles the speed
    // of 10 to 20 further down.
    EXPECT_EQ(rail->m_speedScale, 2.0f);
    OnRail(D3DXVECTOR3(10, 0, 0));
    Player()->m_state = AgentState::Moving;
    rail->Update(kDt);
    EXPECT_TRUE(rail->m_attached);
    EXPECT_EQ(Player()->m_state, AgentState::Grinding);
    EXPECT_EQ(Player()->m_previousState, AgentState::Moving);
    // Move force 25000 is above X = 2 * 10 * 100 * 3: the drive is twice the move force.
    ExpectNearVec(rail->m_force, D3DXVECTOR3(50000, 0, 0), "drive");
    EXPECT_EQ(PlayerObject().m_force, rail->m_force) << "the accumulator is replaced";
    ExpectNearVec(PlayerObject().m_velocity, D3DXVECTOR3(20, 0, 0), "speed times the multiplier along the rail");
    // The sound listed under the word "Idle" is the one that plays when the rail takes hold of the
    // player.
    EXPECT_EQ(fakes.audio.played, std::vector<uint32_t>{Key("grind.wav")});

    // Held: no new sound or velocity, the accumulator replaced again.
    PlayerObject().m_velocity = D3DXVECTOR3(7, 0, 0);
    // These odd values would show up in the sum if the rail added its drive to the accumulator and
    // did not replace it.
    PlayerObject().m_force = D3DXVECTOR3(1, 2, 3);
    rail->Update(kDt);
    EXPECT_EQ(PlayerObject().m_velocity, D3DXVECTOR3(7, 0, 0));
    EXPECT_EQ(PlayerObject().m_force, rail->m_force);
    EXPECT_EQ(fakes.audio.played.size(), 1u);
    // The player was already Grinding before this second update, so the previous state moves on
    // from Moving to Grinding.
    EXPECT_EQ(Player()->m_previousState, AgentState::Grinding);
}

TEST_F(CarryTest, RailGroundConditions)
{
    // A player grinds only with an actor contact and a contact normal whose y is at least 0.9. The
    // two cases at 0.9 and 0.89 pin the limit as inclusive.
    const struct { const char* what; int32_t trigger; float normalY; bool grinds; } cases[] = {
        {"on top", 1, 1.0f, true},
        {"normal exactly 0.9", 1, 0.9f, true},
        {"normal 0.89", 1, 0.89f, false},
        {"only the trigger box", 2, 1.0f, false},
        {"no contact", 0, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        // Without the reset, the hold gained in one case would still be there in the next and hide
        // a refused contact.
        rail->Reset();
        OnRail(D3DXVECTOR3(10, 0, 0), c.normalY);
        SetTrigger("Rail", c.trigger);
        Player()->m_state = AgentState::Idle;
        rail->Update(kDt);
        EXPECT_EQ(Player()->m_state == AgentState::Grinding, c.grinds) << c.what;
        EXPECT_EQ(rail->m_attached, c.grinds) << c.what;
        // The player moves level here and has a ground contact, so the pull for falling players
        // stays out and a refused rail leaves the force at zero.
        EXPECT_EQ(PlayerObject().m_force != D3DXVECTOR3(0, 0, 0), c.grinds) << c.what;
    }
}

// With move force F the drive is 2 F when F is above X, otherwise X but at most 3 F. At speed 10,
// X is 6000: F = 25000 gives 50000, F = 5000 gives 6000, and F = 1000 gives 3000 because 6000 is
// over the cap. The sign follows the travel along the rail's right axis, and a travel with no part
// along it counts as backwards.
TEST_F(CarryTest, RailDriveFollowsTheTravelAndIsBounded)
{
    // X = speed multiplier * speed * mass * 3 = 600 * speed here.
    const struct { D3DXVECTOR3 velocity; float moveForce; D3DXVECTOR3 drive; } cases[] = {
        {{10, 0, 0}, 25000, {50000, 0, 0}},  // F above X: 2 F
        {{-10, 0, 0}, 25000, {-50000, 0, 0}}, // against the right axis: turned
        {{10, 0, 0}, 5000, {6000, 0, 0}},    // F below X: X
        {{10, 0, 0}, 1000, {3000, 0, 0}},    // but never above 3 F
        {{0, 0, 10}, 25000, {-50000, 0, 0}}, // square to the rail: the turned axis
        {{0, 0, 0}, 25000, {-50000, 0, 0}},  // standing: no direction, no NaN
    };
    for (const auto& c : cases)
    {
        rail->Reset();
        Player()->m_moveForce = c.moveForce;
        OnRail(c.velocity);
        rail->Update(kDt);
        ExpectNearVec(rail->m_force, c.drive, "drive");
        EXPECT_FALSE(std::isnan(PlayerObject().m_velocity.x));
    }
}

// Without ground contact the rail doesn't hold the player but can pull them in. That takes both a
// downward velocity and a place above the rail; failing either, the player's accumulator stays as
// it was.
TEST_F(CarryTest, RailPullsAFallingPlayerFromAbove)
{
    const struct { const char* what; D3DXVECTOR3 position, velocity; bool pulled; } cases[] = {
        {"falling from above", {0, 10, 0}, {10, -5, 0}, true},
        {"rising above", {0, 10, 0}, {10, 5, 0}, false},
        {"falling below", {0, -10, 0}, {10, -5, 0}, false},
    };
    for (const auto& c : cases)
    {
        // In the air a touch of the trigger box is enough, unlike grinding, which needs trigger 1.
        for (int32_t trigger : {1, 2})
        {
            rail->Reset();
            Player()->m_groundContacts = 0;
            PlayerObject().m_position = c.position;
            PlayerObject().m_velocity = c.velocity;
            PlayerObject().m_force = D3DXVECTOR3(0, 0, 0);
            SetTrigger("Rail", trigger);
            rail->Update(kDt);
            EXPECT_FALSE(rail->m_attached) << c.what;
            // The rail's own force is set even when nothing reaches the player. The move force
            // stays above X at these speeds, so the drive is 2 F in every case.
            ExpectNearVec(rail->m_force, D3DXVECTOR3(50000, 0, 0), "the drive is recomputed in the air");
            // A tenth of the jump impulse straight down onto the line at 0.9 of the half height.
            ExpectNearVec(PlayerObject().m_force, c.pulled ? D3DXVECTOR3(0, -70000, 0) : D3DXVECTOR3(0, 0, 0), c.what);
        }
    }
}

TEST_F(CarryTest, RailLineAndTheWayOnto)
{
    OnRail(D3DXVECTOR3(10, 0, 0));
    // This update must come first: it sets the drive, and the line used by NearestPoint runs along
    // that drive.
    rail->Update(kDt);
    // Moving the rail afterwards shows that the line goes through its present position. The height
    // is 1 + 0.9 * 2 = 2.8, x is kept from the query and z falls back to the rail's 0.
    Find("Rail")->m_position = D3DXVECTOR3(5, 1, 0);
    // On the line through the rail, along the drive, raised by 0.9 h (h = 2).
    ExpectNearVec(rail->NearestPoint(D3DXVECTOR3(20, 7, 3), 2.0f), D3DXVECTOR3(20, 2.8f, 0), "nearest");
    // From above: straight to the point.
    // The rest from points square to the rail's centre, whose nearest point is (5, 2.8, 0).
    ExpectNearVec(rail->ToRail(D3DXVECTOR3(5, 12.8f, 0), 2.0f), D3DXVECTOR3(0, -1, 0), "from above");
    // From below: aimed upward as well, unit(up + 1.5 up).
    ExpectNearVec(rail->ToRail(D3DXVECTOR3(5, -7.2f, 0), 2.0f), D3DXVECTOR3(0, 1, 0), "from below");
    // Level with it, off to the side: up and across.
    const D3DXVECTOR3 side = rail->ToRail(D3DXVECTOR3(5, 2.8f, 10), 2.0f);
    // The way across is (0, 0, -1). Adding 1.5 up gives (0, 1.5, -1) with length 1.803, and
    // dividing by it gives (0, 0.832, -0.555).
    ExpectNearVec(side, D3DXVECTOR3(0, 0.8320503f, -0.5547002f), "level, from the side");
}

// The rail needs both bodies. If either is missing it changes neither the player's state nor the
// force, even with a perfect contact.
TEST_F(CarryTest, RailWithoutBodiesHoldsNobody)
{
    for (const char* without : {"Rail", "Player"})
    {
        TakeBody(without);
        rail->Reset();
        OnRail(D3DXVECTOR3(10, 0, 0));
        Player()->m_state = AgentState::Idle;
        rail->Update(kDt);
        EXPECT_EQ(Player()->m_state, AgentState::Idle) << without;
        EXPECT_EQ(PlayerObject().m_force, D3DXVECTOR3(0, 0, 0)) << without;
        // Both bodies are put back so that the second pass lacks the player's body alone.
        GiveBody("Rail", 0.0f, D3DXVECTOR3(50, 2, 2));
        GiveBody("Player", 100.0f, D3DXVECTOR3(2, 5, 3));
    }
}

TEST_F(CarryTest, WallTakesARisingJumpOnASideFace)
{
    SetTrigger("Wall", 1);
    Player()->m_jumping = true;
    Player()->m_state = AgentState::Jump;
    Player()->m_contactNormal = D3DXVECTOR3(0, 0, 1);
    PlayerObject().m_velocity = D3DXVECTOR3(10, 5, 0);
    wall->Update(kDt);

    EXPECT_TRUE(wall->m_attached);
    EXPECT_EQ(Player()->m_state, AgentState::WallRiding);
    EXPECT_EQ(Player()->m_previousState, AgentState::Jump);
    // The entry speed is the length of the whole velocity, sqrt(10 * 10 + 5 * 5). The ride keeps
    // that speed and splits it evenly between along and up, 11.18 * 0.7071 = 7.906 each.
    EXPECT_NEAR(wall->m_entrySpeed, 11.18034f, 11.18034f * kRel);
    // n x u = (-1, 0, 0) points against the travel: turned; then 45 degrees up.
    ExpectNearVec(PlayerObject().m_velocity, D3DXVECTOR3(7.905694f, 7.905694f, 0), "velocity along and up the wall");
    // This comes to about 18974. The player gets it in both directions on the first frame, after
    // which the wall keeps only the part along itself and an upward rest of about 0.06.
    const float push = 2.0f * 11.18034f * 2.0f * 600.0f * 0.7071068f;
    ExpectNearVec(PlayerObject().m_force, D3DXVECTOR3(push, push, 0), "first frame's push");
    ExpectNearVec(wall->m_force, D3DXVECTOR3(push, push * kDt * 0.0002f, 0), "the lift is spent");
    EXPECT_EQ(fakes.audio.played, std::vector<uint32_t>{Key("ride.wav")});

    // Riding on, no longer rising: the push along the wall lasts.
    PlayerObject().m_velocity = D3DXVECTOR3(10, -3, 0);
    // Neither entry condition holds any more, so the ride goes on only because the player is
    // already WallRiding.
    Player()->m_jumping = false;
    wall->Update(kDt);
    // The accumulator wasn't cleared between the two updates, so equal values show that the push
    // is not summed up.
    EXPECT_EQ(PlayerObject().m_force.x, wall->m_force.x);
    EXPECT_EQ(PlayerObject().m_velocity, D3DXVECTOR3(10, -3, 0));
    EXPECT_EQ(fakes.audio.played.size(), 1u);
}

// Getting on takes a contact of either kind, a contact normal with no y part, a jump and an upward
// velocity. Once the state is WallRiding, the jump and the rise are no longer asked for.
TEST_F(CarryTest, WallConditions)
{
    const struct { const char* what; int32_t trigger; D3DXVECTOR3 normal; bool jumping; float vy; int state; bool rides; } cases[] = {
        {"side face, rising jump", 1, {0, 0, 1}, true, 5, AgentState::Jump, true},
        {"player's trigger box will do", 2, {1, 0, 0}, true, 5, AgentState::Jump, true},
        {"top face", 1, {0, 1, 0}, true, 5, AgentState::Jump, false},
        {"slanted face", 1, {0, 0.1f, 1}, true, 5, AgentState::Jump, false},
        {"falling jump", 1, {0, 0, 1}, true, -1, AgentState::Jump, false},
        {"rising without a jump", 1, {0, 0, 1}, false, 5, AgentState::Idle, false},
        {"riding already", 1, {0, 0, 1}, false, -1, AgentState::WallRiding, true},
        {"no contact", 0, {0, 0, 1}, true, 5, AgentState::Jump, false},
    };
    for (const auto& c : cases)
    {
        wall->Reset();
        SetTrigger("Wall", c.trigger);
        Player()->m_contactNormal = c.normal;
        Player()->m_jumping = c.jumping;
        Player()->m_state = c.state;
        PlayerObject().m_velocity = D3DXVECTOR3(10, c.vy, 0);
        PlayerObject().m_force = D3DXVECTOR3(0, 0, 0);
        wall->Update(kDt);
        EXPECT_EQ(wall->m_attached, c.rides) << c.what;
        EXPECT_EQ(Player()->m_state == AgentState::WallRiding, c.rides) << c.what;
    }
    wall->Reset();
    EXPECT_EQ(wall->m_entrySpeed, 0.0f);
}

TEST_F(CarryTest, ElevatorPushesOnlyOnAnActorContact)
{
    ExpectNearVec(lift->m_force, D3DXVECTOR3(0, 500, 0), "unit direction times the magnitude");
    const struct { int32_t trigger; bool pushes; } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const auto& c : cases)
    {
        // The lift adds to the accumulator, where the rail replaces it, so the starting (1, 1, 1)
        // must survive and become (1, 501, 1).
        PlayerObject().m_force = D3DXVECTOR3(1, 1, 1);
        SetTrigger("Lift", c.trigger);
        lift->Update(kDt);
        EXPECT_EQ(PlayerObject().m_force, c.pushes ? D3DXVECTOR3(1, 1, 1) + lift->m_force : D3DXVECTOR3(1, 1, 1)) << c.trigger;
    }
}

TEST_F(CarryTest, BehavioursRunThroughGameLogicBeforeThePlayer)
{
    // The rail's drive is in the accumulator when the player's update adds its own input.
    OnRail(D3DXVECTOR3(10, 0, 0));
    logic->Update(kDt); // takes the player
    // The first pass through the game logic picks up the player, so the rail's hold is checked
    // after a second one.
    logic->Update(kDt);
    EXPECT_TRUE(rail->m_attached);
    EXPECT_EQ(Player()->m_state, AgentState::Grinding);
}
