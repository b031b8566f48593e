#pragma once
// A track follower: moves its object through timed waypoints with its movement component.
//
// Each leg runs at the speed that covers it in the time between its two points' times; the leg
// from the last point back to the first takes one second. Mode 2 takes one leg per finished leg
// while the object's trigger value is set and stops at the last point; any other mode loops. In
// Idle (after loading and after a reset) a leg starts even while the movement is still moving.
//
// A leg whose duration is not above 0 (two points with the same time, or times that go back)
// goes at the movement's default speed; a track without points does nothing.
//
// Record after the kind name "Track": i32 mode; string not used; i32 count n; n × (string not
// used, f32 x, f32 y, f32 z, f32 time in seconds).

#include "Logic/AIB.h"

#include "Platform/Math.h"

#include <cstddef>
#include <vector>

namespace Logic
{
    struct TrackPoint
    {
        float time = 0.0f;
        D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    };

    class TrackTraverser : public AIB
    {
    public:
        static constexpr int kStepMode = 2;
        static constexpr float kWrapDuration = 1.0f;

        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override
        {
            m_current = 0;
            m_state = AgentState::Idle;
        }

        int m_mode = 0;
        std::vector<TrackPoint> m_points;
        size_t m_current = 0; // the point headed for, or last headed for
    };
}
