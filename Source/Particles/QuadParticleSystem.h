#pragma once
// The quad kind: untextured quads that face the camera (the falling platforms, the rising
// rockets). 4 vertices of 16 bytes (x, y, z, packed colour) per particle, joined by the shared
// index buffer; defaults: 500 particles.

#include "Particles/ParticleSystem.h"

namespace Particles
{
    class QuadParticleSystem : public ParticleSystem
    {
    public:
        static constexpr uint32_t Stride = 16;
        static constexpr uint32_t BytesPerParticle = 64;

        QuadParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName);
        // The direction is normalised in place.
        QuadParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags, uint32_t duration,
                           const char* presetName);

        void BeginDraw() override;
        void Draw(int count) override;
        void EndDraw() override;
        int GetType() const override { return QuadType; }

    protected:
        void SetDefaults() override;
        void EmitShape(Particle& particle) override;
        void StepParticle(Particle& particle) override { StepQuad(particle); }
        void PushParticle(const Particle& particle) override;
    };

    // The camera basis of the quad and sprite kinds from the active camera's view direction:
    // L = -view, R = (0, 1, 0) x L = (L.z, 0, -L.x), U = L x R; written to the shared state.
    void ComputeCameraBasis();

    // The four corners of a camera-facing quad, in the order the index buffer joins them:
    // p + s(U - R), p + s(U + R), p - s(U + R), p + s(R - U).
    void QuadCorners(const D3DXVECTOR3& p, float s, D3DXVECTOR3 corners[4]);

    // count quads from the start of the shared buffers, as one indexed triangle list.
    void DrawQuads(int count);
}
