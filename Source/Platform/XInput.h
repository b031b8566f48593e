#pragma once
// Game pads shaped like XInput 1.3: four user slots, a state record per slot, capabilities,
// vibration, and the error code 1167 for a slot without a pad.
//
// Under it, by default, SDL's game controllers: each controller that appears takes the first free
// slot and keeps it until it is unplugged; slots are never compacted (SDL's device indices shift
// when a device goes; a pad's slot must not). The slots are brought up to date at every call, so
// a pad shows up in its slot as soon as SDL has seen it. Pads are read whether or not the game's
// window has the focus, as XInput does.
//
// Conversions from SDL: stick Y is negated (SDL's points down, XInput's up; -32768 becomes 32767);
// triggers 0..32767 become 0..255; buttons become XInput's bits, and a button pressed and let go
// again since the slot's previous read reads as held once (a tap shorter than a frame is not
// lost). The packet number grows whenever
// the state read differs from the slot's previous one.
//
// Tests replace the source of the four slots with SetPadSource (a fake that needs no SDL), or plug
// SDL virtual pads (VirtualPad.h) into the default source.

#include <cstdint>

namespace Platform
{
    using DWORD = uint32_t;

    inline constexpr DWORD XUSER_MAX_COUNT = 4;
    inline constexpr DWORD XINPUT_FLAG_GAMEPAD = 0x00000001;
    inline constexpr DWORD ERROR_SUCCESS = 0;
    inline constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
    inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

    inline constexpr uint8_t XINPUT_DEVTYPE_GAMEPAD = 0x01;
    inline constexpr uint8_t XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;

    inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
    inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
    inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
    inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
    inline constexpr uint16_t XINPUT_GAMEPAD_START = 0x0010;
    inline constexpr uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
    inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
    inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
    inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
    inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
    inline constexpr uint16_t XINPUT_GAMEPAD_A = 0x1000;
    inline constexpr uint16_t XINPUT_GAMEPAD_B = 0x2000;
    inline constexpr uint16_t XINPUT_GAMEPAD_X = 0x4000;
    inline constexpr uint16_t XINPUT_GAMEPAD_Y = 0x8000;

    inline constexpr int16_t XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE = 7849;
    inline constexpr int16_t XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE = 8689;

    struct XINPUT_GAMEPAD
    {
        uint16_t wButtons = 0;
        uint8_t bLeftTrigger = 0;
        uint8_t bRightTrigger = 0;
        int16_t sThumbLX = 0;
        int16_t sThumbLY = 0;
        int16_t sThumbRX = 0;
        int16_t sThumbRY = 0;
    };

    struct XINPUT_STATE
    {
        DWORD dwPacketNumber = 0;
        XINPUT_GAMEPAD Gamepad;
    };

    struct XINPUT_VIBRATION
    {
        uint16_t wLeftMotorSpeed = 0;
        uint16_t wRightMotorSpeed = 0;
    };

    struct XINPUT_CAPABILITIES
    {
        uint8_t Type = 0;
        uint8_t SubType = 0;
        uint16_t Flags = 0;
        XINPUT_GAMEPAD Gamepad;
        XINPUT_VIBRATION Vibration;
    };

    DWORD XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities);
    DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
    DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);
    // Disabled, every connected pad reads as neutral and vibration stops.
    void XInputEnable(bool enable);

    // What stands behind the four slots.
    class PadSource
    {
    public:
        virtual DWORD GetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities) = 0;
        virtual DWORD GetState(DWORD userIndex, XINPUT_STATE* state) = 0;
        virtual DWORD SetState(DWORD userIndex, XINPUT_VIBRATION* vibration) = 0;
        virtual void Enable(bool enable) = 0;
        virtual ~PadSource() = default;
    };

    // Installs a source (not owned) and returns the previous one; null restores SDL's.
    PadSource* SetPadSource(PadSource* source);

    // Closes every SDL controller the slots hold (before SDL quits).
    void ClosePads();
}
