// A preload library of the play probe (play_probe.sh): it stands in front of SDL_GL_SwapWindow
// and glXSwapBuffers, notes the monotonic time at which each presented frame returns, and writes
// the times to the file named by THISTLEWICK_PROBE_OUT when the program ends, and at the next swap
// after a SIGUSR1. It also stands in front of nanosleep and clock_nanosleep, so that each line can
// say how long the presenting thread slept (in the frame pacer) since the swap before: the
// interval between swaps less that sleep is the frame's own work. One line a frame, in
// nanoseconds: "<swap time> <slept since the swap before>". The game is not changed for it.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
    constexpr size_t kMaxFrames = 1 << 20;
    int64_t g_times[kMaxFrames];
    int64_t g_slept[kMaxFrames];
    std::atomic<size_t> g_count{0};

    // Sleeps are counted per thread: only the presenting thread's belong to its frames (the
    // audio mixer and the driver's threads sleep as well).
    thread_local int64_t t_slept = 0;
    thread_local int t_sleeping = 0;

    int64_t Now()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    void Write();
    volatile std::sig_atomic_t g_writeAsked = 0;

    void Note()
    {
        const size_t i = g_count.fetch_add(1);
        if (i < kMaxFrames)
        {
            g_times[i] = Now();
            g_slept[i] = t_slept;
        }
        t_slept = 0;
        if (g_writeAsked)
        {
            g_writeAsked = 0;
            Write();
        }
    }

    void Write()
    {
        const char* path = std::getenv("THISTLEWICK_PROBE_OUT");
        if (!path)
            return;
        if (FILE* f = std::fopen(path, "w"))
        {
            const size_t n = g_count.load() < kMaxFrames ? g_count.load() : kMaxFrames;
            for (size_t i = 0; i < n; ++i)
                std::fprintf(f, "%lld %lld\n", static_cast<long long>(g_times[i]), static_cast<long long>(g_slept[i]));
            std::fclose(f);
        }
    }

    struct Install
    {
        Install() { std::signal(SIGUSR1, [](int) { g_writeAsked = 1; }); }
        ~Install() { Write(); }
    } g_install;

    // Only the outermost swap counts: SDL's swap calls glXSwapBuffers itself.
    thread_local int t_depth = 0;
}

extern "C" int SDL_GL_SwapWindow(void* window)
{
    using Fn = int (*)(void*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    ++t_depth;
    const int result = real ? real(window) : -1;
    --t_depth;
    Note();
    return result;
}

extern "C" void glXSwapBuffers(void* display, unsigned long drawable)
{
    using Fn = void (*)(void*, unsigned long);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (real)
        real(display, drawable);
    if (t_depth == 0)
        Note();
}

// The sleeps: timed around the real call (an interrupted sleep counts what it slept). A nested call
// (one libc function sleeping through another) is timed once.
extern "C" int nanosleep(const timespec* request, timespec* remaining)
{
    using Fn = int (*)(const timespec*, timespec*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "nanosleep"));
    if (!real)
        return -1;
    if (t_sleeping)
        return real(request, remaining);
    ++t_sleeping;
    const int64_t from = Now();
    const int result = real(request, remaining);
    t_slept += Now() - from;
    --t_sleeping;
    return result;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining)
{
    using Fn = int (*)(clockid_t, int, const timespec*, timespec*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    if (!real)
        return EINVAL;
    if (t_sleeping)
        return real(clock, flags, request, remaining);
    ++t_sleeping;
    const int64_t from = Now();
    const int result = real(clock, flags, request, remaining);
    t_slept += Now() - from;
    --t_sleeping;
    return result;
}
