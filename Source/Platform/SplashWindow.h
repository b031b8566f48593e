#pragma once
// The splash: a borderless window that shows one picture while the engine starts.
//
// It is painted in software (SDL's window surface), not through GL, and lives on the main thread
// like every SDL window: SDL's video functions are not safe from a second thread. It paints when
// created and again whenever the window system asks for it (Paint on an exposure message).

#include "Platform/Picture.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace Platform
{
    class SplashWindow
    {
    public:
        // Shows the picture at its own size at (x, y), above other windows. Null on failure.
        static std::unique_ptr<SplashWindow> Create(Picture picture, int x, int y);
        ~SplashWindow();
        SplashWindow(const SplashWindow&) = delete;
        SplashWindow& operator=(const SplashWindow&) = delete;

        void Paint();
        uint32_t Id() const { return m_id; }
        SDL_Window* SdlWindow() const { return m_window; }

    private:
        SplashWindow() = default;

        Picture m_picture;
        SDL_Window* m_window = nullptr;
        uint32_t m_id = 0;
    };
}
