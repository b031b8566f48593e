// Checkpoints, collectibles, falling platforms and mutes.

#include "BehaviourFixture.h"

#include "Logic/CheckPoint.h"
#include "Logic/Collectible.h"
#include "Logic/FallingPlatform.h"
#include "Logic/Mute.h"
#include "Logic/PlayerComponent.h"

#include "Platform/Random.h"

#include <deque>

namespace
{
    using LogicTest::AgentWith;
    using LogicTest::FakeQuads;
    using LogicTest::Key;
    using LogicTest::MakeObject;
    using LogicTest::MovementSource;
    using LogicTest::PlayerSource;
    using LogicTest::Sound;

    constexpr float kDt = 1.0f / 60.0f;

    // Compares axis by axis, so tol bounds each component and not the length of the difference.
    void ExpectNearVec(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, tol) << what;
        EXPECT_NEAR(a.y, b.y, tol) << what;
        EXPECT_NEAR(a.z, b.z, tol) << what;
    }

    // Scripted draws for Platform::Rand while it lives.
    struct Draws
    {
        explicit Draws(std::initializer_list<int> values) : queue(values)
        {
            // The lambda holds this, so a Draws must stay where it was made; a copy or move would
            // leave the source tied to the old object.
            Platform::SetRandSource([this] {
                // An exhausted script yields 0 rather than failing, so extra draws go unnoticed.
                const int v = queue.empty() ? 0 : queue.front();
                if (!queue.empty())
                    queue.pop_front();
                return v;
            });
        }
        ~Draws() { Platform::SetRandSource(nullptr); }
        std::deque<int> queue;
    };

    class PiecesTest : public LogicTest::BehaviourFixture
    {
    protected:
        // Called by the tests and not from SetUp, because they vary the shake time and the return,
        // and one needs its scripted draws in place before loading.
        void LoadPieces(float shakeTime = 0.5f, bool respawns = true)
        {
            Load({
                MakeObject("Player", {0, 0, 0}, {PlayerSource(300.0f)}),
                MakeObject("Flag", {100, 5, 0}, {AgentWith({{"kind", "CheckPoint"}, {"respawnYaw", 1.25}}, {Sound("flag.wav", "Idle")})}),
                MakeObject("Coin", {0, 0, 50}, {AgentWith({{"kind", "Collectible"}, {"spinRate", 3}, {"radius", 4}}, {Sound("coin.wav", "Idle")}), MovementSource()}),
                MakeObject("LooseCoin", {0, 0, -50}, {AgentWith({{"kind", "Collectible"}, {"spinRate", 3}, {"radius", 4}})}),
                MakeObject("Ledge", {0, 100, 0}, {AgentWith({{"kind", "Falling Platform"}, {"shakeTime", shakeTime}, {"fallSpeed", 40}, {"respawns", respawns}}, {Sound("creak.wav", "Shake")}), MovementSource()}),
                MakeObject("Mute", {500, 0, 0}, {AgentWith({{"kind", "Mute"}, {"chaseRadius", 10}, {"walkSpeed", 5}, {"chaseSpeed", 9}}), MovementSource()}),
            });
        }

        // One movement update of an object, as game logic would run it.
        void Move(const char* name)
        {
            MovementOf(name)->Update(kDt);
        }
    };
}

