#pragma once
// The frame timer, on the performance counter.
//
// A new timer stands stopped; its running time (GetTime) starts at its first Resume. While stopped,
// Tick measures from the stop time, so the first paused frame reports 0 and the frame loop pushes
// the stop time on by a tenth of a second per paused frame after that. A counter that runs
// backwards reports 1/30 s.
//
// The last time starts at the counter's value when the timer is made, so a first Tick reports the
// time since construction rather than the time since the machine booted.

#include <cstdint>

class Timer
{
public:
    Timer();

    float Tick();
    void Stop();
    void Resume();
    void Reset();
    double GetTime() const;

    bool IsStopped() const { return m_stopped; }
    // Moves a stopped timer's stop time on by the given counter ticks (the paused frame's step). A
    // running timer has no stop time to move: one set now would read as a frozen "now".
    void AdvanceStopTime(int64_t ticks)
    {
        if (m_stopped)
            m_stopTime += ticks;
    }
    static int64_t Frequency() { return s_frequency; }

private:
    // The stop time while one is set, the counter otherwise.
    int64_t Now() const;

    bool m_stopped = true;
    int64_t m_stopTime = 0;
    int64_t m_lastTime = 0;
    int64_t m_stoppedTotal = 0;

    static inline int64_t s_frequency = 1;
};
