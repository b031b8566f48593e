#pragma once
// A game pad that exists only in software: an SDL virtual joystick of the game-controller type,
// seen by the XInput stand-in like a plugged-in pad. Tests plug, drive and unplug it.
//
// Values set here apply at SDL's next joystick update (PumpEvents, or the message pump).
// SDL's own conventions: stick Y points down, triggers 0..32767.

#include <cstdint>

struct _SDL_Joystick;

namespace Platform
{
    enum class PadButton { A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
                           DpadUp, DpadDown, DpadLeft, DpadRight };
    enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

    class VirtualPad
    {
    public:
        VirtualPad();   // plugs it in; Plugged() tells whether that worked
        ~VirtualPad();  // unplugs it
        VirtualPad(const VirtualPad&) = delete;
        VirtualPad& operator=(const VirtualPad&) = delete;

        bool Plugged() const { return m_joystick != nullptr; }
        void Unplug();

        void SetButton(PadButton button, bool down);
        void SetAxis(PadAxis axis, int16_t value);

    private:
        _SDL_Joystick* m_joystick = nullptr;
        int m_deviceIndex = -1;
    };
}
