#pragma once
// The game's one source of random numbers, standing in for the C library's rand().
//
// The game never seeds it, so every run draws the same sequence; levels, particles and behaviours
// were tuned against the classic sequence: x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF,
// starting from seed 1. glibc's rand() gives a different sequence and is never called.

#include <cstdint>
#include <functional>

namespace Platform
{
    constexpr int kRandMax = 32767;

    // Next value in [0, kRandMax].
    int Rand();

    // Restarts the classic sequence from a seed (1 is the start-up state).
    void SeedRand(uint32_t seed);

    // Tests may replace the generator; an empty function restores the classic one.
    void SetRandSource(std::function<int()> source);
}
