#pragma once
// The trigger table: how contacts reach the rules of play.
//
// Maps a level object's id (the hash of its name) to a small value telling whether something
// touches the object right now: 0 no contact (or it ended), 1 an actor's box touches it or an actor
// is inside its trigger sphere, 2 the player's trigger box overlaps it. Game logic owns the one
// table and writes it from the collision events, inside the physics step; behaviours and the goal
// trigger read their own object's value in game logic's update of the same frame.

#include <cstddef>
#include <cstdint>
#include <map>

class TriggerManager
{
public:
    // Adds the id with value 0 unless it has an entry already.
    void Register(uint32_t id);
    // The id's value; an id never seen gets an entry of 0 first.
    int32_t Get(uint32_t id);
    void Set(uint32_t id, int32_t value);
    void Clear();

    size_t Size() const { return m_values.size(); }

private:
    std::map<uint32_t, int32_t> m_values;
};
