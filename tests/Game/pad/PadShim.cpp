// A game pad for the real executable, loaded into it with LD_PRELOAD: the test plugs, drives and
// unplugs an SDL virtual joystick inside the game's process by writing lines to a pipe.
//
// The sandbox has no uinput, so no pad can be made that the game would find through the kernel.
// SDL virtual joysticks exist only inside one process; this library lends the game's SDL one,
// made on the game's own main thread: it stands in front of SDL_PollEvent, which the message pump
// calls each frame, carries out the lines that have arrived and then hands over to SDL.
//
// The pipe's path comes from GAMETEST_PAD_PIPE. Lines:
//   plug | unplug | button <index> <0|1> | axis <index> <value>
//   hold <frames> <left x> <left y> <A 0|1>
// with SDL's game-controller button and axis numbers. "hold" lines form a script played one frame
// at a time, exactly as a player's hands would have to be timed: the message pump drains SDL's
// queue once per frame, so the first call after an empty poll starts a new frame. When the script
// has run out, the sticks and A are let go and the frame count is written to "<pipe>.done".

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
    SDL_Joystick* g_pad = nullptr;
    int g_pipe = -2; // -2: not opened yet, -1: no pipe
    std::string g_pending;

    struct Step
    {
        int frames = 0;
        int x = 0, y = 0, a = 0;
    };
    std::deque<Step> g_script;
    bool g_scripted = false;
    bool g_frameStarts = true; // the next poll is a frame's first
    long g_scriptFrames = 0;

    void Plug()
    {
        if (g_pad || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        if (device >= 0)
            g_pad = SDL_JoystickOpen(device);
        if (!g_pad)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void Unplug()
    {
        if (!g_pad)
            return;
        // A virtual joystick is detached by device index, which moves when others go.
        const SDL_JoystickID id = SDL_JoystickInstanceID(g_pad);
        SDL_JoystickClose(g_pad);
        g_pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void Carry(const std::string& line)
    {
        int index = 0, value = 0;
        if (line == "plug")
            Plug();
        else if (line == "unplug")
            Unplug();
        else if (std::sscanf(line.c_str(), "button %d %d", &index, &value) == 2 && g_pad)
            SDL_JoystickSetVirtualButton(g_pad, index, static_cast<Uint8>(value ? 1 : 0));
        else if (std::sscanf(line.c_str(), "axis %d %d", &index, &value) == 2 && g_pad)
            SDL_JoystickSetVirtualAxis(g_pad, index, static_cast<Sint16>(value));
        else
        {
            Step step;
            if (std::sscanf(line.c_str(), "hold %d %d %d %d", &step.frames, &step.x, &step.y, &step.a) == 4 && step.frames > 0)
                g_script.push_back(step);
        }
    }

    void SetHands(int x, int y, int a)
    {
        SDL_JoystickSetVirtualAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        SDL_JoystickSetVirtualButton(g_pad, SDL_CONTROLLER_BUTTON_A, static_cast<Uint8>(a ? 1 : 0));
    }

    // At a frame's start: the script's next frame, or the end of the script.
    void PlayScript()
    {
        if (!g_pad)
            return;
        if (!g_script.empty())
        {
            Step& step = g_script.front();
            SetHands(step.x, step.y, step.a);
            g_scripted = true;
            ++g_scriptFrames;
            if (--step.frames == 0)
                g_script.pop_front();
            return;
        }
        if (!g_scripted)
            return;
        g_scripted = false;
        SetHands(0, 0, 0);
        if (const char* path = std::getenv("GAMETEST_PAD_PIPE"))
            std::ofstream(std::string(path) + ".done") << g_scriptFrames << "\n";
        g_scriptFrames = 0;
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
    const int got = next ? next(event) : 0;
    g_frameStarts = got == 0;
    return got;
}
