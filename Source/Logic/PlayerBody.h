#pragma once
// What the player component reads from the player's physics body.

namespace Engine
{
    class Object;
}

namespace Logic
{
    struct PlayerBodyState
    {
        bool present = false; // the object has a physics body
        bool grace = false;   // its player contact state's grace flag (false without one)
    };

    PlayerBodyState ReadPlayerBody(const Engine::Object& object);
}
