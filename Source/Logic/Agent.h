#pragma once
// The agent: the logic component of every scripted level object.
//
// It owns one behaviour (or none), chosen by a kind name in its record, forwards every lifecycle
// call to it, and carries a lethal flag (the player touching the object is sent back to the last
// checkpoint) and a table of sounds by state, played on the object's voice by the behaviours.
// An agent without a behaviour is valid: its calls do nothing, and it can still be lethal.
//
// Record after the creator name "Agent": i32 entry count n, i32 lethal (non-zero: lethal), then n
// keyed entries: "aiSounds" (the sound table, SoundTable.h) or a behaviour's kind name followed by
// its record (BehaviourKinds.h); a later kind name replaces the behaviour of an earlier one. Any
// other key makes no behaviour; an existing behaviour then reads its record again. An agent whose
// record leaves it with a car joins game logic's car pool.

#include "Logic/IGameLogicComponent.h"
#include "Logic/SoundTable.h"

#include "Engine/HashString.h"

#include <memory>

namespace Logic
{
    class AIB;

    class Agent : public IGameLogicComponent
    {
    public:
        static inline const Engine::HashString Family{"AI::Agent"};

        explicit Agent(Engine::Object* owner);
        ~Agent() override;

        void Initialize() override;
        void Shutdown() override;
        void Reset() override;
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override { return Family.GetHash(); }
        void Update(float dt) override;

        AIB* GetBehaviour() const { return m_behaviour.get(); }

        // Plays the sound of the state on the object's voice; nothing without either.
        void PlaySound(int state) const;

        std::unique_ptr<AIB> m_behaviour;
        bool m_lethal = false;
        SoundTable m_sounds;
    };
}
