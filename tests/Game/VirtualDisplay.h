#pragma once
// A private X server (Xvfb) for one whole-game test.
//
// The game sizes and places its window from the desktop: a 1920 x 1080 desktop gives a 1280 x 720
// window at (480, 270), wholly on the screen, so every pixel of it can be read back. The shared
// test display is 1280 x 1024, where the window would reach past the screen's edges. Xvfb picks a
// free display number itself (-displayfd), so tests never race for one.

#include <string>

#include <sys/types.h>

namespace GameTest
{
    class VirtualDisplay
    {
    public:
        // Starts the server and waits until it takes connections; Name() stays empty on failure,
        // with the reason in Error().
        VirtualDisplay(int width, int height);
        ~VirtualDisplay(); // stops the server
        VirtualDisplay(const VirtualDisplay&) = delete;
        VirtualDisplay& operator=(const VirtualDisplay&) = delete;

        const std::string& Name() const { return m_name; } // ":N"
        const std::string& Error() const { return m_error; }

    private:
        pid_t m_pid = -1;
        std::string m_name;
        std::string m_error;
    };
}
