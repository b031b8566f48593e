/*
 * Opens an unseen SDL window with a GL context, clears it and reads its pixels back. Create either
 * returns a complete object or undoes each step already taken, and the destructor releases
 * context, window and video subsystem in that order. Drawing goes to the default framebuffer, so
 * the usual sequence is Clear, draw, ReadPixels.
 */
#include "Platform/HiddenGLWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace Platform
{
    std::unique_ptr<HiddenGLWindow> HiddenGLWindow::Create(int width, int height, std::string& error)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            error = SDL_GetError();
            return nullptr;
        }
        std::unique_ptr<HiddenGLWindow> window(new HiddenGLWindow());
        // SDL applies these attributes when the window and context are created, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window->m_window = SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window->m_window)
        {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        window->m_context = SDL_GL_CreateContext(window->m_window);
        if (!window->m_context)
        {
            // The message is copied before the cleanup, whose SDL calls could replace it.
            error = SDL_GetError();
            SDL_DestroyWindow(window->m_window);
            // The destructor runs on return; a null window stops it from destroying the window and
            // ending video a second time.
            window->m_window = nullptr;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        SDL_GL_MakeCurrent(window->m_window, window->m_context);
        window->m_width = width;
        window->m_height = height;
        glViewport(0, 0, width, height);
        return window;
    }

    HiddenGLWindow::~HiddenGLWindow()
    {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
        {
            SDL_DestroyWindow(m_window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    void HiddenGLWindow::Clear()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, m_width, m_height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    std::vector<uint8_t> HiddenGLWindow::ReadPixels() const
    {
        std::vector<uint8_t> bottomUp(static_cast<size_t>(m_width) * m_height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Rows are packed without padding: a width of 3 gives 12-byte rows, which an alignment of
        // 8 would stretch to 16, past the buffer's size.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> rows(bottomUp.size());
        const size_t stride = static_cast<size_t>(m_width) * 4;
        // GL returns the bottom row first, so rows are copied in reverse: with height 4, output
        // row 0 comes from row 3.
        for (int y = 0; y < m_height; ++y)
            std::copy_n(bottomUp.data() + (m_height - 1 - y) * stride, stride, rows.data() + y * stride);
        return rows;
    }

    // Read pixels before swapping, as the back buffer's content is undefined afterwards.
    void HiddenGLWindow::SwapBuffers() { SDL_GL_SwapWindow(m_window); }
}
