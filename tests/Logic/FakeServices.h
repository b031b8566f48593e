/*
 * Keeps each request in public fields and vectors that tests compare directly. InstalledFakes
 * binds the fakes together: its constructor publishes their addresses through the globals, and its
 * destructor withdraws them. The input source reads `input` and `hasControl` anew at each call, so
 * a test plays the player by writing those fields between frames. Since the globals point into the
 * object, two of them should not be alive at once.
 */
#pragma once
// Stand-ins for the services game logic calls (renderer, particles, audio, screens), with what
// they were asked recorded, and a real camera system. Installing them replaces GetServices() and
// the camera system's global for the fixture's life.

#include "Logic/PlayerInput.h"
#include "Logic/Services.h"

#include "Graphics/CameraMan.h"

#include "Engine/Globals.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace LogicTest
{
    class FakeRenderer : public Logic::IRendererService
    {
    public:
        void WritePlayerModel(int32_t index) override { calls.push_back("write " + std::to_string(index)); }
        void SetPlayerModel(int32_t selector) override { calls.push_back("set " + std::to_string(selector)); }
        // Both calls share one list, so their relative order can be tested: writing 3 and then
        // setting 1 gives "write 3", "set 1".
        std::vector<std::string> calls;
    };

    struct FakeSparks
    {
        D3DXVECTOR3 position;
        bool hasDirection = false;
        D3DXVECTOR3 direction;
        uint32_t flags = 0;
        uint32_t duration = 0;
        std::string preset;
        bool killed = false;
        int directionsSet = 0;
    };

    // A killed system keeps its record and its id, so tests can look at it afterwards. Nothing
    // here objects to calls on a killed system.
    class FakeParticles : public Logic::IParticleService
    {
    public:
        Particles::SystemId AddPointSystem(const D3DXVECTOR3& position, const D3DXVECTOR3* direction, uint32_t flags,
                                           uint32_t duration, const char* preset) override
        {
            auto sparks = std::make_unique<FakeSparks>();
            sparks->position = position;
            // Remembers whether a direction was given at all; without one, `direction` holds
            // nothing worth comparing.
            sparks->hasDirection = direction != nullptr;
            if (direction)
                sparks->direction = *direction;
            sparks->flags = flags;
            sparks->duration = duration;
            sparks->preset = preset ? preset : "";
            systems.push_back(std::move(sparks));
            return systems.size(); // the id: the record's place, counted from 1
        }
        void SetPosition(Particles::SystemId s, const D3DXVECTOR3& p) override { Of(s)->position = p; }
        void SetDirection(Particles::SystemId s, const D3DXVECTOR3& d) override
        {
            Of(s)->direction = d;
            Of(s)->hasDirection = true;
            // Counts later changes only: a system created with a direction still starts at 0.
            ++Of(s)->directionsSet;
        }
        void Kill(Particles::SystemId s) override { Of(s)->killed = true; }

        FakeSparks* Of(Particles::SystemId s) { return systems.at(s - 1).get(); }

        std::vector<std::unique_ptr<FakeSparks>> systems;
    };

    class FakeAudio : public Logic::IAudioService
    {
    public:
        void SetListener(const D3DXVECTOR3& p, const D3DXVECTOR3& v, const D3DXVECTOR3& f, const D3DXVECTOR3& u) override
        {
            // Only the latest listener values are kept, so the vectors mean something once this
            // count is above 0.
            ++listenerUpdates;
            position = p;
            velocity = v;
            forward = f;
            up = u;
        }
        // One answer for every object; clear `hasVoice` to play a level without voices.
        bool HasVoice(Engine::Object&) override { return hasVoice; }
        // Only the key is noted, not the object, so a test cannot tell from this list which object
        // made the sound.
        void Play(Engine::Object&, uint32_t key) override { played.push_back(key); }
        void SetVolume(Engine::Object&, float v) override { volumes.push_back(v); }

        int listenerUpdates = 0;
        D3DXVECTOR3 position, velocity, forward, up;
        bool hasVoice = true;
        std::vector<uint32_t> played;
        std::vector<float> volumes;
    };

    class FakeScreens : public Logic::IScreenService
    {
    public:
        void ChangeScreen(Logic::ScreenId id) override { changes.push_back(id); }
        std::vector<Logic::ScreenId> changes;
    };

    // Installs the fakes, a camera system and a scripted input source; restores all on destruction.
    struct InstalledFakes
    {
        InstalledFakes()
        {
            // The camera system is initialized before the global shows it to anyone.
            cameraMan.Initialize();
            Engine::g_cameraMan = &cameraMan;
            // Replaces the whole table, so services beyond these four have to be set after this
            // point.
            Logic::GetServices() = Logic::Services{&renderer, &particles, &audio, &screens};
            // The lambda captures `this`, which is why the destructor must take the source out
            // again. Without control it returns false and leaves `in` untouched.
            Logic::SetPlayerInputSource([this](Logic::PlayerInput& in) {
                if (!hasControl)
                    return false;
                in = input;
                return true;
            });
        }
        ~InstalledFakes()
        {
            Logic::GetServices() = Logic::Services{};
            Logic::SetPlayerInputSource(nullptr);
            // Cleared before Shutdown(), so the global never points at a camera system that has
            // been shut down.
            Engine::g_cameraMan = nullptr;
            cameraMan.Shutdown();
        }
        // A copy would have its own fakes while the globals and the lambda still pointed into the
        // first object.
        InstalledFakes(const InstalledFakes&) = delete;
        InstalledFakes& operator=(const InstalledFakes&) = delete;

        Camera& camera() { return *cameraMan.GetDefaultCamera(); }

        CameraMan cameraMan;
        FakeRenderer renderer;
        FakeParticles particles;
        FakeAudio audio;
        FakeScreens screens;
        Logic::PlayerInput input;
        bool hasControl = true;
    };
}
