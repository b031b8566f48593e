// The per-frame cost of the particles, per call and as a fraction of a 16.67 ms frame.
//   PointSimulation   one point system on its defaults (up to 9000 lines, about 8,500 alive in
//                     the steady state) simulated and written into a vertex buffer in memory
//   QuadSimulation    one quad system on its defaults (500 quads)
//   CullingWalk/N     the manager's update over N systems out of view: the visibility test, the
//                     timed countdown and nothing else (hidden systems are not simulated)

#include "Particles/ParticleDevice.h"
#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleManager.h"
#include "Particles/ParticleShared.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include "Graphics/CameraMan.h"

#include "Engine/Communications.h"
#include "Engine/Globals.h"

#include "Platform/Assert.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
    constexpr double FrameMs = 1000.0 / 60.0;

    // The draw buffer locked into memory of its full size.
    struct MemoryBuffer
    {
        MemoryBuffer() : bytes(Particles::VertexBufferBytes)
        {
            Particles::DrawBuffer& b = Particles::GetDrawBuffer();
            b.lockPointer = bytes.data();
            b.capacity = Particles::VertexBufferBytes;
        }
        ~MemoryBuffer() { Particles::GetDrawBuffer() = Particles::DrawBuffer{}; }
        std::vector<uint8_t> bytes;
    };

    template <class System>
    void Simulate(benchmark::State& state)
    {
        MemoryBuffer buffer;
        Particles::Shared().frameTime = 1.0f / 60.0f;
        Camera camera(Camera::FreeMode);
        camera.m_forward = D3DXVECTOR3(0, 0, 1);
        Particles::Shared().camera = &camera;
        System system(D3DXVECTOR3(0, 0, 0), Particles::Looping, nullptr);
        system.m_fade = 1.0f;
        for (int warm = 0; warm < 120; ++warm) // reach the steady state
        {
            system.BeginDraw();
            system.Update();
            Particles::GetDrawBuffer().bytesUsed = 0;
        }
        for (auto _ : state)
        {
            system.BeginDraw();
            system.Update();
            benchmark::DoNotOptimize(Particles::GetDrawBuffer().bytesUsed);
            Particles::GetDrawBuffer().bytesUsed = 0;
        }
        state.counters["live"] = system.m_liveCount;
        // Seconds per update over seconds per frame.
        state.counters["frame_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * FrameMs * 1e-3,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        Particles::Shared() = Particles::SharedState{};
    }

    void PointSimulation(benchmark::State& state) { Simulate<Particles::PointParticleSystem>(state); }
    void QuadSimulation(benchmark::State& state) { Simulate<Particles::QuadParticleSystem>(state); }

    void CullingWalk(benchmark::State& state)
    {
        // No presets or picture here: their reports would only add noise.
        struct QuietAsserts
        {
            QuietAsserts() { Platform::SetAssertionHandler([](const Platform::AssertionReport&) {}); }
            ~QuietAsserts() { Platform::SetAssertionHandler({}); }
        } quiet;
        Particles::SetDeviceSource([] { return static_cast<IDirect3DDevice9*>(nullptr); });
        CameraMan cameras;
        cameras.Initialize();
        Engine::g_cameraMan = &cameras;
        auto manager = std::make_unique<Particles::ParticleManager>();
        Engine::g_particleManager = manager.get();
        manager->Initialize();
        Engine::Send<Engine::PauseEvent>(); // the fireworks stand still
        for (int64_t i = 0; i < state.range(0); ++i)
            manager->AddSystem(new Particles::QuadParticleSystem(D3DXVECTOR3(float(i), 0, -20000), Particles::Looping, nullptr));
        for (auto _ : state)
            manager->Update(0.0f);
        state.counters["per_system"] = benchmark::Counter(
            static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        manager->Shutdown();
        manager.reset();
        Engine::g_particleManager = nullptr;
        Engine::g_cameraMan = nullptr;
        cameras.Shutdown();
        Engine::EventManager::Destroy();
        Particles::SetDeviceSource({});
    }
}

BENCHMARK(PointSimulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(QuadSimulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(CullingWalk)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
