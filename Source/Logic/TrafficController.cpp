#include "Logic/TrafficController.h"

#include "Logic/GameLogic.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include "Platform/Random.h"

#include <cmath>
#include <string>

namespace Logic
{
    void TrafficController::Deserialize(ZReader& reader)
    {
        int32_t count = 0;
        reader.Read(m_maxCars);
        reader.Read(m_interval);
        reader.Read(m_intervalJitter);
        reader.Read(m_speed);
        reader.Read(m_speedJitter);
        reader.Read(count);
        // No reserve: a bad count runs into the end of the record, which throws, long before
        // it could exhaust memory.
        const uint32_t n = static_cast<uint32_t>(count);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::string unused;
            D3DXVECTOR3 point;
            reader.ReadString(unused);
            reader.Read(point);
            m_road.push_back(point);
        }
    }

    void TrafficController::Initialize()
    {
        m_activeCars = 0;
        m_countdown = m_interval;
    }

    void TrafficController::Update(float dt)
    {
        // At or above the limit (a negative limit from the data included): no more cars.
        if (m_activeCars >= m_maxCars)
            return;
        m_countdown -= dt;
        if (m_countdown >= 0.0f)
            return;

        float j = 0.0f;
        float k = 0.0f;
        if (m_intervalJitter > 0.0f)
            j = std::fmod(static_cast<float>(Platform::Rand()), m_intervalJitter);
        if (m_speedJitter > 0.0f)
            k = std::fmod(static_cast<float>(Platform::Rand()), m_speedJitter);
        m_countdown = m_interval - j;

        Engine::Object* self = Owner();
        GameLogic* logic = GetGameLogic();
        if (self && logic && logic->SpawnCar(&m_road, m_speed - k, self->GetId()))
        {
            ++m_activeCars;
            m_countdown = m_interval;
        }
    }
}
