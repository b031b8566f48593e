#include "Logic/Movement.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class MovementTest : public ::testing::Test
    {
    protected:
        MovementTest() : object("Mover"), movement(&object) { object.AddComponent(&movement); }

        // One frame: the movement's update, then the object moving by its velocity for one
        // physics step, as a kinematic body does.
        void Frame()
        {
            movement.Update(kStep);
            object.m_position += object.m_velocity * kStep;
        }

        static constexpr float kStep = Physics::System::StepSeconds;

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
        Frame();
        ++frames;
    }
    EXPECT_FALSE(movement.m_moving);
    EXPECT_LE(frames, 28); // steps of about one unit bring it within 4 units
    EXPECT_EQ(object.m_velocity, D3DXVECTOR3(0, 0, 0));
}

// Moves from the origin, stepped as the physics steps them. A step that would carry the object
// past the point of its path nearest the target ends short, on that point or on the target, so a
// fast short move ends too; a move that never overshoots keeps its velocity from start to end,
// and no step is faster than the move asked.
TEST_F(MovementTest, AStepNeverCarriesPastTheTarget)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 target;
        D3DXVECTOR3 velocity;
        float arriveSq;
        int frames; // most frames until the move has ended
        bool untouched; // every frame's velocity is the move's own
    };
    const Case cases[] = {
        // A platform 60 wide shaking: 1.5 units aside at 1500 units/s, 25 units a step.
        {"a shake step", {0, 0, 1.5f}, {0, 0, 1500}, 2.0f, 2, false},
        // The same begun 1.5 off its line (the platform's last bob step still carried it).
        {"a shake step off its line", {1.5f, 0, 1.5f}, {0, 0, 1500}, 2.0f, 2, false},
        // Its bob: 4.5 units from one side of home to the other at 90 units/s.
        {"a bob step", {0, -4.5f, 0}, {0, -90, 0}, 2.0f, 4, false},
        // The same bob sideways, beside the line it moves on (a platform back home 1.3 below it).
        {"a bob step beside its line", {-3.75f, 1.3f, 0}, {-90, 0, 0}, 2.0f, 4, false},
        // A fast car's leg: 5.75 units a step against an arrival distance of 4.
        {"a car's leg", {0, 0, -500}, {0, 0, -345}, 16.0f, 88, false},
        {"a plain move", {30, 0, 40}, {30, 0, 40}, 16.0f, 57, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        object.m_position = D3DXVECTOR3(0, 0, 0);
        object.m_velocity = D3DXVECTOR3(0, 0, 0);
        movement.m_arriveDistanceSq = c.arriveSq;
        movement.MoveTo(c.target, c.velocity);
        const float speed = Engine::Length(c.velocity);
        int frames = 0;
        for (; movement.m_moving && frames < 1000; ++frames)
        {
            Frame();
            EXPECT_LE(Engine::Length(object.m_velocity), speed * 1.0001f);
            if (c.untouched && movement.m_moving)
            {
                EXPECT_EQ(object.m_velocity, c.velocity);
            }
        }
        EXPECT_LE(frames, c.frames);
        EXPECT_LE(Engine::LengthSquared(object.m_position - c.target), c.arriveSq);
        EXPECT_EQ(object.m_velocity, D3DXVECTOR3(0, 0, 0));
    }
}

TEST_F(MovementTest, AMoveThatPassesByNeverArrives)
{
    // Heading 10 units to the side of a target with an arrival distance of 4.
    object.m_position = D3DXVECTOR3(10, 0, 0);
    movement.MoveTo(D3DXVECTOR3(0, 0, 30), D3DXVECTOR3(0, 0, 60));
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_TRUE(movement.m_moving);
    EXPECT_GT(object.m_position.z, 150.0f);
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
