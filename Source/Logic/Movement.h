#pragma once
// Movement: moves its level object toward a target point at a set velocity and stops it there.
//
// Behaviours drive it (a collectible flying to the player, a falling platform, a car's legs). It
// moves the object only through the object's velocity, which the object's body takes over at the
// next physics step. A move ends in the first update in which the object is within the arrival
// distance of the target. A physics step that would carry the object past the point of its path
// nearest the target ends on that point when it is within the arrival distance, or else on the
// target when the target is within the step's reach, so a move too fast for its arrival distance
// still ends; a move that passes the target farther off never ends.
// Distances in world units, velocities in units per second. Its archive record is empty.

#include "Logic/IGameLogicComponent.h"

#include "Engine/HashString.h"

#include "Platform/Math.h"

namespace Logic
{
    class Movement : public IGameLogicComponent
    {
    public:
        static inline const Engine::HashString Family{"AI::Movement"};

        explicit Movement(Engine::Object* owner) : IGameLogicComponent(owner) {}

        void Reset() override;
        uint32_t GetType() const override { return Family.GetHash(); }
        void Update(float dt) override;

        // Starts a move; a zero velocity means: toward the target at the default speed.
        void MoveTo(const D3DXVECTOR3& target, const D3DXVECTOR3& velocity);
        void MoveToAtSpeed(const D3DXVECTOR3& target, float speed);
        // Ends the move and stops the object when it is close enough to the target.
        bool HasArrived();

        float m_arriveDistanceSq = 16.0f; // squared; Reset keeps it
        float m_defaultSpeed = 10.0f;
        D3DXVECTOR3 m_velocity;
        D3DXVECTOR3 m_target;
        bool m_moving = false;
    };
}
