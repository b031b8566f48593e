/*
 * Turns the record's direction and magnitude into one force at load and adds it to the player's
 * force in each update whose trigger value is exactly 1.
 */
#include "Logic/ParticleElevator.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

namespace Logic
{
    void ParticleElevator::Deserialize(ZReader& reader)
    {
        D3DXVECTOR3 direction;
        float magnitude = 0.0f;
        reader.Read(direction);
        reader.Read(magnitude);
        // The length of the record's vector does not scale the push; only the magnitude does.
        Engine::Normalize(direction, direction);
        m_force = direction * magnitude;
    }

    void ParticleElevator::Update(float)
    {
        if (TriggerValue() != 1)
            return;
        if (Engine::Object* player = PlayerObject())
            player->m_force += m_force;
    }
}
