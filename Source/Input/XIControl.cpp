/*
 * Polls one XInput pad and answers button and stick queries from stored snapshots. A constructor
 * claims a pad index in a process-wide table, and the destructor gives it back. Update moves the
 * current snapshot into the previous one before it polls, so the edge queries compare two
 * successive updates. The button and stick queries see what the last Update stored, while
 * IsConnected asks XInput afresh.
 */
#include "Input/XIControl.h"

#include "Input/Action.h"

#include "Engine/Communications.h"
#include "Engine/Utilities.h"

#include <string>

namespace Engine::nInput
{
    namespace
    {
        using namespace Platform;

        bool g_claimed[XUSER_MAX_COUNT] = {}; // the indices live pad controls hold

        // An action without a button gives 0, which matches no bit, so IsDown and IsReleased
        // answer no for it.
        uint16_t ButtonBit(int action)
        {
            switch (action)
            {
            case Jump: return XINPUT_GAMEPAD_A;
            case Button1: return XINPUT_GAMEPAD_Y;
            case Button2: return XINPUT_GAMEPAD_X;
            case Button3: return XINPUT_GAMEPAD_BACK;
            case Pause: return XINPUT_GAMEPAD_START;
            default: return 0;
            }
        }

        bool PadPresent(int index)
        {
            XINPUT_CAPABILITIES capabilities;
            return XInputGetCapabilities(static_cast<DWORD>(index), XINPUT_FLAG_GAMEPAD, &capabilities) == ERROR_SUCCESS;
        }
    }

    int XIControl::ClaimedPadCount()
    {
        int count = 0;
        for (bool claimed : g_claimed)
            count += claimed ? 1 : 0;
        return count;
    }

    bool XIControl::IsClaimed(int padIndex)
    {
        return padIndex >= 0 && padIndex < static_cast<int>(XUSER_MAX_COUNT) && g_claimed[padIndex];
    }

    std::string XIControl::NameOf(int padIndex) { return "XBOX360 Controller " + std::to_string(padIndex + 1); }

    XIControl::XIControl() : XIControl(ClaimedPadCount()) {}

    XIControl::XIControl(int padIndex)
    {
        m_controlType = PadControl;
        m_isReady = false;
        // The range test comes first because it guards the table lookup; XInput is asked last, and
        // only for a free index.
        if (padIndex >= 0 && padIndex < static_cast<int>(XUSER_MAX_COUNT) && !g_claimed[padIndex] && PadPresent(padIndex))
        {
            m_padIndex = padIndex;
            g_claimed[padIndex] = true;
        }
        m_isValid = m_padIndex >= 0;
        m_controlName = NameOf(m_padIndex);
    }

    XIControl::~XIControl()
    {
        // A control without a claim must not index the table with -1.
        if (m_padIndex < 0)
            return;
        g_claimed[m_padIndex] = false;
        // Zero motor speeds stop any rumble that would otherwise outlast the control.
        m_vibration = XINPUT_VIBRATION{};
        XInputSetState(static_cast<DWORD>(m_padIndex), &m_vibration);
    }

    void XIControl::Update(float)
    {
        m_previousPadState = m_padState;
        m_padState = XINPUT_STATE{};
        if (XInputGetState(static_cast<DWORD>(m_padIndex), &m_padState) == ERROR_DEVICE_NOT_CONNECTED)
        {
            // Clearing the state makes a button held before the loss read as released in this
            // update.
            m_padState = XINPUT_STATE{};
            Send<ControllerLost>();
        }
    }

    // The result is the masked bit, not 1: a held A button gives 0x1000.
    int XIControl::IsDown(int action) { return m_padState.Gamepad.wButtons & ButtonBit(action); }

    bool XIControl::IsTriggered(int action)
    {
        if (action != Jump && action != Button3 && action != Pause)
            return false;
        const uint16_t bit = ButtonBit(action);
        return (m_padState.Gamepad.wButtons & bit) && !(m_previousPadState.Gamepad.wButtons & bit);
    }

    bool XIControl::IsReleased(int action)
    {
        const uint16_t bit = ButtonBit(action);
        return bit && !(m_padState.Gamepad.wButtons & bit) && (m_previousPadState.Gamepad.wButtons & bit);
    }

    D3DXVECTOR2 ThumbDirection(float x, float y, float neutralZone)
    {
        const float length = Engine::Length(D3DXVECTOR3(x, y, 0.0f));
        // The zone is a circle around the centre: (3000, 4000) has a length of about 5000 and
        // gives zero at 7849, while (6000, 8000) gives about (0.6, 0.8).
        if (length <= neutralZone)
            return D3DXVECTOR2(0, 0);
        return D3DXVECTOR2(x / length, y / length);
    }

    void XIControl::GetAxis(D3DXVECTOR2* out, int stick)
    {
        if (!out)
            return;
        const XINPUT_GAMEPAD& pad = m_padState.Gamepad;
        const bool look = stick == LookStick;
        // Floats from the start: x * x + y * y overflows 32-bit integers at the corners.
        const float x = look ? pad.sThumbRX : pad.sThumbLX;
        const float y = look ? pad.sThumbRY : pad.sThumbLY;
        *out = ThumbDirection(x, y, look ? XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE : XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE);
    }

    bool XIControl::IsConnected() { return m_padIndex >= 0 && PadPresent(m_padIndex); }
}
