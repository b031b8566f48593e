// A clock for the real executable on which its frames take no time, loaded into it with
// LD_PRELOAD: SDL's performance counter stands still while the main thread works and moves on only
// while it sleeps, and its sleeps return at once. The game then runs as on an endlessly fast
// machine: each frame's work takes no time, and the frame pacer's sleep to the next slot makes
// every frame exactly 1/60 s long, the first one after the world starts again included.
//
// The world steps its physics once per frame, but the game logic and the level's clock advance by
// the frame timer's seconds. On the real clock a slow machine (a sanitizer build under load draws
// 15 frames a second) gives the logic four times a frame's time per physics step, so input timed
// frame by frame no longer meets the traffic where it met it in the logic tests. On this clock the
// game plays frame for frame what a fixed-step run of its systems plays, however slowly it draws.
//
// Only the process it is loaded into is affected, and nothing in the game changes: the frame
// timer, the pacer, the pad scan and the loading screen's pace all read the counter through SDL,
// and the pacer sleeps through nanosleep. Other threads (the GUI's drawing threads, SDL's, the
// sounds' streaming, which keeps its own clock) sleep as before. The loading screen presents once
// a frame's time has passed, so while a level loads (no sleep, no time) it presents only its first
// picture, and the load goes on as before.

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <numeric>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // A frame is a whole number of ticks, so that every frame's dt is the float nearest 1/60,
    // and a sleep of n ticks, handed over in nanoseconds rounded down, is n ticks again when
    // rounded up.
    constexpr Uint64 kFrequency = 60'000'000;
    constexpr Uint64 kNanosecondsPerSecond = 1'000'000'000;
    // Never 0: the frame timer takes a stop time of 0 for none.
    std::atomic<Uint64> g_counter{kFrequency};

    bool OnMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }
}

extern "C" Uint64 SDL_GetPerformanceFrequency(void) { return kFrequency; }

extern "C" Uint64 SDL_GetPerformanceCounter(void) { return g_counter.load(); }

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    using Sleep = int (*)(const struct timespec*, struct timespec*);
    static const Sleep next = reinterpret_cast<Sleep>(dlsym(RTLD_NEXT, "nanosleep"));
    if (!OnMainThread())
        return next ? next(request, remaining) : -1;
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= static_cast<long>(kNanosecondsPerSecond) ||
        request->tv_sec < 0)
    {
        errno = EINVAL;
        return -1;
    }
    const Uint64 nanoseconds = static_cast<Uint64>(request->tv_sec) * kNanosecondsPerSecond + static_cast<Uint64>(request->tv_nsec);
    // A nanosecond is 3/50 of a tick: the sleep in ticks, rounded up.
    constexpr Uint64 kCommon = std::gcd(kFrequency, kNanosecondsPerSecond);
    constexpr Uint64 kTicks = kFrequency / kCommon, kNanoseconds = kNanosecondsPerSecond / kCommon;
    g_counter += (nanoseconds * kTicks + kNanoseconds - 1) / kNanoseconds;
    if (remaining)
        *remaining = timespec{0, 0};
    return 0;
}
