// The Prototype course from content/ played from start to goal through physics and game logic by
// a scripted runner that only moves the stick and presses jump, as a player would: it waits for
// gaps in the traffic, hops the falling platforms, grinds the rail, kicks off the ride wall,
// rounds the guard, jumps the sewer water, slips between the sweepers and reaches the goal with
// time to spare and without dying. A change to the level or to the rules of play that makes a
// section impassable fails here, naming the section.

#include "BehaviourFixture.h"
#include "PhysicsFixture.h"

#include "Logic/AgentState.h"
#include "Logic/CheckPoint.h"
#include "Logic/FallingPlatform.h"
#include "Logic/PlayerComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

namespace
{
    class PrototypeCourse : public LogicTest::WithPhysics<LogicTest::BehaviourFixture>
    {
    protected:
        void LoadCourse()
        {
            LoadPrototype(); // physics and game logic only
            ASSERT_NE(Player(), nullptr);
            player = &PlayerObject();
            last = player->m_position;
        }

        // One running frame as the engine runs it; notes respawns and what the runner did.
        void Frame()
        {
            Frames(1);
            ++frames;
            // A respawn puts the player back at a checkpoint: a jump of over 100 units in a frame.
            const D3DXVECTOR3 now = player->m_position;
            const float dx = now.x - last.x, dz = now.z - last.z;
            deaths += dx * dx + dz * dz > 100.0f * 100.0f ? 1 : 0;
            last = now;
            grinded = grinded || Player()->m_state == AgentState::Grinding;
            rode = rode || Player()->m_state == AgentState::WallRiding;
            for (int k = 0; k < 3; ++k)
            {
                const Logic::FallingPlatform* platform = Behaviour<Logic::FallingPlatform>(kPlatforms[k]);
                const D3DXVECTOR3 at = Find(kPlatforms[k])->m_position, home = platform->m_home;
                shaken += platform->m_state == AgentState::Shake ? 1 : 0;
                fell[k] = fell[k] || platform->m_state == AgentState::Moving;
                if (!fell[k])
                {
                    const D3DXVECTOR3 away = at - home;
                    drift[k] = std::max(drift[k], D3DXVec3Length(&away));
                }
                lowest[k] = std::min(lowest[k], at.y);
            }
        }

        bool Grounded() const { return Player()->m_groundContacts > 0; }
        float X() const { return player->m_position.x; }
        float Y() const { return player->m_position.y; }
        float Z() const { return player->m_position.z; }

        // Holds the stick toward (x, z) until the runner is within `reach` of it on x and z (or
        // until `until` holds, when given), at most `limit` frames; presses jump (one frame at a
        // time) whenever `jumpWhen` holds and it was not pressed in the last half second. False
        // when it did not get there.
        bool RunTo(float x, float z, int limit = 1200, const std::function<bool()>& jumpWhen = nullptr, float reach = 10.0f,
                   const std::function<bool()>& until = nullptr)
        {
            int sincePress = 100;
            for (int i = 0; i < limit; ++i)
            {
                const float dx = x - X(), dz = z - Z();
                const float length = std::sqrt(dx * dx + dz * dz);
                if (until ? until() : length < reach)
                {
                    fakes.input.move = D3DXVECTOR2(0, 0);
                    return true;
                }
                // At the start heading the stick's x pushes toward +x and its y toward -z.
                fakes.input.move = length > 0.0f ? D3DXVECTOR2(dx / length, -dz / length) : D3DXVECTOR2(0, 0);
                fakes.input.jump = sincePress > 30 && jumpWhen && jumpWhen();
                sincePress = fakes.input.jump ? 0 : sincePress + 1;
                Frame();
                fakes.input.jump = false;
            }
            fakes.input.move = D3DXVECTOR2(0, 0);
            return false;
        }

        // Jumps from the ground inside a stretch of z (from > to: the course runs toward -z).
        std::function<bool()> JumpBetween(float from, float to)
        {
            return [this, from, to] { return Grounded() && Z() < from && Z() > to; };
        }

        void Stand(int count)
        {
            fakes.input.move = D3DXVECTOR2(0, 0);
            for (int i = 0; i < count; ++i)
                Frame();
        }

