#pragma once
// Holds the frame loop to 60 frames a second.
//
// The world advances one fixed step per frame, so the frame rate is the game's speed: without a
// cap a 144 Hz display (or none that syncs at all) runs it too fast. Frames are paced to an
// absolute schedule, slot n beginning n/60 s after an anchor, so a sleep that wakes a little late
// does not push the later slots back. A frame that ends after its slot is over lets the next one
// start at once; while the lag stays under a quarter of a second the schedule holds, so the
// frames that follow start at once too until they are back on it, and the world never runs more
// than 60 steps a second nor loses steps to a few slow frames. A longer lag (a load, a stall)
// starts a new schedule from that moment instead of a burst that makes up the lost time.
//
// Time is the performance counter (tests drive it through SetCounterSource). The wait is a sleep
// of counter ticks, which tests replace with one that moves their counter.

#include <cstdint>
#include <functional>

namespace Engine
{
    class FramePacer
    {
    public:
        static constexpr int64_t kFramesPerSecond = 60;
        // A lag of at least 1/kCatchUpDivisor s is not made up.
        static constexpr int64_t kCatchUpDivisor = 4;
        using Sleep = std::function<void(int64_t ticks)>;

        // An empty sleep puts the calling thread to sleep.
        explicit FramePacer(Sleep sleep = {});

        // Called at the end of each frame: returns when the next frame's slot has begun.
        void WaitForNextFrame();

    private:
        int64_t SlotStart(int64_t slot) const;

        Sleep m_sleep;
        bool m_anchored = false;
        int64_t m_anchor = 0;
        int64_t m_slot = 0; // the slot of the frame that has just ended, counted from the anchor
    };
}
