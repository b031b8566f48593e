/*
 * Hands every caller the same SharedState, built on first use.
 */
#include "Particles/ParticleShared.h"

namespace Particles
{
    SharedState& Shared()
    {
        static SharedState state;
        return state;
    }
}
