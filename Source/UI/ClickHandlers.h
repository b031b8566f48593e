#pragma once
// The two handlers the screens give their buttons. Each takes the GUI event of the window that was
// clicked (or pressed, or keyed) and answers true: handled.

#include <CEGUI/EventArgs.h>

namespace GUI
{
    // Sets the bool that the window's user data points at; the screen's Update polls it.
    bool OnClickSetFlag(const CEGUI::EventArgs& args);

    // Calls the ScreenCallback that the window's user data points at (the confirmations' Yes and No).
    bool OnClickCallback(const CEGUI::EventArgs& args);
}
