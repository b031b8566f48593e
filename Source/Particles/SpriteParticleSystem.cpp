/*
 * Draws particles as textured quads turned to the camera, with one picture shared by all sprite
 * systems through a single pointer. A constructor loads the picture if none is held, then takes
 * preset or default values. BeginDraw sets the device state, camera basis and vertex format;
 * PushParticle needs that basis for each particle it appends; Draw issues the quads and EndDraw
 * puts the alpha test back. BeginDraw, EndDraw and loading leave the device alone while the shared
 * pointer is null.
 */
#include "Particles/SpriteParticleSystem.h"

#include "Particles/ParticleDevice.h"
#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleShared.h"
#include "Particles/ParticleVertices.h"
#include "Particles/QuadParticleSystem.h"

#include "Graphics/Vertex.h"

#include "Engine/Globals.h"

#include "Platform/D3DX.h"
#include "Platform/Direct3D.h"
#include "Platform/SavedRenderStates.h"

namespace Particles
{
    namespace
    {
        IDirect3DTexture9* g_texture = nullptr;
        // The alpha test as the frame had it before the sprites changed it.
        SavedRenderStates<3> g_savedAlphaTest{{D3DRS_ALPHAFUNC, D3DRS_ALPHAREF, D3DRS_ALPHATESTENABLE},
                                              {D3DCMP_ALWAYS, 0, FALSE}};
    }

    IDirect3DTexture9* SpriteParticleSystem::GetTexture() { return g_texture; }

    SpriteParticleSystem::SpriteParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName)
        : ParticleSystem(position, flags, 0)
    {
        m_sourceName = "SpriteParticleSystem";
        if (!g_texture)
            LoadTexture();
        Construct(presetName);
    }

    SpriteParticleSystem::SpriteParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags,
                                               const char* presetName)
        : ParticleSystem(position, flags, 0)
    {
        m_sourceName = "SpriteParticleSystem";
        if (!g_texture)
            LoadTexture();
        Construct(presetName);
        // Must follow Construct, which fills the yaw and pitch ranges that this re-centres. The
        // default yaw range is a full turn wide, so with the defaults the direction in effect
        // steers only the pitch, a range pi/2 wide.
        SetDirection(direction);
    }

    void SpriteParticleSystem::SetDefaults()
    {
        DefaultMode();
        m_flags |= Burst;
        m_maxParticles = 100;
        m_emissionMin = 1;
        m_emissionMax = 2;
        m_lifeMin = 1200;
        m_lifeMax = 1200;
        m_speedMin = 1.0f;
        m_speedMax = 1.5f;
        m_yawMin = 0.0f;
        m_yawMax = 2.0f * D3DX_PI;
        m_pitchMin = D3DX_PI / 6.0f;
        m_pitchMax = 2.0f * D3DX_PI / 3.0f;
        m_startColourMin = {255, 0, 102, 221};
        m_startColourMax = {255, 255, 204, 221};
        m_endColourMin = {0, 51, 136, 238};
        m_endColourMax = {0, 51, 255, 238};
        m_startSizeMin = 5.0f;
        m_startSizeMax = 10.0f;
        m_endSizeMin = 15.0f;
        m_endSizeMax = 60.0f;
        m_dragMin = 1.0f;
        m_dragMax = 1.0f;
        m_acceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_burstDelayMin = 20;
        m_burstDelayMax = 60;
        m_pulseOnMin = m_pulseOnMax = 60;
        m_pulseOffMin = m_pulseOffMax = 60;
    }

    void SpriteParticleSystem::EmitShape(Particle& p)
    {
        p.drag = m_dragMin + (m_dragMax - m_dragMin) * RandomUnit();
        p.size = m_startSizeMin + (m_startSizeMax - m_startSizeMin) * RandomUnit();
        const float end = m_endSizeMin + (m_endSizeMax - m_endSizeMin) * RandomUnit();
        // Reads p.life, so the life must be set before this call. Going from size 6 to 30 over a
        // life of 1200 adds 24 / 1200 = 0.02 per update; a life of 0 gets no growth instead of a
        // division by zero.
        p.sizeDelta = p.life > 0 ? (end - p.size) / static_cast<float>(p.life) : 0.0f;
    }

    void SpriteParticleSystem::PushParticle(const Particle& p)
    {
        // The rows follow the corner order of QuadCorners: its first corner, p + s(U - R), takes
        // u, v = 0, 0, so the picture's top edge lies toward U. Reordering one without the other
        // would twist or mirror the picture.
        static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        D3DXVECTOR3 c[4];
        QuadCorners(p.position, p.size, c);
        const D3DXVECTOR3& n = Shared().basisLook;
        SpriteVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {c[i].x, c[i].y, c[i].z, 0xFFFFFFFFu, n.x, n.y, n.z, uv[i][0], uv[i][1]};
        PushVertices(quad, sizeof quad);
    }

    void SpriteParticleSystem::BeginDraw()
    {
        if (IDirect3DDevice9* device = Shared().device)
        {
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            // Save has to come before the three alpha-test changes, or EndDraw would restore the
            // sprites' own values. The test with reference 1 drops only pixels of alpha 0.
            g_savedAlphaTest.Save(device);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            device->SetRenderState(D3DRS_ALPHAREF, 1);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetTexture(0, g_texture);
            device->SetVertexDeclaration(SharedVertexDeclaration(SpriteVertexFormat));
        }
        // Outside the device check, so the basis and the format are set even when there is no
        // device.
        ComputeCameraBasis();
        PublishFormat(Stride, BytesPerParticle);
    }

    void SpriteParticleSystem::Draw(int count) { DrawQuads(count); }

    void SpriteParticleSystem::EndDraw()
    {
        if (IDirect3DDevice9* device = Shared().device)
        {
            device->SetTexture(0, nullptr);
            g_savedAlphaTest.Restore(device);
        }
    }

    void SpriteParticleSystem::LoadTexture()
    {
        // A picture that does not load leaves the sprites untextured; the next sprite tries again.
        if (IDirect3DDevice9* device = Shared().device)
            D3DXCreateTextureFromFile(device, (Engine::GetTexturesFolder() + "musicparticle.png").c_str(), &g_texture);
    }

    void SpriteParticleSystem::ReleaseTexture()
    {
        if (g_texture)
            g_texture->Release();
        // Cleared so that the next sprite constructor loads the picture again and GetTexture
        // cannot hand out a released pointer.
        g_texture = nullptr;
    }
}
