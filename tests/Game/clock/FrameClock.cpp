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
//
// The clock can also run on real time, as without it, and be switched either way while the game
// runs (GameTestFrameClock, which the test pad calls): the soak plays in real time as a player
// does and turns to frames for a scripted run. GAMETEST_CLOCK=real starts it on real time. The
// counter never goes back across a switch.

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    // On real time the counter is the monotonic clock's ticks plus this; a switch to frames keeps
    // the counter where it stood, a switch back sets the offset from it.
    std::atomic<bool> g_frames{true};
    std::atomic<int64_t> g_offset{0};

    bool OnMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

    Uint64 RealTicks()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<Uint64>(now.tv_sec) * kFrequency +
               static_cast<Uint64>(now.tv_nsec) * kFrequency / kNanosecondsPerSecond;
    }

    Uint64 Counter()
    {
        return g_frames.load() ? g_counter.load() : static_cast<Uint64>(static_cast<int64_t>(RealTicks()) + g_offset.load());
    }

    int64_t OffsetFor(Uint64 counter) { return static_cast<int64_t>(counter) - static_cast<int64_t>(RealTicks()); }

    bool StartsOnFrames()
    {
        const char* mode = std::getenv("GAMETEST_CLOCK");
        return !mode || std::strcmp(mode, "real") != 0;
    }

    struct StartMode
    {
        StartMode()
        {
            if (!StartsOnFrames())
            {
                g_offset = OffsetFor(g_counter.load());
                g_frames = false;
            }
        }
    } g_startMode;
}

// Frames (true) or real time (false). Called on the game's main thread between its frames.
extern "C" void GameTestFrameClock(bool frames)
{
    if (frames == g_frames.load())
        return;
    const Uint64 now = Counter();
    if (frames)
        g_counter = now;
    else
        g_offset = OffsetFor(now);
    g_frames = frames;
}

extern "C" Uint64 SDL_GetPerformanceFrequency(void) { return kFrequency; }

extern "C" Uint64 SDL_GetPerformanceCounter(void) { return Counter(); }

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    using Sleep = int (*)(const struct timespec*, struct timespec*);
    static const Sleep next = reinterpret_cast<Sleep>(dlsym(RTLD_NEXT, "nanosleep"));
    if (!OnMainThread() || !g_frames.load())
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
