#include "Engine/FramePacer.h"

#include "Platform/System.h"

#include <chrono>
#include <thread>
#include <utility>

namespace Engine
{
    namespace
    {
        void SleepTicks(int64_t ticks)
        {
            const int64_t frequency = Platform::QueryPerformanceFrequency();
            if (ticks > 0 && frequency > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(ticks * 1'000'000'000 / frequency));
        }
    }

    FramePacer::FramePacer(Sleep sleep) : m_sleep(sleep ? std::move(sleep) : Sleep(&SleepTicks)) {}

    int64_t FramePacer::SlotStart(int64_t slot) const
    {
        // Multiplied before dividing, so that a frequency that 60 does not divide does not drift.
        return m_anchor + slot * Platform::QueryPerformanceFrequency() / kFramesPerSecond;
    }

    void FramePacer::WaitForNextFrame()
    {
        int64_t now = Platform::QueryPerformanceCounter();
        // The first frame, or a counter that ran backwards: the schedule starts here.
        if (!m_anchored || now < m_anchor)
        {
            m_anchored = true;
            m_anchor = now;
            m_slot = 0;
        }
        const int64_t due = SlotStart(m_slot + 1);
        ++m_slot;
        if (now >= due)
        {
            // Late: the next frame starts at once. A little behind, the schedule holds, so the
            // frames after it start at once too until they have caught up and the world keeps
            // its 60 steps a second. Far behind (a load, a stall), the schedule starts anew here
            // rather than racing through the missed time.
            if (now - due >= Platform::QueryPerformanceFrequency() / kCatchUpDivisor)
            {
                m_anchor = now;
                m_slot = 0;
            }
            return;
        }
        // A sleep may end a hair early on a clock of its own; it is topped up.
        while (now < due)
        {
            m_sleep(due - now);
            const int64_t after = Platform::QueryPerformanceCounter();
            if (after <= now)
                break; // a counter that stands still cannot be waited on
            now = after;
        }
    }
}
