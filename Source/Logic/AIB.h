#pragma once
// A behaviour: the scripted part of an agent (a rail, a wall, a car, a checkpoint ...).
//
// The agent owns exactly one behaviour and forwards its lifecycle to it; the behaviour reaches
// its own level object through m_agent's owner, the player and the trigger table through game
// logic. Every operation does nothing unless the behaviour's kind gives it work.

#include "Logic/AgentState.h"

class ZReader;

namespace Logic
{
    class Agent;

    class AIB
    {
    public:
        virtual ~AIB() = default;
        virtual void Initialize() {}
        virtual void Update(float) {}
        virtual void Shutdown() {}
        virtual void Deserialize(ZReader&) {}
        virtual void Reset() {}
        virtual void Unused1() {} // nothing calls these two
        virtual void Unused2() {}

        Agent* m_agent = nullptr;
        int m_state = AgentState::Idle;
    };
}
