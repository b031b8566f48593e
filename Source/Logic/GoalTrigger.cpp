/*
 * Polls the trigger table each update under the owner's id and, when a goal has an open contact,
 * ends the level.
 */
#include "Logic/GoalTrigger.h"

#include "Logic/GameLogic.h"
#include "Logic/Services.h"

#include "Engine/Communications.h"
#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include <string>

namespace Logic
{
    void cTrigger::Deserialize(ZReader& reader)
    {
        int32_t goal = 0;
        reader.Read(goal);
        m_isGoal = goal != 0;
        if (GameLogic* logic = GetGameLogic())
            logic->m_triggers.Register(m_owner->GetId());
    }

    void cTrigger::Update(float)
    {
        if (!m_isGoal)
            return;
        GameLogic* logic = GetGameLogic();
        if (!logic || logic->m_triggers.Get(m_owner->GetId()) == 0)
            return;
        // The screen changes first and the send comes last: the event is delivered before Send
        // returns, and nothing here touches this object afterwards.
        if (IScreenService* screens = GetServices().screens)
            screens->ChangeScreen(ScreenId::Win);
        // Mode 0: restart; game logic clears the trigger table as it is delivered.
        Engine::Send<Engine::FactoryCleanEvent>(std::string(), 0);
    }
}
