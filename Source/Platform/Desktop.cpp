#include "Platform/Desktop.h"

#include "Platform/XInput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace Platform
{
    namespace
    {
        bool g_relative = false;

        // Sanitizer builds only: Mesa's software driver and D-Bus (which SDL loads and unloads on
        // its own) leak at unload, after which LeakSanitizer can no longer name the module, and
        // trips over the thread-local storage of the libraries that went with them. Keeping both
        // mapped for the whole run keeps their suppressions working.
        void KeepLeakyLibrariesMapped()
        {
#if defined(__SANITIZE_ADDRESS__)
            dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
            dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE);
#endif
        }
    }

    bool StartVideo()
    {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            return true;
        KeepLeakyLibrariesMapped();
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The splash's window surface in plain X11 memory: through a GL texture it would bring a
        // context of SDL's own, made current in the middle of the renderer's start-up.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }

    void EndVideo()
    {
        ClosePads();
        g_relative = false;
        SDL_Quit();
    }

    std::string LastVideoError() { return SDL_GetError(); }

    bool GetDesktopSize(int& width, int& height)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        width = mode.w;
        height = mode.h;
        return true;
    }

    bool TestsAskForAWindow()
    {
        const char* windowed = std::getenv("THISTLEWICK_WINDOWED");
        return windowed && *windowed && std::strcmp(windowed, "0") != 0;
    }

    void PumpEvents() { SDL_PumpEvents(); }

    void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void SetCursorPos(int x, int y) { SDL_WarpMouseGlobal(x, y); }

    void SetRelativeMouseMode(bool on)
    {
        // Called every frame by the input system: only changes reach SDL.
        if (on == g_relative)
            return;
        if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0)
            g_relative = on;
    }
}