TEST_F(PiecesTest, CheckpointRecordsOnceOnAnActorContact)
{
    LoadPieces();
    auto* flag = Behaviour<Logic::CheckPoint>("Flag");
    ASSERT_NE(flag, nullptr);
    // An odd place, away from the flag, so that the later check can tell that the player was put
    // back here.
    PlayerObject().m_position = D3DXVECTOR3(1, 2, 3);
    PlayerObject().m_right = D3DXVECTOR3(0, 0, 1);

    SetTrigger("Flag", 2);
    // 24 steps of 0.5 make 12 seconds that count although nothing is recorded; the step after them
    // brings the time to 12.5, which is exact in floating point.
    for (int i = 0; i < 24; ++i)
        flag->Update(0.5f);
    EXPECT_FALSE(flag->m_reached) << "the player's trigger box alone does not count";
    EXPECT_EQ(factory->GetCheckpoint().m_id, Engine::INVALID.GetHash());

    SetTrigger("Flag", 1);
    flag->Update(0.5f);
    ASSERT_TRUE(flag->m_reached);
    const Engine::Checkpoint& cp = factory->GetCheckpoint();
    EXPECT_EQ(cp.m_id, Id("Player"));
    EXPECT_EQ(cp.m_time, 12.5) << "counted from the level start";
    EXPECT_EQ(cp.m_yaw, 1.25f);
    EXPECT_EQ(cp.m_position, D3DXVECTOR3(100, 35, 0)) << "the checkpoint's position, raised by 30";
    // The right axis is the player's own, while the position and yaw come from the checkpoint.
    EXPECT_EQ(cp.m_right, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(PlayerObject().m_position, D3DXVECTOR3(1, 2, 3)) << "the player is put back";
    EXPECT_EQ(fakes.audio.played, std::vector<uint32_t>{Key("flag.wav")});

    flag->Update(0.5f);
    EXPECT_EQ(flag->m_timer, 12.5) << "recorded: nothing more";
    EXPECT_EQ(fakes.audio.played.size(), 1u);

    flag->Reset();
    EXPECT_FALSE(flag->m_reached);
    EXPECT_EQ(flag->m_timer, 0.0);
    // The contact is still 1, so the first update after the reset records again, with the time
    // counted from 0.
    flag->Update(0.25f);
    EXPECT_EQ(factory->GetCheckpoint().m_time, 0.25) << "open again after a reset";
}

TEST_F(PiecesTest, CollectibleFliesOnceTouchedAndGivesFiveSeconds)
{
    LoadPieces();
    auto* coin = Behaviour<Logic::Collectible>("Coin");
    ASSERT_NE(coin, nullptr);
    // The radius is kept squared (4 * 4), so it can be compared with a squared distance.
    EXPECT_EQ(coin->m_radiusSq, 16.0f);
    Engine::Object& object = *Find("Coin");

    coin->Update(kDt);
    EXPECT_FALSE(coin->m_flying);
    EXPECT_EQ(object.m_spin.y, 3.0f) << "it spins while it rests";

    SetTrigger("Coin", 1);
    coin->Update(kDt);
    SetTrigger("Coin", 0);
    coin->Update(kDt);
    EXPECT_TRUE(coin->m_flying) << "keeps flying after the contact ends";
    EXPECT_EQ(coin->m_flySpeed, 500.0f);
    Logic::Movement* m = MovementOf("Coin");
    EXPECT_TRUE(m->m_moving);
    EXPECT_EQ(m->m_target, PlayerObject().m_position);
    // Toward the player at the distance (50) plus the fly speed.
    ExpectNearVec(m->m_velocity, D3DXVECTOR3(0, 0, -550), 2.0f, "flight");

    // 297 of 300 seconds used leaves 3, and the coin's 5 make the 8 expected below.
    Player()->m_elapsed = 297.0f;
    object.m_position = D3DXVECTOR3(0, 0, 4); // exactly on the radius
    coin->Update(kDt);
    EXPECT_FLOAT_EQ(Player()->GetTimeLeft(), 8.0f);
    EXPECT_EQ(fakes.audio.played, std::vector<uint32_t>{Key("coin.wav")});
    factory->Update();
    EXPECT_TRUE(object.m_inactive) << "removed at the factory's next update";
}

TEST_F(PiecesTest, CollectibleWithoutMovementWaitsWithoutSpinning)
{
    LoadPieces();
    auto* coin = Behaviour<Logic::Collectible>("LooseCoin");
    ASSERT_NE(coin, nullptr);
    Engine::Object& object = *Find("LooseCoin");
    // Unlike the checkpoint, a collectible also accepts contact 2.
    SetTrigger("LooseCoin", 2);
    coin->Update(kDt);
    EXPECT_TRUE(coin->m_flying);
    EXPECT_EQ(object.m_spin.y, 0.0f);
    EXPECT_EQ(Player()->m_elapsed, 0.0f);

    // This coin cannot move, so the player comes to it: 3 away, inside the radius of 4.
    PlayerObject().m_position = D3DXVECTOR3(0, 0, -47);
    coin->Update(kDt);
    // The bonus is taken off the elapsed time without a floor at 0, so the time left can exceed
    // the limit.
    EXPECT_FLOAT_EQ(Player()->m_elapsed, -5.0f) << "picked up within the radius";

    coin->Reset();
    EXPECT_FALSE(coin->m_flying);
    EXPECT_EQ(coin->m_flySpeed, 0.0f);
}

TEST_F(PiecesTest, PlatformStartsBobbingWithItsDust)
{
    // Has to be in place before loading, because m_bobUp is already set when the level is up,
    // before the first update.
    Draws draws{7, 7}; // odd: the first step goes up
    LoadPieces();
    auto* ledge = Behaviour<Logic::FallingPlatform>("Ledge");
    ASSERT_NE(ledge, nullptr);
    // Supplies the size h = 10 behind the expected numbers: 0.075 * 10 = 0.75 for the bob and 3 *
    // 10 = 30 for its speed.
    GiveBody("Ledge", 0.0f, D3DXVECTOR3(10, 1, 10));
    EXPECT_TRUE(ledge->m_bobUp);
    EXPECT_EQ(MovementOf("Ledge")->m_arriveDistanceSq, 2.0f);
    EXPECT_EQ(ledge->m_home, D3DXVECTOR3(0, 100, 0));
    ASSERT_EQ(quads.systems.size(), 1u);
    const LogicTest::FakeQuad& dust = *quads.systems[0];
    EXPECT_EQ(dust.preset, "falling_platform");
    EXPECT_EQ(dust.direction, D3DXVECTOR3(0, -10, 0));
    EXPECT_EQ(dust.flags, 4u);
    EXPECT_EQ(dust.duration, 0u);

    ledge->Update(kDt);
    Logic::Movement* m = MovementOf("Ledge");
    EXPECT_EQ(m->m_target, D3DXVECTOR3(0, 100.75f, 0)) << "0.075 h above home";
    EXPECT_EQ(m->m_velocity, D3DXVECTOR3(0, 30, 0)) << "at 3 h";
    // The direction flips as soon as a step is given out, ready for the next one.
    EXPECT_FALSE(ledge->m_bobUp);

    // Marks the step as finished, so that the next update hands out a new one.
    m->m_moving = false;
    Find("Ledge")->m_position = D3DXVECTOR3(0, 101, 0);
    ledge->Update(kDt);
    // Measured from home, 100 - 0.75, and not from the 101 where the ledge is now.
    EXPECT_EQ(m->m_target, D3DXVECTOR3(0, 99.25f, 0));
    EXPECT_EQ(quads.systems[0]->position, D3DXVECTOR3(0, 101, 0)) << "the dust follows";
}

TEST_F(PiecesTest, PlatformShakesFallsAndComesBack)
{
    LoadPieces(0.5f, true);
    auto* ledge = Behaviour<Logic::FallingPlatform>("Ledge");
    GiveBody("Ledge", 0.0f, D3DXVECTOR3(10, 1, 10));
    Logic::Movement* m = MovementOf("Ledge");
    Engine::Object& object = *Find("Ledge");

    SetTrigger("Ledge", 2);
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Idle) << "the player's trigger box does not shake it";

    SetTrigger("Ledge", 1);
    // Half a unit off home, so the check of m_base shows that it is taken where the ledge was hit
    // and not from its home.
    object.m_position = D3DXVECTOR3(0, 100.5f, 0);
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Shake);
    EXPECT_FALSE(m->m_moving);
    EXPECT_EQ(ledge->m_base, D3DXVECTOR3(0, 100.5f, 0));
    EXPECT_EQ(fakes.audio.played, std::vector<uint32_t>{Key("creak.wav")});

    // Shake steps, sideways to the right axis (x): along z, 0.05 h each way at 50 h.
    ledge->Update(0.25f);
    EXPECT_EQ(ledge->m_state, AgentState::Shake);
    // The sign is left open, since which side comes first is not fixed here. With h = 10 the sizes
    // are 0.05 * 10 = 0.5 and 50 * 10 = 500.
    EXPECT_EQ(std::fabs(m->m_target.z), 0.5f);
    EXPECT_EQ(std::fabs(m->m_velocity.z), 500.0f);
    const float firstSide = m->m_target.z;
    m->m_moving = false;
    // The two steps of 0.25 use up the shake time of 0.5, yet this update still shakes; the fall
    // starts in the one after.
    ledge->Update(0.25f);
    EXPECT_EQ(m->m_target.z, -firstSide);

    // The shake time has passed: it falls straight toward height 0 and the dust ends.
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Moving);
    EXPECT_EQ(ledge->m_timer, 0.0f);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(object.m_position.x, 0, object.m_position.z));
    ExpectNearVec(m->m_velocity, D3DXVECTOR3(0, -40, 0), 0.1f, "fall");
    EXPECT_TRUE(quads.systems[0]->killed);
    EXPECT_EQ(ledge->m_particles, Particles::kNoSystem);

    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Moving) << "still falling";
    // 0.5 above the target gives a squared distance of 0.25, within the arrival limit of 2.
    object.m_position = D3DXVECTOR3(0, 0.5f, 0);
    Move("Ledge"); // arrives
    // Idle is set at the start of the way back, not at its end; that is why the contact, still 1,
    // sets off a new shake in the next update.
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Idle) << "on its way home";
    EXPECT_EQ(m->m_target, D3DXVECTOR3(0, 100, 0));
    ExpectNearVec(m->m_velocity, D3DXVECTOR3(0, 10, 0), 0.05f, "at the default speed");
    ASSERT_EQ(quads.systems.size(), 2u);
    EXPECT_EQ(quads.systems[1]->duration, 223u);

    // Hit again on the way home: shakes at once.
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Shake);
}

