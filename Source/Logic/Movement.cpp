#include "Logic/Movement.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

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
        if (m_moving && !HasArrived())
            m_owner->m_velocity = m_velocity;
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
