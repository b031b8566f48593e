#pragma once
// The video layer's process-wide services: starting and ending SDL, the desktop's size, the cursor.
//
// SDL's video and event functions belong to the main thread; everything here is called from it.
// StartVideo is idempotent and sets the hints the game relies on before SDL starts: no minimising
// on focus loss (the game minimises itself, and only in full screen) and pads that keep reporting
// while the window is in the background, as XInput does. EndVideo closes the pads and quits SDL;
// it goes last, after every GL resource is gone.

#include <string>

namespace Platform
{
    // Starts SDL's video and event subsystems; false with the reason in LastVideoError().
    bool StartVideo();
    // Closes the pads and quits SDL. Nothing of the window layer may be used afterwards.
    void EndVideo();
    std::string LastVideoError();

    // The desktop's size in pixels; false when it cannot be read.
    bool GetDesktopSize(int& width, int& height);

    // True when THISTLEWICK_WINDOWED is set to anything but "" or "0": the whole-game tests' way to
    // a plain window of a known size (see tests/Game/README.md). The game otherwise starts in full screen.
    bool TestsAskForAWindow();

    // Processes pending OS events into SDL's queues and device states (keyboard, mouse, pads).
    void PumpEvents();

    // The cursor of the desktop, over every window.
    void ShowCursor(bool show);
    void SetCursorPos(int x, int y); // desktop coordinates
    // Relative mode: the pointer is held and hidden, and only motion is reported (mouse look).
    void SetRelativeMouseMode(bool on);
}
