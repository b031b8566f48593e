/*
 * Answers the XInput calls from SDL game controllers, or from whatever source SetPadSource has
 * installed. The free functions at the end pick the source anew on each call and forward to it. In
 * the SDL source, a capability, state or vibration call checks its arguments, lets Refresh match
 * the slots to the connected pads, then works on the one slot asked for. Between reads an event
 * watch gathers button presses in the same slots, and GetState merges and clears them. SDL's
 * controller support starts on the first such call; ClosePads lets the pads go.
 */
#include "Platform/XInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace Platform
{
    namespace
    {
        // One user index's pad. A null pad means the slot is free. A freed slot is reset as a
        // whole, so the next pad to take it starts at packet 0 with no leftover taps.
        struct Slot
        {
            SDL_GameController* pad = nullptr;
            // SDL's instance id stays with a pad while device indices shift, so Refresh and Watch
            // match by it.
            SDL_JoystickID id = -1;
            // What the last GetState handed out, taps included. It starts neutral, so the first
            // read of an untouched pad leaves the packet number at 0.
            XINPUT_GAMEPAD last;
            DWORD packet = 0;
            uint16_t taps = 0; // buttons pressed since the last read
        };


        // SDL's controller buttons and their XInput bits.
        constexpr struct { SDL_GameControllerButton button; uint16_t bit; } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
            {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
            {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
            {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
            {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
        };

        // Plain negation of -32768 gives 32768, which does not fit: cast to int16_t it would wrap
        // to -32768 and turn full up into full down.
        int16_t NegatedAxis(int16_t v) { return v == -32768 ? int16_t(32767) : int16_t(-v); }

        // Adding 16383, half the divisor, rounds to the nearest step: 64 gives 0, 65 gives 1,
        // 16384 gives 128 and 32767 gives 255. Negative input counts as released.
        uint8_t TriggerByte(int16_t v) { return v <= 0 ? 0 : static_cast<uint8_t>((v * 255 + 16383) / 32767); }

        // Decides whether GetState raises the packet number, so a field left out here could change
        // without the game being told.
        bool SameGamepad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b)
        {
            return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger && a.bRightTrigger == b.bRightTrigger &&
                   a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX &&
                   a.sThumbRY == b.sThumbRY;
        }

        // No lock guards the slots: the calls and the event pumping that fires Watch have to share
        // one thread.
        class SdlPads final : public PadSource
        {
        public:
            DWORD GetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities) override
            {
                // Flags may be 0 or XINPUT_FLAG_GAMEPAD; any other bit is refused, e.g. 2 & ~1
                // leaves 2. Bad arguments return before SDL is started.
                if (userIndex >= XUSER_MAX_COUNT || !capabilities || (flags & ~XINPUT_FLAG_GAMEPAD) != 0)
                    return ERROR_BAD_ARGUMENTS;
                Refresh();
                if (!m_slots[userIndex].pad)
                    return ERROR_DEVICE_NOT_CONNECTED;
                *capabilities = XINPUT_CAPABILITIES{};
                capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
                capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
                // The bits of kButtons together: 0x00FF, 0x0300 and 0xF000. The answer is the same
                // for every pad; nothing here is asked of the device.
                capabilities->Gamepad.wButtons = 0xF3FF;
                capabilities->Gamepad.bLeftTrigger = capabilities->Gamepad.bRightTrigger = 0xFF;
                // As a signed 16-bit value 0xFFC0 is -64: a mask with the lowest six bits clear,
                // not a stick position.
                capabilities->Gamepad.sThumbLX = capabilities->Gamepad.sThumbLY = int16_t(0xFFC0);
                capabilities->Gamepad.sThumbRX = capabilities->Gamepad.sThumbRY = int16_t(0xFFC0);
                capabilities->Vibration.wLeftMotorSpeed = capabilities->Vibration.wRightMotorSpeed = 0xFF;
                return ERROR_SUCCESS;
            }

            DWORD GetState(DWORD userIndex, XINPUT_STATE* state) override
            {
                if (userIndex >= XUSER_MAX_COUNT || !state)
                    return ERROR_BAD_ARGUMENTS;
                Refresh();
                Slot& slot = m_slots[userIndex];
                if (!slot.pad)
                    return ERROR_DEVICE_NOT_CONNECTED;
                // Stays neutral while input is disabled, which also counts as a change if the
                // previous read was not neutral.
                XINPUT_GAMEPAD now;
                if (m_enabled)
                {
                    now = Read(slot.pad);
                    // A tap already released is missing from Read's buttons and comes in here. It
                    // raises the packet number twice: once for this read, once for the next, where
                    // the button is up again.
                    now.wButtons |= slot.taps;
                }
                // Cleared even while disabled, so presses made in that time do not surface after a
                // read once input is enabled again.
                slot.taps = 0;
                if (!SameGamepad(now, slot.last))
                    ++slot.packet;
                slot.last = now;
                state->dwPacketNumber = slot.packet;
                state->Gamepad = now;
                return ERROR_SUCCESS;
            }

            DWORD SetState(DWORD userIndex, XINPUT_VIBRATION* vibration) override
            {
                if (userIndex >= XUSER_MAX_COUNT || !vibration)
                    return ERROR_BAD_ARGUMENTS;
                Refresh();
                Slot& slot = m_slots[userIndex];
                if (!slot.pad)
                    return ERROR_DEVICE_NOT_CONNECTED;
                // XInput has no duration, so non-zero speeds ask for SDL_HAPTIC_INFINITY and two
                // zeros stop the motors. While disabled the speeds are dropped, not stored: the
                // caller must set them again after enabling. SDL's result is ignored, so a pad
                // without motors still reports success.
                if (m_enabled)
                    SDL_GameControllerRumble(slot.pad, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed,
                                             vibration->wLeftMotorSpeed || vibration->wRightMotorSpeed ? SDL_HAPTIC_INFINITY : 0);
                return ERROR_SUCCESS;
            }

            void Enable(bool enable) override
            {
                m_enabled = enable;
                // Enabling restarts no motor; it only lets later SetState calls through.
                if (!enable)
                    for (Slot& slot : m_slots)
                        if (slot.pad)
                            SDL_GameControllerRumble(slot.pad, 0, 0, 0);
            }

            void CloseAll()
            {
                // The watch holds a pointer to this object and is removed only if Start added it.
                if (m_started)
                    SDL_DelEventWatch(&SdlPads::Watch, this);
                for (Slot& slot : m_slots)
                {
                    if (slot.pad)
                        SDL_GameControllerClose(slot.pad);
                    slot = Slot{};
                }
                // With the list empty, a later call that starts SDL again asks about every
                // joystick afresh. m_enabled keeps its value.
                m_asked.clear();
                m_started = false;
            }

        private:
            bool Start()
            {
                if (!m_started)
                {
                    // Without this hint SDL ignores pad input while the program lacks the keyboard
                    // focus.
                    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
                    // A failed start leaves the flag false, so the next call tries again; until
                    // then the slots stay empty and read as not connected.
                    m_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
                    if (m_started)
                        SDL_AddEventWatch(&SdlPads::Watch, this);
                }
                return m_started;
            }

            // SDL's controller state shows only how a button stands when it is read, so a press that
            // began and ended between two reads (a tap shorter than a frame) would be lost: the press
            // events are kept per slot and reported held in the next read, once. The events come from
            // SDL's joystick update in the message pump, on the main thread like the reads.
            static int SDLCALL Watch(void* self, SDL_Event* e)
            {
                // SDL ignores the return value of an event watch, so the 0 drops no event.
                if (e->type != SDL_CONTROLLERBUTTONDOWN)
                    return 0;
                for (Slot& slot : static_cast<SdlPads*>(self)->m_slots)
                    if (slot.pad && slot.id == e->cbutton.which)
                        for (const auto& b : kButtons)
                            if (b.button == e->cbutton.button)
                                slot.taps |= b.bit;
                return 0;
            }

            // Frees the slots of pads that went, then gives each new controller the first free slot.
            void Refresh()
            {
                if (!Start())
                    return;
                // Freeing comes first, so that a new pad can take a slot in the same call that
                // finds the old pad gone.
                for (Slot& slot : m_slots)
                {
                    if (slot.pad && !SDL_GameControllerGetAttached(slot.pad))
                    {
                        SDL_GameControllerClose(slot.pad);
                        slot = Slot{};
                    }
                }
                // Each joystick is asked once whether it is a game controller: asked about a pad it
                // has no mapping for, SDL makes the pad a new one each time and keeps them all, some
                // 400 bytes a read. Joysticks that went are forgotten.
                const int count = SDL_NumJoysticks();
                // Replugging a pad gives it a new instance id, so it is asked about again; erasing
                // the old id keeps the list no longer than the joysticks present.
                std::erase_if(m_asked, [count](SDL_JoystickID asked) {
                    for (int device = 0; device < count; ++device)
                        if (SDL_JoystickGetDeviceInstanceID(device) == asked)
                            return false;
                    return true;
                });
                for (int device = 0; device < count; ++device)
                {
                    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
                    bool held = false;
                    Slot* free = nullptr;
                    // Example: pads sit in slots 0 and 1, and the first is unplugged. The other
                    // becomes device 0 but is found by id in slot 1 and stays there; the next new
                    // pad gets slot 0.
                    for (Slot& slot : m_slots)
                    {
                        held = held || (slot.pad && slot.id == id);
                        if (!slot.pad && !free)
                            free = &slot;
                    }
                    // With all slots taken, a further controller is skipped before it is noted in
                    // m_asked, so it can still get a slot when one becomes free.
                    if (held || !free || std::find(m_asked.begin(), m_asked.end(), id) != m_asked.end())
                        continue;
                    m_asked.push_back(id);
                    if (!SDL_IsGameController(device))
                        continue;
                    if (SDL_GameController* pad = SDL_GameControllerOpen(device))
                    {
                        *free = Slot{};
                        free->pad = pad;
                        free->id = id;
                    }
                }
            }

            // Needs an open pad. It reports the state as of SDL's last update and pumps no events
            // itself.
            static XINPUT_GAMEPAD Read(SDL_GameController* pad)
            {
                XINPUT_GAMEPAD g;
                for (const auto& b : kButtons)
                    if (SDL_GameControllerGetButton(pad, b.button))
                        g.wButtons |= b.bit;
                g.bLeftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
                g.bRightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
                g.sThumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
                g.sThumbLY = NegatedAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
                g.sThumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
                g.sThumbRY = NegatedAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
                return g;
            }

            std::array<Slot, XUSER_MAX_COUNT> m_slots;
            std::vector<SDL_JoystickID> m_asked; // the joysticks present that were asked about
            bool m_started = false;
            bool m_enabled = true;
        };

        // Built on first use and kept until exit, also while another source is installed.
        SdlPads& Sdl()
        {
            static SdlPads pads;
            return pads;
        }

        // Returns a reference so that SetPadSource can assign through it; null stands for the SDL
        // source.
        PadSource*& Installed()
        {
            static PadSource* source = nullptr;
            return source;
        }

        PadSource& Current() { return Installed() ? *Installed() : Sdl(); }
    }

    DWORD XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities)
    {
        return Current().GetCapabilities(userIndex, flags, capabilities);
    }

    DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state) { return Current().GetState(userIndex, state); }

    DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
    {
        return Current().SetState(userIndex, vibration);
    }

    void XInputEnable(bool enable) { Current().Enable(enable); }

    // Takes effect with the next XInput call. The enabled state belongs to each source and is not
    // carried over.
    PadSource* SetPadSource(PadSource* source)
    {
        PadSource* previous = Installed();
        Installed() = source;
        return previous;
    }

    // Goes to the SDL source directly, so its pads are closed even while a replacement is
    // installed.
    void ClosePads() { Sdl().CloseAll(); }
}
