#pragma once
// A collectible: flies to the player once anything touches it, gives back five seconds of the
// level's time when it reaches the player and is then removed (at the factory's next update).
//
// The flight goes through the object's movement component, every frame aimed at the player anew,
// faster the farther away the player is. A collectible without a movement component still counts
// as flying and is picked up when the player comes within its radius, but does not spin while it
// waits.
//
// Record after the kind name "Collectible": f32 spin rate (about the vertical axis); f32 pick-up
// radius.

#include "Logic/AIB.h"

namespace Logic
{
    class Collectible : public AIB
    {
    public:
        static constexpr float kTimeBonus = 5.0f;

        void Initialize() override
        {
            m_flying = false;
            m_flySpeed = 0.0f;
        }
        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override { Initialize(); }

        bool m_flying = false;
        float m_spinRate = 0.0f;
        float m_flySpeed = 0.0f;
        float m_radiusSq = 0.0f;
        float m_timeBonus = kTimeBonus;
    };
}
