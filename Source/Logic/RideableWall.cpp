/*
 * Catches a player who touches a side face in a rising jump and drives them along the wall. The
 * first update of a ride fixes the direction, the velocity and the push; later ones reapply the
 * stored push while the player's state is still WallRiding, which PlayerComponent may end. Each
 * failed test detaches the wall, so the next catch starts afresh.
 */
#include "Logic/RideableWall.h"

#include "Logic/PlayerComponent.h"
#include "Logic/RideVectors.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

namespace Logic
{
    void RideableWall::Deserialize(ZReader& reader) { reader.Read(m_speedScale); }

    void RideableWall::Update(float dt)
    {
        Engine::Object* wall = Owner();
        PlayerComponent* player = Player();
        Engine::Object* object = PlayerObject();
        if (TriggerValue() == 0 || !wall || !player || !object)
        {
            m_attached = false;
            return;
        }
        const D3DXVECTOR3& n = player->m_contactNormal;
        const D3DXVECTOR3& u = wall->m_up;
        // Only a side face: exactly square to the wall's up axis.
        if (Dot(n, u) != 0.0f)
        {
            m_attached = false;
            return;
        }
        const bool risingJump = object->m_velocity.y > 0.0f && player->m_jumping;
        if (!risingJump && player->m_state != AgentState::WallRiding)
        {
            m_attached = false;
            return;
        }

        if (!m_attached)
        {
            PlaySound(AgentState::Idle);
            m_attached = true;
            m_entrySpeed = Engine::Length(object->m_velocity);
            const D3DXVECTOR3 v = Unit(object->m_velocity);
            const D3DXVECTOR3 c = AlongTravel(Engine::Cross(n, u), v);
            // For unit n and u, c runs along the wall square to u, so the ride sets out midway
            // between the two, at 45 degrees.
            m_force = Unit(c + u);
            object->m_velocity = m_force * m_entrySpeed;
            m_force = m_force * (m_speedScale * m_entrySpeed * 2.0f * kPushScale);
        }
        player->m_previousState = player->m_state;
        player->m_state = AgentState::WallRiding;
        object->m_force = m_force;
        // Only the vertical part is scaled after each use; the push along the wall stays as it was
        // at the catch.
        m_force.y = m_force.y * dt * kLiftDecay;
    }
}
