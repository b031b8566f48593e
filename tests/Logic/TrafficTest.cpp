// Cars, traffic controllers and track followers.

#include "BehaviourFixture.h"

#include "Logic/Car.h"
#include "Logic/TrackTraverser.h"
#include "Logic/TrafficController.h"

#include "Platform/Random.h"

#include <cmath>

namespace
{
    using LogicTest::AgentWith;
    using LogicTest::MakeObject;
    using LogicTest::MovementSource;
    using LogicTest::PlayerSource;

    constexpr float kDt = 1.0f / 60.0f;
    constexpr float kPi = 3.14159265f;

    nlohmann::json Controller(int maxCars, float interval, float intervalJitter, float speed, float speedJitter, nlohmann::json road)
    {
        return {{"kind", "Traffic Controller"}, {"maxCars", maxCars}, {"interval", interval}, {"intervalJitter", intervalJitter},
                {"speed", speed}, {"speedJitter", speedJitter}, {"road", std::move(road)}};
    }

    // Each point is x, y, z and a time in seconds. Mode 0 loops through the points, and mode 2
    // moves on only while triggered.
    nlohmann::json Track(int mode, std::vector<std::array<float, 4>> points)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& p : points)
            list.push_back({{"position", {p[0], p[1], p[2]}}, {"time", p[3]}});
        return {{"kind", "Track"}, {"mode", mode}, {"points", list}};
    }

    class TrafficTest : public LogicTest::BehaviourFixture
    {
    protected:
        // Loading puts every car into the game logic's pool of free cars. The driving cars wait at
        // y = -50, so a car found on the road was really placed there by its start.
        void LoadRoad(nlohmann::json controller, int cars = 2)
        {
            std::vector<Builder::ObjectSource> objects = {
                MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
                MakeObject("Lights", {0, 0, 0}, {AgentWith(std::move(controller))}),
                MakeObject("Lorry", {0, 0, 0}, {AgentWith({{"kind", "Car"}})}), // no movement: never moves
            };
            // The pool hands out the car loaded last first: with three cars Car2 starts, with two
            // Car1. The tests rely on these names.
            for (int i = 0; i < cars; ++i)
                objects.push_back(MakeObject("Car" + std::to_string(i), {0, -50, 0}, {AgentWith({{"kind", "Car"}}), MovementSource()}));
            Load(std::move(objects));
            controller_ = Behaviour<Logic::TrafficController>("Lights");
            ASSERT_NE(controller_, nullptr);
            // The lorry is left out of the pool so that only cars that drive are handed out.
            logic->m_freeCars.erase(std::find(logic->m_freeCars.begin(), logic->m_freeCars.end(), Id("Lorry")));
        }

        // Runs the controller for a number of updates; returns how many cars it started.
        int Run(int updates, float dt)
        {
            // The shrinking of the pool counts the starts. This works because only the controller
            // is updated here, so no car can finish its road and come back in between.
            const size_t before = logic->m_freeCars.size();
            for (int i = 0; i < updates; ++i)
                controller_->Update(dt);
            return int(before - logic->m_freeCars.size());
        }

        Logic::TrafficController* controller_ = nullptr;
    };
}

TEST_F(TrafficTest, ControllerReadsItsRoad)
{
    LoadRoad(Controller(2, 2.0f, 0.5f, 30.0f, 4.0f, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}));
    EXPECT_EQ(controller_->m_maxCars, 2);
    EXPECT_EQ(controller_->m_interval, 2.0f);
    EXPECT_EQ(controller_->m_intervalJitter, 0.5f);
    EXPECT_EQ(controller_->m_speed, 30.0f);
    EXPECT_EQ(controller_->m_speedJitter, 4.0f);
    EXPECT_EQ(controller_->m_road, (Logic::Road{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}));
    EXPECT_EQ(controller_->m_countdown, 2.0f) << "Initialize starts the countdown";
    EXPECT_EQ(logic->m_freeCars.size(), 2u);
}

