/*
 * Runs each firework slot as a small state machine: countdown, launch, rise, a short delay, burst,
 * idle. Step advances one slot by one update, and its countdowns and launched flag select the
 * stage. Particle systems go to the particle manager, so a slot only borrows its rocket's pointer
 * until it kills it.
 */
#include "Particles/Firework.h"

#include "Particles/ParticleManager.h"
#include "Particles/ParticlePreset.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"

#include "Platform/Random.h"

namespace Particles
{
    const char* const ExplosionPresets[8] = {
        "FireworkOneExplosionOne",  "FireworkOneExplosionTwo", "FireworkOneExplosionThree", "FireworkOneExplosionFour",
        "FireworkOneExplosionFive", "FireworkOneExplosionSix", "FireworkOneExplosionSeven", "FireworkOneExplosionEight",
    };

    namespace
    {
        constexpr unsigned RiseUpdates = 300;
        constexpr int BurstDelay = 10;

        double RandomDouble() { return Platform::Rand() / 32767.0; }

        void AddToManager(ParticleSystem* system)
        {
            if (ParticleManager* manager = Engine::GetParticleManager())
                manager->AddSystem(system);
            else
                delete system; // nobody to own it
        }
    }

    std::array<FireworkBank, FireworkBankCount>& FireworkBanks()
    {
        static std::array<FireworkBank, FireworkBankCount> banks;
        return banks;
    }

    void ResetFireworks()
    {
        static const D3DXVECTOR3 points[FireworkBankCount] = {
            {1100.0f, 20.0f, -3000.0f}, {1400.0f, 20.0f, -3000.0f}, {1200.0f, 20.0f, -3200.0f}, {1300.0f, 20.0f, -3200.0f}};
        for (int b = 0; b < FireworkBankCount; ++b)
            for (Firework& slot : FireworkBanks()[b])
            {
                // Overwriting the slot drops the rocket pointer without deleting it, since the
                // manager owns the system.
                slot = Firework{};
                slot.launchPoint = points[b];
            }
    }

    void Firework::Step(Firework& slot)
    {
        // A countdown of 3 launches on the fourth step: three steps bring it to 0 and the next one
        // fires. At -1 neither branch runs.
        if (slot.startCountdown > 0)
            --slot.startCountdown;
        else if (slot.startCountdown == 0)
        {
            slot.launched = true;
            D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
            slot.rocket = new QuadParticleSystem(slot.launchPoint, down, Looping | NoFade, 213, "FireworkOneLaunch");
            AddToManager(slot.rocket);
            // Without a manager AddToManager has already deleted the rocket, so the pointer must
            // be cleared before the rise below uses it.
            if (!Engine::GetParticleManager())
                slot.rocket = nullptr;
            slot.rocketVelocity = D3DXVECTOR3(0.0f, 0.4f, 0.0f);
            slot.startCountdown = -1;
            slot.explosionCountdown = -1;
            slot.riseSteps = RiseUpdates;
            // A draw of 0 gives -0.0055 and a draw of 1 gives 0.0055, so sideways drift goes
            // either way; the y drift, 0.01 to 0.015, is always upward.
            slot.drift.x = static_cast<float>(RandomDouble() * 0.011 - 0.0055);
            slot.drift.z = static_cast<float>(RandomDouble() * 0.011 - 0.0055);
            slot.drift.y = static_cast<float>(RandomDouble() * 0.005 + 0.01);
        }

        if (!slot.launched)
            return;
        // This runs before the zero test below, so the burst comes in the same update that brings
        // the count to 0. Meanwhile the burst point coasts on at the rocket's last velocity, ten
        // steps in all.
        if (slot.explosionCountdown > 0)
        {
            --slot.explosionCountdown;
            slot.explosionPoint += slot.rocketVelocity;
        }
        if (slot.riseSteps > 0)
        {
            --slot.riseSteps;
            if (slot.rocket)
                slot.rocket->m_position += slot.rocketVelocity;
            // The position moves before the velocity grows. With a y drift of 0.01, the y velocity
            // goes from 0.4 to 3.4 over the 300 updates.
            slot.rocketVelocity += slot.drift;
            return;
        }
        if (slot.explosionCountdown == 0)
        {
            // Without its preset a burst would fall back to the point defaults and never end; the
            // show loses that burst rather than gather endless systems.
            if (slot.explosionPreset && FindPreset(slot.explosionPreset) != Presets().end())
            {
                D3DXVECTOR3 left(-1.0f, 0.0f, 0.0f);
                D3DXVECTOR3 right(1.0f, 0.0f, 0.0f);
                AddToManager(new PointParticleSystem(slot.explosionPoint, left, NoFade, 2, slot.explosionPreset));
                AddToManager(new PointParticleSystem(slot.explosionPoint, right, NoFade, 2, slot.explosionPreset));
            }
            // This happens even when the burst was skipped, so a missing preset still returns the
            // slot to idle.
            slot.launched = false;
            slot.explosionCountdown = -1;
            return;
        }
        if (slot.rocket)
        {
            slot.rocket->m_flags |= Kill;
            // The position is copied while the pointer is still held; after Kill the manager may
            // delete the rocket, so the slot lets go of it in this same step.
            slot.explosionPoint = slot.rocket->m_position;
            slot.explosionPreset = ExplosionPresets[Platform::Rand() % 8];
            slot.explosionCountdown = BurstDelay;
            slot.rocket = nullptr;
        }
    }
}
