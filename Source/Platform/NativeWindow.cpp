#include "Platform/NativeWindow.h"

#include "Platform/PictureSurface.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Platform
{
    namespace
    {
        const char* const kWindowedPlace = "thistlewick.windowed";

        // Where the window goes when it leaves full screen. SDL keeps that too, but takes the
        // display's size for it once the window was made full screen before it was first shown.
        NativeWindow::Place* WindowedPlace(SDL_Window* window)
        {
            return static_cast<NativeWindow::Place*>(SDL_GetWindowData(window, kWindowedPlace));
        }

        // SDL asks the window manager for a full-screen change; without one (a bare X server)
        // nothing would move, so the window is placed as SDL now has it: over the display, or back
        // at its windowed place and size. A window manager that makes the change itself puts it
        // at the same place.
        void PlaceAsSdlHasIt(SDL_Window* window, bool fullScreen)
        {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
                return;
            int x = 0, y = 0, w = 0, h = 0;
            SDL_Rect bounds;
            if (fullScreen && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0)
                x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
            else
            {
                SDL_GetWindowPosition(window, &x, &y);
                SDL_GetWindowSize(window, &w, &h);
            }
            if (w > 0 && h > 0)
            {
                XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, unsigned(w), unsigned(h));
                XFlush(info.info.x11.display);
            }
        }
    }

    namespace
    {
        bool X11Of(SDL_Window* window, Display*& display, ::Window& xwindow)
        {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
                return false;
            display = info.info.x11.display;
            xwindow = info.info.x11.window;
            return true;
        }

        // A window manager that follows the desktop conventions names its check window on the root.
        bool HasWindowManager(Display* display)
        {
            const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
            if (check == None)
                return false;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                                  &format, &count, &after, &data) == Success &&
                               type == XA_WINDOW && count == 1;
            if (data)
                XFree(data);
            return found;
        }

        // On an X server without a window manager nobody answers the full-screen request that SDL
        // makes as it maps a full-screen window, and SDL waits 100 ms for the window to change
        // before it goes on. This gives the answer a window manager would: from a connection of its
        // own, on a thread of its own, the window is placed over the display as soon as it is
        // mapped, which ends SDL's wait at its next look.
        class FullScreenPlacer
        {
        public:
            FullScreenPlacer(Display* display, ::Window window, SDL_Rect bounds)
                : m_display(XOpenDisplay(DisplayString(display))), m_window(window), m_bounds(bounds)
            {
                if (!m_display)
                    return;
                XSelectInput(m_display, m_window, StructureNotifyMask);
                XSync(m_display, False);
                // From here on the thread alone uses the connection.
                m_thread = std::thread([this] { PlaceWhenMapped(); });
            }
            ~FullScreenPlacer()
            {
                if (m_thread.joinable())
                    m_thread.join();
                if (m_display)
                    XCloseDisplay(m_display);
            }
            FullScreenPlacer(const FullScreenPlacer&) = delete;
            FullScreenPlacer& operator=(const FullScreenPlacer&) = delete;

        private:
            void PlaceWhenMapped()
            {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (std::chrono::steady_clock::now() < giveUp)
                {
                    XEvent event;
                    if (XCheckWindowEvent(m_display, m_window, StructureNotifyMask, &event))
                    {
                        if (event.type != MapNotify)
                            continue;
                        XMoveResizeWindow(m_display, m_window, m_bounds.x, m_bounds.y, unsigned(m_bounds.w), unsigned(m_bounds.h));
                        XFlush(m_display);
                        return;
                    }
                    pollfd wait{ConnectionNumber(m_display), POLLIN, 0};
                    poll(&wait, 1, 50);
                }
            }

            Display* m_display;
            ::Window m_window;
            SDL_Rect m_bounds;
            std::thread m_thread;
        };
    }

    std::unique_ptr<NativeWindow> NativeWindow::Create(const std::string& title, int x, int y, int width, int height,
                                                       std::string& error)
    {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

        std::unique_ptr<NativeWindow> window(new NativeWindow());
        window->m_window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window->m_window)
        {
            error = SDL_GetError();
            return nullptr;
        }
        window->m_id = SDL_GetWindowID(window->m_window);
        window->m_windowedPlace = Place{x, y, width, height};
        SDL_SetWindowData(window->m_window, kWindowedPlace, &window->m_windowedPlace);
        window->m_context = SDL_GL_CreateContext(window->m_window);
        if (!window->m_context)
        {
            error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
            return nullptr;
        }
        // A driver without swap control keeps presenting unsynchronised; nothing else depends on it.
        SDL_GL_SetSwapInterval(1);
        return window;
    }

    NativeWindow::~NativeWindow()
    {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    void NativeWindow::SwapBuffers() { SDL_GL_SwapWindow(m_window); }
    void NativeWindow::MakeContextCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

    void NativeWindow::Show()
    {
        // In full screen it is placed before it is mapped too, so that it never shows at its
        // windowed place first; without a window manager the placer moves it the moment it is
        // mapped instead, before anything is drawn in it.
        const bool fullScreen = IsFullScreen();
        std::unique_ptr<FullScreenPlacer> placer;
        Display* display = nullptr;
        ::Window xwindow = 0;
        SDL_Rect bounds;
        if (fullScreen && !IsShown())
        {
            if (X11Of(m_window, display, xwindow) && !HasWindowManager(display) &&
                SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
                placer = std::make_unique<FullScreenPlacer>(display, xwindow, bounds);
            else
                PlaceAsSdlHasIt(m_window, true);
        }
        SDL_ShowWindow(m_window);
        placer.reset();
        if (fullScreen)
            PlaceAsSdlHasIt(m_window, true);
    }
    void NativeWindow::Minimise() { SDL_MinimizeWindow(m_window); }

    void NativeWindow::Raise() { SDL_RaiseWindow(m_window); }

    bool NativeWindow::IsShown() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    bool NativeWindow::IsMinimised() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
    bool NativeWindow::HasKeyboardFocus() const { return SDL_GetKeyboardFocus() == m_window; }

    void NativeWindow::GetClientSize(int& width, int& height) const { SDL_GetWindowSize(m_window, &width, &height); }
    void NativeWindow::SetClientSize(int width, int height)
    {
        SDL_SetWindowSize(m_window, width, height);
        if (IsFullScreen())
            m_windowedPlace.w = width, m_windowedPlace.h = height; // for when it leaves full screen
    }

    void NativeWindow::KeepOnDisplay()
    {
        SDL_Rect bounds;
        if (IsFullScreen() || SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(m_window), 0), &bounds) != 0)
            return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        SDL_GetWindowSize(m_window, &w, &h);
        const int nx = std::max(bounds.x, std::min(x, bounds.x + bounds.w - w));
        const int ny = std::max(bounds.y, std::min(y, bounds.y + bounds.h - h));
        if (nx != x || ny != y)
            SDL_SetWindowPosition(m_window, nx, ny);
    }

    bool NativeWindow::IsFullScreen() const
    {
        return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }

    bool NativeWindow::SetFullScreen(bool fullScreen) { return SetFullScreen(m_window, fullScreen); }

    bool NativeWindow::SetFullScreen(SDL_Window* window, bool fullScreen)
    {
        const Uint32 wanted = fullScreen ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u;
        if ((SDL_GetWindowFlags(window) & Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP)) == wanted)
            return true;
        NativeWindow::Place* place = WindowedPlace(window);
        if (fullScreen && place)
        {
            SDL_GetWindowPosition(window, &place->x, &place->y);
            SDL_GetWindowSize(window, &place->w, &place->h);
        }
        if (SDL_SetWindowFullscreen(window, wanted) != 0)
            return false;
        if (!fullScreen && place && place->w > 0 && place->h > 0)
        {
            SDL_SetWindowPosition(window, place->x, place->y);
            SDL_SetWindowSize(window, place->w, place->h);
        }
        // A hidden window is placed when it is shown.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)
            PlaceAsSdlHasIt(window, fullScreen);
        return true;
    }

    void NativeWindow::SetIcon(const Picture& icon)
    {
        if (SDL_Surface* surface = SurfaceOver(icon))
        {
            SDL_SetWindowIcon(m_window, surface);
            SDL_FreeSurface(surface);
        }
    }
}
