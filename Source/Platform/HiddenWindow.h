#pragma once
// A window that is never shown, with OpenGL, for programs that draw without a screen of their
// own (the drawing tests under Xvfb). The device is created on it like on the main window.

#include "Platform/WindowsTypes.h"

namespace Platform
{
    class HiddenWindow
    {
    public:
        // Starts SDL's video when needed; Handle() is null when no window could be made.
        HiddenWindow(int width, int height);
        ~HiddenWindow();
        HiddenWindow(const HiddenWindow&) = delete;
        HiddenWindow& operator=(const HiddenWindow&) = delete;

        HWND Handle() const { return m_window; }

    private:
        HWND m_window = nullptr;
        bool m_startedVideo = false;
    };
}
