// The cost of the play frame: the Prototype level as the game starts it, the player standing at
// the start, drawn by the renderer at the back buffer's size (1280 x 720 on a 1920 x 1080 screen).
// Needs an X display (Xvfb will do); the game's Resources/ from the build's bin/ folder.
//
//   PlayFrame        the whole frame (renderer update, finished), with a reference scene drawn
//                    in the same loop: a lit, textured full-screen mesh with per-pixel specular
//                    light, of about glmark2's phong scene. "ratio" is the play frame's median over
//                    the reference's, the figure that holds on a noisy machine. "cpu_ms" is the
//                    CPU time of the whole process (llvmpipe's threads and ours) per frame, which a
//                    busy machine stretches much less than wall time; "cpu_ratio" sets it beside
//                    the reference's. "luminance" is the last frame's 1 x 1 average luminance.
//                    "target_changes" counts the frame's changes of render target (the window's
//                    included), each a scene of llvmpipe's with a fixed cost.
//   PlayFramePasses  the same frame finished after each of its steps: the median ms of each step,
//                    its process CPU ms, and its fragment-shader invocations where the driver
//                    counts them.
//
// Run with --benchmark_min_time=20 (a few hundred frames) for stable medians. With
// THISTLEWICK_FRAME_PICTURE set to a path, PlayFrame also writes its last frame there as a binary
// PPM, for comparing pictures before and after a change (with THISTLEWICK_FRAME_STILL set too, the
// world stands still and the picture is the same from run to run; nothing in that still frame is
// bright enough to bloom, so it does not show the bloom).

#include "Graphics/Graphics.h"

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"

#include "Platform/Direct3D.h"
#include "Platform/Direct3DReadback.h"
#include "Platform/GLHeaders.h"

