#pragma once
// What the behaviours of game logic ask of the particle manager (Logic/BehaviourServices.h): the
// quad systems they make, move and kill (a falling platform's dust). Header-only, like
// LogicParticleService.h: only the engine object, which links both, includes it and installs it.
//
// The manager owns a system from AddSystem on and may delete it once it is killed (or on a level
// change); the behaviour asks IsAlive before it uses a handle, and every call here asks again.

#include "Particles/ParticleManager.h"
#include "Particles/QuadParticleSystem.h"

#include "Logic/BehaviourServices.h"

namespace Particles
{
    class LogicQuadParticleService : public Logic::IQuadParticleService
    {
    public:
        QuadParticleSystem* AddQuadSystem(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t flags,
                                          uint32_t duration, const char* preset) override
        {
            ParticleManager* manager = Engine::GetParticleManager();
            if (!manager)
                return nullptr;
            D3DXVECTOR3 own = direction; // the constructor normalises its argument in place
            auto* system = new QuadParticleSystem(position, own, flags, duration, preset);
            manager->AddSystem(system);
            return system;
        }

        bool IsAlive(QuadParticleSystem* system) override
        {
            const ParticleManager* manager = Engine::g_particleManager ? Engine::GetParticleManager() : nullptr;
            return system && manager && manager->IsSystemAlive(system);
        }

        void SetPosition(QuadParticleSystem* system, const D3DXVECTOR3& position) override
        {
            if (IsAlive(system))
                system->m_position = position;
        }

        void Kill(QuadParticleSystem* system) override
        {
            if (IsAlive(system))
                system->m_flags |= Particles::Kill;
        }
    };
}
