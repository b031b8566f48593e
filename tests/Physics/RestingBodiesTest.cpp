// Level bodies at rest are passed over by the step; stepping every body instead gives the same bits.

#include "RandomLevel.h"

#include <algorithm>

using namespace PhysicsTest;

using RestingSkip = RandomLevel;

TEST_F(RestingSkip, StepsRandomLevelsAsSteppingEveryBodyDoes)
{
    constexpr int Steps = 300;
    for (const uint32_t seed : {1u, 20270104u})
    {
        const std::vector<std::string> reference = Run(seed, {Physics::PairSearch::AllPairs, false}, Steps);
        EXPECT_EQ(restingSeen, 0u);
        Again();
        const std::vector<std::string> skipping = Run(seed, {Physics::PairSearch::Grid, true}, Steps);
        ASSERT_EQ(skipping.size(), reference.size());
        for (int s = 0; s < Steps; ++s)
            ASSERT_EQ(skipping[s], reference[s]) << "seed " << seed << ", step " << s;
        // Worth comparing: most of the level rested, and every change above met a resting body.
        EXPECT_GT(restingSeen, 200u) << "seed " << seed;
        EXPECT_EQ(restedBeforeChange, 15u) << "seed " << seed;
        Again();
        restingSeen = restedBeforeChange = 0;
    }
}
