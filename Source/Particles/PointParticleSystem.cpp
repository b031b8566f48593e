/*
 * Feeds the shared draw buffer with one additive line per particle, from where it was at the
 * previous step to where it is now. A constructor fills the ranges through Construct; each
 * emission then draws its drag here, and each step moves the particle and pushes two vertices.
 * BeginDraw has to run before those pushes, as it publishes the stride and bytes per particle, and
 * Draw then issues one line per particle.
 */
#include "Particles/PointParticleSystem.h"

#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleShared.h"
#include "Particles/ParticleVertices.h"

#include "Platform/Direct3D.h"

namespace Particles
{
    PointParticleSystem::PointParticleSystem(const D3DXVECTOR3& position, uint32_t flags, const char* presetName)
        : ParticleSystem(position, flags, 0)
    {
        m_sourceName = "PointParticleSystem";
        // Called from this body and not from the base constructor, where a virtual call to
        // SetDefaults would not yet reach this class.
        Construct(presetName);
    }

    PointParticleSystem::PointParticleSystem(const D3DXVECTOR3& position, D3DXVECTOR3& direction, uint32_t flags,
                                             uint32_t duration, const char* presetName)
        : ParticleSystem(position, flags, duration)
    {
        m_sourceName = "PointParticleSystem";
        Construct(presetName);
        // Must follow Construct: it re-centres the yaw and pitch ranges that Construct has just
        // filled.
        SetDirection(direction);
    }

    void PointParticleSystem::SetDefaults()
    {
        DefaultMode();
        m_maxParticles = 9000;
        m_emissionMin = 80;
        m_emissionMax = 300;
        m_lifeMin = 40;
        m_lifeMax = 60;
        m_speedMin = 1.0f;
        m_speedMax = 2.0f;
        // The defaults spray a narrow cone around +z: 15 degrees to either side and about 8
        // degrees up or down.
        m_yawMin = -D3DX_PI / 12.0f;
        m_yawMax = D3DX_PI / 12.0f;
        m_pitchMin = -D3DX_PI / 22.0f;
        m_pitchMax = D3DX_PI / 22.0f;
        m_startColourMin = {170, 255, 136, 0};
        m_startColourMax = {255, 255, 136, 0};
        m_endColourMin = {170, 255, 102, 0};
        m_endColourMax = {170, 255, 0, 0};
        m_dragMin = 1.0f;
        m_dragMax = 1.0f;
        m_acceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_trail = true;
    }

    void PointParticleSystem::EmitShape(Particle& p)
    {
        p.drag = m_dragMin + (m_dragMax - m_dragMin) * RandomUnit();
    }

    void PointParticleSystem::StepParticle(Particle& p)
    {
        // Taken before position is overwritten. The emitter's movement is added to both ends, so
        // the line shows only the particle's own motion and does not stretch when the emitter
        // moves.
        p.previousPosition = p.position + m_emitterVelocity;
        p.position = p.position + p.velocity * Shared().frameTime + m_emitterVelocity;
        StepCommon(p);
    }

    void PointParticleSystem::PushParticle(const Particle& p)
    {
        ColourVertex line[2];
        line[0] = {p.position.x, p.position.y, p.position.z, PackColour(p.colour)};
        // The tail keeps the previous colour's red, green and blue but has a fixed alpha of 0x33,
        // 51 of 255, so the line fades to a fifth towards its tail whatever the particle's own
        // alpha.
        if (m_trail)
            line[1] = {p.previousPosition.x, p.previousPosition.y, p.previousPosition.z,
                       0x33000000u | (PackColour(p.previousColour) & 0x00FFFFFFu)};
        else
            line[1] = line[0];
        PushVertices(line, sizeof line);
    }

    void PointParticleSystem::BeginDraw()
    {
        if (IDirect3DDevice9* device = Shared().device)
        {
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        }
        // Outside the device test, so the format is published even when there is no device.
        PublishFormat(Stride, BytesPerParticle);
    }

    void PointParticleSystem::Draw(int count)
    {
        if (IDirect3DDevice9* device = Shared().device)
            device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(count));
    }

    void PointParticleSystem::EndDraw()
    {
        if (IDirect3DDevice9* device = Shared().device)
            device->SetFVF(0);
    }
}
