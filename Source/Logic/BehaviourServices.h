#pragma once
// The services the behaviours call in systems that game logic does not link: the renderer's
// lights and the particle manager's quad systems.
//
// Same pattern as Services.h (the player's renderer, particle, audio and screen services): each
// system's side installs its implementation into GetBehaviourServices() once it exists, and a
// behaviour carries on without a service that is missing. The pointers are not owned here.
//
// Who installs: the renderer (lights), the particle manager (quad systems). Until then a light
// effect changes only its own state and a falling platform has no dust under it.

#include "Platform/Math.h"

#include <cstdint>

namespace Engine
{
    class Object;
}

namespace Particles
{
    class QuadParticleSystem;
}

namespace Logic
{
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
    // deletes it some time after its Kill flag is set; the pointer is only a handle here, and a
    // handle is used only while IsAlive answers true for it.
    class IQuadParticleService
    {
    public:
        virtual ~IQuadParticleService() = default;
        // Makes a quad system with the direction form of its constructor and hands it to the
        // manager (AddSystem). Null when it could not be made.
        virtual Particles::QuadParticleSystem* AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                                             uint32_t flags, uint32_t duration, const char* preset) = 0;
        // The manager's IsSystemAlive.
        virtual bool IsAlive(Particles::QuadParticleSystem* system) = 0;
        virtual void SetPosition(Particles::QuadParticleSystem* system, const D3DXVECTOR3& position) = 0;
        virtual void Kill(Particles::QuadParticleSystem* system) = 0; // sets the Kill flag
    };

    struct BehaviourServices
    {
        ILightService* lights = nullptr;
        IQuadParticleService* quads = nullptr;
    };

    BehaviourServices& GetBehaviourServices();
}
