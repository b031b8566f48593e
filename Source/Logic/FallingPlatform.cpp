/*
 * Runs the platform as a state machine in which each motion is an order given through MoveTo, and
 * m_moving turning false shows that the order is done. Update moves the particle system along
 * first and then calls the handler of the current state: UpdateIdle leads to Shake, UpdateShake to
 * Moving, and UpdateFallen back to Idle if the platform respawns. The bob and the return are aimed
 * from m_home, the shake from m_base, and m_bobUp holds the side of the next step for both bob and
 * shake.
 */
#include "Logic/FallingPlatform.h"

#include "Logic/BodyFacts.h"
#include "Logic/Movement.h"
#include "Logic/Services.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Platform/Random.h"

namespace Logic
{
    void FallingPlatform::Deserialize(ZReader& reader)
    {
        int32_t respawns = 0;
        reader.Read(m_shakeTime);
        reader.Read(m_fallSpeed);
        reader.Read(respawns);
        m_respawns = respawns != 0;
        // The factory reads an object's transform before its components.
        if (Engine::Object* owner = Owner())
            m_home = owner->m_position;
    }

    void FallingPlatform::Initialize()
    {
        m_bobUp = Platform::Rand() % 2 != 0;
        if (m_particles == Particles::kNoSystem)
            MakeParticles(kInitialDuration);
        if (Engine::Object* owner = Owner())
            m_base = owner->m_position;
        if (Movement* movement = OwnMovement())
            movement->m_arriveDistanceSq = kArriveDistanceSq;
    }

    void FallingPlatform::Shutdown() { KillParticles(); }

    void FallingPlatform::Reset()
    {
        m_timer = 0.0f;
        m_state = AgentState::Idle;
        if (m_particles == Particles::kNoSystem)
            MakeParticles(kResetDuration);
    }

    void FallingPlatform::Update(float dt)
    {
        Engine::Object* owner = Owner();
        if (!owner)
            return;
        if (m_particles != Particles::kNoSystem)
        {
            IQuadParticleService* quads = GetServices().quads;
            if (quads && quads->IsAlive(m_particles))
                quads->SetPosition(m_particles, owner->m_position);
        }
        // The handlers below use the movement component and the owner without testing them and
        // rely on the checks made here.
        if (!OwnMovement())
            return;
        switch (m_state)
        {
        case AgentState::Idle:
            UpdateIdle();
            break;
        case AgentState::Shake:
            UpdateShake(dt);
            break;
        case AgentState::Moving:
            UpdateFallen();
            break;
        default:
            break;
        }
    }

    void FallingPlatform::UpdateIdle()
    {
        Engine::Object* owner = Owner();
        Movement* movement = OwnMovement();
        // Only 1 starts the shake; the 2 that game logic sets for the player's trigger box does
        // not.
        if (TriggerValue() == 1)
        {
            m_state = AgentState::Shake;
            PlaySound(AgentState::Shake);
            // Dropping the unfinished bob step lets UpdateShake give its first order without
            // waiting for the arrival.
            movement->m_moving = false;
            m_base = owner->m_position;
            return;
        }
        if (movement->m_moving)
            return;
        // One bob step: from one side of home to the other.
        const float h = HalfWidth();
        const D3DXVECTOR3 d = m_bobUp ? owner->m_up : -owner->m_up;
        m_bobUp = !m_bobUp;
        movement->MoveTo(m_home + d * h * kBobReach, d * h * kBobSpeed);
    }

    void FallingPlatform::UpdateShake(float dt)
    {
        Engine::Object* owner = Owner();
        Movement* movement = OwnMovement();
        // The time runs on during a step: with m_shakeTime 1 and dt 0.25, four updates shake and
        // the fifth starts the fall.
        if (m_timer < m_shakeTime)
        {
            m_timer += dt;
            if (movement->m_moving)
                return;
            // One shake step, sideways to the right axis and back.
            const float h = HalfWidth();
            const D3DXVECTOR3 s = m_bobUp ? Engine::Cross(owner->m_right, owner->m_up) : Engine::Cross(owner->m_up, owner->m_right);
            m_bobUp = !m_bobUp;
            movement->MoveTo(m_base + s * h * kShakeReach, s * h * kShakeSpeed);
            return;
        }
        m_timer = 0.0f;
        m_state = AgentState::Moving;
        const D3DXVECTOR3 p = owner->m_position;
        // The fall ends at height 0: from y = 30 the vector (0, -30, 0) becomes (0, -1, 0) and is
        // scaled by the fall speed.
        D3DXVECTOR3 down(0.0f, -p.y, 0.0f);
        Engine::Normalize(down, down);
        movement->MoveTo(D3DXVECTOR3(p.x, 0.0f, p.z), down * m_fallSpeed);
        KillParticles();
    }

    void FallingPlatform::UpdateFallen()
    {
        Movement* movement = OwnMovement();
        if (!m_respawns || movement->m_moving)
            return; // still falling, or down for good
        // A zero velocity makes MoveTo head straight for the target at its default speed. Idle can
        // be set at once, as UpdateIdle gives no bob step until m_moving ends.
        movement->MoveTo(m_home, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        m_state = AgentState::Idle;
        if (m_particles == Particles::kNoSystem)
            MakeParticles(kReturnDuration);
    }

    float FallingPlatform::HalfWidth() const
    {
        Engine::Object* owner = Owner();
        return owner ? ReadBody(*owner).halfExtents.x : 0.0f;
    }

    // Callers test for kNoSystem first, since a second system would overwrite the only handle to
    // the first. Without the service the handle stays kNoSystem.
    void FallingPlatform::MakeParticles(uint32_t duration)
    {
        IQuadParticleService* quads = GetServices().quads;
        Engine::Object* owner = Owner();
        if (quads && owner)
            m_particles = quads->AddQuadSystem(owner->m_position, D3DXVECTOR3(0.0f, -10.0f, 0.0f), kParticleFlags, duration, kPreset);
    }

    void FallingPlatform::KillParticles()
    {
        // The manager may have deleted the system already: only a live one is touched.
        IQuadParticleService* quads = GetServices().quads;
        if (m_particles != Particles::kNoSystem && quads && quads->IsAlive(m_particles))
            quads->Kill(m_particles);
        m_particles = Particles::kNoSystem;
    }
}
