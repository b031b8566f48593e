/*
 * Shows one picture in a borderless SDL window. Create takes over the picture, opens a window of
 * its size and paints it once; Paint can then be called again, as the picture is kept for the
 * window's lifetime.
 */
#include "Platform/SplashWindow.h"

#include "Platform/PictureSurface.h"

#include <SDL.h>

#include <utility>

namespace Platform
{
    std::unique_ptr<SplashWindow> SplashWindow::Create(Picture picture, int x, int y)
    {
        std::unique_ptr<SplashWindow> splash(new SplashWindow());
        splash->m_picture = std::move(picture);
        splash->m_window = SDL_CreateWindow("", x, y, splash->m_picture.width, splash->m_picture.height,
                                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                                                SDL_WINDOW_SHOWN);
        // The half-built object is destroyed on return; its destructor accepts a null window.
        if (!splash->m_window)
            return nullptr;
        splash->m_id = SDL_GetWindowID(splash->m_window);
        splash->Paint();
        return splash;
    }

    SplashWindow::~SplashWindow()
    {
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    void SplashWindow::Paint()
    {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        SDL_Surface* source = SurfaceOver(m_picture);
        if (target && source)
        {
            // Without blending, transparent pixels overwrite the window instead of mixing with
            // what it held.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(source, nullptr, target, nullptr); // plain copy at (0, 0), its own size
            SDL_UpdateWindowSurface(m_window);
        }
        // The target surface belongs to the window and must not be freed here.
        if (source)
            SDL_FreeSurface(source);
    }
}
