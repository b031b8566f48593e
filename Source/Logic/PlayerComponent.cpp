/*
 * Runs the player in a fixed order in each update: ground, input, state, model, sounds.
 * UpdateGround ends an old jump from the contact count before ApplyInput may start a new one, and
 * UpdateState then picks the state from the jump flag, the contacts and the velocity. UpdateModel
 * and UpdateSounds act on the result. States written by Rail and RideableWall have to be in place
 * before Update, since ApplyInput and UpdateState both test them.
 */
#include "Logic/PlayerComponent.h"

#include "Logic/AgentState.h"
#include "Logic/BodyFacts.h"
#include "Logic/PlayerInput.h"
#include "Logic/Services.h"

#include "Graphics/CameraMan.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"
#include "Engine/FileRW.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Logic
{
    namespace
    {
        constexpr uint32_t kSparkFlags = 12; // looping and inherit-motion
        constexpr uint32_t kSparkDuration = 23232;
        constexpr const char* kSparkPreset = "rail_sparks";
        constexpr float kSparkTilt = 0.2048864f;   // the sprays rise a little behind the player
        constexpr float kSparkSpread = 0.4487989f; // and fan out to either side
        constexpr float kMovingSpeedSq = 1024.0f;  // speed 32
        constexpr float kStepSoundSpeed = 50.5f;
        constexpr float kHalfPi = 1.5707964f;
    }

    void PlayerComponent::Initialize()
    {
        m_speedRamp = 0.0f;
        m_owner->m_hasInput = true;
        m_sparks[0] = m_sparks[1] = Particles::kNoSystem;
    }

    void PlayerComponent::Deserialize(ZReader& reader)
    {
        reader.Read(m_jumpImpulse);
        reader.Read(m_moveForce);
        reader.Read(m_timeLimit);
        int32_t hasSounds = 0;
        reader.Read(hasSounds);
        // Zero means that no key and no sound table follow.
        if (hasSounds == 0)
            return;
        std::string key;
        reader.ReadString(key);
        if (key == "aiSounds")
            ReadSoundTable(reader, m_sounds);
    }

    void PlayerComponent::Reset()
    {
        m_elapsed = 0.0f;
        m_speedRamp = 0.0f;
        m_state = m_previousState = AgentState::Idle;
        UpdateModel();
        // Cosine 0 and sine -1: forward starts along negative z. The camera keeps a yaw of its
        // own, and ApplyInput turns both by the same amounts.
        m_yaw = kStartYaw;
        if (CameraMan* cameras = GetCameraMan())
            if (Camera* camera = cameras->GetActiveCamera())
                camera->m_yaw = 0.0f;
        m_jumping = false;
        m_leftGround = false;
        m_groundContacts = 0;
        m_lethalContacts = 0;
        m_graceFrames = 0;
        m_landedNow = false;
        KillSparks();
    }

    void PlayerComponent::Update(float dt)
    {
        m_elapsed += dt;
        m_jumpedNow = false;
        m_landedNow = false;
        UpdateGround(dt);
        ApplyInput(dt);
        UpdateState();
        UpdateModel();
        UpdateSounds();
        if (m_timeLimit - m_elapsed <= 0.0f)
            if (IScreenService* screens = GetServices().screens)
                screens->ChangeScreen(ScreenId::Lose);
    }

    // Contact refills the grace frames, and the countdown runs in the same update. The last update
    // on the ground thus leaves 19 of 20, the next 19 updates without contact bring them to 0, and
    // the 20th sets the airborne flag. Short gaps in the floor therefore do not count as being in
    // the air.
    void PlayerComponent::UpdateGround(float dt)
    {
        if (m_groundContacts != 0)
        {
            m_graceFrames = kGraceFrames;
            // The floor a jump starts from is still touched in the step after the jump: the flag
            // ends only on ground reached after the jump has been off the ground.
            if (m_leftGround)
            {
                m_jumping = false;
                m_leftGround = false;
                m_landedNow = true;
            }
            m_owner->m_airborne = false;
        }
        else
        {
            if (m_jumping)
                m_leftGround = true;
            if (m_graceFrames == 0)
                m_owner->m_airborne = true;
        }
        if (m_graceFrames > 0)
            --m_graceFrames;

        // The ramp rises by dt while the squared speed is at least 50000 (speed about 224) and
        // falls by dt below that. Its limits of 0.1 and 3 keep the factor of a slow player at
        // about 0.03 or more and that of a fast one at 1 or less.
        const float f = std::min(Engine::LengthSquared(m_owner->m_velocity) / 1000000.0f, 1.0f);
        if (f < 0.05f)
            m_speedRamp = std::max(m_speedRamp - dt, 0.1f);
        else
            m_speedRamp = std::min(m_speedRamp + dt, 3.0f);
        m_speedFactor = m_speedRamp / 3.0f;
    }

    void PlayerComponent::ApplyInput(float dt)
    {
        PlayerInput input;
        if (!ReadPlayerInput(input))
            return; // no input system or no current control
        CameraMan* cameras = GetCameraMan();
        Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
        // Without an active camera the whole input is dropped, jump and movement too.
        if (!camera)
            return;

        D3DXVECTOR3 force(0.0f, 0.0f, 0.0f);
        const float k = input.invertLook ? -1.0f : 1.0f;
        if (input.jump)
            Jump(force);

        float cameraYaw = camera->m_yaw;
        float cameraPitch = camera->m_pitch;
        if (input.controlType == 0)
        {
            const float dx = static_cast<float>(input.mouseX);
            const float dy = static_cast<float>(input.mouseY);
            cameraYaw += dx * dt * m_lookSpeed;
            m_yaw += dx * dt * m_lookSpeed;
            cameraPitch += dy * dt * m_lookSpeed * k;
        }
        else
        {
            // A pad's yaw is not scaled by the look speed.
            cameraYaw += input.look.x * dt;
            m_yaw += input.look.x * dt;
            cameraPitch += 15.0f * input.look.y * dt * m_lookSpeed * k;
        }
        // Only the pitch is limited; the yaw may pass a full circle, which sine and cosine allow.
        cameraPitch = std::clamp(cameraPitch, kMinPitch, kMaxPitch);
        camera->m_pitch = cameraPitch;
        camera->m_yaw = cameraYaw;

        // During a ride the stick force and the facing are left out, while a jump force gathered
        // above still goes through.
        if (m_state != AgentState::Grinding && m_state != AgentState::WallRiding)
        {
            const float y = m_yaw;
            const float mx = input.move.x;
            const float my = input.move.y;
            const float m = m_moveForce;
            // The yaw turns the stick: move.y pushes along (cos y, sin y), the direction m_right
            // receives below, and move.x a quarter circle from it. At the start yaw, move.y = 1
            // gives (0, -m) and move.x = 1 gives (m, 0).
            float fx = my * m * std::cos(y) + mx * m * std::cos(y + kHalfPi);
            float fz = my * m * std::sin(y) + mx * m * std::sin(y + kHalfPi);
            // Jump does not change the contact count, so the update of the take-off still has full
            // control.
            if (m_groundContacts == 0)
            {
                fx *= kAirControl;
                fz *= kAirControl;
            }
            force += D3DXVECTOR3(fx, 0.0f, fz);
            m_owner->m_right = D3DXVECTOR3(std::cos(y), 0.0f, std::sin(y));
        }
        // Added, not assigned: the behaviours run earlier in the frame, and a rail or wall may
        // have put its drive force here.
        m_owner->m_force += force;
    }

    void PlayerComponent::Jump(D3DXVECTOR3& force)
    {
        if (m_groundContacts == 0)
            return; // the grace frames do not allow a jump
        m_jumping = true;
        // The new jump has to be seen off the ground before UpdateGround may end it.
        m_leftGround = false;
        m_jumpedNow = true;
        m_owner->m_airborne = true;
        force.y += m_jumpImpulse;
        m_graceFrames = 0;
    }

    // The order of the tests is their rank: jump, fall, grind, ground. Each branch that sets a
    // state saves the old one first, so both fields are equal once a state has lasted two updates.
    // A player who rises without contact and without the jump flag matches no test and keeps the
    // state, unless grinding.
    void PlayerComponent::UpdateState()
    {
        const D3DXVECTOR3& v = m_owner->m_velocity;
        // A wall ride lasts until landing or a new jump.
        const bool riding = m_state == AgentState::WallRiding;
        if (m_jumping && (!riding || m_jumpedNow))
        {
            m_previousState = m_state;
            m_state = AgentState::Jump;
        }
        else if (m_groundContacts == 0 && v.y < 0.0f && !riding)
        {
            m_previousState = m_state;
            m_state = AgentState::Falling;
        }
        else if (m_state == AgentState::Grinding)
        {
            UpdateGrinding();
        }
        else if (m_groundContacts != 0)
        {
            // The jump flag, not the state, keeps a jump from landing on its own take-off floor.
            m_previousState = m_state;
            m_state = Engine::LengthSquared(v) >= kMovingSpeedSq ? AgentState::Moving : AgentState::Idle;
        }
        if (m_sparks[0] != Particles::kNoSystem && m_sparks[1] != Particles::kNoSystem && m_state != AgentState::Grinding)
            KillSparks();
    }

    void PlayerComponent::UpdateGrinding()
    {
        // UpdateState has already taken the case of a downward velocity; this one is leaving the
        // rail level or upward.
        if (m_groundContacts == 0)
        {
            m_previousState = AgentState::Grinding;
            m_state = AgentState::Falling;
            return;
        }

        const D3DXVECTOR3 position = m_owner->m_position;
        const D3DXVECTOR3 v = m_owner->m_velocity;
        const float speed = D3DXVec3Length(&v);
        if (m_sparks[0] == Particles::kNoSystem || m_sparks[1] == Particles::kNoSystem)
        {
            IParticleService* particles = GetParticleService();
            if (!particles)
                return;
            // Standing still there is no direction to spray in (and none to divide by).
            const D3DXVECTOR3 back = -v;
            const D3DXVECTOR3* direction = speed > 0.0f ? &back : nullptr;
            m_sparks[0] = particles->AddPointSystem(position, direction, kSparkFlags, kSparkDuration, kSparkPreset);
            m_sparks[1] = particles->AddPointSystem(position, direction, kSparkFlags, kSparkDuration, kSparkPreset);
            // The new systems already have their position; steering starts with the next update.
            return;
        }

        IParticleService* particles = GetParticleService();
        if (!particles)
            return;
        particles->SetPosition(m_sparks[0], position);
        particles->SetPosition(m_sparks[1], position);
        if (!(speed > 0.0f))
            return;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        const D3DXVECTOR3 d = -v / speed;
        // Turning d about this axis lifts it toward up, and turning the result about up fans it
        // out. For a velocity along +x, d is (-1, 0, 0), tilted is about (-0.979, 0.203, 0), and
        // the sprays point along about (-0.882, 0.203, -0.425) and (-0.882, 0.203, 0.425).
        const D3DXVECTOR3 axis = Engine::Cross(d, up);
        D3DXMATRIX rotation;
        D3DXVECTOR3 tilted;
        D3DXMatrixRotationAxis(&rotation, &axis, kSparkTilt);
        D3DXVec3TransformCoord(&tilted, &d, &rotation);
        D3DXVECTOR3 direction;
        D3DXMatrixRotationAxis(&rotation, &up, -kSparkSpread);
        D3DXVec3TransformCoord(&direction, &tilted, &rotation);
        particles->SetDirection(m_sparks[0], direction);
        D3DXMatrixRotationAxis(&rotation, &up, kSparkSpread);
        D3DXVec3TransformCoord(&direction, &tilted, &rotation);
        particles->SetDirection(m_sparks[1], direction);
    }

    void PlayerComponent::UpdateModel()
    {
        // Equal fields mean no change of state, so the renderer is called only on a change. Rail
        // fits in with this: from its second grinding frame on, both fields hold Grinding.
        if (m_previousState == m_state)
            return;
        switch (m_state)
        {
        case AgentState::Idle:
        case AgentState::Moving:
        case AgentState::Jump:
            if (IRendererService* renderer = GetRendererService())
                renderer->WritePlayerModel(m_state == AgentState::Idle ? 0 : m_state == AgentState::Moving ? 1 : 2);
            break;
        case AgentState::Grinding:
        case AgentState::Falling:
            if (IRendererService* renderer = GetRendererService())
                renderer->SetPlayerModel(m_state == AgentState::Grinding ? 3 : 4);
            break;
        // Wall riding has no case, so the model shown before it stays.
        default:
            break;
        }
    }

    void PlayerComponent::UpdateSounds()
    {
        IAudioService* audio = GetServices().audio;
        if (!audio || !audio->HasVoice(*m_owner))
            return;
        PlayerBodyState body = ReadPlayerBody(*m_owner);
        if (body.present)
        {
            const D3DXVECTOR3& v = m_owner->m_velocity;
            // The axes are tested one by one: a velocity of (40, 0, 40) has a speed of about 57
            // but plays no step sound.
            if (!m_owner->m_airborne && body.grace && (std::fabs(v.x) > kStepSoundSpeed || std::fabs(v.z) > kStepSoundSpeed))
                PlaySound(AgentState::Moving);
            else if (m_jumping)
                PlaySound(AgentState::Jump);
        }
        PlaySound(AgentState::Shake);
    }

    void PlayerComponent::PlaySound(int state)
    {
        const auto it = m_sounds.find(state);
        // A state without an entry in the table is silent.
        if (it == m_sounds.end())
            return;
        if (IAudioService* audio = GetServices().audio)
            audio->Play(*m_owner, it->second);
    }

    // The slots are emptied even without a particle service, so that the next grind creates new
    // systems.
    void PlayerComponent::KillSparks()
    {
        IParticleService* particles = GetServices().particles;
        for (Particles::SystemId& system : m_sparks)
        {
            if (system != Particles::kNoSystem && particles)
                particles->Kill(system);
            system = Particles::kNoSystem;
        }
    }
}
