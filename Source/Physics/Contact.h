#pragma once
// Contacts of one fixed step and the array they are gathered in.
//
// Contact generation (CollideShapes) fills a contact for every overlapping pair of solid shapes;
// the resolver then reads and updates them. The array is embedded in the system: a step never
// allocates and never stores more than MaxContacts contacts (further overlaps still raise events).

#include "Platform/Math.h"

#include <cstdint>

namespace Physics
{
    class Body;

    struct Contact
    {
        D3DXVECTOR3 normal;          // from the level shape toward the actor, about unit length
        Body* first = nullptr;       // the actor's (or player's) body
        Body* second = nullptr;      // the level shape's body
        float penetration = 0.0f;    // depth to remove along the normal
        float restitution = 0.0f;
        float friction = 0.0f;       // carried, read by no pass
        float separatingVelocity = 0.0f;
        float impulse = 0.0f;
    };

    struct CollisionData
    {
        static constexpr uint32_t MaxContacts = 1024;

        Contact contacts[MaxContacts];
        uint32_t contactsLeft = MaxContacts;
        float friction = 0.6f;
        float restitution = 0.0f;
        uint32_t contactCount = 0;
    };
}
