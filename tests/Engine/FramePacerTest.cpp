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
        Engine::FramePacer::Sleep Sleeper()
        {
            return [this](int64_t ticks) {
                sleeps.push_back(ticks);
                now += ticks + oversleep - std::exchange(earlyOnce, 0);
            };
        }
        Engine::FramePacer pacer{Sleeper()};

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

TEST_F(FramePacerTest, SlowFramesAreMadeUpSoTheWorldKeepsSixtyStepsASecondAndNeverMore)
{
    const int64_t anchor = Frame(1000) - 16'666;
    // Mostly light frames with a slow one now and then, one of them over two slots long: on
    // average they fit. Frame n never starts before its slot, and the lost time is made up, so
    // ten seconds hold exactly 600 frames.
    const int64_t work[] = {4000, 30'000, 5000, 3000, 41'000, 2000, 6000, 25'000, 4000, 3000};
    int64_t catchUps = 0;
    for (int64_t frame = 2; frame <= 600; ++frame)
    {
        sleeps.clear();
        const int64_t start = Frame(work[frame % 10]);
        const int64_t slot = anchor + frame * kFrequency / 60;
        EXPECT_GE(start, slot) << "frame " << frame;
        catchUps += sleeps.empty() && start > slot;
    }
    EXPECT_GT(catchUps, 0); // some frames did start late, at once
    Frame(1000);
    EXPECT_EQ(now, anchor + 601 * kFrequency / 60);
}

TEST_F(FramePacerTest, ALagOfAQuarterSecondOrMoreStartsANewScheduleInsteadOfABurst)
{
    struct Case
    {
        int64_t lag;  // how long after the next slot began the slow frame ends
        int64_t lost; // the world steps lost for good
    };
    const Case cases[] = {
        {30'000, 0},
        {kFrequency / 4 - 1, 0},
        {kFrequency / 4, 15},
        {2 * kFrequency, 120}, // a level load
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lag);
        pacer = Engine::FramePacer{Sleeper()};
        const int64_t anchor = Frame(1000) - 16'666; // frame 1 begins
        sleeps.clear();
        Frame(16'667 + c.lag);
        EXPECT_TRUE(sleeps.empty()); // the next frame starts at once either way
        int64_t started = 2;
        while (now < anchor + c.lag + kFrequency)
        {
            Frame(100);
            ++started;
        }
        const int64_t slots = ((now - anchor) * 60 + kFrequency / 2) / kFrequency;
        EXPECT_EQ(slots - started, c.lost);
    }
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
