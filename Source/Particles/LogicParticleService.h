#pragma once
// What game logic asks of the particle manager (Logic/Services.h): the point systems the player
// makes, moves, turns and kills, and the quad systems the behaviours make, move and kill (a
// falling platform's dust). Header-only on purpose: only the engine object, which links both,
// includes it and installs it, so the particle library does not link game logic.
//
// The manager owns a system from AddSystem on and may delete it once it is killed (or, for
// systems of components, on a level change). Game logic keeps a system's id, not its address:
// every call here looks the id up first, so a handle kept too long touches nothing, not even a new
// system that took the old one's address.

#include "Particles/ParticleManager.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"

#include "Logic/Services.h"

namespace Particles
{
    class LogicParticleService : public Logic::IParticleService, public Logic::IQuadParticleService
    {
    public:
        SystemId AddPointSystem(const D3DXVECTOR3& position, const D3DXVECTOR3* direction, uint32_t flags, uint32_t duration,
                                const char* preset) override
        {
            ParticleManager* manager = Engine::GetParticleManager();
            if (!manager)
                return kNoSystem;
            PointParticleSystem* system = nullptr;
            if (direction)
            {
                D3DXVECTOR3 own = *direction; // the constructor normalises its argument in place
                system = new PointParticleSystem(position, own, flags, duration, preset);
            }
            else
                system = new PointParticleSystem(position, flags, preset);
            manager->AddSystem(system);
            return system->m_id;
        }

        SystemId AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t flags, uint32_t duration,
                               const char* preset) override
        {
            ParticleManager* manager = Engine::GetParticleManager();
            if (!manager)
                return kNoSystem;
            D3DXVECTOR3 own = direction;
            auto* system = new QuadParticleSystem(position, own, flags, duration, preset);
            manager->AddSystem(system);
            return system->m_id;
        }

        bool IsAlive(SystemId system) override { return Find(system) != nullptr; }

        // For point and quad systems alike.
        void SetPosition(SystemId id, const D3DXVECTOR3& position) override
        {
            if (ParticleSystem* system = Find(id))
                system->m_position = position;
        }

        void SetDirection(SystemId id, const D3DXVECTOR3& direction) override
        {
            if (ParticleSystem* system = Find(id))
            {
                D3DXVECTOR3 own = direction;
                system->SetDirection(own);
            }
        }

        void Kill(SystemId id) override
        {
            if (ParticleSystem* system = Find(id))
                system->m_flags |= Particles::Kill;
        }

    private:
        static ParticleSystem* Find(SystemId id)
        {
            const ParticleManager* manager = Engine::g_particleManager ? Engine::GetParticleManager() : nullptr;
            return manager ? manager->FindSystem(id) : nullptr;
        }
    };
}
