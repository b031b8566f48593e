/*
 * Adds the player's braking and gravity to m_force, with the player looked up by id each step so
 * that an object the factory no longer knows just ends the braking until a new player body
 * registers.
 */
#include "Physics/ForceGenerators.h"

#include "Physics/Body.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/VectorMath.h"

#include "Engine/Factory.h"
#include "Engine/HashString.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

namespace Physics
{
    uint32_t NoPlayerId()
    {
        static const Engine::HashString invalid("INVALID_OBJECT");
        return invalid.GetHash();
    }

    void Gravity::UpdateForce(float)
    {
        // Resting bodies are kinematic: gravity has nothing to add to them.
        m_system->ForEachSteppedBody([this](Body* body) {
            if (!body->m_kinematic)
                body->m_force = Add(body->m_force, Scale(m_gravity, body->m_mass));
        });
    }

    PlayerFriction::PlayerFriction(System* system, float coefficient)
        : m_system(system), m_playerId(NoPlayerId()), m_coefficient(coefficient)
    {
    }

    void PlayerFriction::UpdateForce(float)
    {
        if (m_playerId == NoPlayerId())
            return;
        Engine::Factory* factory = Engine::GetFactory();
        if (!factory)
            return;
        Engine::Object* player = factory->GetObject(m_playerId);
        if (!player)
        {
            m_playerId = NoPlayerId();
            return;
        }
        Body* body = player->GetComponentAs<Body>(BodyFamily());
        if (!body || !body->m_playerState || !body->m_contact)
            return;

        // With gravity below 0, k is negative and the force opposes the motion: mass 2,
        // coefficient 0.7 and gravity -10 give k = -14. Vertical speed takes its part of the unit
        // vector, so velocity (3, 4, 0) brakes x by about 8.4 and not 14.
        const float k = body->m_mass * m_coefficient * m_system->GravityY();
        D3DXVECTOR3 u;
        Engine::Normalize(body->m_velocity, u);
        body->m_force = Add(body->m_force, D3DXVECTOR3(u.x * k, 0.0f, u.z * k));
    }
}
