#pragma once
// A mute: a ground enemy that wanders around its home, chases the player who comes within its
// radius and walks home when the player gets away.
//
// States: Idle (wandering to random points up to 50 units from home on x and z), Chasing (running
// to where the player was when the chase began; a new aim only after 100 seconds), Returning
// (walking home). Its motion goes through the object's movement component; a mute without one
// does nothing. A reset leaves its state as it was.
//
// Record after the kind name "Mute": f32 squared chase radius; f32 not used; f32 walk speed; f32
// chase speed. Home is the object's position when the record is read.

#include "Logic/AIB.h"

#include "Platform/Math.h"

namespace Logic
{
    class Mute : public AIB
    {
    public:
        static constexpr float kChaseAim = 100.0f; // seconds before the chase takes a new aim

        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;

        float m_chaseRadiusSq = 0.0f;
        float m_walkSpeed = 0.0f;
        float m_chaseSpeed = 0.0f;
        float m_chaseTimer = 0.0f;
        D3DXVECTOR3 m_home{0.0f, 0.0f, 0.0f};
    };
}
