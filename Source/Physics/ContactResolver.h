#pragma once
// Pushes the bodies of a step's contacts apart and removes their closing velocity.
//
// Two linear passes, no rotation and no friction:
// - positions: the deepest contact above the position epsilon moves its bodies apart along the
//   normal, shared by inverse mass, and every contact touching those bodies has its penetration
//   corrected by the move projected on its own normal; repeated for the position iterations.
// - velocities: the contact closing fastest (lowest separating velocity below 0) gets the impulse
//   that makes its closing speed (1 + restitution) smaller, here 0; repeated up to 5 times per
//   contact, re-evaluating every contact after each impulse. Only the contacts of a body whose
//   velocity the impulse changed can change, so only those are evaluated again.
// Only the player's contacts carry a penetration, so only the player is ever moved by position.

#include "Physics/Contact.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Physics
{
    class Body;

    // One impulse on one contact: its closing speed along the normal becomes -restitution times
    // itself (0 here); a separating contact gets impulse 0, an immovable pair nothing.
    void ResolveContactVelocity(Contact& contact, float dt);

    class ContactResolver
    {
    public:
        // The step resolves only with positive iteration counts and non-negative epsilons.
        bool IsValid() const;
        void ResolvePositions(Contact* contacts, uint32_t count);
        void ResolveVelocities(Contact* contacts, uint32_t count, float dt);

        uint32_t m_velocityIterations = 1;
        uint32_t m_positionIterations = 1;
        float m_velocityEpsilon = 0.01f;
        float m_positionEpsilon = 0.01f;
        uint32_t m_velocityIterationsUsed = 0;
        uint32_t m_positionIterationsUsed = 0;

    private:
        void Reevaluate(const Body* body, Contact* contacts);

        std::vector<std::pair<const Body*, uint32_t>> m_contactsOfBody; // sorted by body, kept to save allocations
        std::vector<uint8_t> m_movable; // per contact: its bodies can take an impulse (the pass changes no mass)
    };
}
