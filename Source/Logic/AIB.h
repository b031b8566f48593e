#pragma once
// A behaviour: the scripted part of an agent (a rail, a wall, a car, a checkpoint ...).
//
// The agent owns exactly one behaviour and forwards its lifecycle to it; the behaviour reaches
// its own level object through m_agent's owner, the player and the trigger table through game
// logic. Every operation does nothing unless the behaviour's kind gives it work.
//
// The agent sets m_agent before the behaviour reads its record, so Deserialize may already use
// the owner (the falling platform and the mute take their home from its position).

#include "Logic/AgentState.h"

#include <cstdint>

class ZReader;

namespace Engine
{
    class Object;
}

namespace Logic
{
    class Agent;
    class Movement;
    class PlayerComponent;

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

    protected:
        // The behaviour's own level object; null only for a behaviour without an agent.
        Engine::Object* Owner() const;
        // The own object's trigger value (0 no contact, 1 an actor, 2 the player's trigger box).
        int32_t TriggerValue() const;
        // Game logic's player component and its object; null when there is no player.
        static PlayerComponent* Player();
        static Engine::Object* PlayerObject();
        // The own object's movement component, or null.
        Movement* OwnMovement() const;
        // Plays the agent's sound of the state on the own object's voice, when both exist.
        void PlaySound(int state) const;
    };
}
