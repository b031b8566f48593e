#pragma once
// The particle manager: the system that owns every live particle system of the game.
//
// It keeps the systems in three lists, one per kind (index = GetType: point, quad, sprite), each
// in order of addition. Once per frame (Update, after game logic and before the camera system)
// it steps the fireworks, moves the systems of particle components with their objects, decides
// from the active camera which systems are visible and how strongly they are faded, counts timed
// systems down and deletes the systems whose death has run its course. Once per drawn frame the
// renderer calls Draw at the end of its frame, which simulates and draws every visible system
// through the one shared draw buffer: a hidden system costs nothing but its visibility test.
//
// Visibility, with F the camera's far distance and h the horizontal distance to the camera:
// within F/50 a system is visible at full strength whatever the view direction; up to F/9 and
// within a cosine of 0.8 of the view direction it is visible with fade 1 - h^2 / (F/9)^2;
// otherwise hidden (its particles freeze until it comes back).
//
// Lifetime: AddSystem hands a system over; a Timed system counts its duration down once per
// running update and is marked Kill the update after it reaches 0; a Kill system is marked Dying
// (emits no more) and deleted by the first update that finds its live count at 0 (at once when it
// is hidden). A level restart or unload deletes every component-owned system at once and empties
// the particles of all others. Owners in other subsystems keep their system's pointer, write its
// position and set its Kill flag. AddSystem gives each system an id of its own (m_id), which
// owners keep as their handle: IsSystemAlive and FindSystem answer by id, so a handle kept after
// its system was deleted never finds the next system made at the same address.
//
// Pause ("Pause_Event" / "NotPause_Event") freezes emission, ageing, motion, timed countdowns
// and the fireworks; paused systems are still drawn. Main thread only.

#include "Particles/ParticleComponent.h"
#include "Particles/ParticleSystem.h"

#include "Engine/ComponentContainer.h"
#include "Engine/System.h"

#include <memory>
#include <vector>

class IDirect3DVertexDeclaration9;

namespace Engine
{
    class BaseEvent;
}

namespace Particles
{
    class ParticleManager : public Engine::ISystem
    {
    public:
        ParticleManager() = default;
        ~ParticleManager() override;
        ParticleManager(const ParticleManager&) = delete;
        ParticleManager& operator=(const ParticleManager&) = delete;

        void Initialize() override;
        void Update(float dt) override; // dt in seconds, 0 while paused
        void Shutdown() override;
        bool AddComponent(Engine::IComponent* component) override;
        void RemoveComponent(Engine::IComponent* component) override;
        void* GetContainer() override { return &m_components; }

        bool OnEvent(Engine::BaseEvent* event);

        // Simulates and draws the visible systems (the renderer's end of frame). Expects the
        // device's view and projection to hold the active camera's matrices of this frame.
        void Draw();

        // The manager owns the system from now on and gives it its id; null is ignored.
        void AddSystem(ParticleSystem* system);
        bool IsSystemAlive(SystemId id) const { return FindSystem(id) != nullptr; }
        // The live system of that id, or null.
        ParticleSystem* FindSystem(SystemId id) const;
        void SpawnChild(IParticleComponent* component, EmitterChild& child);

        const std::vector<ParticleSystem*>& GetSystems(int type) const { return m_systems[type]; }
        size_t GetSystemCount() const;
        const std::vector<IParticleComponent*>* GetComponents() const { return m_components; }
        bool IsReady() const { return m_ready; }
        bool IsPaused() const { return m_paused; }
        IDirect3DVertexDeclaration9* GetDeclaration() const { return m_declaration; }

    private:
        using ComponentList = std::vector<IParticleComponent*>;
        using Container = Engine::ComponentContainer<IParticleComponent, ComponentList>;

        void StepFireworks();
        void FollowOwners();
        void UpdateVisibilityAndLife();
        void DeleteAllSystems();
        void ForgetChildSystems();

        std::vector<ParticleSystem*> m_systems[SystemTypeCount];
        ComponentList* m_components = nullptr; // written by the "ParticleComponentContainer"
        bool m_paused = false;
        SystemId m_lastId = kNoSystem;
        bool m_ready = false;      // the shared draw buffer exists
        bool m_restarting = false; // a level restart was announced; cleared by the next Update
        bool m_unloading = false;  // a level unload was announced; cleared by the next Update
        bool m_running = false;    // between Initialize and Shutdown
        IDirect3DVertexDeclaration9* m_declaration = nullptr; // vertex format 3, for the sprites
        std::unique_ptr<Container> m_ownContainer; // only when there is no factory to file it with
    };
}

namespace Engine
{
    // The particle manager, or null with the assertion "Particle Manager is currently unavailable".
    Particles::ParticleManager* GetParticleManager();
}
