#include "Logic/Car.h"

#include "Logic/Agent.h"

#include "Engine/Object.h"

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
        m_nextPoint = 1;
        return true;
    }
}
