// What a chain of render targets costs on the driver before any real shading: each pass clears a
// target and draws one full-screen quad that samples the target the pass before drew, the last one
// into the window, then the buffers are swapped. On llvmpipe every change of target ends a "scene"
// that all its threads take part in, and a pass that reads the one before waits for it, so the
// cost grows with the number of passes far more than with their size.
//
//   PassChain/Window        clear and one quad into the window, swapped: about what a one-pass
//                           scene such as glmark2's pays before its own shading
//   PassChain/Frame         the play frame's targets in the order it draws them: geometry (one
//                           target stands for its four), lights, bright pass, down-sample, blur,
//                           luminance, back buffer, then the window
//   PassChain/FrameBefore   the same frame as it was drawn before: the back buffer cleared first and
//                           drawn again for the sky, two blurs, three luminance steps
//
// Needs an X display (Xvfb will do). "ms" is the median of a few hundred frames.

#include "BenchProgram.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{
    struct Size
    {
        int w, h; // 0 x 0: the window
    };

    const Size Window{0, 0};

    class Context
    {
    public:
        static Context& Get()
        {
            static Context context;
            return context;
        }
        bool Ready() const { return m_window != nullptr; }
        void Swap() { SDL_GL_SwapWindow(m_window); }

    private:
        Context()
        {
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
                return;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            m_window = SDL_CreateWindow("pass chain", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
            if (!m_window || !SDL_GL_CreateContext(m_window))
            {
                m_window = nullptr;
                return;
            }
            SDL_GL_SetSwapInterval(0);
            const char* vs = "#version 330 core\nout vec2 uv;\nvoid main() { vec2 p = vec2((gl_VertexID & 1) * 2 - 1, "
                             "(gl_VertexID >> 1) * 2 - 1); uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
            const char* fs = "#version 330 core\nin vec2 uv;\nuniform sampler2D s;\nout vec4 o;\n"
                             "void main() { o = texture(s, uv) * 0.5 + 0.1; }\n";
            glUseProgram(Bench::LinkProgram(vs, fs));
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glBindVertexArray(vao);
        }
        SDL_Window* m_window = nullptr;
    };

    void PassChain(benchmark::State& state, const std::vector<Size>& chain)
    {
        Context& context = Context::Get();
        if (!context.Ready())
        {
            state.SkipWithError("no GL window (is DISPLAY set?)");
            return;
        }
        std::vector<GLuint> textures(chain.size(), 0), framebuffers(chain.size(), 0);
        for (size_t i = 0; i < chain.size(); ++i)
        {
            if (chain[i].w == 0)
                continue;
            glGenTextures(1, &textures[i]);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, chain[i].w, chain[i].h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glGenFramebuffers(1, &framebuffers[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
        }
        auto frame = [&] {
            for (size_t i = 0; i < chain.size(); ++i)
            {
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
                glViewport(0, 0, chain[i].w ? chain[i].w : 1280, chain[i].w ? chain[i].h : 720);
                glClear(GL_COLOR_BUFFER_BIT);
                glBindTexture(GL_TEXTURE_2D, i > 0 ? textures[i - 1] : 0);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            context.Swap();
            glFinish();
        };
        for (int i = 0; i < 20; ++i)
            frame(); // the driver compiles its variants in the first frames
        std::vector<double> ms;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            frame();
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(elapsed);
            ms.push_back(elapsed * 1e3);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
        state.counters["passes"] = static_cast<double>(chain.size());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (size_t i = 0; i < chain.size(); ++i)
            if (framebuffers[i])
            {
                glDeleteFramebuffers(1, &framebuffers[i]);
                glDeleteTextures(1, &textures[i]);
            }
    }

    const Size Full{1280, 720}, Half{640, 360}, Eighth{160, 90}, Lum243{243, 243}, Lum27{27, 27}, Lum1{1, 1};
}

BENCHMARK_CAPTURE(PassChain, Window, std::vector<Size>{Window})->UseManualTime()->MinTime(2.0);
// The back buffer is a target of its own, shown in the window at Present.
BENCHMARK_CAPTURE(PassChain, Frame, std::vector<Size>{Full, Full, Half, Eighth, Eighth, Lum1, Full, Window})
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(PassChain, FrameBefore,
                  std::vector<Size>{Full, Full, Full, Full, Half, Eighth, Eighth, Eighth, Lum243, Lum27, Lum1, Full, Window})
    ->UseManualTime()
    ->MinTime(2.0);
