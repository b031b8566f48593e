#pragma once
// The main window: one SDL window with its OpenGL 3.3 core context.
//
// The game's code holds it as its window handle (Platform::NativeWindow*) and never sees SDL. The
// Direct3D stand-in draws into its context (SdlWindow / GlContext / SwapBuffers); the keyboard and
// mouse devices ask it whether it has the focus (their "foreground" level); the window system
// shows, raises and minimises it.
//
// The context is requested before the window exists (double buffer, depth 24, stencil 8) and made
// current on the creating thread, with vertical sync on: the game presents once per refresh, and
// physics, particles and several screens count frames. The window starts hidden.

#include "Platform/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace Platform
{
    class NativeWindow
    {
    public:
        struct Place
        {
            int x = 0, y = 0, w = 0, h = 0;
        };

        // Null on failure, with the reason in error. StartVideo must have succeeded.
        static std::unique_ptr<NativeWindow> Create(const std::string& title, int x, int y, int width, int height,
                                                    std::string& error);
        ~NativeWindow();
        NativeWindow(const NativeWindow&) = delete;
        NativeWindow& operator=(const NativeWindow&) = delete;

        SDL_Window* SdlWindow() const { return m_window; }
        void* GlContext() const { return m_context; } // an SDL_GLContext
        uint32_t Id() const { return m_id; }          // the id SDL's window events carry
        void SwapBuffers();
        // Makes the window's context current on the calling thread again (painting the splash
        // through SDL's window surface may have made a context of its own current).
        void MakeContextCurrent();

        void Show();
        void Minimise();
        // On top of the other windows and given the input focus, without moving or sizing.
        void Raise();
        bool IsShown() const;
        bool IsMinimised() const;
        bool HasKeyboardFocus() const;

        void GetClientSize(int& width, int& height) const;
        void SetClientSize(int width, int height);
        // A plain window that would reach past its display's edges is moved back onto it (to the
        // display's corner when it is larger); a window that lies on it stays where it is.
        void KeepOnDisplay();
        // Full screen is the desktop's: the window covers the display, whose mode stays as it is.
        // A size set meanwhile is the one the window takes when it leaves full screen.
        bool IsFullScreen() const;
        bool SetFullScreen(bool fullScreen);
        // The same for any SDL window (the Direct3D stand-in holds only that).
        static bool SetFullScreen(SDL_Window* window, bool fullScreen);

        void SetIcon(const Picture& icon);

    private:
        NativeWindow() = default;

        SDL_Window* m_window = nullptr;
        void* m_context = nullptr;
        Place m_windowedPlace; // where it goes when it leaves full screen
        uint32_t m_id = 0;
    };
}
