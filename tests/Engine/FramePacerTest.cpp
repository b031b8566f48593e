// The frame cap on a hand-driven counter: the frames' work and the sleeps move it, nothing waits.

#include "Engine/FramePacer.h"

#include "Platform/System.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    // A million ticks a second, which 60 does not divide: a slot is 16,666.67 ticks.
    constexpr int64_t kFrequency = 1'000'000;

    struct FramePacerTest : ::testing::Test
    {
        int64_t now = 7'000'000;
        int64_t oversleep = 0;   // how late each sleep wakes
        int64_t earlyOnce = 0;   // how early the next sleep wakes
        std::vector<int64_t> sleeps;
        Engine::FramePacer pacer{[this](int64_t ticks) {
            sleeps.push_back(ticks);
            now += ticks + oversleep - std::exchange(earlyOnce, 0);
        }};

        void SetUp() override
        {
            Platform::SetCounterSource({[this] { return now; }, [] { return kFrequency; }});
        }
        void TearDown() override { Platform::SetCounterSource({}); }

        // One frame that works for the given ticks; returns when the next one starts.
        int64_t Frame(int64_t work)
        {
            now += work;
            pacer.WaitForNextFrame();
            return now;
        }
    };
}

TEST_F(FramePacerTest, FramesFollowAnAbsoluteScheduleThatLateWakingDoesNotPushBack)
{
    oversleep = 300; // every sleep ends 0.3 ms late
    const int64_t anchor = Frame(1000) - 16'666 - oversleep;
    ASSERT_EQ(anchor, 7'001'000);

    // Frames of differing work, all shorter than a slot, for ten seconds: each starts at its own
    // slot plus one late waking, never plus the sum of them.
    const int64_t work[] = {2000, 9000, 16'000, 500, 12'345};
    for (int64_t frame = 2; frame <= 600; ++frame)
        EXPECT_EQ(Frame(work[frame % 5]), anchor + frame * kFrequency / 60 + oversleep) << "frame " << frame;
    EXPECT_EQ(now, anchor + 10 * kFrequency + oversleep);
}

TEST_F(FramePacerTest, ALateFrameStartsANewScheduleInsteadOfABurst)
{
    Frame(1000);
    const int64_t lateEnd = 7'000'000 + 1000 + 16'666 + 40'000;
    sleeps.clear();
    EXPECT_EQ(Frame(40'000), lateEnd); // the next frame starts at once
    EXPECT_TRUE(sleeps.empty());

    // The frames after it keep full slots from the late frame's end, not from the old schedule.
    EXPECT_EQ(Frame(1000), lateEnd + 16'666);
    EXPECT_EQ(Frame(1000), lateEnd + 33'333);
    EXPECT_EQ(Frame(1000), lateEnd + 50'000);
    for (int64_t ticks : sleeps)
        EXPECT_LT(ticks, 16'667);
}

TEST_F(FramePacerTest, ACounterThatRunsBackwardsOrAnEarlyWakingDoesNotBreakTheSchedule)
{
    Frame(1000);
    // The counter jumps back: one slot from the new reading, not a sleep across the jump.
    now -= 5'000'000;
    sleeps.clear();
    const int64_t back = now;
    EXPECT_EQ(Frame(0), back + 16'666);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 16'666);

    // A sleep that wakes early is topped up to the slot's start.
    earlyOnce = 6000;
    sleeps.clear();
    EXPECT_EQ(Frame(2000), back + 33'333);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{14'667, 6000}));
}
