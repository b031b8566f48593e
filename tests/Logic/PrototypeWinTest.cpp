// The Prototype level from content/ through physics and game logic: the coin, the checkpoint and
// the goal answer real contacts, and reaching the goal wins.

#include "BehaviourFixture.h"
#include "PhysicsFixture.h"

#include "Logic/CheckPoint.h"
#include "Logic/Collectible.h"
#include "Logic/FallingPlatform.h"
#include "Logic/GoalTrigger.h"
#include "Logic/PlayerComponent.h"

#include <functional>

namespace
{
    class PrototypeWin : public LogicTest::WithPhysics<LogicTest::BehaviourFixture>
    {
    protected:
        // Puts the player above an object (at a height) and runs frames.
        void Visit(const char* name, int frames, float height = 30.0f)
        {
            const D3DXVECTOR3 at = Find(name)->m_position;
            PlayerObject().m_position = D3DXVECTOR3(at.x, height, at.z);
            PlayerObject().m_velocity = D3DXVECTOR3(0, 0, 0);
            Frames(frames);
        }

        // Runs frames until the condition holds, at most `limit`; whether it came to hold.
        bool Until(const std::function<bool()>& condition, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                Frames(1);
                if (condition())
                    return true;
            }
            return false;
        }
    };
}

TEST_F(PrototypeWin, CoinCheckpointAndGoalAnswerRealContacts)
{
    LoadPrototype(); // physics and game logic only
    ASSERT_NE(Player(), nullptr);
    Frames(60); // the player falls onto the floor
    ASSERT_GT(Player()->m_groundContacts, 0);

    const float elapsed = Player()->m_elapsed;
    Visit("Coin1", 5);
    EXPECT_TRUE(Find("Coin1")->m_inactive) << "picked up and removed";
    EXPECT_NEAR(Player()->m_elapsed, elapsed + 5 * kDt - 5.0f, 1e-3f) << "five seconds given back";

    Visit("Checkpoint1", 5);
    ASSERT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint1")->m_reached);
    EXPECT_EQ(factory->GetCheckpoint().m_id, Id("Player"));
    EXPECT_EQ(factory->GetCheckpoint().m_position.y, Find("Checkpoint1")->m_position.y + 30.0f);

    // Dropped onto the rail: it grinds, driven along the rail. Onto the ledge: it shakes.
    Visit("Rail1", 0, 50.0f);
    EXPECT_TRUE(Until([&] { return Player()->m_state == AgentState::Grinding; }, 120));
    const float railStart = PlayerObject().m_position.z;
    Frames(10);
    EXPECT_NE(PlayerObject().m_position.z, railStart);
    EXPECT_NEAR(PlayerObject().m_position.x, 0.0f, 0.01f) << "along the rail only";
    Visit("Ledge1", 0, 60.0f);
    EXPECT_TRUE(Until([&] { return Behaviour<Logic::FallingPlatform>("Ledge1")->m_state == AgentState::Shake; }, 120));

    EXPECT_TRUE(fakes.screens.changes.empty());
    Visit("Goal", 1);
    EXPECT_EQ(fakes.screens.changes, std::vector<Logic::ScreenId>{Logic::ScreenId::Win}) << "the goal was reached";
    EXPECT_TRUE(factory->IsRestartPending());

    // The restart it asked for brings the coin back and opens the checkpoint again.
    Frames(1);
    EXPECT_FALSE(Find("Coin1")->m_inactive);
    EXPECT_FALSE(Behaviour<Logic::CheckPoint>("Checkpoint1")->m_reached);
    EXPECT_EQ(Player()->m_elapsed, kDt) << "the level's time starts again";
    EXPECT_EQ(fakes.screens.changes.size(), 1u) << "the player is back at the start, away from the goal";
}
