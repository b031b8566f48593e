/*
 * Draws from an installed source if there is one, otherwise steps a 32-bit state shared by all
 * callers.
 */
#include "Platform/Random.h"

#include <utility>

namespace Platform
{
    namespace
    {
        uint32_t g_state = 1;
        std::function<int()> g_source;
    }

    int Rand()
    {
        if (g_source)
            return g_source();
        // From state 1 this gives 2745024, whose upper bits yield 41 as the first value.
        g_state = g_state * 214013u + 2531011u;
        return static_cast<int>((g_state >> 16) & 0x7FFF);
    }

    void SeedRand(uint32_t seed) { g_state = seed; }

    void SetRandSource(std::function<int()> source) { g_source = std::move(source); }
}