#include "BenchProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    // CPU milliseconds used so far by every thread of the process.
    double ProcessCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    // Draw-framebuffer binds while it lives, counted by standing in for GL's entry point (resolved
    // by the frames drawn before). The device binds only on a change of target, and every change is
    // followed by work: each is a scene of its own on a tiling software rasteriser, which flushes
    // the whole picture at every change.
    class CountedTargetChanges
    {
    public:
        CountedTargetChanges() : m_real(epoxy_glBindFramebuffer)
        {
            s_real = m_real;
            epoxy_glBindFramebuffer = &Count;
        }
        ~CountedTargetChanges() { epoxy_glBindFramebuffer = m_real; }
        CountedTargetChanges(const CountedTargetChanges&) = delete;
        CountedTargetChanges& operator=(const CountedTargetChanges&) = delete;
        int Take() { return std::exchange(s_count, 0); }

    private:
        static void Count(GLenum target, GLuint framebuffer)
        {
            if (target != GL_READ_FRAMEBUFFER)
                ++s_count;
            s_real(target, framebuffer);
        }
        decltype(epoxy_glBindFramebuffer) m_real;
        static inline decltype(epoxy_glBindFramebuffer) s_real = nullptr;
        static inline int s_count = 0;
    };

    // The level loaded and played until the player stands at the start.
    class Game
    {
    public:
        static Game& Get()
        {
            static Game game;
            return game;
        }
        bool Ready() const { return m_ready; }
        GraphicsEngine* Renderer() const { return GetGraphicsEngine(); }

        void DrawFrame() { GetGraphicsEngine()->Update(1.0f / 60.0f); }

    private:
        Game()
        {
            m_engine = new Engine::CEngine();
            Engine::SetProgramFolder(THISTLEWICK_PROGRAM_FOLDER); // the engine takes its own folder first
            m_engine->Init();
            if (!m_engine->HasWindow() || !GetGraphicsEngine() || !LoadLevel("Prototype.level", GetLevelInfo()))
                return;
            // The world's clock runs on real time, so the warm-up leaves the player and camera a
            // little elsewhere each run; THISTLEWICK_FRAME_STILL keeps it stopped, for pictures
            // that compare exactly from run to run.
            if (!std::getenv("THISTLEWICK_FRAME_STILL"))
                Engine::Send<Engine::TimerEvent>();
            for (int i = 0; i < 120; ++i)
                m_engine->Frame();
            // The frame alone: the screens of the user interface are not part of it (nor hide it).
            GraphicsEngine::FrameHooks().renderUI = nullptr;
            GraphicsEngine::FrameHooks().screenCoversWindow = nullptr;
            m_ready = true;
        }
        Engine::CEngine* m_engine = nullptr; // left to the end of the process
        bool m_ready = false;
    };

    // A grid of 128 x 72 cells filling a 1280 x 720 target, gently waved, textured and lit per pixel
    // by one light with a specular highlight: about the cost of glmark2's phong scene.
    class ReferenceScene
    {
    public:
        ReferenceScene()
        {
            const char* vs = R"(#version 330 core
in vec2 aGrid;
uniform float uTime;
out vec3 vNormal;
out vec3 vPosition;
out vec2 vUv;
void main()
{
    float h = 0.05 * sin(aGrid.x * 9.0 + uTime) * cos(aGrid.y * 7.0);
    vec3 p = vec3(aGrid * 2.0 - 1.0, -2.0 + h);
    vNormal = normalize(vec3(-0.45 * cos(aGrid.x * 9.0 + uTime) * cos(aGrid.y * 7.0),
                              0.35 * sin(aGrid.x * 9.0 + uTime) * sin(aGrid.y * 7.0), 1.0));
    vPosition = p;
    vUv = aGrid * 4.0;
    gl_Position = vec4(p.xy * 2.0 / -p.z, 0.5, 1.0);
}
)";
            const char* fs = R"(#version 330 core
in vec3 vNormal;
in vec3 vPosition;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 oColor;
void main()
{
    vec3 n = normalize(vNormal);
    vec3 l = normalize(vec3(0.6, 0.8, 1.0) * 2.0 - vPosition);
    vec3 v = normalize(-vPosition);
    vec3 h = normalize(l + v);
    vec3 albedo = texture(uTexture, vUv).rgb;
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(n, h), 0.0), 64.0);
    oColor = vec4(albedo * (0.15 + 0.85 * diffuse) + vec3(0.6) * specular, 1.0);
}
)";
            m_program = Bench::LinkProgram(vs, fs, "aGrid");
            m_time = glGetUniformLocation(m_program, "uTime");

            std::vector<float> grid;
            const int columns = 128, rows = 72;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c <= columns; ++c)
                    for (int k = 0; k < 2; ++k)
                    {
                        grid.push_back(float(c) / float(columns));
                        grid.push_back(float(r + k) / float(rows));
                    }
            m_vertices = GLsizei(grid.size() / 2);
            m_rowVertices = 2 * (columns + 1);
            glGenVertexArrays(1, &m_vao);
            glBindVertexArray(m_vao);
            glGenBuffers(1, &m_buffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glBindVertexArray(0);

            std::vector<unsigned char> texels(256 * 256 * 4);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                {
                    unsigned char* t = &texels[std::size_t(4 * (y * 256 + x))];
                    const bool check = ((x / 32) + (y / 32)) % 2 == 0;
                    t[0] = check ? 200 : 90;
                    t[1] = static_cast<unsigned char>(60 + (x * 7 + y * 3) % 120);
                    t[2] = check ? 70 : 180;
                    t[3] = 255;
                }
            glGenTextures(1, &m_texture);
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

            glGenTextures(1, &m_colour);
            glBindTexture(GL_TEXTURE_2D, m_colour);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1280, 720, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenRenderbuffers(1, &m_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 1280, 720);
            glGenFramebuffers(1, &m_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }

        void Draw(IDirect3DDevice9* device)
        {
            // Drawn beside the device (not through BeginExternalDrawing, which would show the
            // frame early); EndExternalDrawing makes the device set all of its state again.
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            glBindSampler(0, 0);
            glDisable(GL_CULL_FACE);
            glDisable(GL_SCISSOR_TEST);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glDepthFunc(GL_LESS);
            glViewport(0, 0, 1280, 720);
            glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glUseProgram(m_program);
            glUniform1f(m_time, m_clock += 0.02f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glBindVertexArray(m_vao);
            for (GLint first = 0; first < m_vertices; first += m_rowVertices)
                glDrawArrays(GL_TRIANGLE_STRIP, first, m_rowVertices);
            glBindVertexArray(0);
            glFinish();
            device->EndExternalDrawing();
        }

    private:
        GLuint m_program = 0, m_vao = 0, m_buffer = 0, m_texture = 0, m_colour = 0, m_depth = 0, m_fbo = 0;
        GLint m_time = -1;
        GLsizei m_vertices = 0, m_rowVertices = 0;
        float m_clock = 0.0f;
    };

    void WritePicture(IDirect3DDevice9* device, const char* path)
    {
        IDirect3DSurface9* back = nullptr;
        Platform::Pixels pixels;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        if (!back)
            return;
        Platform::ReadSurfacePixels(back, pixels);
        back->Release();
        std::FILE* out = std::fopen(path, "wb");
        if (!out)
            return;
        std::fprintf(out, "P6\n%u %u\n255\n", pixels.width, pixels.height);
        for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                std::fputc(int(std::lround(std::clamp(pixels.rgba[i + c], 0.0f, 1.0f) * 255.0f)), out);
        std::fclose(out);
    }

    void PlayFrame(benchmark::State& state)
    {
        Game& game = Game::Get();
        if (!game.Ready())
        {
            state.SkipWithError("the Prototype level could not be loaded and drawn");
            return;
        }
        IDirect3DDevice9* device = game.Renderer()->GetDevice();
        ReferenceScene reference;
        std::vector<double> frames, references, frameCpu, referenceCpu, targetChanges;
        CountedTargetChanges changes;
        for (auto _ : state)
        {
            const auto t0 = Clock::now();
            const double c0 = ProcessCpuMs();
            reference.Draw(device);
            const auto t1 = Clock::now();
            const double c1 = ProcessCpuMs();
            changes.Take();
            game.DrawFrame();
            targetChanges.push_back(changes.Take());
            glFinish();
            const auto t2 = Clock::now();
            const double c2 = ProcessCpuMs();
            references.push_back(Ms(t1 - t0));
            frames.push_back(Ms(t2 - t1));
            referenceCpu.push_back(c1 - c0);
            frameCpu.push_back(c2 - c1);
            state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        }
        const double frame = Median(frames), ref = Median(references);
        state.counters["frame_ms"] = frame;
        state.counters["reference_ms"] = ref;
        state.counters["ratio"] = ref > 0.0 ? frame / ref : 0.0;
        const double cpu = Median(frameCpu), refCpu = Median(referenceCpu);
        state.counters["cpu_ms"] = cpu;
        state.counters["cpu_ratio"] = refCpu > 0.0 ? cpu / refCpu : 0.0;
        state.counters["target_changes"] = Median(targetChanges);
        if (const char* path = std::getenv("THISTLEWICK_FRAME_PICTURE"))
            WritePicture(device, path);
        // The luminance chain's 1 x 1 average of the last frame, to compare its value across changes.
        if (IDirect3DTexture9* average = game.Renderer()->LuminanceTexture(0))
        {
            IDirect3DSurface9* level = nullptr;
            Platform::Pixels pixel;
            if (SUCCEEDED(average->GetSurfaceLevel(0, &level)) && Platform::ReadSurfacePixels(level, pixel) &&
                !pixel.rgba.empty())
                state.counters["luminance"] = pixel.rgba[0];
            if (level)
                level->Release();
        }
        state.counters["width"] = double(game.Renderer()->GetWindowWidth());
        state.counters["height"] = double(game.Renderer()->GetWindowHeight());
    }
    BENCHMARK(PlayFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

    void PlayFramePasses(benchmark::State& state)
    {
        Game& game = Game::Get();
        if (!game.Ready())
        {
            state.SkipWithError("the Prototype level could not be loaded and drawn");
            return;
        }
        const bool counted = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
        GLuint query = 0;
        if (counted)
            glGenQueries(1, &query);
        std::map<std::string, std::vector<double>> times;
        std::map<std::string, std::vector<double>> invocations;
        std::map<std::string, std::vector<double>> cpu;
        std::vector<std::string> order;
        Clock::time_point last;
        double lastCpu = 0.0;
        auto& hook = GraphicsEngine::FrameHooks().passDone;
        hook = [&](const char* pass) {
            glFinish();
            const auto now = Clock::now();
            if (times.find(pass) == times.end())
                order.emplace_back(pass);
            times[pass].push_back(Ms(now - last));
            const double nowCpu = ProcessCpuMs();
            cpu[pass].push_back(nowCpu - lastCpu);
            if (counted)
            {
                glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
                GLuint64 n = 0;
                glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
                invocations[pass].push_back(double(n));
                glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
            }
            last = Clock::now();
            lastCpu = ProcessCpuMs();
        };
        for (auto _ : state)
        {
            glFinish();
            if (counted)
                glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
            last = Clock::now();
            lastCpu = ProcessCpuMs();
            game.DrawFrame();
            if (counted)
                glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        }
        hook = nullptr;
        double total = 0.0, fragments = 0.0;
        for (const std::string& pass : order)
        {
            const double ms = Median(times[pass]);
            total += ms;
            state.counters[pass + "_ms"] = ms;
            state.counters[pass + "_cpu_ms"] = Median(cpu[pass]);
            if (counted)
            {
                const double n = Median(invocations[pass]);
                fragments += n;
                state.counters[pass + "_fragments"] = n;
            }
        }
        state.counters["sum_ms"] = total;
        if (counted)
            state.counters["fragments"] = fragments;
        if (query)
            glDeleteQueries(1, &query);
    }
    BENCHMARK(PlayFramePasses)->Unit(benchmark::kMillisecond);
}