// The interval of 2 s is used up by four steps of 0.5 s, and the start comes with the fifth. Steps
// of 0.5 are exact in binary, so the countdown can be compared without slack.
TEST_F(TrafficTest, ControllerStartsACarEachIntervalUpToItsLimit)
{
    LoadRoad(Controller(2, 2.0f, 0.0f, 30.0f, 0.0f, {{0, 0, 0}, {10, 0, 0}}), 3);
    EXPECT_EQ(Run(4, 0.5f), 0) << "2 s have passed, not more";
    EXPECT_EQ(Run(1, 0.5f), 1);
    EXPECT_EQ(controller_->m_activeCars, 1);
    EXPECT_EQ(controller_->m_countdown, 2.0f);
    EXPECT_EQ(Run(4, 0.5f), 0);
    EXPECT_EQ(Run(1, 0.5f), 1);
    // Ten seconds pass, enough for several intervals, and one car is still free, so only the limit
    // of two holds the controller back.
    EXPECT_EQ(Run(20, 0.5f), 0) << "two cars on the road";
    EXPECT_EQ(logic->m_freeCars.size(), 1u);

    // A started car stands on the first point with the controller's speed.
    auto* car = Behaviour<Logic::Car>("Car2");
    ASSERT_TRUE(car->m_running);
    EXPECT_EQ(car->m_speed, 30.0f);
    EXPECT_EQ(car->m_controllerId, Id("Lights"));
    EXPECT_EQ(Find("Car2")->m_position, D3DXVECTOR3(0, 0, 0));
    // Point 0 is where the car already stands, so its first leg heads for point 1.
    EXPECT_EQ(car->m_nextPoint, 1u);

    // A restart counts from 0 again.
    controller_->Reset();
    EXPECT_EQ(controller_->m_activeCars, 0);
    EXPECT_EQ(controller_->m_countdown, 2.0f);
}

TEST_F(TrafficTest, ControllerLimitsAndJitter)
{
    // With an interval of 0 the countdown never stands in the way, so the limit alone decides.
    LoadRoad(Controller(0, 0.0f, 0.0f, 30.0f, 0.0f, {{0, 0, 0}}));
    EXPECT_EQ(Run(50, 1.0f), 0) << "max cars 0";
    controller_->m_maxCars = -1;
    EXPECT_EQ(Run(50, 1.0f), 0) << "a negative limit starts none either";

    // Jitter: j = r mod 0.75 for the interval, k = r' mod 4 for the speed, r first.
    controller_->m_maxCars = 5;
    controller_->m_interval = 2.0f;
    controller_->m_intervalJitter = 0.75f;
    controller_->m_speedJitter = 4.0f;
    // A spent countdown makes the very next update try to start a car.
    controller_->m_countdown = 0.0f;
    // The draws alternate, so each try begins with 7 again. For the interval 7 mod 0.75 is 0.25,
    // and for the speed 13 mod 4 is 1.
    int draws[] = {7, 13};
    int next = 0;
    Platform::SetRandSource([&] { return draws[next++ % 2]; });
    EXPECT_EQ(Run(1, 0.1f), 1);
    EXPECT_EQ(Behaviour<Logic::Car>("Car1")->m_speed, 29.0f) << "30 - (13 mod 4)";
    EXPECT_EQ(controller_->m_countdown, 2.0f) << "after a start: the full interval";

    // No free car: the next try comes after the interval less the jitter.
    logic->m_freeCars.clear();
    controller_->m_countdown = 0.0f;
    EXPECT_EQ(Run(1, 0.1f), 0);
    EXPECT_FLOAT_EQ(controller_->m_countdown, 1.75f) << "2 - (7 mod 0.75)";
    // The source refers to local variables of this test and must be taken out before they go away.
    Platform::SetRandSource(nullptr);
}

