/*
 * Pins the number sequence from a fixed seed and the swapping of its source; the state is shared,
 * so each test seeds before and after.
 */
#include "Platform/Random.h"

#include <gtest/gtest.h>

TEST(Random, FollowsTheClassicSequenceFromSeedOne)
{
    Platform::SeedRand(1);
    // The first values of the classic C run-time sequence.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected)
        EXPECT_EQ(Platform::Rand(), value);
    Platform::SeedRand(1);
}

TEST(Random, CanBeReplacedAndRestored)
{
    Platform::SeedRand(1);
    Platform::SetRandSource([] { return 7; });
    EXPECT_EQ(Platform::Rand(), 7);
    // An empty source brings the built-in sequence back, and 41 shows the replaced call consumed
    // nothing.
    Platform::SetRandSource({});
    EXPECT_EQ(Platform::Rand(), 41);
    Platform::SeedRand(1);
}
