#pragma once
// The goal trigger: the logic component (creator "Trigger", family "AI::Trigger") of the level
// object whose contact wins the level.
//
// While anything is in contact with the goal (any non-zero trigger value, the player's trigger
// box included) it shows the win screen and asks the factory for a restart, delivered at once.
// Game logic clears the trigger table on that request, so the goal fires once per contact.
//
// Record after the creator name "Trigger": i32 goal (non-zero: this object is a goal). Reading it
// registers the object's id in the trigger table.

#include "Logic/IGameLogicComponent.h"

#include "Engine/HashString.h"

namespace Logic
{
    class cTrigger : public IGameLogicComponent
    {
    public:
        static inline const Engine::HashString Family{"AI::Trigger"};

        explicit cTrigger(Engine::Object* owner) : IGameLogicComponent(owner) {}

        void Shutdown() override { m_isGoal = false; }
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override { return Family.GetHash(); }
        void Update(float dt) override;

        bool m_isGoal = false;
    };
}
