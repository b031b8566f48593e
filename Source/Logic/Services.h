#pragma once
// The services game logic calls in the systems above it that it does not link: the renderer, the
// particle manager, the audio engine and the user interface.
//
// Game logic is built and tested without those systems, so it reaches them through these small
// interfaces, which each system's side installs into GetServices() once it exists. A service that
// is not installed stands for the missing system: the asserting getters below raise that system's
// accessor assertion (the same text, file and line as Engine/Globals.h) and return null, and the
// caller carries on without it. The voice and the screens have no accessor in the game, so their
// absence is silent, and so is that of the behaviours' lights and quad systems: until they are
// installed a light effect changes only its own state and a falling platform has no dust under it.
// (The camera system is called directly: Graphics/CameraMan.h.)
//
// Who installs: the renderer (player model, lights), the particle manager (spark and quad
// systems), the audio engine (listener and voices), the user interface (screens). The pointers
// are not owned here.

#include "Particles/SystemId.h"

#include "Platform/Math.h"

#include <cstdint>

namespace Engine
{
    class Object;
}

namespace Particles
{
    class PointParticleSystem;
    class QuadParticleSystem;
}

namespace Logic
{
    class IRendererService
    {
    public:
        virtual ~IRendererService() = default;
        // Writes the renderer's player model index as it is (no selector table).
        virtual void WritePlayerModel(int32_t index) = 0;
        // The renderer's SetPlayerModel: the selector goes through its selector table.
        virtual void SetPlayerModel(int32_t selector) = 0;
    };

    // Point particle systems made by game logic. The particle manager owns a system from Add on
    // and deletes it some time after its Kill flag is set; logic keeps only the system's id
    // (Particles/SystemId.h), and a call with the id of a system that is gone does nothing.
    class IParticleService
    {
    public:
        virtual ~IParticleService() = default;
        // Makes a point system and hands it to the manager (AddSystem). With a direction the
        // direction form of the constructor is used (it normalises its own copy); without one
        // (null) the form without a direction, whose duration is 0. kNoSystem when none was made.
        virtual Particles::SystemId AddPointSystem(const D3DXVECTOR3& position, const D3DXVECTOR3* direction,
                                                   uint32_t flags, uint32_t duration, const char* preset) = 0;
        virtual void SetPosition(Particles::SystemId system, const D3DXVECTOR3& position) = 0;
        virtual void SetDirection(Particles::SystemId system, const D3DXVECTOR3& direction) = 0;
        virtual void Kill(Particles::SystemId system) = 0; // sets the Kill flag
    };

    class ILightService
    {
    public:
        virtual ~ILightService() = default;
        // The renderer's SetModelLights: switches the lights of the object's model, if it has one.
        virtual void SetModelLights(Engine::Object& object, bool on) = 0;
        // The renderer's darkenLevel flag.
        virtual void SetDarkenLevel(bool on) = 0;
    };

    // Quad particle systems made by behaviours. The particle manager owns a system from Add on and
    // deletes it some time after its Kill flag is set; behaviours keep only the system's id, and
    // a call with the id of a system that is gone does nothing.
    class IQuadParticleService
    {
    public:
        virtual ~IQuadParticleService() = default;
        // Makes a quad system with the direction form of its constructor and hands it to the
        // manager (AddSystem). kNoSystem when it could not be made.
        virtual Particles::SystemId AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                                  uint32_t flags, uint32_t duration, const char* preset) = 0;
        // The manager's IsSystemAlive.
        virtual bool IsAlive(Particles::SystemId system) = 0;
        virtual void SetPosition(Particles::SystemId system, const D3DXVECTOR3& position) = 0;
        virtual void Kill(Particles::SystemId system) = 0; // sets the Kill flag
    };

    class IAudioService
    {
    public:
        virtual ~IAudioService() = default;
        // The 3D listener record: position, velocity, forward (the player's right axis) and up.
        virtual void SetListener(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, const D3DXVECTOR3& forward,
                                 const D3DXVECTOR3& up) = 0;
        // Whether the object carries a voice component, and its Play (which keeps a sound that
        // is still playing going rather than restart it).
        virtual bool HasVoice(Engine::Object& object) = 0;
        virtual void Play(Engine::Object& object, uint32_t soundKey) = 0;
        // The voice's SetVolume (the sound generator); nothing without a voice.
        virtual void SetVolume(Engine::Object& object, float volume) = 0;
    };

    // Screen ids as the user interface numbers them.
    enum class ScreenId : int32_t
    {
        Win = 8,
        Lose = 9,
    };

    class IScreenService
    {
    public:
        virtual ~IScreenService() = default;
        // ChangeScreen with the user interface's list index for the id.
        virtual void ChangeScreen(ScreenId screen) = 0;
    };

    struct Services
    {
        IRendererService* renderer = nullptr;
        IParticleService* particles = nullptr;
        IAudioService* audio = nullptr;
        IScreenService* screens = nullptr;
        ILightService* lights = nullptr;
        IQuadParticleService* quads = nullptr;
    };

    // The installed services; systems write their own field.
    Services& GetServices();

    // Asserting getters: null and the missing system's accessor assertion when not installed.
    IRendererService* GetRendererService();
    IParticleService* GetParticleService();
    IAudioService* GetAudioService();
}
