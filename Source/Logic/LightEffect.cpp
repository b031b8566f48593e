/*
 * Keeps one switch state, m_on, and passes it to the light service: the trigger modes flip it at
 * each new overlap, the blink modes whenever m_timer reaches m_period. The saved copies taken from
 * the record let Reset undo the flips and the drawn periods.
 */
#include "Logic/LightEffect.h"

#include "Logic/Services.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include "Platform/Random.h"

namespace Logic
{
    namespace
    {
        void SetModelLights(Engine::Object* object, bool on)
        {
            ILightService* lights = GetServices().lights;
            if (lights && object)
                lights->SetModelLights(*object, on);
        }
    }

    void LightEffect::Deserialize(ZReader& reader)
    {
        int32_t on = 0;
        reader.Read(m_mode);
        reader.Read(on);
        reader.Read(m_period);
        m_on = m_savedOn = on == 1;
        m_savedPeriod = m_period;
    }

    void LightEffect::Reset()
    {
        m_timer = 0.0f;
        m_armed = true;
        m_on = m_savedOn;
        m_period = m_savedPeriod;
    }

    void LightEffect::Update(float dt)
    {
        switch (m_mode)
        {
        case TriggerLights:
        case TriggerDarken:
            UpdateTrigger();
            break;
        case Blink:
        case RandomBlink:
            UpdateBlink(dt);
            break;
        default:
            break;
        }
    }

    void LightEffect::UpdateTrigger()
    {
        // m_armed lets one overlap toggle once: the values 2, 2, 0, 2 over four frames flip the
        // light on the first and the fourth.
        if (TriggerValue() != 2)
        {
            m_armed = true;
            return;
        }
        if (m_armed)
        {
            m_on = !m_on;
            m_armed = false;
        }
        // Every frame of the overlap, not only the first.
        if (m_mode == TriggerLights)
            SetModelLights(Owner(), m_on);
        else if (ILightService* lights = GetServices().lights)
            lights->SetDarkenLevel(m_on);
    }

    void LightEffect::UpdateBlink(float dt)
    {
        m_timer += dt;
        if (m_period <= m_timer)
        {
            m_timer = 0.0f;
            m_on = !m_on;
            // Scales the saved period, not the last drawn one, or the periods would shrink from
            // switch to switch. With 2 seconds saved and a remainder of 24, the next period is 2 *
            // 25 / 100 = 0.5 seconds.
            if (m_mode == RandomBlink)
                m_period = m_savedPeriod * static_cast<float>(Platform::Rand() % 100 + 1) / 100.0f;
        }
        SetModelLights(Owner(), m_on);
    }
}
