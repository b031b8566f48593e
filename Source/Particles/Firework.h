#pragma once
// The fireworks show: four banks of 15 launch slots at fixed points of the level that send up
// rockets at random intervals while the game runs.
//
// A rocket is a quad system ("FireworkOneLaunch") that rises for 300 updates along a path that
// accelerates by a small random drift; then it is killed, and ten updates later two point
// systems burst where it was, with one of eight explosion presets. Everything counts updates,
// not seconds, so the show runs faster at higher frame rates. The particle manager re-arms idle
// slots and steps every slot in each of its updates (not while paused); it owns the systems.

#include "Platform/Math.h"

#include <array>

namespace Particles
{
    class QuadParticleSystem;

    struct Firework
    {
        D3DXVECTOR3 launchPoint;
        int startCountdown = -1;         // updates until launch; -1 idle
        bool launched = false;           // a rocket or its explosion is under way
        QuadParticleSystem* rocket = nullptr;
        D3DXVECTOR3 rocketVelocity;      // units per update
        D3DXVECTOR3 drift;               // added to the velocity each rising update
        unsigned riseSteps = 0;
        const char* explosionPreset = nullptr;
        int explosionCountdown = -1;     // updates until the burst; -1 none
        D3DXVECTOR3 explosionPoint;

        // One update of the slot.
        static void Step(Firework& slot);
    };

    inline constexpr int FireworkBankCount = 4;
    inline constexpr int FireworkSlotsPerBank = 15;
    using FireworkBank = std::array<Firework, FireworkSlotsPerBank>;

    // The banks, process-wide.
    std::array<FireworkBank, FireworkBankCount>& FireworkBanks();

    // Every slot back to idle at its bank's launch point (the manager's Initialize).
    void ResetFireworks();

    // The eight explosion presets, by index.
    extern const char* const ExplosionPresets[8];
}
