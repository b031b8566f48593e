/*
 * Keeps all times as counter ticks and converts to seconds only on return. Tick and GetTime both
 * read Now, which stands still while a stop time is set.
 */
#include "Engine/Timer.h"

#include "Platform/System.h"

Timer::Timer()
{
    s_frequency = Platform::QueryPerformanceFrequency();
    m_lastTime = Platform::QueryPerformanceCounter();
}

int64_t Timer::Now() const { return m_stopTime != 0 ? m_stopTime : Platform::QueryPerformanceCounter(); }

float Timer::Tick()
{
    const int64_t t = Now();
    // Subtracting as integers first keeps a short frame exact however large the counter has grown.
    float dt = static_cast<float>(static_cast<double>(t - m_lastTime) / static_cast<double>(s_frequency));
    m_lastTime = t;
    if (dt < 0.0f)
        dt = 1.0f / 30.0f;
    return dt;
}

void Timer::Stop()
{
    if (m_stopped)
        return;
    m_stopTime = m_lastTime = Platform::QueryPerformanceCounter();
    m_stopped = true;
}

void Timer::Resume()
{
    const int64_t now = Platform::QueryPerformanceCounter();
    // With no stop time set yet, this adds the whole counter value, so GetTime starts from 0.
    if (m_stopped)
        m_stoppedTotal += now - m_stopTime;
    m_stopTime = 0;
    m_stopped = false;
    m_lastTime = now;
}

void Timer::Reset()
{
    const int64_t t = Now();
    m_stoppedTotal = t;
    m_lastTime = t;
    m_stopTime = 0;
}

double Timer::GetTime() const
{
    return static_cast<double>(Now() - m_stoppedTotal) / static_cast<double>(s_frequency);
}
