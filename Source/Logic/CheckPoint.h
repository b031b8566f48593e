#pragma once
// A checkpoint: records itself once, on the first contact of an actor box (trigger value 1), as
// the place the player comes back to after a lethal contact.
//
// It hands the factory the player's id, its respawn heading and the seconds counted since its
// last reset; the factory stores the checkpoint object's position raised by 30 and the player's
// right axis. A later checkpoint replaces an earlier one. A restart or respawn opens it again.
//
// Record after the kind name "CheckPoint": f32 respawn yaw (radians).

#include "Logic/AIB.h"

namespace Logic
{
    class CheckPoint : public AIB
    {
    public:
        void Update(float dt) override;
        void Shutdown() override { m_reached = false; }
        void Deserialize(ZReader& reader) override;
        void Reset() override
        {
            m_reached = false;
            m_timer = 0.0;
        }

        bool m_reached = false;
        double m_timer = 0.0; // seconds until recorded
        float m_respawnYaw = 0.0f;
    };
}
