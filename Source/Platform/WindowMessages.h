#pragma once
// The message pump: SDL's events as the window messages the game handles.
//
// PollMessage hands out one message at a time until the queue is empty. Keys carry their
// DirectInput code (KeyCodes.h), typed text one message per Unicode code point, the mouse its
// position in the window's client pixels, and the wheel its change in notches (one notch is 1.0;
// a precise wheel gives fractions). A close request of a window, and SDL's quit request (the last
// window closed, SIGINT, SIGTERM), both arrive as Close: the game's destroy path.
//
// Reading the queue also updates SDL's keyboard, mouse and pad states, which the DirectInput and
// XInput stand-ins read.

#include <cstdint>

namespace Platform
{
    enum class MessageKind
    {
        Close,        // windowId 0 for SDL's quit request
        Activate,     // the window gained the keyboard focus
        Deactivate,   // the window lost it
        Paint,        // part of the window must be drawn again
        KeyDown,      // key; repeats while held
        KeyUp,        // key
        Char,         // character
        MouseMove,    // x, y
        ButtonDown,   // button
        ButtonUp,     // button
        Wheel,        // wheel
    };

    enum class MouseButton { Left, Right, Middle };

    struct WindowMessage
    {
        MessageKind kind = MessageKind::Paint;
        uint32_t windowId = 0;   // NativeWindow::Id / SplashWindow::Id
        uint8_t key = 0;         // DirectInput code, 0 for a key without one
        uint32_t character = 0;  // Unicode code point
        float x = 0, y = 0;
        MouseButton button = MouseButton::Left;
        float wheel = 0;
    };

    // The next message, or false when none is waiting.
    bool PollMessage(WindowMessage& message);
}
