#pragma once
// A rail: lets the player grind along it and pulls a player who falls toward it onto it.
//
// Each frame in which something touches the rail (its trigger value is set): a player standing on
// top of it (on the ground, touched by an actor box, contact normal within about 25 degrees of the
// rail's up axis) is put into Grinding, and the player object's force accumulator is replaced by
// the drive force along the rail's right axis, turned to the player's direction of travel. A
// player in the air gets the drive force recomputed every frame and, while falling from above,
// a pull of a tenth of the jump impulse toward the rail.
//
// Needs a physics body with a collision shape on the rail object (its half height sets where the
// player meets the line) and on the player object (its mass scales the drive, its half depth
// lowers the point that is pulled). Without them the rail holds nobody.
//
// Record after the kind name "Rail": f32 speed multiplier.

#include "Logic/AIB.h"

#include "Platform/Math.h"

namespace Logic
{
    class Rail : public AIB
    {
    public:
        static constexpr float kOnTop = 0.9f;                  // contact normal · up at least this
        static constexpr float kMagnetShare = 0.1f;            // of the jump impulse
        static constexpr float kLineHeight = 0.9f;             // of the rail's half height

        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override { m_attached = false; }

        // The point on the rail's line closest to p, raised to nine tenths of the rail's half
        // height (h, the y half extent of its first shape).
        D3DXVECTOR3 NearestPoint(const D3DXVECTOR3& p, float h) const;
        // The way from p to the rail; from below or level with it, aimed upward as well.
        D3DXVECTOR3 ToRail(const D3DXVECTOR3& p, float h) const;

        D3DXVECTOR3 m_force{0.0f, 0.0f, 0.0f}; // the drive, set by the first attachment
        float m_speedScale = 2.0f;
        bool m_attached = false;

    private:
        void Attach(float playerMass);
        void Magnet(float railHalfHeight, float playerHalfDepth);
    };
}
