/*
 * Plugs a software game controller into SDL and passes button and axis values to it. The
 * constructor attaches the device and opens it, and the open handle is what every other method
 * tests: without it they do nothing. Unplug closes and detaches the device, and the destructor
 * calls it again harmlessly.
 */
#include "Platform/VirtualPad.h"

#include <SDL.h>

namespace Platform
{
    VirtualPad::VirtualPad()
    {
        // SDL counts these starts, so each successful one needs a matching SDL_QuitSubSystem, here
        // or in Unplug.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual pad";
        m_deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (m_deviceIndex >= 0)
            m_joystick = SDL_JoystickOpen(m_deviceIndex);
        if (!m_joystick)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    VirtualPad::~VirtualPad() { Unplug(); }

    void VirtualPad::Unplug()
    {
        if (!m_joystick)
            return;
        // The device index of a virtual joystick moves when others go: find it by instance.
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        // The instance id was read first because the handle cannot be used after this call.
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void VirtualPad::SetButton(PadButton button, bool down)
    {
        if (m_joystick)
            SDL_JoystickSetVirtualButton(m_joystick, static_cast<int>(button), down ? 1 : 0);
    }

    void VirtualPad::SetAxis(PadAxis axis, int16_t value)
    {
        if (m_joystick)
            SDL_JoystickSetVirtualAxis(m_joystick, static_cast<int>(axis), value);
    }
}

// The setters cast these enums straight to SDL's numbers, so the order of the enumerators must
// follow SDL's.
static_assert(static_cast<int>(Platform::PadButton::A) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(Platform::PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(Platform::PadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
