#pragma once
// A particle system: one emitter with a fixed array of particles, on the abstract base of the
// three kinds (PointParticleSystem: short lines; QuadParticleSystem: untextured camera-facing
// quads; SpriteParticleSystem: textured camera-facing quads).
//
// A system takes its values from a named preset (ParticlePreset.h) or, when the preset is
// missing, from its kind's defaults. The particle manager owns every system once it is added
// (ParticleManager::AddSystem), sets Visible and the fade each update, and calls a visible
// system's Update once per drawn frame between its kind's BeginDraw and Draw. Update both steps
// the particles and appends their vertices to the shared draw buffer (ParticleDrawBuffer.h).
//
// Frame-stepped: lives, bursts, pulses and durations count updates; only motion uses the frame
// time the manager stores (ParticleShared.h). Velocities are units per second, angles radians
// (yaw about the vertical, 0 = +z, pi/2 = +x; pitch above the horizontal), colours 0 to 255.
//
// Other subsystems that made a system may write its position and set its Kill flag directly;
// the manager then finishes its life (emits no more, lets its particles run out, deletes it).

#include "Particles/Particle.h"
#include "Particles/SystemFlags.h"
#include "Particles/SystemId.h"

#include "Platform/Math.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Particles
{
    struct ParticlePreset;

    enum SystemType : int
    {
        PointType = 0,
        QuadType = 1,
        SpriteType = 2,
    };
    inline constexpr int SystemTypeCount = 3;

    // out := min + (max - min, taken as unsigned) x r, truncated; r from one rand() draw.
    void RandomRange(uint32_t& out, uint32_t min, uint32_t max);
    // a + (b - a) x r, one r for all four channels.
    Colour RandomColor(const Colour& a, const Colour& b);
    // A 32-bit alpha-red-green-blue colour: each channel truncated toward zero, low 8 bits kept.
    uint32_t PackColour(const Colour& c);

    class ParticleSystem
    {
    public:
        ParticleSystem(const ParticleSystem&) = delete;
        ParticleSystem& operator=(const ParticleSystem&) = delete;
        virtual ~ParticleSystem();

        // The kind's render states and camera basis; publishes its stride and bytes per particle.
        virtual void BeginDraw() = 0;
        // One step: emission, ageing, motion, and the vertices of every drawn particle.
        virtual void Update();
        // Draws count particles from the start of the shared buffer.
        virtual void Draw(int count) = 0;
        virtual void EndDraw() = 0;
        virtual bool Unused() { return false; } // nothing calls it
        virtual int GetType() const = 0;
        // Looks the stored preset up again and takes its values (all but the duration) and flags.
        virtual void ReloadPreset();
        // No live particles: live count 0, every slot free.
        virtual void KillParticles();

        // Re-centres the yaw and pitch ranges on the direction, keeping their widths; the
        // direction is normalised in place.
        void SetDirection(D3DXVECTOR3& direction);

        bool IsAllocated() const { return (m_flags & Allocated) != 0; }
        const Particle* GetParticles() const { return m_particles.get(); }

        // Fields, public as the owners write position and flags directly and tests read them.
        SystemId m_id = kNoSystem; // given by the manager's AddSystem
        D3DXVECTOR3 m_position;
        int m_emissionMin = 0, m_emissionMax = 0;
        int m_lifeMin = 0, m_lifeMax = 0;
        Colour m_startColourMin, m_startColourMax;
        Colour m_endColourMin, m_endColourMax;
        float m_startSizeMin = 0.0f, m_startSizeMax = 0.0f;
        float m_endSizeMin = 0.0f, m_endSizeMax = 0.0f;
        float m_yawMin = 0.0f, m_yawMax = 0.0f;
        float m_pitchMin = 0.0f, m_pitchMax = 0.0f;
        float m_speedMin = 0.0f, m_speedMax = 0.0f;
        uint32_t m_pulseOnMin = 0, m_pulseOnMax = 0;
        uint32_t m_pulseOffMin = 0, m_pulseOffMax = 0;
        uint32_t m_burstDelayMin = 0, m_burstDelayMax = 0;
        float m_dragMin = 0.0f, m_dragMax = 0.0f;
        D3DXVECTOR3 m_acceleration;
        D3DXVECTOR3 m_accelerationStep;   // acceleration x dt^2, recomputed by every Update
        D3DXVECTOR3 m_emitterVelocity;    // movement since the last Update, with InheritMotion
        D3DXVECTOR3 m_lastPosition;
        std::string m_presetName;         // set when the preset was found
        float m_fade = 0.0f;              // 0 to 1, written by the manager
        int m_maxParticles = 0;
        int m_liveCount = 0;
        uint32_t m_flags = 0;
        uint32_t m_duration = 0;          // updates left for a Timed system
        uint32_t m_burstCounter = 0;
        uint32_t m_pulseCounter = 0;

    protected:
        ParticleSystem(const D3DXVECTOR3& position, uint32_t flags, uint32_t duration);

        // The constructor's common steps: the preset or the kind's defaults, then the array.
        void Construct(const char* presetName);
        bool LoadPreset(const char* name);
        void CopyPreset(const ParticlePreset& preset);
        virtual void SetDefaults() = 0;
        bool AllocateParticles();

        void EmitParticle(Particle& particle);
        // The kind's part of an emission: drag and, for quads and sprites, the sizes.
        virtual void EmitShape(Particle& particle) = 0;
        virtual void StepParticle(Particle& particle) = 0;
        // Appends the particle's vertices to the shared draw buffer.
        virtual void PushParticle(const Particle& particle) = 0;
        // The defaults' Looping rule: a Timed or Looping request becomes Looping as well.
        void DefaultMode();

        D3DXVECTOR3 RandomDirection() const;
        // Quads and sprites: position and size step alike.
        void StepQuad(Particle& particle) const;
        void StepCommon(Particle& particle) const;

        std::unique_ptr<Particle[]> m_particles;
        const char* m_sourceName = "ParticleSystem"; // the kind's file, named by its assertions
    };

    // A random draw r = rand() / 32767 as a float.
    float RandomUnit();
    // Float to int truncated toward zero, saturating (and 0 for NaN) instead of undefined.
    int TruncateToInt(float value);
}
