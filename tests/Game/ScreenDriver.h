#pragma once
// The player's hands and eyes on an X display: finds the game's window, reads its pixels back
// (XGetImage), types and clicks through the XTEST extension as real devices would, and asks the
// window to close the way a window manager does (WM_DELETE_WINDOW).
//
// Only this file's .cpp includes X11 headers. Input goes to the server, not to the window: the
// game reads it as any other program would, through its own event queue and device state.

#include "Frame.h"

#include <memory>
#include <string>

namespace GameTest
{
    class ScreenDriver
    {
    public:
        explicit ScreenDriver(const std::string& display);
        ~ScreenDriver();
        ScreenDriver(const ScreenDriver&) = delete;
        ScreenDriver& operator=(const ScreenDriver&) = delete;

        // Connected to the server and XTEST is there; Error() tells otherwise.
        bool Ready() const;
        const std::string& Error() const { return m_error; }

        // Looks once for a viewable top-level window with this title and keeps it.
        bool FindWindow(const std::string& title);
        // The kept window's place on the screen (client area; the tests run without a window manager).
        Rect WindowRect() const { return m_rect; }

        // The window's pixels as the screen shows them; false when the window cannot be read.
        bool Capture(Frame& frame);

        // Keys by their X keysym names ("Escape", "space", "w").
        void KeyDown(const std::string& key);
        void KeyUp(const std::string& key);
        void TapKey(const std::string& key);
        // Moves the pointer to a client position of the kept window.
        void MovePointer(int x, int y);
        // A left click at a client position of the kept window.
        void Click(int x, int y);
        // The close request a window manager sends for the window's close button.
        void RequestClose();

    private:
        struct Connection;
        std::unique_ptr<Connection> m_x;
        std::string m_error;
        Rect m_rect;
    };
}
