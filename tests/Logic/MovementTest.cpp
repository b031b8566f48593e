#include "Logic/Movement.h"

#include "Engine/Object.h"

#include <gtest/gtest.h>

namespace
{
    class MovementTest : public ::testing::Test
    {
    protected:
        MovementTest() : object("Mover"), movement(&object) { object.AddComponent(&movement); }

        // One frame: the movement's update, then the object moving by its velocity.
        void Frame(float dt)
        {
            movement.Update(dt);
            object.m_position += object.m_velocity * dt;
        }

        Engine::Object object;
        Logic::Movement movement;
    };
}

TEST_F(MovementTest, ZeroVelocityMovesAtTheDefaultSpeed)
{
    movement.MoveTo(D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(movement.m_moving);
    EXPECT_NEAR(movement.m_velocity.x, 10.0f, 0.02f); // the fast normalise falls a little short
    EXPECT_EQ(movement.m_velocity.y, 0.0f);
    movement.Update(0.1f);
    EXPECT_EQ(object.m_velocity, movement.m_velocity);

    movement.MoveTo(D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(movement.m_velocity, D3DXVECTOR3(1, 2, 3)); // a given velocity is taken as it is
}

TEST_F(MovementTest, FourUnitsAwayArrivesAtOnce)
{
    object.m_velocity = D3DXVECTOR3(7, 7, 7);
    movement.MoveToAtSpeed(D3DXVECTOR3(0, 4, 0), 50.0f); // squared distance exactly 16
    movement.Update(0.0f);
    EXPECT_FALSE(movement.m_moving);
    EXPECT_EQ(object.m_velocity, D3DXVECTOR3(0, 0, 0));

    movement.MoveToAtSpeed(D3DXVECTOR3(0, 4.001f, 0), 50.0f);
    EXPECT_FALSE(movement.HasArrived());
    EXPECT_TRUE(movement.m_moving);
}

TEST_F(MovementTest, AStoppedMoverLeavesTheVelocityAlone)
{
    object.m_velocity = D3DXVECTOR3(3, 0, 0);
    movement.Update(0.1f);
    EXPECT_EQ(object.m_velocity, D3DXVECTOR3(3, 0, 0));
}

TEST_F(MovementTest, ReachesATargetItHeadsFor)
{
    movement.MoveToAtSpeed(D3DXVECTOR3(0, 0, 30), 60.0f);
    int frames = 0;
    while (movement.m_moving && frames < 100)
    {
        Frame(0.05f);
        ++frames;
    }
    EXPECT_FALSE(movement.m_moving);
    EXPECT_LT(frames, 20);
    EXPECT_EQ(object.m_velocity, D3DXVECTOR3(0, 0, 0));
}

TEST_F(MovementTest, AnOvershootNeverArrives)
{
    // 60 units per frame step past a target 30 units away without coming within 4 of it.
    movement.MoveToAtSpeed(D3DXVECTOR3(0, 0, 30), 600.0f);
    for (int i = 0; i < 50; ++i)
        Frame(0.1f);
    EXPECT_TRUE(movement.m_moving);
    EXPECT_GT(object.m_position.z, 1000.0f);
}

TEST_F(MovementTest, ResetStopsButKeepsTheArrivalDistance)
{
    movement.m_arriveDistanceSq = 2.0f;
    movement.m_defaultSpeed = 99.0f;
    movement.MoveTo(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 0, 0));
    movement.Reset();
    EXPECT_FALSE(movement.m_moving);
    EXPECT_EQ(movement.m_velocity, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(movement.m_target, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(movement.m_defaultSpeed, 10.0f);
    EXPECT_EQ(movement.m_arriveDistanceSq, 2.0f);
}

TEST_F(MovementTest, NewMoveReplacesTheOneUnderWay)
{
    movement.MoveToAtSpeed(D3DXVECTOR3(100, 0, 0), 10.0f);
    movement.MoveToAtSpeed(D3DXVECTOR3(0, 0, -100), 20.0f);
    EXPECT_EQ(movement.m_target, D3DXVECTOR3(0, 0, -100));
    EXPECT_NEAR(movement.m_velocity.z, -20.0f, 0.05f);
    EXPECT_EQ(movement.m_velocity.x, 0.0f);
}
