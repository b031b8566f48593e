#pragma once
// What game logic asks of the particle manager (Logic/Services.h): the point systems the player
// makes, moves, turns and kills, and the quad systems the behaviours make, move and kill (a
// falling platform's dust). Header-only on purpose: only the engine object, which links both,
// includes it and installs it, so the particle library does not link game logic.
//
// The manager owns a system from AddSystem on and may delete it once it is killed (or, for
// systems of components, on a level change); every call here first asks the manager whether the
// system is still there, so a handle game logic kept too long touches nothing.

#include "Particles/ParticleManager.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"

#include "Logic/Services.h"

namespace Particles
{
    class LogicParticleService : public Logic::IParticleService, public Logic::IQuadParticleService
    {
    public:
        PointParticleSystem* AddPointSystem(const D3DXVECTOR3& position, const D3DXVECTOR3* direction, uint32_t flags,
                                            uint32_t duration, const char* preset) override
        {
            ParticleManager* manager = Engine::GetParticleManager();
            if (!manager)
                return nullptr;
            PointParticleSystem* system = nullptr;
            if (direction)
            {
                D3DXVECTOR3 own = *direction; // the constructor normalises its argument in place
                system = new PointParticleSystem(position, own, flags, duration, preset);
            }
            else
                system = new PointParticleSystem(position, flags, preset);
            manager->AddSystem(system);
            return system;
        }

        QuadParticleSystem* AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t flags,
                                          uint32_t duration, const char* preset) override
        {
            ParticleManager* manager = Engine::GetParticleManager();
            if (!manager)
                return nullptr;
            D3DXVECTOR3 own = direction;
            auto* system = new QuadParticleSystem(position, own, flags, duration, preset);
            manager->AddSystem(system);
            return system;
        }

        bool IsAlive(QuadParticleSystem* system) override { return Alive(system); }

        void SetPosition(PointParticleSystem* system, const D3DXVECTOR3& position) override { Move(system, position); }
        void SetPosition(QuadParticleSystem* system, const D3DXVECTOR3& position) override { Move(system, position); }

        void SetDirection(PointParticleSystem* system, const D3DXVECTOR3& direction) override
        {
            if (!Alive(system))
                return;
            D3DXVECTOR3 own = direction;
            system->SetDirection(own);
        }

        void Kill(PointParticleSystem* system) override { KillSystem(system); }
        void Kill(QuadParticleSystem* system) override { KillSystem(system); }

    private:
        static bool Alive(const ParticleSystem* system)
        {
            const ParticleManager* manager = Engine::g_particleManager ? Engine::GetParticleManager() : nullptr;
            return system && manager && manager->IsSystemAlive(system);
        }

        static void Move(ParticleSystem* system, const D3DXVECTOR3& position)
        {
            if (Alive(system))
                system->m_position = position;
        }

        static void KillSystem(ParticleSystem* system)
        {
            if (Alive(system))
                system->m_flags |= Particles::Kill;
        }
    };
}
