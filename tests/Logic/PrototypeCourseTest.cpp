// The Prototype course from content/ played from start to goal through physics and game logic by
// a scripted runner that only moves the stick and presses jump, as a player would: it waits for
// gaps in the traffic, hops the falling platforms, grinds the rail, kicks off the ride wall,
// rounds the guard, jumps the sewer water, slips between the sweepers and reaches the goal with
// time to spare and without dying. A change to the level or to the rules of play that makes a
// section impassable fails here, naming the section.

#include "CourseRunner.h"

#include "Logic/AgentState.h"
#include "Logic/CheckPoint.h"
#include "Logic/FallingPlatform.h"
#include "Logic/PlayerComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
    class PrototypeCourse : public LogicTest::CourseRunner
    {
    protected:
        void LoadCourse()
        {
            LoadPrototype(); // physics and game logic only
            ASSERT_NE(Player(), nullptr);
            runner = &PlayerObject();
            last = runner->m_position;
        }

        // One running frame as the engine runs it; notes respawns and what the runner did.
        void PlayFrame() override
        {
            Frames(1);
            ++frames;
            // A respawn puts the player back at a checkpoint: a jump of over 100 units in a frame.
            const D3DXVECTOR3 now = runner->m_position;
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

        // What each section leaves behind it.
        void Passed(Section section) override
        {
            const float acidTop = Find("Acid_Canal")->m_position.y + 20.0f;
            switch (section)
            {
            case Section::Crossing:
                EXPECT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
                ASSERT_EQ(deaths, 0) << "crossing";
                break;
            case Section::Roofs:
                ASSERT_EQ(deaths, 0) << "roofs and platforms";
                EXPECT_GT(shaken, 0) << "the platforms shake under the runner";
                // Their bob and shake steps lie within their arrival distance, so they hold still
                // under the runner (a visible bob would throw it, a visible shake fly off); then
                // they drop into the acid.
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_LT(drift[k], 0.5f) << kPlatforms[k] << " moved before it fell";
                    EXPECT_LT(lowest[k], acidTop) << kPlatforms[k] << " did not drop into the acid";
                }
                break;
            case Section::Rail:
                EXPECT_TRUE(grinded);
                ASSERT_EQ(deaths, 0) << "the rail";
                break;
            case Section::RideWall:
                EXPECT_TRUE(rode);
                ASSERT_EQ(deaths, 0) << "the ride wall";
                break;
            case Section::Guard:
                ASSERT_EQ(deaths, 0) << "the guard";
                // Behind the runner, two platforms have come back home; the last one stays in the acid.
                for (const char* name : {"Platform_Fall1", "Platform_Fall2"})
                {
                    const D3DXVECTOR3 away = Find(name)->m_position - Behaviour<Logic::FallingPlatform>(name)->m_home;
                    EXPECT_LT(D3DXVec3Length(&away), 2.0f) << name << " is not back home";
                }
                EXPECT_LT(Find("Platform_Fall3")->m_position.y, acidTop) << "the last platform stays down";
                break;
            case Section::Sewer:
                ASSERT_EQ(deaths, 0) << "the sewer";
                break;
            case Section::Plaza:
                EXPECT_EQ(deaths, 0) << "the plaza";
                break;
            }
        }

        float Seconds() const { return float(frames) * kDt; }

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

    ASSERT_TRUE(RunTheRoute()) << failure;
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
    ASSERT_TRUE(RunTheRoute()) << failure;
    ASSERT_FALSE(fakes.screens.changes.empty());
    EXPECT_EQ(fakes.screens.changes.front(), Logic::ScreenId::Lose);
    EXPECT_EQ(std::count(fakes.screens.changes.begin(), fakes.screens.changes.end(), Logic::ScreenId::Win), 0);
}
