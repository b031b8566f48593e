#include "Platform/NativeWindow.h"

#include "Platform/PictureSurface.h"

#include <SDL.h>

namespace Platform
{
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

    void NativeWindow::Show() { SDL_ShowWindow(m_window); }
    void NativeWindow::Minimise() { SDL_MinimizeWindow(m_window); }

    void NativeWindow::Raise() { SDL_RaiseWindow(m_window); }

    bool NativeWindow::IsShown() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    bool NativeWindow::IsMinimised() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
    bool NativeWindow::HasKeyboardFocus() const { return SDL_GetKeyboardFocus() == m_window; }

    void NativeWindow::GetClientSize(int& width, int& height) const { SDL_GetWindowSize(m_window, &width, &height); }
    void NativeWindow::SetClientSize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

    bool NativeWindow::IsFullScreen() const
    {
        return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }

    bool NativeWindow::SetFullScreen(bool fullScreen)
    {
        return SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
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
