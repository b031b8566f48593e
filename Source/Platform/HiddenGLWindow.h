#pragma once
// A hidden window with an OpenGL 3.3 core context, for programs that draw without showing anything
// (the GUI tests). The context is current on the creating thread while the object lives; SDL's
// video subsystem is started for it and ended with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform
{
    class HiddenGLWindow
    {
    public:
        // Null on failure, with the reason in error.
        static std::unique_ptr<HiddenGLWindow> Create(int width, int height, std::string& error);
        ~HiddenGLWindow();
        HiddenGLWindow(const HiddenGLWindow&) = delete;
        HiddenGLWindow& operator=(const HiddenGLWindow&) = delete;

        int Width() const { return m_width; }
        int Height() const { return m_height; }

        // Clears the default framebuffer to black.
        void Clear();
        // The default framebuffer as RGBA rows, top row first.
        std::vector<uint8_t> ReadPixels() const;
        void SwapBuffers();

    private:
        HiddenGLWindow() = default;

        SDL_Window* m_window = nullptr;
        void* m_context = nullptr;
        int m_width = 0;
        int m_height = 0;
    };
}
