#pragma once
// Process-level services: the performance counter, thread affinity, the program's own path,
// the per-user data folder, debug strings and message boxes.
//
// The counter is SDL's high-resolution counter. Tests replace it with a hand-driven one through
// SetCounterSource so that frame timing can be checked exactly.

#include <cstdint>
#include <functional>
#include <string>

namespace Platform
{
    struct CounterSource
    {
        std::function<int64_t()> now;
        std::function<int64_t()> frequency;
    };

    int64_t QueryPerformanceCounter();
    int64_t QueryPerformanceFrequency();

    // Replaces the counter (tests); a source with empty functions restores SDL's.
    void SetCounterSource(CounterSource source);

    // Keeps the calling thread on the first processor of the process's affinity mask, and fails
    // silently. On Linux every thread inherits its creator's affinity, so pinning the main thread
    // would also pin the threads the GL driver and the sound mixer start; here it changes nothing.
    void PinThreadToFirstCore();

    // Full path of the running executable, "" when it cannot be read.
    std::string ExecutablePath();

    // The per-user data folder ($XDG_DATA_HOME or ~/.local/share), with a trailing '/'; "" when it cannot be named.
    std::string UserDataFolder();

    // Creates a folder and its parents; true when it exists afterwards.
    bool CreateFolder(const std::string& path);

    // A line for a debugger: written to standard error.
    void OutputDebugString(const std::string& text);

    // A modal message box. Headless runs (THISTLEWICK_HEADLESS set) print it to standard error instead.
    void ShowMessageBox(const std::string& title, const std::string& text);
}
