#pragma once
// State numbers shared by the player component and the agents' behaviours.
//
// The numbers are stored in sound tables (state -> sound key) and compared across components, so
// they are plain ints with fixed values; 2 is not used.

namespace AgentState
{
    enum : int
    {
        Chasing = 1,
        Falling = 3,
        Grinding = 4,
        Jump = 5,
        Idle = 6,
        Moving = 7,
        Returning = 8,
        Shake = 9,
        WallRiding = 10,
    };
}
