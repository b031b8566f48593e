#pragma once
// What the player component reads from the input system in one update.
//
// One snapshot of the current control: its kind (0 keyboard, 3 game pad), whether the jump action
// (0) was triggered, the movement stick (4), the look stick (5), the mouse deltas and the
// invert-look setting. Reading it has no side effects on the controls, so one read per update
// answers every question the player asks.

#include "Platform/Math.h"

#include <cstdint>
#include <functional>

namespace Logic
{
    struct PlayerInput
    {
        int32_t controlType = 0;
        bool jump = false;
        D3DXVECTOR2 move;
        D3DXVECTOR2 look;
        int32_t mouseX = 0;
        int32_t mouseY = 0;
        bool invertLook = false;
    };

    // Fills the snapshot from the input system's current control. False, and nothing read, when
    // there is no input system or no current control.
    bool ReadPlayerInput(PlayerInput& input);

    // Replaces the input system as the source (scripted runs and tests); an empty function
    // restores the input system.
    void SetPlayerInputSource(std::function<bool(PlayerInput&)> source);
}
