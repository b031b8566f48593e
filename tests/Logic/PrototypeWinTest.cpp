// The Prototype level from content/ through physics and game logic: the coin, the checkpoint and
// the goal answer real contacts, and reaching the goal wins.

#include "BehaviourFixture.h"
#include "PhysicsFixture.h"

#include "Logic/BodyFacts.h"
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
        // Puts the player at an object, raised (or lowered) by a height, and runs frames.
        void Visit(const char* name, int frames, float above = 0.0f)
        {
            const D3DXVECTOR3 at = Find(name)->m_position;
            PlayerObject().m_position = D3DXVECTOR3(at.x, at.y + above, at.z);
            PlayerObject().m_velocity = D3DXVECTOR3(0, 0, 0);
            Frames(frames);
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
    Visit("Coin_Start1", 5, -5.0f); // standing on the street under the coin
    EXPECT_TRUE(Find("Coin_Start1")->m_inactive) << "picked up and removed";
    EXPECT_NEAR(Player()->m_elapsed, elapsed + 5 * kDt - 5.0f, 1e-3f) << "five seconds given back";

    Visit("Checkpoint_Start", 5);
    ASSERT_TRUE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
    EXPECT_EQ(factory->GetCheckpoint().m_id, Id("Player"));
    EXPECT_EQ(factory->GetCheckpoint().m_position.y, Find("Checkpoint_Start")->m_position.y + 30.0f);

    // Dropped onto the rail: it grinds, driven along the rail. Onto the ledge: it shakes.
    Visit("Rail_Canal", 0, 20.0f);
    EXPECT_TRUE(Until([&] { return Player()->m_state == AgentState::Grinding; }, 120));
    const float railStart = PlayerObject().m_position.z;
    Frames(10);
    EXPECT_NE(PlayerObject().m_position.z, railStart);
    EXPECT_NEAR(PlayerObject().m_position.x, 0.0f, 0.01f) << "along the rail only";
    Visit("Platform_Fall1", 0, Logic::ReadBody(*Find("Platform_Fall1")).halfExtents.x + 20.0f); // above the pillar's top
    EXPECT_TRUE(Until([&] { return Behaviour<Logic::FallingPlatform>("Platform_Fall1")->m_state == AgentState::Shake; }, 120));

    EXPECT_TRUE(fakes.screens.changes.empty());
    Visit("Goal", 1);
    EXPECT_EQ(fakes.screens.changes, std::vector<Logic::ScreenId>{Logic::ScreenId::Win}) << "the goal was reached";
    EXPECT_TRUE(factory->IsRestartPending());

    // The restart it asked for brings the coin back and opens the checkpoint again.
    Frames(1);
    EXPECT_FALSE(Find("Coin_Start1")->m_inactive);
    EXPECT_FALSE(Behaviour<Logic::CheckPoint>("Checkpoint_Start")->m_reached);
    EXPECT_EQ(Player()->m_elapsed, kDt) << "the level's time starts again";
    EXPECT_EQ(fakes.screens.changes.size(), 1u) << "the player is back at the start, away from the goal";
}
