// The frame clock lent to the game (clock/FrameClock.cpp), loaded here as the game loads it: on
// frames the counter moves only by the main thread's sleeps, on real time with the wall clock, and
// a switch either way keeps it where it stood, so the game never sees a frame of hours or of less
// than nothing.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <thread>

#include <dlfcn.h>

namespace
{
    class GameFrameClock : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_library = dlopen(THISTLEWICK_FRAME_CLOCK, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(m_library, nullptr) << dlerror();
            counter = reinterpret_cast<Uint64 (*)()>(dlsym(m_library, "SDL_GetPerformanceCounter"));
            frequency = reinterpret_cast<Uint64 (*)()>(dlsym(m_library, "SDL_GetPerformanceFrequency"));
            sleep = reinterpret_cast<int (*)(const timespec*, timespec*)>(dlsym(m_library, "nanosleep"));
            frames = reinterpret_cast<void (*)(bool)>(dlsym(m_library, "GameTestFrameClock"));
            ASSERT_TRUE(counter && frequency && sleep && frames);
        }
        void TearDown() override
        {
            if (m_library)
                dlclose(m_library);
        }

        double Seconds(Uint64 from, Uint64 to) const
        {
            return static_cast<double>(to - from) / static_cast<double>(frequency());
        }

        Uint64 (*counter)() = nullptr;
        Uint64 (*frequency)() = nullptr;
        int (*sleep)(const timespec*, timespec*) = nullptr;
        void (*frames)(bool) = nullptr;

    private:
        void* m_library = nullptr;
    };
}

TEST_F(GameFrameClock, FramesAndRealTimeAndTheSwitches)
{
    using namespace std::chrono_literals;
    frames(true);
    // On frames: work takes no time, a sixtieth of a second's sleep is exactly one frame.
    const Uint64 start = counter();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(counter(), start) << "the main thread's work moved the counter";
    const timespec frame{0, 16'666'666};
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(sleep(&frame, nullptr), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10ms) << "the sleep did not return at once";
    EXPECT_EQ(counter() - start, frequency() / 60);

    // To real time: on from where it stood, with the wall clock.
    const Uint64 atSwitch = counter();
    frames(false);
    const Uint64 justAfter = counter();
    EXPECT_GE(justAfter, atSwitch);
    EXPECT_LT(Seconds(atSwitch, justAfter), 0.05);
    std::this_thread::sleep_for(100ms);
    const Uint64 later = counter();
    EXPECT_GE(Seconds(justAfter, later), 0.09);
    EXPECT_LT(Seconds(justAfter, later), 1.0);
    ASSERT_EQ(sleep(&frame, nullptr), 0); // a real sleep now
    EXPECT_GE(Seconds(later, counter()), 0.016);

    // Back to frames: still again, from where real time had brought it.
    const Uint64 back = counter();
    frames(true);
    const Uint64 still = counter();
    EXPECT_GE(still, back);
    EXPECT_LT(Seconds(back, still), 0.05);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(counter(), still);
    frames(true); // a switch to the mode it is in changes nothing
    EXPECT_EQ(counter(), still);
}
