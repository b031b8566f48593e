#pragma once
// Forces added to the bodies at the start of every fixed step, before integration.
//
// The system owns its generators and runs them in list order: the player's friction first, then
// gravity. Neither uses dt: they add forces, which the integration multiplies by the step.

#include "Platform/Math.h"

#include <cstdint>

namespace Physics
{
    class System;

    class ForceGenerator
    {
    public:
        virtual void UpdateForce(float dt) = 0;
        virtual ~ForceGenerator() = default;
    };

    // force += gravity * mass for every dynamic body.
    class Gravity : public ForceGenerator
    {
    public:
        Gravity(const D3DXVECTOR3& gravity, System* system) : m_gravity(gravity), m_system(system) {}
        void UpdateForce(float dt) override;

        D3DXVECTOR3 m_gravity;
        System* m_system;
    };

    // Brakes the player's horizontal motion while its body touched a solid shape in the last step:
    // force += (u.x, 0, u.z) * mass * coefficient * gravity y, u the fast-normalised 3D velocity.
    class PlayerFriction : public ForceGenerator
    {
    public:
        PlayerFriction(System* system, float coefficient);
        void UpdateForce(float dt) override;

        System* m_system;
        uint32_t m_playerId;
        float m_coefficient;
    };

    // The hash of "INVALID_OBJECT": no player yet.
    uint32_t NoPlayerId();
}
