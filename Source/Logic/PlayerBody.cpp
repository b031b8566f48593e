#include "Logic/PlayerBody.h"

#include "Physics/Body.h"

#include "Engine/Object.h"

namespace Logic
{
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
