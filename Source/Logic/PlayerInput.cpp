/*
 * Gives the player component its input snapshot from one of two places: an installed function, or
 * else the engine's input system. ReadPlayerInput looks for the function on each call, so a change
 * made by SetPlayerInputSource takes effect at the next read.
 */
#include "Logic/PlayerInput.h"

#include "Input/Action.h"
#include "Input/Control.h"
#include "Input/Input.h"
#include "Input/Mouse.h"

#include <utility>

namespace Logic
{
    namespace
    {
        // A function-local static is constructed at its first use, so a source can be installed
        // even while other globals are still being initialised.
        std::function<bool(PlayerInput&)>& Source()
        {
            static std::function<bool(PlayerInput&)> source;
            return source;
        }

        bool ReadInputSystem(PlayerInput& out)
        {
            using namespace Engine::nInput;
            Input* input = GetInput();
            if (!input || !input->m_currentControl)
                return false;
            Control& control = *input->m_currentControl;
            out.controlType = control.m_controlType;
            out.jump = control.IsTriggered(Jump);
            input->GetAxis(&out.move, MoveStick);
            input->GetAxis(&out.look, LookStick);
            // Without a mouse the deltas are zero, and the read still succeeds.
            out.mouseX = input->m_mouse ? input->m_mouse->m_mouseState.lX : 0;
            out.mouseY = input->m_mouse ? input->m_mouse->m_mouseState.lY : 0;
            out.invertLook = input->m_invertLook;
            return true;
        }
    }

    bool ReadPlayerInput(PlayerInput& input)
    {
        if (Source())
            return Source()(input);
        return ReadInputSystem(input);
    }

    void SetPlayerInputSource(std::function<bool(PlayerInput&)> source)
    {
        Source() = std::move(source);
    }
}
