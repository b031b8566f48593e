#pragma once
// A rideable wall: lets a jumping player ride along it.
//
// A player who touches a side face of the wall (the last contact normal square to the wall's up
// axis) while rising in a jump, or who rides it already, is put into WallRiding and carried along
// the wall in the direction of travel: the first frame sets the player's velocity to the entry
// speed along the wall and 45 degrees upward, and each frame the player object's force
// accumulator is replaced by the push. The push along the wall lasts the whole ride; its upward
// part is spent after the first frame.
//
// Record after the kind name "Rideable Wall": f32 speed multiplier.

#include "Logic/AIB.h"

#include "Platform/Math.h"

namespace Logic
{
    class RideableWall : public AIB
    {
    public:
        static constexpr float kPushScale = 600.0f;
        static constexpr float kLiftDecay = 0.0002f;

        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override
        {
            m_attached = false;
            m_entrySpeed = 0.0f;
        }

        D3DXVECTOR3 m_force{0.0f, 0.0f, 0.0f}; // the push, set by the first attachment
        float m_speedScale = 2.0f;
        float m_entrySpeed = 0.0f; // the player's speed when the ride began
        bool m_attached = false;
    };
}
