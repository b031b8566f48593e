/*
 * Copies a few values out of an object's physics body and sets the body's turn, so callers handle
 * plain structs. Each function finds the body by its component family and copes with an object
 * that has none.
 */
#include "Logic/BodyFacts.h"

#include "Physics/Body.h"
#include "Physics/Primitive.h"

#include "Engine/Object.h"

namespace Logic
{
    BodyFacts ReadBody(const Engine::Object& object)
    {
        BodyFacts facts;
        const auto* body = object.GetComponentAs<Physics::Body>(Physics::BodyFamily());
        if (!body)
            return facts;
        facts.present = true;
        facts.mass = body->m_mass;
        // Without a shape the body still counts as present, with its mass, and hasShape stays
        // false.
        if (const Physics::Primitive* shape = body->GetFirstPrimitive())
        {
            facts.hasShape = true;
            facts.halfExtents = shape->m_halfExtents;
        }
        return facts;
    }

    void TurnBodyAboutVertical(Engine::Object& object, float angle)
    {
        auto* body = object.GetComponentAs<Physics::Body>(Physics::BodyFamily());
        if (!body)
            return;
        // All three pairs are overwritten, so the angle replaces the earlier turn instead of
        // adding to it.
        body->m_rotations[0] = Physics::AxisAngle{D3DXVECTOR3(0.0f, 1.0f, 0.0f), angle};
        body->m_rotations[1] = Physics::AxisAngle{D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f};
        body->m_rotations[2] = Physics::AxisAngle{D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f};
        body->SetOrientation();
    }

    PlayerBodyState ReadPlayerBody(const Engine::Object& object)
    {
        PlayerBodyState state;
        const auto* body = object.GetComponentAs<Physics::Body>(Physics::BodyFamily());
        state.present = body != nullptr;
        // A body that is not the player's has no contact state: no grace.
        state.grace = body && body->m_playerState && body->m_playerState->grace;
        return state;
    }
}