        // Waits (at most `limit` frames) until none of the movers will come within `clearance` of
        // x = 0 in the next `seconds`, judged from their position and velocity along x.
        bool WaitForGap(std::initializer_list<const char*> movers, float seconds, float clearance, int limit = 900)
        {
            for (int i = 0; i < limit; ++i)
            {
                bool clear = true;
                for (const char* name : movers)
                {
                    const Engine::Object* m = Find(name);
                    for (float t = 0; t <= seconds && clear; t += 0.05f)
                        clear = std::fabs(m->m_position.x + m->m_velocity.x * t) > clearance;
                }
                if (clear)
                    return true;
                Stand(1);
            }
            return false;
        }

        float Seconds() const { return float(frames) * kDt; }

        // The route from the start street to the goal, section by section, as the script runs it.
        void RunTheRoute()
        {
        // A. The start street to the crossing (stopping short of the first lane), then between the
        // cars of both lanes.
        ASSERT_TRUE(RunTo(0, -375));
        EXPECT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
        ASSERT_TRUE(WaitForGap({"Car_1", "Car_2", "Car_3", "Car_4"}, 2.2f, 80.0f)) << "the traffic leaves a gap";
        ASSERT_TRUE(RunTo(0, -620));
        ASSERT_EQ(deaths, 0) << "crossing";

        // B. Up the ramp onto roof A, over the gap to roof B, three falling platforms a running jump
        // apart to roof C.
        ASSERT_TRUE(RunTo(0, -1300)) << "the ramp to the roofs";
        ASSERT_TRUE(RunTo(0, -1640, 600, JumpBetween(-1425, -1450)));
        ASSERT_TRUE(RunTo(0, -1900, 600, JumpBetween(-1725, -1740), 20));
        ASSERT_TRUE(RunTo(-10, -2110, 600, JumpBetween(-1935, -1950), 20));
        ASSERT_TRUE(RunTo(10, -2320, 600, JumpBetween(-2145, -2160), 20));
        ASSERT_TRUE(RunTo(0, -2560, 600, JumpBetween(-2355, -2370), 20));
        ASSERT_EQ(deaths, 0) << "roofs and platforms";
        EXPECT_GT(shaken, 0) << "the platforms shake under the runner";
        // Their bob and shake steps lie within their arrival distance, so they hold still under the
        // runner (a visible bob would throw it, a visible shake fly off); then they drop into the acid.
        const float acidTop = Find("Acid_Canal")->m_position.y + 20.0f;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_LT(drift[k], 0.5f) << kPlatforms[k] << " moved before it fell";
            EXPECT_LT(lowest[k], acidTop) << kPlatforms[k] << " did not drop into the acid";
        }

        // Onto the rail from roof C: it grinds across the gap to roof D.
        ASSERT_TRUE(RunTo(0, -3250, 900, JumpBetween(-2690, -2720)));
        EXPECT_TRUE(grinded);
        ASSERT_EQ(deaths, 0) << "the rail";

        // Jump at the ride wall on the right: it kicks the runner up onto roof E, out of a jump's
        // reach (standing there, the runner is over 100 above the roof block's centre).
        const float roofE = Find("Roof_E")->m_position.y;
        ASSERT_TRUE(RunTo(20, -3450, 600));
        ASSERT_TRUE(RunTo(120, -3700, 600, JumpBetween(-3610, -3650), 0, [&] { return Grounded() && Y() > roofE + 100.0f; }));
        EXPECT_TRUE(rode);
        ASSERT_EQ(deaths, 0) << "the ride wall";

        // Down to the middle street; round the guard along the west sidewalk.
        ASSERT_TRUE(RunTo(0, -3850));
        ASSERT_TRUE(RunTo(-170, -4150, 900, nullptr, 20));
        ASSERT_TRUE(RunTo(-170, -4500, 900, nullptr, 20));
        ASSERT_TRUE(RunTo(0, -4560, 900, nullptr, 20));
        ASSERT_EQ(deaths, 0) << "the guard";
        // Behind the runner, two platforms have come back home; the last one stays in the acid.
        for (const char* name : {"Platform_Fall1", "Platform_Fall2"})
        {
            const D3DXVECTOR3 away = Find(name)->m_position - Behaviour<Logic::FallingPlatform>(name)->m_home;
            EXPECT_LT(D3DXVec3Length(&away), 2.0f) << name << " is not back home";
        }
        EXPECT_LT(Find("Platform_Fall3")->m_position.y, acidTop) << "the last platform stays down";