// The car is led along two legs by hand. Arrival is played by setting the object onto its target;
// the movement must then be updated before the car, since the car begins its next leg only once
// the movement has stopped.
TEST_F(TrafficTest, CarDrivesLegByLegTurningItsBody)
{
    LoadRoad(Controller(1, 0.0f, 0.0f, 20.0f, 0.0f, {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}}), 1);
    Physics::Body* body = GiveBody("Car0", 100.0f, D3DXVECTOR3(2, 1, 4));
    auto* car = Behaviour<Logic::Car>("Car0");
    Engine::Object& object = *Find("Car0");
    Logic::Movement* m = MovementOf("Car0");
    EXPECT_EQ(Run(1, 0.1f), 1);

    // Facing u x r = -z; the first point lies along +x: a quarter turn.
    car->Update(kDt);
    EXPECT_EQ(body->m_rotations[0].axis, D3DXVECTOR3(0, 1, 0));
    EXPECT_NEAR(body->m_rotations[0].angle, kPi / 2, 1e-4f);
    // Only the first of the three rotation slots carries the turn; the others are cleared.
    EXPECT_EQ(body->m_rotations[1].axis, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(body->m_rotations[2].angle, 0.0f);
    // The body is turned (a quarter turn about y takes x to -z); the object's axes stay.
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &body->m_orientation);
    D3DXVECTOR3 x(1, 0, 0), turned;
    D3DXVec3TransformNormal(&turned, &x, &rotation);
    EXPECT_NEAR(turned.z, -1.0f, 1e-4f);
    EXPECT_EQ(object.m_right, D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(m->m_target, D3DXVECTOR3(10, 0, 0));
    EXPECT_NEAR(Engine::Length(m->m_velocity), 20.0f, 0.1f);
    car->Update(kDt);
    // Beginning a leg already advances the index, so it is 2 while the car is still on its way to
    // point 1. The second update must not advance it again.
    EXPECT_EQ(car->m_nextPoint, 2u) << "the leg goes on";

    object.m_position = D3DXVECTOR3(10, 0, 0);
    m->Update(kDt); // arrived
    car->Update(kDt);
    // The angle is measured from the object's axes, which never turned. They face -z as this leg
    // does, so the angle is near 0 although the body faced +x on the leg before. A direction 0.2 %
    // short of unit has a cosine of 0.998, which is an angle of about 0.063 and within the slack.
    EXPECT_EQ(car->m_nextPoint, 3u);
    // Straight ahead (-z); the fast normalisation leaves the direction a little short of unit.
    EXPECT_NEAR(body->m_rotations[0].angle, 0.0f, 0.07f);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(10, 0, -10));

    object.m_position = D3DXVECTOR3(10, 0, -10);
    m->Update(kDt);
    car->Update(kDt);
    EXPECT_FALSE(car->m_running) << "end of the road";
    EXPECT_EQ(car->m_road, nullptr);
    EXPECT_EQ(car->m_speed, 0.0f);
    // Finishing gives the car back to the pool and lowers the controller's count, so both allow a
    // new start.
    EXPECT_EQ(logic->m_freeCars, std::vector<uint32_t>{Id("Car0")}) << "back in the pool";
    EXPECT_EQ(controller_->m_activeCars, 0);
}

// Covers a road with a single point, axes that aren't unit length and a car that can't move.
TEST_F(TrafficTest, CarEdgeCases)
{
    LoadRoad(Controller(3, 0.0f, 0.0f, 20.0f, 0.0f, {{5, 0, 5}}), 1);
    auto* car = Behaviour<Logic::Car>("Car0");
    EXPECT_EQ(Run(1, 0.1f), 1);
    EXPECT_EQ(Find("Car0")->m_position, D3DXVECTOR3(5, 0, 5)) << "placed on the one point";
    car->Update(kDt);
    EXPECT_FALSE(car->m_running) << "and back in the pool at its next update";

    // Axes from the data that are not unit: the turn angle stays a number.
    Engine::Object& object = *Find("Car0");
    // With both axes of length 2 the facing u x r is (0, 0, -4). Its product with the way to +z is
    // -4, outside the range of a cosine, yet the angle must come out as a half turn.
    object.m_up = D3DXVECTOR3(0, 2, 0);
    object.m_right = D3DXVECTOR3(2, 0, 0);
    Physics::Body* body = GiveBody("Car0", 100.0f, D3DXVECTOR3(1, 1, 1));
    Logic::Road road{{0, 0, 0}, {0, 0, 30}};
    ASSERT_TRUE(car->Start(&road, 10.0f, Id("Lights")));
    car->Update(kDt);
    EXPECT_FALSE(std::isnan(body->m_rotations[0].angle));
    EXPECT_NEAR(body->m_rotations[0].angle, kPi, 1e-3f);

    // A car without a movement component never moves and never returns.
    auto* lorry = Behaviour<Logic::Car>("Lorry");
    ASSERT_TRUE(lorry->Start(&road, 10.0f, Id("Lights")));
    for (int i = 0; i < 5; ++i)
        lorry->Update(kDt);
    // No leg ever begins, so the lorry would keep its place on the road for good. That is why
    // LoadRoad takes it out of the pool.
    EXPECT_TRUE(lorry->m_running);
    EXPECT_EQ(lorry->m_nextPoint, 1u);
}

