#pragma once
// The bits of a particle system's flags word. Who sets which is told beside each.

#include <cstdint>

namespace Particles
{
    enum SystemFlags : uint32_t
    {
        Timed = 0x2,          // constructor or preset: the manager counts the duration down, then kills
        Looping = 0x4,        // constructor, preset or defaults: runs until killed
        InheritMotion = 0x8,  // constructor: particles are carried along with the emitter
        Burst = 0x10,         // preset or sprite defaults: emit only when the burst counter runs out
        Pulse = 0x20,         // preset: alternate emitting and silent periods
        Kill = 0x80,          // manager or owner: end the system
        Visible = 0x200,      // manager: in view this frame; only visible systems simulate and draw
        Dying = 0x400,        // manager: emits nothing more; deleted once its live count is 0
        Allocated = 0x800,    // constructor: the particle array exists
        PulseOn = 0x1000,     // Update: inside an emitting pulse period
        ComponentOwned = 0x2000, // the manager's SpawnChild: deleted outright on a level restart or unload
        NoFade = 0x4000,      // constructor: the particle cap does not shrink with the fade
    };
}
