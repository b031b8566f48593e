/*
 * Drives a car along a list of points, one leg at a time. Start places it on the first point; each
 * Update then waits until the movement component is idle, turns the body and orders the next leg.
 * After the last point the car goes back to game logic's pool.
 */
#include "Logic/Car.h"

#include "Logic/Agent.h"
#include "Logic/BodyFacts.h"
#include "Logic/GameLogic.h"
#include "Logic/Movement.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <algorithm>
#include <cmath>

namespace Logic
{
    bool Car::Start(const Road* road, float speed, uint32_t controllerId)
    {
        Engine::Object* object = m_agent ? m_agent->GetOwner() : nullptr;
        if (!road || road->empty() || !object)
            return false;
        m_speed = speed;
        m_running = true;
        m_road = road;
        m_controllerId = controllerId;
        object->m_position = road->front();
        // A road of one point ends at the next idle update, since index 1 equals its size.
        m_nextPoint = 1;
        return true;
    }

    void Car::Update(float)
    {
        Engine::Object* self = Owner();
        Movement* movement = OwnMovement();
        if (!m_running || !self || !movement || movement->m_moving || !m_road)
            return;

        if (m_nextPoint >= m_road->size())
        {
            // End of the road: back into the pool.
            m_speed = 0.0f;
            // Cleared before ReleaseCar, so that the pool receives a car that is no longer
            // running.
            m_running = false;
            m_road = nullptr;
            if (GameLogic* logic = GetGameLogic())
                logic->ReleaseCar(self->GetId(), m_controllerId);
            return;
        }

        const D3DXVECTOR3 p = (*m_road)[m_nextPoint];
        D3DXVECTOR3 d;
        Engine::Normalize(p - self->m_position, d);
        // The turn below leaves the object's axes alone, so the angle is measured from the
        // object's heading, not from the last turn.
        const D3DXVECTOR3 f = Engine::Cross(self->m_up, self->m_right);
        // Axes from the data need not be exactly unit: keep acos inside its domain.
        const float cosine = std::clamp(f.x * d.x + f.y * d.y + f.z * d.z, -1.0f, 1.0f);
        const float a = std::acos(cosine);
        TurnBodyAboutVertical(*self, a);

        movement->MoveToAtSpeed(p, m_speed);
        ++m_nextPoint;
    }
}