TEST_F(PiecesTest, PlatformEdgeCases)
{
    {
        // Shake time 0: falls in the frame after the hit.
        LoadPieces(0.0f, false);
        auto* ledge = Behaviour<Logic::FallingPlatform>("Ledge");
        SetTrigger("Ledge", 1);
        ledge->Update(kDt);
        EXPECT_EQ(ledge->m_state, AgentState::Shake);
        ledge->Update(kDt);
        EXPECT_EQ(ledge->m_state, AgentState::Moving);

        // Down for good: no return, no new dust.
        Find("Ledge")->m_position = D3DXVECTOR3(0, 0, 0);
        Move("Ledge");
        for (int i = 0; i < 3; ++i)
            ledge->Update(kDt);
        EXPECT_EQ(ledge->m_state, AgentState::Moving);
        EXPECT_FALSE(MovementOf("Ledge")->m_moving);
        EXPECT_EQ(quads.systems.size(), 1u);

        // A reset stands it up again with new dust (the factory puts it back home).
        ledge->Reset();
        EXPECT_EQ(ledge->m_state, AgentState::Idle);
        ASSERT_EQ(quads.systems.size(), 2u);
        EXPECT_EQ(quads.systems[1]->duration, 32323u);
        // The dust from the first reset is still alive, so this reset must not add a second.
        ledge->Reset();
        EXPECT_EQ(quads.systems.size(), 2u) << "one system at a time";

        // Shutdown kills a live system; one the manager deleted already is left alone.
        ledge->Shutdown();
        EXPECT_TRUE(quads.systems[1]->killed);
        EXPECT_EQ(ledge->m_particles, Particles::kNoSystem);
        // The shutdown dropped its system, so this reset makes a third one, at index 2.
        ledge->Reset();
        quads.systems[2]->alive = false;
        ledge->Update(kDt);
        ledge->Shutdown();
        EXPECT_FALSE(quads.systems[2]->killed);
    }
}