TEST_F(TrafficTest, TrackLoopsThroughTimedPoints)
{
    Load({MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
          MakeObject("Ferry", {0, 0, 0}, {AgentWith(Track(0, {{0, 0, 0, 0}, {10, 0, 0, 2}, {10, 0, 30, 5}})), MovementSource()})});
    auto* track = Behaviour<Logic::TrackTraverser>("Ferry");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->m_points.size(), 3u);
    EXPECT_EQ(track->m_points[2].time, 5.0f);
    EXPECT_EQ(track->m_points[2].position, D3DXVECTOR3(10, 0, 30));
    Engine::Object& object = *Find("Ferry");
    Logic::Movement* m = MovementOf("Ferry");

    // The speed of a leg is its length over the difference of the two times: 10 / 2 = 5, then 30 /
    // (5 - 2) = 10. The closing leg has no time of its own and takes one second, so its speed
    // equals its length, sqrt(10 * 10 + 30 * 30).
    const struct { D3DXVECTOR3 at, target; float speed; } legs[] = {
        {{0, 0, 0}, {10, 0, 0}, 5.0f},         // |p1 - p0| / 2
        {{10, 0, 0}, {10, 0, 30}, 10.0f},      // |p2 - p1| / 3
        {{10, 0, 30}, {0, 0, 0}, 31.622776f},  // back to p0 in one second
        {{0, 0, 0}, {10, 0, 0}, 5.0f},
    };
    for (const auto& leg : legs)
    {
        // Each leg begins where the one before it ended, so this placement is what lets the
        // movement notice its arrival.
        object.m_position = leg.at;
        m->Update(kDt); // the last leg arrives
        track->Update(kDt);
        EXPECT_EQ(track->m_state, AgentState::Moving);
        EXPECT_EQ(m->m_target, leg.target);
        EXPECT_NEAR(Engine::Length(m->m_velocity), leg.speed, leg.speed * 0.006f);
        const D3DXVECTOR3 before = m->m_target;
        track->Update(kDt);
        EXPECT_EQ(m->m_target, before) << "the leg goes on while moving";
    }

    // A reset goes back to the first point and starts a leg even while still moving.
    track->Reset();
    EXPECT_EQ(track->m_current, 0u);
    EXPECT_EQ(track->m_state, AgentState::Idle);
    // The movement is still under way, so the new leg can only come from the Idle state that Reset
    // left behind.
    ASSERT_TRUE(m->m_moving);
    track->Update(kDt);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(10, 0, 0));
}

TEST_F(TrafficTest, StepTrackMovesWhileTriggered)
{
    Load({MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
          MakeObject("Gate", {0, 0, 0}, {AgentWith(Track(2, {{0, 0, 0, 0}, {0, 10, 0, 1}, {0, 20, 0, 2}})), MovementSource()})});
    auto* track = Behaviour<Logic::TrackTraverser>("Gate");
    Engine::Object& object = *Find("Gate");
    Logic::Movement* m = MovementOf("Gate");

    track->Update(kDt);
    EXPECT_FALSE(m->m_moving) << "not triggered";
    SetTrigger("Gate", 1);
    track->Update(kDt);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(0, 10, 0));
    // The trigger is dropped in the middle of a leg. The leg still runs to its point, but no other
    // follows.
    SetTrigger("Gate", 0);
    object.m_position = D3DXVECTOR3(0, 10, 0);
    m->Update(kDt);
    track->Update(kDt);
    EXPECT_FALSE(m->m_moving) << "the leg it began is done; no trigger, no next leg";

    // Either kind of contact, 1 or 2, sets the track going.
    SetTrigger("Gate", 2);
    track->Update(kDt);
    EXPECT_EQ(m->m_target, D3DXVECTOR3(0, 20, 0));
    object.m_position = D3DXVECTOR3(0, 20, 0);
    m->Update(kDt);
    // The trigger is still set, but in this mode the track doesn't go back to the first point.
    track->Update(kDt);
    EXPECT_FALSE(m->m_moving) << "stops at the last point";
    EXPECT_EQ(track->m_current, 2u);
}

// Covers a track without points and legs whose time difference is 0 or negative, here 1 - 1 and
// 0.5 - 1. Dividing by these would give an infinite or a negative speed.
TEST_F(TrafficTest, TrackEdgeCases)
{
    Load({MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
          MakeObject("Empty", {0, 0, 0}, {AgentWith(Track(0, {})), MovementSource()}),
          MakeObject("Flat", {0, 0, 0}, {AgentWith(Track(0, {{0, 0, 0, 1}, {20, 0, 0, 1}, {40, 0, 0, 0.5f}})), MovementSource()})});
    auto* empty = Behaviour<Logic::TrackTraverser>("Empty");
    empty->Update(kDt);
    EXPECT_FALSE(MovementOf("Empty")->m_moving) << "no points: nothing";

    // Same time, then a time that goes back: the movement's default speed, never inf or NaN.
    auto* flat = Behaviour<Logic::TrackTraverser>("Flat");
    Logic::Movement* m = MovementOf("Flat");
    for (D3DXVECTOR3 at : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(20, 0, 0)})
    {
        Find("Flat")->m_position = at;
        // Clearing the flag plays the arrival, so the next update begins a new leg.
        m->m_moving = false;
        flat->Update(kDt);
        EXPECT_NEAR(Engine::Length(m->m_velocity), 10.0f, 0.05f);
    }
}
