/*
 * Sends the object from waypoint to waypoint by giving its movement component one target and
 * velocity per leg. Update does nothing while a leg is under way; once the movement has stopped it
 * advances m_current and works out the next leg from the two points' positions and times.
 */
#include "Logic/TrackTraverser.h"

#include "Logic/Movement.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <string>

namespace Logic
{
    void TrackTraverser::Deserialize(ZReader& reader)
    {
        std::string unused;
        int32_t count = 0;
        reader.Read(m_mode);
        reader.ReadString(unused);
        reader.Read(count);
        for (int32_t i = 0; i < count; ++i)
        {
            TrackPoint point;
            reader.ReadString(unused);
            reader.Read(point.position);
            reader.Read(point.time);
            m_points.push_back(point);
        }
        m_current = 0;
    }

    void TrackTraverser::Update(float)
    {
        Engine::Object* self = Owner();
        if (!self || m_points.empty())
            return;
        const size_t last = m_points.size() - 1;
        // The trigger is looked at only here, before a new leg, so clearing it does not stop a leg
        // already handed to the movement.
        if (m_mode == kStepMode && (TriggerValue() == 0 || m_current >= last))
            return;
        Movement* movement = OwnMovement();
        if (!movement || (movement->m_moving && m_state != AgentState::Idle))
            return; // the current leg goes on

        const size_t previous = m_current < m_points.size() ? m_current : last;
        const bool wrapped = previous >= last;
        // The index advances before the move, so after a reset the first leg heads for point 1,
        // not point 0. With a single point it wraps to 0 each time.
        m_current = wrapped ? 0 : previous + 1;

        const D3DXVECTOR3& target = m_points[m_current].position;
        float distance;
        float duration;
        if (wrapped)
        {
            distance = Engine::Length(m_points.front().position - m_points.back().position);
            duration = kWrapDuration;
        }
        else
        {
            distance = Engine::Length(target - m_points[previous].position);
            duration = m_points[m_current].time - m_points[previous].time;
        }

        D3DXVECTOR3 velocity(0.0f, 0.0f, 0.0f); // zero: the movement's default speed
        if (duration > 0.0f)
        {
            // The direction runs from where the object really is, but the speed comes from the
            // spacing of the points: 10 units apart with times 2 and 4 gives 5 units per second.
            Engine::Normalize(target - self->m_position, velocity);
            velocity = velocity * distance / duration;
        }
        movement->MoveTo(target, velocity);
        m_state = AgentState::Moving;
    }
}