TEST_F(PiecesTest, PlatformWithoutMovementOnlyCarriesItsDust)
{
    LoadPieces();
    auto* ledge = Behaviour<Logic::FallingPlatform>("Ledge");
    Engine::Object& object = *Find("Ledge");
    Logic::Movement* m = MovementOf("Ledge");
    // Take the movement component away.
    object.m_components.erase(Logic::Movement::Family.GetHash());
    SetTrigger("Ledge", 1);
    object.m_position = D3DXVECTOR3(3, 4, 5);
    ledge->Update(kDt);
    EXPECT_EQ(ledge->m_state, AgentState::Idle);
    EXPECT_EQ(quads.systems[0]->position, D3DXVECTOR3(3, 4, 5));
    // The checks above are EXPECTs, which do not return early, so the component is put back even
    // when one fails; left out of the map it would leak.
    object.m_components[Logic::Movement::Family.GetHash()] = m; // the factory deletes it
}

TEST_F(PiecesTest, MuteWandersChasesAndReturns)
{
    LoadPieces();
    auto* mute = Behaviour<Logic::Mute>("Mute");
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->m_chaseRadiusSq, 100.0f);
    EXPECT_EQ(mute->m_home, D3DXVECTOR3(500, 0, 0));
    Logic::Movement* m = MovementOf("Mute");
    Engine::Object& object = *Find("Mute");

    {
        Draws draws{130, 20}; // a = 30 - 50, b = 20 - 50
        mute->Update(kDt);
    }
    EXPECT_EQ(mute->m_state, AgentState::Idle);
    // 130 and 20 give offsets of -20 and -30 from the home at (500, 0, 0): x = 500 - 20 = 480 and
    // z = 0 - 30 = -30.
    EXPECT_EQ(m->m_target, D3DXVECTOR3(480, 0, -30));
    EXPECT_NEAR(Engine::Length(m->m_velocity), 5.0f, 0.02f);

    // Exactly on the radius: no chase.
    m->m_moving = false;
    // A squared distance of 100 equals the squared radius, and a chase needs less to start. The
    // mute's movement is not updated in this test, so it stays at 500 and the distances can be
    // read off x.
    PlayerObject().m_position = D3DXVECTOR3(510, 0, 0);
    object.m_position = D3DXVECTOR3(500, 0, 0);
    mute->Update(kDt);
    EXPECT_EQ(mute->m_state, AgentState::Idle);

    PlayerObject().m_position = D3DXVECTOR3(509, 0, 0);
    // At 9 away (81 < 100) this update changes the state; the run toward the player is checked
    // after one more.
    mute->Update(kDt);
    EXPECT_EQ(mute->m_state, AgentState::Chasing);
    mute->Update(kDt);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(509, 0, 0)) << "runs to where the player is now";
    EXPECT_NEAR(Engine::Length(m->m_velocity), 9.0f, 0.03f);
    EXPECT_EQ(mute->m_chaseTimer, 100.0f);

    // On the radius while chasing: the chase goes on, aimed where it was.
    PlayerObject().m_position = D3DXVECTOR3(510, 0, 0);
    // At exactly 10 the player is neither near enough to refresh the aim and timer nor far enough
    // to end the chase, so the timer just runs down: 100 - 1 = 99.
    mute->Update(1.0f);
    EXPECT_EQ(mute->m_state, AgentState::Chasing);
    EXPECT_EQ(mute->m_chaseTimer, 99.0f);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(509, 0, 0));

    // Out of reach: home at walking speed.
    PlayerObject().m_position = D3DXVECTOR3(520, 0, 0);
    // 20 away is beyond the radius (400 > 100), which ends the chase at once although 99 was left
    // on its timer.
    mute->Update(kDt);
    EXPECT_EQ(mute->m_state, AgentState::Returning);
    EXPECT_EQ(mute->m_chaseTimer, 0.0f);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(500, 0, 0));
    mute->Update(kDt);
    EXPECT_EQ(mute->m_state, AgentState::Returning) << "still walking";
    m->m_moving = false;
    mute->Update(kDt);
    EXPECT_EQ(mute->m_state, AgentState::Idle) << "home";

    // Set by hand to differ from Idle, so that a reset to Idle would show.
    mute->m_state = AgentState::Chasing;
    mute->Reset();
    EXPECT_EQ(mute->m_state, AgentState::Chasing) << "a reset leaves the state";
}
