#pragma once
// What game logic asks of the particle manager (Logic/Services.h): point systems it makes,
// moves, turns and kills. Header-only on purpose: only the engine object, which links both,
// includes it and installs it, so the particle library does not link game logic.
//
// The manager owns a system from AddSystem on and may delete it once it is killed (or, for
// systems of components, on a level change); every call here first asks the manager whether the
// system is still there, so a handle game logic kept too long touches nothing.

#include "Particles/ParticleManager.h"
#include "Particles/PointParticleSystem.h"

#include "Logic/Services.h"

namespace Particles
{
    class LogicParticleService : public Logic::IParticleService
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

        void SetPosition(PointParticleSystem* system, const D3DXVECTOR3& position) override
        {
            if (Alive(system))
                system->m_position = position;
        }

        void SetDirection(PointParticleSystem* system, const D3DXVECTOR3& direction) override
        {
            if (!Alive(system))
                return;
            D3DXVECTOR3 own = direction;
            system->SetDirection(own);
        }

        void Kill(PointParticleSystem* system) override
        {
            if (Alive(system))
                system->m_flags |= Particles::Kill;
        }

    private:
        static bool Alive(const ParticleSystem* system)
        {
            const ParticleManager* manager = Engine::g_particleManager ? Engine::GetParticleManager() : nullptr;
            return manager && manager->IsSystemAlive(system);
        }
    };
}
