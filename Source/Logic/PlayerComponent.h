#pragma once
// The player component: the logic of the player character.
//
// Game logic keeps it apart from the other logic components and updates it last in every running
// frame. Each update counts the level's time down, keeps the ground state, turns the current
// control's input into camera look, a jump and a movement force on the player object (the force
// reaches the body at the next physics step), chooses the player's state, the model the renderer
// draws and the sounds the voice plays, and steers two spark systems while the player grinds.
// When the time runs out it shows the lose screen.
//
// Game logic writes m_groundContacts, m_lethalContacts and m_contactNormal from the collision
// events (inside the physics step); behaviours write m_state, m_previousState and the force; the
// factory's respawn writes m_elapsed and m_yaw. Forces in game units (mass 100 players), angles in
// radians, times in seconds.
//
// The jump flag lasts from a jump until the player touches ground again after having left it: the
// floor contact the jump starts from outlives the jump by a physics step, and clearing the flag on
// that contact would end the jump before it began (lethal contacts during a jump, a rideable
// wall's catch and the jump clip all rely on the flag).

#include "Logic/IGameLogicComponent.h"
#include "Logic/SoundTable.h"

#include "Engine/HashString.h"

#include "Particles/SystemId.h"

#include "Platform/Math.h"

namespace Logic
{
    class PlayerComponent : public IGameLogicComponent
    {
    public:
        static inline const Engine::HashString Family{"AI:Player"};

        static constexpr int kGraceFrames = 20;
        static constexpr float kStartYaw = -1.5707964f;
        static constexpr float kMinPitch = -0.36f;
        static constexpr float kMaxPitch = 0.35f;
        static constexpr float kAirControl = 0.7f;

        explicit PlayerComponent(Engine::Object* owner) : IGameLogicComponent(owner) {}

        void Initialize() override;
        void Reset() override;
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override { return Family.GetHash(); }
        void Update(float dt) override;

        float GetTimeLeft() const { return m_timeLimit - m_elapsed; }
        // The last update ended a jump on the ground.
        bool LandedThisUpdate() const { return m_landedNow; }

        int m_groundContacts = 0;
        int m_lethalContacts = 0; // open contacts with lethal agents, counted during jumps too
        bool m_jumping = false;
        int m_graceFrames = 0;
        float m_jumpImpulse = 700000.0f;
        float m_moveForce = 25000.0f;
        float m_lookSpeed = 0.09f;
        float m_yaw = kStartYaw;
        D3DXVECTOR3 m_contactNormal{0.0f, 1.0f, 0.0f}; // until the first contact
        int m_previousState = 6;
        int m_state = 6;
        SoundTable m_sounds;
        float m_speedFactor = 0.0f; // read by the sound generator, maybe before the first update
        float m_speedRamp = 0.0f;
        float m_timeLimit = 0.0f;
        float m_elapsed = 0.0f;
        Particles::SystemId m_sparks[2] = {Particles::kNoSystem, Particles::kNoSystem};
        bool m_leftGround = false; // the current jump has been off the ground

    private:
        void UpdateGround(float dt);
        void ApplyInput(float dt);
        void Jump(D3DXVECTOR3& force);
        void UpdateState();
        void UpdateGrinding();
        void UpdateModel();
        void UpdateSounds();
        void PlaySound(int state);
        void KillSparks();

        bool m_jumpedNow = false; // Jump ran in this update
        bool m_landedNow = false; // UpdateGround ended a jump in this update
    };
}