        // C. The sewer: the west walkway, over the water to the east one before the second crates,
        // back west before the third, out up the ramp.
        ASSERT_TRUE(RunTo(0, -4830)) << "the ramp down";
        ASSERT_TRUE(RunTo(-39, -4880));
        ASSERT_TRUE(RunTo(-39, -5120));
        ASSERT_TRUE(RunTo(39, -5200, 600, [&] { return Grounded() && X() > -28 && X() < -15; }, 0,
                          [&] { return Grounded() && X() > 25; }));
        ASSERT_TRUE(RunTo(39, -5320));
        ASSERT_TRUE(RunTo(-39, -5400, 600, [&] { return Grounded() && X() < 28 && X() > 15; }, 0,
                          [&] { return Grounded() && X() < -25; }));
        ASSERT_TRUE(RunTo(-39, -5560));
        ASSERT_TRUE(RunTo(0, -5620));
        ASSERT_EQ(deaths, 0) << "the sewer";

        // D. Up into the plaza, between the sweepers, into the goal.
        ASSERT_TRUE(RunTo(0, -5950)) << "the ramp up";
        ASSERT_TRUE(WaitForGap({"Sweeper_1"}, 1.2f, 60.0f));
        ASSERT_TRUE(RunTo(0, -6070));
        ASSERT_TRUE(WaitForGap({"Sweeper_2"}, 1.2f, 60.0f));
        ASSERT_TRUE(RunTo(0, -6300, 600, nullptr, 0, [&] { return !fakes.screens.changes.empty(); }));
        EXPECT_EQ(deaths, 0) << "the plaza";
        }

        Engine::Object* player = nullptr;
        D3DXVECTOR3 last{0, 0, 0};
        int frames = 0;
        int deaths = 0;
        bool grinded = false;
        bool rode = false;
        int shaken = 0; // platform frames spent shaking
        // Per falling platform: how far it strayed from home before it fell, and its lowest height.
        static constexpr const char* kPlatforms[3] = {"Platform_Fall1", "Platform_Fall2", "Platform_Fall3"};
        bool fell[3] = {false, false, false};
        float drift[3] = {0, 0, 0};
        float lowest[3] = {1e9f, 1e9f, 1e9f};
    };
}

TEST_F(PrototypeCourse, AScriptedRunnerReachesTheGoalInTimeWithoutDying)
{
    LoadCourse();
    const float limit = Player()->m_timeLimit;
    Stand(60);
    ASSERT_TRUE(Grounded()) << "the player lands on the start street";
    EXPECT_NEAR(Y(), 24.05f, 0.1f);
    ASSERT_FALSE(fakes.audio.volumes.empty());
    EXPECT_EQ(fakes.audio.volumes.back(), 0.1f) << "the rooftop wind is quiet while the runner stands";

    ASSERT_NO_FATAL_FAILURE(RunTheRoute());
    EXPECT_EQ(fakes.screens.changes, std::vector<Logic::ScreenId>{Logic::ScreenId::Win});

    // The limit leaves room for a player slower than the script: at least half as much again.
    std::printf("The scripted run took %.1f s of the level's %.0f s.\n", Seconds(), limit);
    // The rooftop wind follows the runner's speed: quiet on foot, loud on the rail and the wall.
    ASSERT_FALSE(fakes.audio.volumes.empty());
    EXPECT_GT(*std::max_element(fakes.audio.volumes.begin(), fakes.audio.volumes.end()), 0.3f);
    EXPECT_LT(Seconds() * 1.5f, limit);
    EXPECT_GT(Player()->m_timeLimit - Player()->m_elapsed, 0.0f);
}

// The same route after dawdling at the start for all but 20 s of the limit: the coins on the way
// give some time back, yet it runs out and the lose screen comes before the goal.
TEST_F(PrototypeCourse, ASlowRunLosesOnTime)
{
    LoadCourse();
    Stand(int((Player()->m_timeLimit - 20.0f) / kDt));
    EXPECT_TRUE(fakes.screens.changes.empty());
    ASSERT_NO_FATAL_FAILURE(RunTheRoute());
    ASSERT_FALSE(fakes.screens.changes.empty());
    EXPECT_EQ(fakes.screens.changes.front(), Logic::ScreenId::Lose);
    EXPECT_EQ(std::count(fakes.screens.changes.begin(), fakes.screens.changes.end(), Logic::ScreenId::Win), 0);
}
