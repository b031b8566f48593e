#pragma once
// What an actor (or the player's trigger box) touched in the last step and in this one.
//
// The system keeps one record per actor shape and one per player trigger box. Each step the
// current contacts become the previous ones; comparing the two lists gives the contacts that began
// and ended, which become events.

#include "Physics/Primitive.h"

#include "Platform/Math.h"

#include <cstdint>
#include <vector>

namespace Physics
{
    struct CollisionEntry
    {
        uint32_t otherId = 0;   // the other shape's owner object
        int32_t otherRole = 0;
        D3DXVECTOR3 vector;     // the pair's last separating axis, (0, 0, 0) for a trigger
        uint32_t key = 0;       // the other shape's pair index, or a trigger's trigger index

        // Trigger indices and pair indices are counted apart, so a key names a contact only
        // together with whether the other shape is a trigger.
        bool SameContact(const CollisionEntry& other) const
        {
            return key == other.key && IsTrigger() == other.IsTrigger();
        }
        bool IsTrigger() const { return otherRole == TriggerRole; }
    };

    struct CollisionRecord
    {
        explicit CollisionRecord(uint32_t id) : objectId(id) {}

        // previous := current; current := empty.
        void Advance()
        {
            previous.swap(current);
            current.clear();
        }

        uint32_t objectId;
        std::vector<CollisionEntry> previous;
        std::vector<CollisionEntry> current;
    };
}
