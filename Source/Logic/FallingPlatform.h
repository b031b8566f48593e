#pragma once
// A falling platform: bobs gently while at rest, shakes when an actor box touches it, falls after
// its shake time and, when its data says so, comes back home and bobs again.
//
// States: Idle (bobbing, or returning home after a fall), Shake, Moving (falling or fallen). All
// motion goes through the object's movement component, whose arrival distance the platform sets
// to sqrt(2); the sizes of the motion scale with h, the x half extent of the first collision
// shape of its body (a platform without a shape neither bobs nor shakes). A quad particle system
// with the preset "falling_platform" hangs under it while it is not falling; the particle manager
// owns it once added, the platform only keeps a handle and follows it with its position.
//
// A platform without a movement component stays where it is; its particle system still follows.
//
// Record after the kind name "Falling Platform": f32 shake time (seconds); f32 fall speed; i32
// respawns (non-zero: it comes back). Home is the object's position when the record is read.

#include "Logic/AIB.h"

#include "Particles/SystemId.h"

#include "Platform/Math.h"

#include <cstdint>

namespace Logic
{
    class FallingPlatform : public AIB
    {
    public:
        static constexpr float kArriveDistanceSq = 2.0f;
        static constexpr float kBobReach = 0.075f, kBobSpeed = 3.0f;
        static constexpr float kShakeReach = 0.05f, kShakeSpeed = 50.0f;
        static constexpr uint32_t kParticleFlags = 4; // looping
        static constexpr uint32_t kInitialDuration = 0, kReturnDuration = 223, kResetDuration = 32323;
        static constexpr const char* kPreset = "falling_platform";

        void Initialize() override;
        void Update(float dt) override;
        void Shutdown() override;
        void Deserialize(ZReader& reader) override;
        void Reset() override;

        D3DXVECTOR3 m_home{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 m_base{0.0f, 0.0f, 0.0f}; // centre of the shake
        float m_shakeTime = 0.0f;
        float m_timer = 0.0f;
        float m_fallSpeed = 0.0f;
        bool m_bobUp = false;
        bool m_respawns = false;
        Particles::SystemId m_particles = Particles::kNoSystem;

    private:
        void UpdateIdle();
        void UpdateShake(float dt);
        void UpdateFallen();
        float HalfWidth() const;
        void MakeParticles(uint32_t duration);
        void KillParticles();
    };
}
