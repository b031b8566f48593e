#include "Logic/Movement.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Physics/PhysicsSystem.h"

namespace Logic
{
    namespace
    {
        D3DXVECTOR3 UnitToward(const D3DXVECTOR3& target, const D3DXVECTOR3& from)
        {
            D3DXVECTOR3 d = target - from;
            Engine::Normalize(d, d); // the zero vector stays zero
            return d;
        }
    }

    void Movement::Reset()
    {
        m_moving = false;
        m_velocity = D3DXVECTOR3(0, 0, 0);
        m_target = D3DXVECTOR3(0, 0, 0);
        m_defaultSpeed = 10.0f;
    }

    void Movement::Update(float)
    {
        if (!m_moving || HasArrived())
            return;
        m_owner->m_velocity = m_velocity;
        // A step that would carry the object past the point of its path nearest the target ends
        // short instead: on that point when it is close enough to arrive, otherwise on the target
        // when the target lies within the step's reach. A fast, short move (a platform's shake)
        // would otherwise step over its arrival distance and never end. A step is only ever
        // shortened, and every other move keeps its velocity.
        const D3DXVECTOR3 toTarget = m_target - m_owner->m_position;
        const D3DXVECTOR3 step = m_velocity * Physics::System::StepSeconds;
        const float along = D3DXVec3Dot(&toTarget, &step);
        const float stepSq = Engine::LengthSquared(step);
        if (along <= 0.0f || along > stepSq)
            return; // heading away, or the nearest point lies beyond this step
        const D3DXVECTOR3 nearest = step * (along / stepSq);
        if (Engine::LengthSquared(toTarget - nearest) <= m_arriveDistanceSq)
            m_owner->m_velocity = nearest / Physics::System::StepSeconds;
        else if (Engine::LengthSquared(toTarget) <= stepSq)
            m_owner->m_velocity = toTarget / Physics::System::StepSeconds;
    }

    void Movement::MoveTo(const D3DXVECTOR3& target, const D3DXVECTOR3& velocity)
    {
        m_moving = true;
        m_target = target;
        if (velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f)
            m_velocity = UnitToward(target, m_owner->m_position) * m_defaultSpeed;
        else
            m_velocity = velocity;
    }

    void Movement::MoveToAtSpeed(const D3DXVECTOR3& target, float speed)
    {
        m_moving = true;
        m_target = target;
        m_velocity = UnitToward(target, m_owner->m_position) * speed;
    }

    bool Movement::HasArrived()
    {
        if (Engine::LengthSquared(m_owner->m_position - m_target) > m_arriveDistanceSq)
            return false;
        m_moving = false;
        m_owner->m_velocity = D3DXVECTOR3(0, 0, 0);
        return true;
    }
}
