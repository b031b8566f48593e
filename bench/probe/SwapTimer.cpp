// A preload library of the play probe (play_probe.sh): it stands in front of SDL_GL_SwapWindow
// and glXSwapBuffers, notes the monotonic time at which each presented frame returns, and writes
// the times (nanoseconds, one a line) to the file named by THISTLEWICK_PROBE_OUT when the program
// ends, and at the next swap after a SIGUSR1. The game is not changed for it.

#include <dlfcn.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
    constexpr size_t kMaxFrames = 1 << 20;
    int64_t g_times[kMaxFrames];
    std::atomic<size_t> g_count{0};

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
            g_times[i] = Now();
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
                std::fprintf(f, "%lld\n", static_cast<long long>(g_times[i]));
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
