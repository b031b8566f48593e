// The Prototype course from content/ played from start to goal through physics and game logic by
// a scripted runner that only moves the stick and presses jump, as a player would: it waits for
// gaps in the traffic, hops the falling platforms, grinds the rail, kicks off the ride wall,
// rounds the guard, jumps the sewer water, slips between the sweepers and reaches the goal with
// time to spare and without dying. A change to the level or to the rules of play that makes a
// section impassable fails here, naming the section.

#include "CourseRunner.h"

#include "Logic/AgentState.h"
#include "Logic/BodyFacts.h"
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
            for (int k = 0; k < 3; ++k)
                before[k] = Find(kPlatforms[k])->m_position;
        }

        // One running frame as the engine runs it; notes respawns and what the runner did.
        void PlayFrame() override
        {
            Frames(1);
            ++frames;
            // A death asks the factory for a respawn, carried out at the next frame's start. (The
            // player's place tells none apart that happen close to their checkpoint.)
            deaths += factory->IsRespawnPending() ? 1 : 0;
            grinded = grinded || Player()->m_state == AgentState::Grinding;
            rode = rode || Player()->m_state == AgentState::WallRiding;
            for (int k = 0; k < 3; ++k)
            {
                const Logic::FallingPlatform* platform = Behaviour<Logic::FallingPlatform>(kPlatforms[k]);
                const D3DXVECTOR3 at = Find(kPlatforms[k])->m_position;
                const bool moved = at != before[k];
                before[k] = at;
                if (platform->m_state == AgentState::Shake)
                {
                    shook[k] = true;
                    shake[k].Note(at - platform->m_base, moved);
                }
                else if (platform->m_state == AgentState::Idle && !shook[k])
                    bob[k].Note(at - platform->m_home, moved);
                lowest[k] = std::min(lowest[k], at.y);
            }
        }

        // How a platform moved in one of its states: the farthest it went from the state's centre
        // and the frames in which it moved.
        struct Motion
        {
            void Note(const D3DXVECTOR3& away, bool moved)
            {
                reach = std::max(reach, D3DXVec3Length(&away));
                moves += moved ? 1 : 0;
            }
            float reach = 0.0f;
            int moves = 0;
        };

        // What each section leaves behind it.
        void Passed(Section section) override
        {
            const float acidTop = AcidTop();
            switch (section)
            {
            case Section::Crossing:
                EXPECT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
                ASSERT_EQ(deaths, 0) << "crossing";
                break;
            case Section::Roofs:
                ASSERT_EQ(deaths, 0) << "roofs and platforms";
                // They bob at rest and shake under the runner, each within its reach of its home or
                // of where it was stepped on (steps of 0.075 and 0.05 of the half width); then they
                // drop into the acid.
                for (int k = 0; k < 3; ++k)
                {
                    SCOPED_TRACE(kPlatforms[k]);
                    const float h = Logic::ReadBody(*Find(kPlatforms[k])).halfExtents.x;
                    EXPECT_GT(bob[k].moves, 30) << "it does not bob";
                    EXPECT_GT(bob[k].reach, 1.0f);
                    EXPECT_LT(bob[k].reach, h * 0.075f + 1.5f) << "it bobs out of its reach";
                    EXPECT_GT(shake[k].moves, 10) << "it does not shake";
                    EXPECT_GT(shake[k].reach, 1.0f);
                    // Its last bob velocity (3 h a second) may carry it on for two steps once stepped on.
                    EXPECT_LT(shake[k].reach, h * 0.05f + 2.0f * h * 3.0f / 60.0f + 0.5f) << "it shakes out of its reach";
                    EXPECT_LT(lowest[k], acidTop) << "it did not drop into the acid";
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
                // Behind the runner, two platforms have come back home and bob there again; the last
                // one stays in the acid.
                for (const char* name : {"Platform_Fall1", "Platform_Fall2"})
                {
                    const D3DXVECTOR3 away = Find(name)->m_position - Behaviour<Logic::FallingPlatform>(name)->m_home;
                    const float h = Logic::ReadBody(*Find(name)).halfExtents.x;
                    EXPECT_EQ(Behaviour<Logic::FallingPlatform>(name)->m_state, AgentState::Idle) << name;
                    EXPECT_LT(D3DXVec3Length(&away), h * 0.075f + 1.5f) << name << " is not back home";
                }
                EXPECT_LT(Find("Platform_Fall3")->m_position.y, acidTop - Logic::ReadBody(*Find("Platform_Fall3")).halfExtents.x)
                    << "the last platform stays down, its top under the acid";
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

        // The surface of the acid under the falling platforms.
        float AcidTop() const { return Find("Acid_Pool")->m_position.y + 20.0f; }

        int frames = 0;
        int deaths = 0;
        bool grinded = false;
        bool rode = false;
        // Per falling platform: its bob before it was first stepped on, its shake, its lowest height.
        static constexpr const char* kPlatforms[3] = {"Platform_Fall1", "Platform_Fall2", "Platform_Fall3"};
        D3DXVECTOR3 before[3];
        bool shook[3] = {false, false, false};
        Motion bob[3], shake[3];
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
