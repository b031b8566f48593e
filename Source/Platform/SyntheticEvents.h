#pragma once
// Events made by the program itself, as if the user or the window system had sent them.
// Tests drive the message pump with them; they go through SDL's queue like real events.

#include "Platform/WindowMessages.h"

#include <cstdint>

namespace Platform
{
    class NativeWindow;

    namespace Synthetic
    {
        void PushClose(const NativeWindow& window);      // the window's close button
        void PushQuit();                                 // SDL's quit request
        void PushFocus(const NativeWindow& window, bool gained);
        void PushExpose(uint32_t windowId); // the window system asks for a repaint
        void PushKey(const NativeWindow& window, int sdlScancode, bool down);
        void PushText(const NativeWindow& window, const char* utf8);
        void PushMouseMove(const NativeWindow& window, int x, int y);
        void PushButton(const NativeWindow& window, MouseButton button, bool down);
        void PushWheel(const NativeWindow& window, int notches);
    }
}
