/*
 * Builds SDL events by hand and puts them in SDL's queue, where the message pump meets them like
 * real input. Each function starts from a zeroed event, fills in the fields its kind needs and
 * hands it to Push. Fields not set stay zero.
 */
#include "Platform/SyntheticEvents.h"

#include "Platform/NativeWindow.h"

#include <SDL.h>

#include <cstring>

namespace Platform::Synthetic
{
    namespace
    {
        // Stamps the event and queues it. SDL copies it, so the callers' local variables may go
        // out of scope.
        void Push(SDL_Event& e)
        {
            e.common.timestamp = SDL_GetTicks();
            SDL_PushEvent(&e);
        }

        void PushWindowEvent(const NativeWindow& window, SDL_WindowEventID id)
        {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = window.Id();
            e.window.event = static_cast<Uint8>(id);
            Push(e);
        }
    }

    void PushClose(const NativeWindow& window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

    void PushQuit()
    {
        SDL_Event e{};
        e.type = SDL_QUIT;
        Push(e);
    }

    void PushFocus(const NativeWindow& window, bool gained)
    {
        PushWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
    }

    // Takes a bare window id, so it also serves windows that are not a NativeWindow.
    void PushExpose(uint32_t windowId)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        Push(e);
    }

    void PushKey(const NativeWindow& window, int sdlScancode, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window.Id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Only the scancode is filled in; the key symbol and modifiers stay zero.
        e.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancode);
        Push(e);
    }

    void PushText(const NativeWindow& window, const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window.Id();
        // SDL's text field holds 32 bytes, so longer text is cut to 31 and the zeroed last byte
        // ends it.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        Push(e);
    }

    // Gives the position only: relative motion and held buttons read as zero.
    void PushMouseMove(const NativeWindow& window, int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window.Id();
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }

    void PushButton(const NativeWindow& window, MouseButton button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window.Id();
        // A button that is neither left nor right is sent as the middle one.
        e.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT
                          : button == MouseButton::Right ? SDL_BUTTON_RIGHT
                                                         : SDL_BUTTON_MIDDLE;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        Push(e);
    }

    void PushWheel(const NativeWindow& window, int notches)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window.Id();
        e.wheel.y = notches;
        // Both the whole and the precise count are set, so a reader of either sees the same turn.
        e.wheel.preciseY = static_cast<float>(notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
}
