/*
 * Creates an unseen window able to carry a GL context, but makes no context itself. Failures are
 * reported as debug text and leave the handle null.
 */
#include "Platform/HiddenWindow.h"

#include <SDL.h>

#include "Platform/System.h"

namespace Platform
{
    HiddenWindow::HiddenWindow(int width, int height)
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO))
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            {
                OutputDebugString(std::string("HiddenWindow: no video: ") + SDL_GetError());
                return;
            }
            // Remembered so that the destructor ends video only if this object started it, even
            // when the window then fails.
            m_startedVideo = true;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_window = SDL_CreateWindow("Thistlewick", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window)
            OutputDebugString(std::string("HiddenWindow: no window: ") + SDL_GetError());
    }

    HiddenWindow::~HiddenWindow()
    {
        if (m_window)
            SDL_DestroyWindow(m_window);
        if (m_startedVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
