/*
 * Tells a player standing on the rail from one in the air above it, by the player's contact count.
 * On the rail, the first frame computes the drive force and turns the velocity, and later frames
 * reapply the stored drive. In the air, Attach runs first because NearestPoint and ToRail take the
 * rail's direction from m_force, and Magnet then pulls a falling player in.
 */
#include "Logic/Rail.h"

#include "Logic/BodyFacts.h"
#include "Logic/PlayerComponent.h"
#include "Logic/RideVectors.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <algorithm>

namespace Logic
{
    void Rail::Deserialize(ZReader& reader) { reader.Read(m_speedScale); }

    void Rail::Update(float)
    {
        Engine::Object* rail = Owner();
        PlayerComponent* player = Player();
        Engine::Object* object = PlayerObject();
        const int32_t t = TriggerValue();
        if (t == 0 || !rail || !player || !object)
        {
            m_attached = false;
            return;
        }
        const BodyFacts railBody = ReadBody(*rail);
        const BodyFacts playerBody = ReadBody(*object);
        if (!railBody.hasShape || !playerBody.hasShape)
        {
            m_attached = false; // nothing to measure the rail or the player by
            return;
        }

        if (player->m_groundContacts != 0)
        {
            if (t != 1 || Dot(player->m_contactNormal, rail->m_up) < kOnTop)
            {
                m_attached = false;
                return;
            }
            if (!m_attached)
            {
                PlaySound(AgentState::Idle);
                const float speed = Engine::Length(object->m_velocity);
                Attach(playerBody.mass);
                // Only at the attachment: the speed carries over along the rail, multiplied by the
                // scale. Doing this in each frame would multiply it again and again.
                object->m_velocity = Unit(m_force) * speed * m_speedScale;
            }
            player->m_previousState = player->m_state;
            player->m_state = AgentState::Grinding;
            object->m_force = m_force;
            return;
        }

        if (!m_attached)
            Attach(playerBody.mass);
        const D3DXVECTOR3 n = NearestPoint(object->m_position, railBody.halfExtents.y);
        const D3DXVECTOR3 w = Unit(object->m_position - n);
        if (Dot(w, rail->m_up) > 0.0f && object->m_velocity.y < 0.0f)
            Magnet(railBody.halfExtents.y, playerBody.halfExtents.z);
        // Left detached, so that the drive is computed afresh in the next frame and a landing
        // counts as a new attachment.
        m_attached = false;
    }

    // The drive grows with the speed between two bounds set by the move force f. With scale 2,
    // mass 100 and f = 25000, speed 10 gives x = 6000, below f, so k is 50000; speed 100 gives k =
    // x = 60000; speed 200 gives x = 120000, cut to 75000.
    void Rail::Attach(float playerMass)
    {
        Engine::Object* rail = Owner();
        PlayerComponent* player = Player();
        Engine::Object* object = PlayerObject();
        m_attached = true;
        const float s = Engine::Length(object->m_velocity);
        const D3DXVECTOR3 v = Unit(object->m_velocity);
        const D3DXVECTOR3 r = AlongTravel(rail->m_right, v);
        const float x = m_speedScale * s * playerMass * 3.0f;
        const float f = player->m_moveForce;
        const float k = f > x ? m_speedScale * f : std::min(x, 3.0f * f);
        m_force = r * k;
    }

    // Projects p onto the line through the rail's centre along the drive; the sign of the
    // direction cancels out. The line is not cut off at the rail's ends, and the lift is along
    // world y, not the rail's up axis.
    D3DXVECTOR3 Rail::NearestPoint(const D3DXVECTOR3& p, float h) const
    {
        const D3DXVECTOR3 c = Owner()->m_position;
        const D3DXVECTOR3 a = Unit(-m_force);
        return c + a * Dot(a, p - c) + D3DXVECTOR3(0.0f, kLineHeight * h, 0.0f);
    }

    D3DXVECTOR3 Rail::ToRail(const D3DXVECTOR3& p, float h) const
    {
        const D3DXVECTOR3 n = NearestPoint(p, h);
        D3DXVECTOR3 d = Unit(n - p);
        const D3DXVECTOR3& up = Owner()->m_up;
        // For a point level with the line, a sideways d plus 1.5 up aims about 56 degrees upward.
        if (Dot(p - n, up) < kSameSide)
            d = Unit(d + up * 1.5f); // not above the rail: come up onto it
        return d;
    }

    void Rail::Magnet(float railHalfHeight, float playerHalfDepth)
    {
        PlayerComponent* player = Player();
        Engine::Object* object = PlayerObject();
        D3DXVECTOR3 p = object->m_position;
        p.y -= playerHalfDepth;
        const D3DXVECTOR3 d = Unit(ToRail(p, railHalfHeight));
        object->m_force += d * player->m_jumpImpulse * kMagnetShare;
    }
}
