/*
 * Drives a wandering enemy through its states and leaves the walking itself to the movement
 * component. Each update compares the squared distance to the player with the chase radius, and
 * the state decides whether a new move starts. If the owner, the player or the movement component
 * is missing, the update is skipped and the state stays.
 */
#include "Logic/Mute.h"

#include "Logic/Movement.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Platform/Random.h"

namespace Logic
{
    void Mute::Deserialize(ZReader& reader)
    {
        float unused = 0.0f;
        reader.Read(m_chaseRadiusSq);
        // Read only to keep the reader in step with the record: the two speeds follow it.
        reader.Read(unused);
        reader.Read(m_walkSpeed);
        reader.Read(m_chaseSpeed);
        if (Engine::Object* owner = Owner())
            m_home = owner->m_position;
    }

    void Mute::Update(float dt)
    {
        Engine::Object* self = Owner();
        Engine::Object* player = PlayerObject();
        Movement* movement = OwnMovement();
        if (!self || !player || !movement)
            return;
        const float d2 = Engine::LengthSquared(player->m_position - self->m_position);

        switch (m_state)
        {
        case AgentState::Idle:
            if (d2 < m_chaseRadiusSq)
            {
                // No move starts here: the chase timer is zero outside a chase, so the next update
                // takes the first aim.
                m_state = AgentState::Chasing;
                return;
            }
            if (!movement->m_moving)
            {
                // Two draws, x first.
                const int a = Platform::Rand() % 100 - 50;
                const int b = Platform::Rand() % 100 - 50;
                // Measured from home, not from the present position, so the wandering does not
                // drift away.
                movement->MoveToAtSpeed(m_home + D3DXVECTOR3(float(a), 0.0f, float(b)), m_walkSpeed);
            }
            return;
        case AgentState::Chasing:
            if (d2 > m_chaseRadiusSq)
            {
                m_chaseTimer = 0.0f;
                m_state = AgentState::Returning;
                movement->MoveToAtSpeed(m_home, m_walkSpeed);
            }
            else if (m_chaseTimer > 0.0f)
            {
                m_chaseTimer -= dt;
            }
            else
            {
                m_chaseTimer = kChaseAim;
                movement->MoveToAtSpeed(player->m_position, m_chaseSpeed);
            }
            return;
        default:
            // The player is ignored until the walk home has ended, even inside the radius.
            m_state = AgentState::Returning;
            if (!movement->m_moving)
                m_state = AgentState::Idle; // home
            return;
        }
    }
}
