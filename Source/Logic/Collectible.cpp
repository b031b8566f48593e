/*
 * Makes an object chase the player once touched and pay out time on arrival. Each Update first
 * checks for contact, then either collects or steers toward the player's current position, and
 * finally sets the spin.
 */
#include "Logic/Collectible.h"

#include "Logic/Movement.h"
#include "Logic/PlayerComponent.h"

#include "Engine/Factory.h"
#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

namespace Logic
{
    void Collectible::Deserialize(ZReader& reader)
    {
        float radius = 0.0f;
        reader.Read(m_spinRate);
        reader.Read(radius);
        // Squared here so that Update can compare it with a squared distance: a radius of 20 is
        // kept as 400.
        m_radiusSq = radius * radius;
    }

    void Collectible::Update(float)
    {
        Engine::Object* self = Owner();
        PlayerComponent* player = Player();
        Engine::Object* object = PlayerObject();
        if (!self || !player || !object)
            return;

        if (TriggerValue() != 0)
        {
            // The flag outlasts the contact, until Initialize clears it.
            m_flying = true;
            // A move force of 500 gives 10.
            m_flySpeed = player->m_moveForce / 100.0f * 2.0f;
        }
        if (m_flying)
        {
            const D3DXVECTOR3 d = object->m_position - self->m_position;
            if (Engine::LengthSquared(d) <= m_radiusSq)
            {
                PlaySound(AgentState::Idle);
                player->m_elapsed -= m_timeBonus;
                if (Engine::Factory* factory = Engine::GetFactory())
                    factory->QueueRemoval(self->GetId());
            }
            else if (Movement* movement = OwnMovement())
            {
                D3DXVECTOR3 toward;
                Engine::Normalize(d, toward);
                // At distance 30 with a fly speed of 10, the vector has a length of about 40.
                movement->MoveTo(object->m_position, toward * (Engine::Length(d) + m_flySpeed));
            }
            else
            {
                return;
            }
        }
        self->m_spin.y = m_spinRate;
    }
}
