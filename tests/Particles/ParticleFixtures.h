#pragma once
// Shared pieces of the particle tests: preset files written from values, a pinned random
// source, a vertex sink standing in for the locked draw buffer, and a manager with a camera.

#include "Particles/ParticleDevice.h"
#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleManager.h"
#include "Particles/ParticlePreset.h"
#include "Particles/ParticleShared.h"

#include "Graphics/CameraMan.h"

#include "Engine/Communications.h"
#include "Engine/Globals.h"
#include "support/TempFolder.h"

#include "Platform/Random.h"

#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ParticleTest
{
    // The values of one preset file, in file order, written with readable labels.
    struct PresetValues
    {
        int mode = 1;
        unsigned duration = 0;
        int burst = 0, pulse = 0;
        int maxParticles = 100;
        int emissionMin = 10, emissionMax = 10;
        int lifeMin = 5, lifeMax = 5;
        float speedMin = 1, speedMax = 1;
        float yawMin = 0, yawMax = 0;
        float pitchMin = 0, pitchMax = 0;
        float startMin[4] = {255, 255, 128, 0}, startMax[4] = {255, 255, 128, 0};
        float endMin[4] = {0, 255, 0, 0}, endMax[4] = {0, 255, 0, 0};
        float startSizeMin = 1, startSizeMax = 1, endSizeMin = 2, endSizeMax = 2;
        float dragMin = 1, dragMax = 1;
        float acceleration[3] = {0, 0, 0};
        unsigned pulseOnMin = 0, pulseOnMax = 0, pulseOffMin = 0, pulseOffMax = 0;
        unsigned burstMin = 0, burstMax = 0;
        std::string word = "spark";
        std::string closing = "POOP";

        std::string Text() const
        {
            std::ostringstream o;
            const auto four = [&o](const char* label, const float* v) {
                o << label << ": " << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
            };
            o << "Looping mode: " << mode << "\nDuration: " << duration << "\nBurst: " << burst << "\nPulse: " << pulse
              << "\nMax particles: " << maxParticles << "\nEmission min: " << emissionMin << "\nEmission max: " << emissionMax
              << "\nLife min: " << lifeMin << "\nLife max: " << lifeMax << "\nSpeed min: " << speedMin << "\nSpeed max: " << speedMax
              << "\nYaw min: " << yawMin << "\nYaw max: " << yawMax << "\nPitch min: " << pitchMin << "\nPitch max: " << pitchMax << '\n';
            four("Start colour min", startMin);
            four("Start colour max", startMax);
            four("End colour min", endMin);
            four("End colour max", endMax);
            o << "Start size min: " << startSizeMin << "\nStart size max: " << startSizeMax << "\nEnd size min: " << endSizeMin
              << "\nEnd size max: " << endSizeMax << "\nDrag min: " << dragMin << "\nDrag max: " << dragMax << "\nAcceleration: "
              << acceleration[0] << ' ' << acceleration[1] << ' ' << acceleration[2] << "\nPulse on min: " << pulseOnMin
              << "\nPulse on max: " << pulseOnMax << "\nPulse off min: " << pulseOffMin << "\nPulse off max: " << pulseOffMax
              << "\nBurst delay min: " << burstMin << "\nBurst delay max: " << burstMax << "\nWord: " << word << "\nEnd: " << closing
              << '\n';
            return o.str();
        }
    };

    // A program folder of its own with a particles folder; presets are written into it.
    class PresetFolder
    {
    public:
        PresetFolder() { Engine::SetProgramFolder(m_folder.Path() + "/"); }
        ~PresetFolder()
        {
            Engine::SetProgramFolder("");
            Particles::ClearPresets();
        }

        void Manifest(const std::string& text) const { m_folder.Write("Resources/Particles/presetmanifest.txt", text); }
        void Preset(const std::string& file, const std::string& text) const
        {
            m_folder.Write("Resources/Particles/Presets/" + file, text);
        }
        // Writes the files and the manifest naming them in order, then loads them.
        void Load(const std::vector<std::pair<std::string, PresetValues>>& presets) const
        {
            std::string manifest;
            for (const auto& [file, values] : presets)
            {
                Preset(file, values.Text());
                manifest += "Preset: " + file + "\n";
            }
            Manifest(manifest);
            Particles::LoadPresets();
        }
        const TestSupport::TempFolder& Folder() const { return m_folder; }

    private:
        TestSupport::TempFolder m_folder;
    };

    // rand() answers from a list while it lasts, then the classic sequence goes on.
    class PinnedRand
    {
    public:
        explicit PinnedRand(std::vector<int> values = {}) : m_values(values.begin(), values.end())
        {
            Platform::SeedRand(1);
            Platform::SetRandSource([this] {
                if (m_fixed >= 0)
                    return m_fixed;
                if (m_values.empty())
                    return m_classic();
                const int v = m_values.front();
                m_values.pop_front();
                return v;
            });
        }
        ~PinnedRand()
        {
            Platform::SetRandSource({});
            Platform::SeedRand(1);
        }
        void Always(int value) { m_fixed = value; }
        void Push(int value) { m_values.push_back(value); }

    private:
        std::deque<int> m_values;
        int m_fixed = -1;
        // The classic generator of its own, so that pinned draws do not disturb it.
        std::function<int()> m_classic = [state = 1u]() mutable {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 0x7FFF);
        };
    };

    // A locked draw buffer in memory: what the systems append lands here.
    class VertexSink
    {
    public:
        explicit VertexSink(uint32_t bytes = 1 << 20) : m_bytes(bytes)
        {
            Particles::DrawBuffer& b = Particles::GetDrawBuffer();
            b.lockPointer = m_bytes.data();
            b.capacity = bytes;
            b.bytesUsed = 0;
        }
        ~VertexSink()
        {
            Particles::GetDrawBuffer() = Particles::DrawBuffer{};
        }
        uint32_t Used() const { return Particles::GetDrawBuffer().bytesUsed; }
        void Rewind() { Particles::GetDrawBuffer().bytesUsed = 0; }
        template <class V>
        const V* As() const { return reinterpret_cast<const V*>(m_bytes.data()); }

    private:
        std::vector<uint8_t> m_bytes;
    };

    // Shared state back to its start-up values around each test.
    struct SharedReset
    {
        SharedReset() { Particles::Shared() = Particles::SharedState{}; }
        ~SharedReset() { Particles::Shared() = Particles::SharedState{}; }
    };

    // A running manager with a camera system and an event manager; no factory, no device.
    class ManagerFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Particles::SetDeviceSource([] { return static_cast<IDirect3DDevice9*>(nullptr); }); // no renderer here
            cameraMan.Initialize();
            Engine::g_cameraMan = &cameraMan;
            manager = std::make_unique<Particles::ParticleManager>();
            Engine::g_particleManager = manager.get();
            LoadPresets();
            manager->Initialize();
        }

        // Presets the test wants before Initialize reads the manifest.
        virtual void LoadPresets() { presets.Manifest(""); }

        void TearDown() override
        {
            manager->Shutdown();
            manager.reset();
            Engine::g_particleManager = nullptr;
            Engine::g_cameraMan = nullptr;
            cameraMan.Shutdown();
            Engine::EventManager::Destroy();
            Particles::SetDeviceSource({});
        }

        // Puts the camera at the origin looking along +z (far distance 25000).
        Camera& LookAlongZ()
        {
            Camera& camera = *cameraMan.GetActiveCamera();
            camera.m_mode = Camera::FreeMode;
            camera.m_eye = D3DXVECTOR3(0, 0, 0);
            camera.m_yaw = D3DX_PI; // free camera: forward (sin yaw, 0, -cos yaw)
            camera.m_pitch = 0;
            camera.UpdateView();
            return camera;
        }

        SharedReset shared;
        TestSupport::RecordingAsserts asserts;
        PinnedRand rand;
        PresetFolder presets;
        CameraMan cameraMan;
        std::unique_ptr<Particles::ParticleManager> manager;
    };
}
