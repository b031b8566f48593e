#pragma once
// The point kind: each particle is drawn as a short line from its previous to its current
// position (the rail sparks, the firework bursts). 2 vertices of 16 bytes (x, y, z, packed
// colour) per particle; defaults: 9000 particles.

#include "Particles/ParticleSystem.h"

namespace Particles
{
    class PointParticleSystem : public ParticleSystem
    {
    public:
        static constexpr uint32_t Stride = 16;
        static constexpr uint32_t BytesPerParticle = 32;

        PointParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName);
        // The direction is normalised in place.
        PointParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags, uint32_t duration,
                            const char* presetName);

        void BeginDraw() override;
        void Draw(int count) override;
        void EndDraw() override;
        int GetType() const override { return PointType; }

        // Draw the line from the previous position; without it each line has zero length.
        bool m_trail = true;

    protected:
        void SetDefaults() override;
        void EmitShape(Particle& particle) override;
        void StepParticle(Particle& particle) override;
        void PushParticle(const Particle& particle) override;
    };
}
