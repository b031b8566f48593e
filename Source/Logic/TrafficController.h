#pragma once
// A traffic controller: owns a road (a list of points) and sends cars from game logic's car pool
// down it at intervals, up to a number of cars at once.
//
// After a successful start the next comes after the full interval; when no car was free it tries
// again after the interval less a random jitter. Each car gets a speed between the speed less its
// jitter and the speed. Game logic lowers the count of cars out when a car returns. Seconds and
// units per second.
//
// Record after the kind name "Traffic Controller": i32 max cars; f32 interval; f32 interval
// jitter; f32 speed; f32 speed jitter; i32 point count n (taken as unsigned); n × (string not
// used, f32 x, f32 y, f32 z).

#include "Logic/AIB.h"
#include "Logic/Car.h"

namespace Logic
{
    class TrafficController : public AIB
    {
    public:
        void Initialize() override;
        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override { Initialize(); }

        int m_maxCars = 0;
        int m_activeCars = 0; // started and not yet returned
        float m_countdown = 0.0f;
        float m_interval = 0.0f;
        float m_intervalJitter = 0.0f;
        float m_speed = 0.0f;
        float m_speedJitter = 0.0f;
        Road m_road;
    };
}
