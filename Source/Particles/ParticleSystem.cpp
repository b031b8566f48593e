/*
 * Runs the emitting, ageing and per-slot stepping of a particle system over a fixed array of
 * particles. Construct comes first: it takes the emitter values from a preset or the defaults,
 * then allocates the array, without which Update does nothing. Each Update decides how many
 * particles to emit, lets burst and pulse hold them back, then makes one pass that fills free
 * slots, frees dead ones, and steps and pushes the rest. Frame time and pause come from Shared().
 */
#include "Particles/ParticleSystem.h"

#include "Particles/ParticlePreset.h"
#include "Particles/ParticleShared.h"

#include "Engine/Utilities.h"

#include "Platform/Assert.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

namespace Particles
{
    float RandomUnit() { return static_cast<float>(Platform::Rand() / 32767.0); }

    // Casting a float outside the int range is undefined in C++, so such values saturate, and NaN,
    // the one value unequal to itself, becomes 0.
    int TruncateToInt(float value)
    {
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0f)
            return std::numeric_limits<int>::max();
        if (value <= -2147483648.0f)
            return std::numeric_limits<int>::min();
        return static_cast<int>(value);
    }

    // Needs min <= max: the subtraction is unsigned and would wrap to a huge range. With 10, 20
    // and a draw of 0.55, 5.5 truncates to 5 and out is 15.
    void RandomRange(uint32_t& out, uint32_t min, uint32_t max)
    {
        const float scaled = static_cast<float>(max - min) * RandomUnit();
        // The float of a range near 2^32 rounds up to 2^32, which no unsigned holds.
        out = min + (scaled >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled));
    }

    Colour RandomColor(const Colour& a, const Colour& b)
    {
        const float r = RandomUnit();
        return a + (b - a) * r;
    }

    // Packs alpha into the top byte, then red, green, blue: 255, 128, 0, 64 gives 0xFF800040.
    // Channels wrap instead of clamping, so 256 becomes 0.
    uint32_t PackColour(const Colour& c)
    {
        const auto channel = [](float v) { return static_cast<uint32_t>(TruncateToInt(v)) & 0xFFu; };
        return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    }

    ParticleSystem::ParticleSystem(const D3DXVECTOR3& position, uint32_t flags, uint32_t duration)
        : m_position(position), m_lastPosition(position), m_flags(flags), m_duration(duration)
    {
    }

    ParticleSystem::~ParticleSystem() = default;

    // Values come first because AllocateParticles sizes the array from m_maxParticles. If
    // allocation fails, Allocated stays clear and Update returns at once.
    void ParticleSystem::Construct(const char* presetName)
    {
        if (!LoadPreset(presetName))
            SetDefaults();
        if (AllocateParticles())
            m_flags |= Allocated;
    }

    void ParticleSystem::CopyPreset(const ParticlePreset& p)
    {
        m_maxParticles = p.maxParticles;
        m_emissionMin = p.emissionMin;
        m_emissionMax = p.emissionMax;
        m_lifeMin = p.lifeMin;
        m_lifeMax = p.lifeMax;
        m_startColourMin = p.startColourMin;
        m_startColourMax = p.startColourMax;
        m_endColourMin = p.endColourMin;
        m_endColourMax = p.endColourMax;
        m_startSizeMin = p.startSizeMin;
        m_startSizeMax = p.startSizeMax;
        m_endSizeMin = p.endSizeMin;
        m_endSizeMax = p.endSizeMax;
        m_yawMin = p.yawMin;
        m_yawMax = p.yawMax;
        m_pitchMin = p.pitchMin;
        m_pitchMax = p.pitchMax;
        m_speedMin = p.speedMin;
        m_speedMax = p.speedMax;
        m_pulseOnMin = p.pulseOnMin;
        m_pulseOnMax = p.pulseOnMax;
        m_pulseOffMin = p.pulseOffMin;
        m_pulseOffMax = p.pulseOffMax;
        m_burstDelayMin = p.burstDelayMin;
        m_burstDelayMax = p.burstDelayMax;
        m_dragMin = p.dragMin;
        m_dragMax = p.dragMax;
        m_acceleration = p.acceleration;
    }

    bool ParticleSystem::LoadPreset(const char* name)
    {
        if (!name)
            return false;
        const auto found = FindPreset(name);
        if (found == Presets().end())
            return false;
        m_presetName = name;
        CopyPreset(found->second);
        m_duration = found->second.duration;
        // A mode the constructor asked for stands; the preset's burst and pulse always join.
        const uint32_t mode = Timed | Looping;
        // A system built Timed with a Looping and Burst preset ends up Timed and Burst; one built
        // without a mode takes all the preset's flags.
        m_flags |= (m_flags & mode) ? (found->second.flags & ~mode) : found->second.flags;
        return true;
    }

    void ParticleSystem::ReloadPreset()
    {
        const auto found = FindPreset(m_presetName);
        if (found == Presets().end())
            return;
        CopyPreset(found->second);
        m_flags |= found->second.flags;
        // The old array goes first, since AllocateParticles asserts that none is held.
        m_particles.reset();
        m_flags &= ~Allocated;
        m_liveCount = 0; // the new array holds no live particle
        if (AllocateParticles())
            m_flags |= Allocated;
    }

    void ParticleSystem::DefaultMode()
    {
        if (m_flags & (Timed | Looping))
            m_flags |= Looping;
    }

    bool ParticleSystem::AllocateParticles()
    {
        const Particle* particles = m_particles.get();
        CF_ASSERT_AT(particles == NULL && "buffer already allocated", m_sourceName, __LINE__);
        const int count = std::max(m_maxParticles, 0);
        m_particles.reset(new (std::nothrow) Particle[static_cast<size_t>(count)]);
        if (!m_particles)
        {
            CF_ASSERT_AT(0 && "couldn't allocate the memory for the particles", m_sourceName, __LINE__);
            return false;
        }
        return true;
    }

    void ParticleSystem::KillParticles()
    {
        m_liveCount = 0;
        if (!m_particles)
            return;
        // Covers the whole array, not just the faded cap that Update uses, so slots standing still
        // above the cap are freed too.
        for (int i = 0; i < m_maxParticles; ++i)
            m_particles[i].free = true;
    }

    // Re-aims the emission angles but keeps their spread, and normalises the caller's vector in
    // place. Yaw runs from +z towards +x: with yaw limits 0 and 1, direction (1, 0, 0) has yaw
    // 1.571 and the limits become 1.071 and 2.071.
    void ParticleSystem::SetDirection(D3DXVECTOR3& direction)
    {
        Engine::Normalize(direction, direction);
        const float yaw = (direction.x == 0.0f && direction.z == 0.0f) ? 0.0f : std::atan2(direction.x, direction.z);
        const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        const float pitch = direction.y == 0.0f ? 0.0f : std::atan2(direction.y, horizontal);

        const float yawHalf = std::fabs(m_yawMin - m_yawMax) / 2.0f;
        m_yawMin = yaw - yawHalf;
        m_yawMax = yaw + yawHalf;
        const float pitchHalf = std::fabs(m_pitchMin - m_pitchMax) / 2.0f;
        m_pitchMin = pitch - pitchHalf;
        m_pitchMax = pitch + pitchHalf;
    }

    // Uses the same angles as SetDirection and has length 1, so the speed in EmitParticle alone
    // sets how fast a particle starts.
    D3DXVECTOR3 ParticleSystem::RandomDirection() const
    {
        const float yaw = m_yawMin + (m_yawMax - m_yawMin) * RandomUnit();
        const float pitch = m_pitchMin + (m_pitchMax - m_pitchMin) * RandomUnit();
        const float c = std::cos(pitch);
        return D3DXVECTOR3(std::sin(yaw) * c, std::sin(pitch), std::cos(yaw) * c);
    }

    // Leaves m_liveCount alone, as Update has already added the new particles. EmitShape runs
    // last, so it can use the life chosen here and replace the zero sizeDelta.
    void ParticleSystem::EmitParticle(Particle& p)
    {
        p.free = false;
        p.life = m_lifeMin + TruncateToInt(static_cast<float>(m_lifeMax - m_lifeMin) * RandomUnit());
        p.position = m_position;
        p.previousPosition = m_position;
        const float speed = m_speedMin + (m_speedMax - m_speedMin) * RandomUnit();
        p.velocity = RandomDirection() * speed;
        p.colour = RandomColor(m_startColourMin, m_startColourMax);
        p.previousColour = p.colour;
        // The end colour is kept only as a step per update: alpha 200 to 100 over a life of 50
        // gives -2.
        const Colour end = RandomColor(m_endColourMin, m_endColourMax);
        // A particle of life 0 dies at its next visit undrawn; its deltas stay 0 rather than infinite.
        p.colourDelta = p.life > 0 ? (end - p.colour) * (1.0f / static_cast<float>(p.life)) : Colour{};
        p.sizeDelta = 0.0f;
        EmitShape(p);
    }

    void ParticleSystem::StepCommon(Particle& p) const
    {
        p.velocity = (p.velocity + m_accelerationStep) * p.drag;
        p.previousColour = p.colour;
        p.colour = p.colour + p.colourDelta;
        p.life -= 1;
    }

    void ParticleSystem::StepQuad(Particle& p) const
    {
        p.previousPosition = p.position;
        // Moves with the velocity from before StepCommon changes it. m_emitterVelocity is the
        // emitter's shift since the last Update, not a rate per second, so it is not multiplied by
        // frameTime.
        p.position = p.position + p.velocity * Shared().frameTime + m_emitterVelocity;
        StepCommon(p);
        p.size += p.sizeDelta;
    }

    void ParticleSystem::Update()
    {
        if (!(m_flags & Allocated))
            return;
        const SharedState& shared = Shared();

        // The cap never leaves the array, whatever the fade holds.
        int cap = (m_flags & NoFade) ? m_maxParticles : TruncateToInt(static_cast<float>(m_maxParticles) * m_fade + 0.5f);
        cap = std::clamp(cap, 0, std::max(m_maxParticles, 0));

        // In 64 bits: emission values near the int range must not wrap before the cap clamps them.
        const int64_t hi = TruncateToInt(static_cast<float>(m_emissionMax) * m_fade + 0.5f);
        // With limits 10 and 20 and fade 0.5, hi is 10 and lo is 5; a draw of 0.5 adds 2, so 7 are
        // wanted.
        const int64_t lo = TruncateToInt(static_cast<float>(m_emissionMin) * m_fade);
        const float r = RandomUnit();
        int64_t wanted = lo + TruncateToInt(r * static_cast<float>(hi - lo));
        // Live particles in slots above a shrunken cap still count, though the loop below skips
        // them: 80 live with a cap of 50 gives -30, held at 0.
        if (int64_t(m_liveCount) + wanted >= cap)
            wanted = std::max(int64_t(cap) - m_liveCount, int64_t(0));
        int n = static_cast<int>(std::max(wanted, int64_t(0)));
        if ((m_flags & Dying) || shared.paused)
            n = 0;

        if (m_flags & Burst)
        {
            // The update that finds 0 may emit and draws the next delay; a delay of 3 then
            // silences three updates.
            if (m_burstCounter == 0)
                RandomRange(m_burstCounter, m_burstDelayMin, m_burstDelayMax);
            else
            {
                n = 0;
                --m_burstCounter;
            }
        }

        if (m_flags & Pulse)
        {
            // The switching update still belongs to the old phase: a counter of 4 means five
            // updates that may emit here, or five silent ones in the off branch.
            if (m_flags & PulseOn)
            {
                if (m_pulseCounter == 0)
                {
                    m_flags &= ~PulseOn;
                    RandomRange(m_pulseCounter, m_pulseOffMin, m_pulseOffMax);
                }
                else
                    --m_pulseCounter;
            }
            else
            {
                n = 0;
                if (m_pulseCounter == 0)
                {
                    m_flags |= PulseOn;
                    RandomRange(m_pulseCounter, m_pulseOnMin, m_pulseOnMax);
                }
                else
                    --m_pulseCounter;
            }
        }

        const float dt = shared.frameTime;
        m_accelerationStep = m_acceleration * (dt * dt);
        m_emitterVelocity = (m_flags & InheritMotion) ? m_position - m_lastPosition : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_lastPosition = m_position;

        m_liveCount += n;
        for (int i = 0; i < cap; ++i)
        {
            Particle& p = m_particles[i];
            if (p.free)
            {
                // A particle emitted here is first stepped and pushed by the next Update, and a
                // slot freed below is not refilled before then.
                if (n > 0)
                {
                    EmitParticle(p);
                    --n;
                }
                continue;
            }
            // A particle emitted with life 3 is pushed at 2, 1 and 0, then freed on the fourth
            // visit. While paused none is freed, and each is pushed unchanged.
            if (p.life <= 0 && !shared.paused)
            {
                p.free = true;
                --m_liveCount;
                continue;
            }
            if (!shared.paused)
                StepParticle(p);
            PushParticle(p);
        }
        // Counted above but found no free slot: the live count stays the number of live particles.
        m_liveCount -= n;
    }
}
