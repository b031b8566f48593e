/*
 * Turns each particle into four coloured corners around its position, spanned by a right and an up
 * vector taken from the camera. BeginDraw computes that basis once for the whole pass and keeps it
 * in the shared state, so it has to run before PushParticle builds corners from it. The basis,
 * corner and draw functions are free functions because the sprite kind uses them as well.
 */
#include "Particles/QuadParticleSystem.h"

#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleShared.h"
#include "Particles/ParticleVertices.h"

#include "Graphics/Camera.h"

#include "Platform/Direct3D.h"

namespace Particles
{
    // Example: a view of (0, 0, 1) gives L = (0, 0, -1), R = (-1, 0, 0) and U = (0, 1, 0). Pitched
    // 45 degrees, R and U both have length 0.71. Without a camera, or with a vertical view, R and
    // U are zero and each quad collapses to a point.
    void ComputeCameraBasis()
    {
        SharedState& s = Shared();
        const D3DXVECTOR3 view = s.camera ? s.camera->m_forward : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 L = -view;
        // (0, 1, 0) x L and L x R, written out: neither is normalised on purpose, so a camera
        // that pitches up or down sees the quads shrink with the horizontal part of its view.
        const D3DXVECTOR3 R(L.z, 0.0f, -L.x);
        const D3DXVECTOR3 U(L.y * R.z - L.z * R.y, L.z * R.x - L.x * R.z, L.x * R.y - L.y * R.x);
        s.basisLook = L;
        s.basisRight = R;
        s.basisUp = U;
    }

    // s is half an edge: with R and U of length 1, a size of 2 gives a quad 4 units wide. Corners
    // 0 and 3 are diagonal, as are 1 and 2.
    void QuadCorners(const D3DXVECTOR3& p, float s, D3DXVECTOR3 corners[4])
    {
        const D3DXVECTOR3& R = Shared().basisRight;
        const D3DXVECTOR3& U = Shared().basisUp;
        corners[0] = p + (U - R) * s;
        corners[1] = p + (U + R) * s;
        corners[2] = p - (U + R) * s;
        corners[3] = p + (R - U) * s;
    }

    QuadParticleSystem::QuadParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName)
        : ParticleSystem(position, flags, 0)
    {
        m_sourceName = "QuadParticleSystem";
        Construct(presetName);
    }

    QuadParticleSystem::QuadParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags,
                                           uint32_t duration, const char* presetName)
        : ParticleSystem(position, flags, duration)
    {
        m_sourceName = "QuadParticleSystem";
        // Runs before SetDirection, which needs the filled yaw and pitch ranges to keep their
        // widths.
        Construct(presetName);
        SetDirection(direction);
    }

    void QuadParticleSystem::SetDefaults()
    {
        DefaultMode();
        m_maxParticles = 500;
        m_emissionMin = 10;
        m_emissionMax = 100;
        m_lifeMin = 15;
        m_lifeMax = 200;
        m_speedMin = 0.25f;
        m_speedMax = 1.25f;
        m_yawMin = 0.0f;
        m_yawMax = 2.0f * D3DX_PI;
        // Pitch runs from 45 degrees to straight up with yaw all round, so the defaults rise in an
        // open cone.
        m_pitchMin = D3DX_PI / 4.0f;
        m_pitchMax = D3DX_PI / 2.0f;
        m_startColourMin = {255, 0, 102, 221};
        m_startColourMax = {255, 255, 204, 221};
        m_endColourMin = {0, 51, 136, 238};
        m_endColourMax = {0, 51, 255, 238};
        m_startSizeMin = 1.5f;
        m_startSizeMax = 2.0f;
        m_endSizeMin = 2.0f;
        m_endSizeMax = 2.5f;
        m_dragMin = 1.0f;
        m_dragMax = 1.0f;
        m_acceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    void QuadParticleSystem::EmitShape(Particle& p)
    {
        p.size = m_startSizeMin + (m_startSizeMax - m_startSizeMin) * RandomUnit();
        const float end = m_endSizeMin + (m_endSizeMax - m_endSizeMin) * RandomUnit();
        // The change per update that takes size to end over the whole life, so life must be set
        // before this call. From 1.5 to 2.5 in 100 updates is 0.01 each; a life of 0 gives 0
        // instead of a division by zero.
        p.sizeDelta = p.life > 0 ? (end - p.size) / static_cast<float>(p.life) : 0.0f;
        p.drag = m_dragMin + (m_dragMax - m_dragMin) * RandomUnit();
    }

    void QuadParticleSystem::PushParticle(const Particle& p)
    {
        D3DXVECTOR3 c[4];
        QuadCorners(p.position, p.size, c);
        const uint32_t colour = PackColour(p.colour);
        ColourVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {c[i].x, c[i].y, c[i].z, colour};
        PushVertices(quad, sizeof quad);
    }

    void DrawQuads(int count)
    {
        // Each quad is 4 vertices and 2 triangles, so a count of 10 draws 40 vertices as 20
        // triangles.
        if (IDirect3DDevice9* device = Shared().device)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4u * static_cast<UINT>(count), 0, 2u * static_cast<UINT>(count));
    }

    void QuadParticleSystem::BeginDraw()
    {
        if (IDirect3DDevice9* device = Shared().device)
        {
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        }
        // Needed without a device too, since PushParticle reads the basis whether or not anything
        // is drawn.
        ComputeCameraBasis();
        PublishFormat(Stride, BytesPerParticle);
    }

    void QuadParticleSystem::Draw(int count) { DrawQuads(count); }
    // Nothing is put back: the blend, depth-write and vertex format settings from BeginDraw stay
    // in force.
    void QuadParticleSystem::EndDraw() {}
}
