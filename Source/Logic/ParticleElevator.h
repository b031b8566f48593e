#pragma once
// A particle elevator: pushes the player while an actor box touches it (trigger value 1; the
// player's trigger box alone does not push).
//
// Record after the kind name "Particle Elevator": f32 x, y, z, f32 magnitude; the push is
// unit(x, y, z) × magnitude, added to the player object's force accumulator each frame.

#include "Logic/AIB.h"

#include "Platform/Math.h"

namespace Logic
{
    class ParticleElevator : public AIB
    {
    public:
        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;

        D3DXVECTOR3 m_force{0.0f, 0.0f, 0.0f};
    };
}
