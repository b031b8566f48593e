#pragma once
// The sprite kind: camera-facing quads textured with one picture that every sprite system
// shares ("musicparticle.png" in the textures folder, loaded by the first sprite constructor).
// 4 vertices of vertex format 3 (36 bytes: x, y, z, colour, normal, u, v) per particle, drawn
// opaque white so the picture shows as it is; defaults: 100 particles, bursts.

#include "Particles/ParticleSystem.h"

class IDirect3DTexture9;

namespace Particles
{
    class SpriteParticleSystem : public ParticleSystem
    {
    public:
        static constexpr uint32_t Stride = 36;
        static constexpr uint32_t BytesPerParticle = 144;

        SpriteParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName);
        // The direction is normalised in place.
        SpriteParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags, const char* presetName);

        void BeginDraw() override;
        void Draw(int count) override;
        void EndDraw() override;
        int GetType() const override { return SpriteType; }

        // The shared picture, or null until a sprite system loaded it (or when it failed to load).
        static IDirect3DTexture9* GetTexture();
        static void ReleaseTexture();

    protected:
        void SetDefaults() override;
        void EmitShape(Particle& particle) override;
        void StepParticle(Particle& particle) override { StepQuad(particle); }
        void PushParticle(const Particle& particle) override;

    private:
        static void LoadTexture();
    };
}
