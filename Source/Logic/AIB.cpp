/*
 * Gives behaviours null-tolerant access to their surroundings: the owner through the agent, the
 * player and the trigger table through game logic. Each lookup passes a missing link on as null,
 * or as 0 for the trigger value, so callers test one result.
 */
#include "Logic/AIB.h"

#include "Logic/Agent.h"
#include "Logic/GameLogic.h"
#include "Logic/Movement.h"
#include "Logic/PlayerComponent.h"

#include "Engine/Object.h"

namespace Logic
{
    Engine::Object* AIB::Owner() const { return m_agent ? m_agent->GetOwner() : nullptr; }

    int32_t AIB::TriggerValue() const
    {
        Engine::Object* owner = Owner();
        GameLogic* logic = owner ? GetGameLogic() : nullptr;
        return logic ? logic->m_triggers.Get(owner->GetId()) : 0;
    }

    PlayerComponent* AIB::Player()
    {
        GameLogic* logic = GetGameLogic();
        return logic ? logic->m_playerComponent : nullptr;
    }

    Engine::Object* AIB::PlayerObject()
    {
        PlayerComponent* player = Player();
        return player ? player->GetOwner() : nullptr;
    }

    Movement* AIB::OwnMovement() const
    {
        Engine::Object* owner = Owner();
        // Looked up afresh on each call, so no component pointer is kept here.
        return owner ? owner->GetComponentAs<Movement>(Movement::Family) : nullptr;
    }

    void AIB::PlaySound(int state) const
    {
        if (m_agent)
            m_agent->PlaySound(state);
    }
}
