// A game pad for the real executable, loaded into it with LD_PRELOAD: the test plugs, drives and
// unplugs a Platform::VirtualPad inside the game's process by writing lines to a pipe.
//
// The sandbox has no uinput, so no pad can be made that the game would find through the kernel.
// SDL virtual joysticks exist only inside one process; this library lends the game's SDL one,
// made on the game's own main thread: it stands in front of SDL_PollEvent, which the message pump
// calls each frame, carries out the lines that have arrived and then hands over to SDL.
//
// The pipe's path comes from GAMETEST_PAD_PIPE. Lines:
//   plug | unplug | button <index> <0|1> | axis <index> <value>
//   hold <frames> <left x> <left y> <A 0|1>
//   clock frames | clock real
// with SDL's game-controller button and axis numbers. "hold" lines form a script played one frame
// at a time, exactly as a player's hands would have to be timed. A frame ends when it is presented
// (SDL_GL_SwapWindow) and the next one starts with its first poll: a running frame drains SDL's
// queue twice (the frame loop's own window update and the window's turn in the update list), so
// an empty poll ends no frame.
//
// A script waits for the first frame of play: the frame in which the input system takes the mouse
// for play (SDL's relative mouse mode), the first frame the world runs after Start, Play again or
// a restart. The input system reads the pad before it takes the mouse, so that frame is the
// script's first, on hands let go. When the script has run out, the sticks and A are let go and
// the frame count is written to "<pipe>.done".
//
// "clock" switches the frame clock (clock/FrameClock.cpp), when it is loaded too, between the
// game's frames and real time, between two frames on the main thread.

#include "Platform/VirtualPad.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    Platform::VirtualPad* g_pad = nullptr;
    int g_pipe = -2; // -2: not opened yet, -1: no pipe
    std::string g_pending;

    struct Step
    {
        int frames = 0;
        int x = 0, y = 0, a = 0;
    };
    std::deque<Step> g_script;
    bool g_playing = false;    // play has begun: the script runs
    bool g_scripted = false;   // the script has set the hands
    bool g_frameStarts = true; // the next poll is a frame's first: a frame was presented since the last
    long g_scriptFrames = 0;

    void Plug()
    {
        if (g_pad)
            return;
        g_pad = new Platform::VirtualPad();
        if (!g_pad->Plugged())
        {
            delete g_pad;
            g_pad = nullptr;
        }
    }

    void Unplug()
    {
        delete g_pad;
        g_pad = nullptr;
    }

    void SwitchClock(bool frames)
    {
        using Switch = void (*)(bool);
        static const Switch clock = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "GameTestFrameClock"));
        if (clock)
            clock(frames);
    }

    void Carry(const std::string& line)
    {
        int index = 0, value = 0;
        if (line == "clock frames" || line == "clock real")
            SwitchClock(line == "clock frames");
        else if (line == "plug")
            Plug();
        else if (line == "unplug")
            Unplug();
        else if (std::sscanf(line.c_str(), "button %d %d", &index, &value) == 2 && g_pad)
            g_pad->SetButton(static_cast<Platform::PadButton>(index), value != 0);
        else if (std::sscanf(line.c_str(), "axis %d %d", &index, &value) == 2 && g_pad)
            g_pad->SetAxis(static_cast<Platform::PadAxis>(index), static_cast<int16_t>(value));
        else
        {
            Step step;
            if (std::sscanf(line.c_str(), "hold %d %d %d %d", &step.frames, &step.x, &step.y, &step.a) == 4 && step.frames > 0)
                g_script.push_back(step);
        }
    }

    void SetHands(int x, int y, int a)
    {
        g_pad->SetAxis(Platform::PadAxis::LeftX, static_cast<int16_t>(x));
        g_pad->SetAxis(Platform::PadAxis::LeftY, static_cast<int16_t>(y));
        g_pad->SetButton(Platform::PadButton::A, a != 0);
    }

    // One frame of the script gone by.
    void Count()
    {
        ++g_scriptFrames;
        if (--g_script.front().frames == 0)
            g_script.pop_front();
    }

    // At a frame's start: the script's next frame, or the end of the script.
    void PlayScript()
    {
        if (!g_pad || !g_playing)
            return;
        if (!g_script.empty())
        {
            const Step& step = g_script.front();
            SetHands(step.x, step.y, step.a);
            g_scripted = true;
            Count();
            return;
        }
        if (!g_scripted)
            return;
        g_scripted = false;
        g_playing = false;
        SetHands(0, 0, 0);
        if (const char* path = std::getenv("GAMETEST_PAD_PIPE"))
            std::ofstream(std::string(path) + ".done") << g_scriptFrames << "\n";
        g_scriptFrames = 0;
    }

    // The first frame of play, its pad already read.
    void PlayBegins()
    {
        if (!g_pad || g_playing || g_script.empty())
            return;
        g_playing = true;
        g_scripted = true;
        Count();
    }

    void ReadPipe()
    {
        if (g_pipe == -2)
        {
            const char* path = std::getenv("GAMETEST_PAD_PIPE");
            // Read and write: the pipe never reads as ended while the test has not opened it yet.
            g_pipe = path ? open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
        }
        if (g_pipe < 0)
            return;
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(g_pipe, buffer, sizeof buffer)) > 0)
            g_pending.append(buffer, static_cast<size_t>(got));
        size_t end = 0;
        while ((end = g_pending.find('\n')) != std::string::npos)
        {
            Carry(g_pending.substr(0, end));
            g_pending.erase(0, end + 1);
        }
    }
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    using PollEvent = int (*)(SDL_Event*);
    static const PollEvent next = reinterpret_cast<PollEvent>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    ReadPipe();
    if (g_frameStarts)
        PlayScript();
    g_frameStarts = false;
    return next ? next(event) : 0;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next)
        next(window);
    g_frameStarts = true;
}

extern "C" int SDL_SetRelativeMouseMode(SDL_bool enabled)
{
    using SetRelative = int (*)(SDL_bool);
    static const SetRelative next = reinterpret_cast<SetRelative>(dlsym(RTLD_NEXT, "SDL_SetRelativeMouseMode"));
    // Called again each frame while SDL refuses: play has begun all the same.
    if (enabled)
        PlayBegins();
    return next ? next(enabled) : -1;
}
