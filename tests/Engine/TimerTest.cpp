#include "Engine/Timer.h"

#include "Platform/System.h"

#include <gtest/gtest.h>

namespace
{
    // A counter that only moves when the test says so: 1000 ticks per second.
    struct HandCounter
    {
        int64_t now = 5'000'000; // a machine that has been up for a while
        HandCounter()
        {
            Platform::SetCounterSource({[this] { return now; }, [] { return int64_t{1000}; }});
        }
        ~HandCounter() { Platform::SetCounterSource({}); }
    };
}

TEST(Timer, TicksAcrossStopAndResume)
{
    HandCounter counter;
    Timer timer;
    EXPECT_TRUE(timer.IsStopped());

    // A first tick measures from the timer's making, not from boot.
    counter.now += 20;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.020f);

    timer.Resume();
    counter.now += 16;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.016f);

    // Stopped: the first paused frame reports 0, later ones the pushed-on tenth of a second.
    counter.now += 5;
    timer.Stop();
    struct Step { int64_t advance; float expected; } paused[] = {{0, 0.0f}, {100, 0.1f}, {100, 0.1f}};
    for (const auto& step : paused)
    {
        counter.now += 37; // real time passes but does not count while stopped
        timer.AdvanceStopTime(step.advance);
        EXPECT_FLOAT_EQ(timer.Tick(), step.expected);
    }

    // Resuming: the first running frame reports the time since Resume, not the paused span.
    timer.Resume();
    counter.now += 25;
    EXPECT_FLOAT_EQ(timer.Tick(), 0.025f);

    // A counter that runs backwards gives 1/30 s.
    counter.now -= 500;
    EXPECT_FLOAT_EQ(timer.Tick(), 1.0f / 30.0f);
}

TEST(Timer, RunningTimeCountsFromTheFirstResume)
{
    HandCounter counter;
    Timer timer;
    counter.now += 3000;
    timer.Resume();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.0);
    counter.now += 1500;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.5);

    // Stopped spans do not count.
    timer.Stop();
    counter.now += 4000;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.5);
    timer.Resume();
    counter.now += 500;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 2.0);

    // Reset starts the running time again; the stopped flag stays.
    timer.Reset();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.0);
    EXPECT_FALSE(timer.IsStopped());
}
