#pragma once
// Stand-ins for the keyboard, the mouse and four pad slots, driven by the test.
//
// InputWorld is what the user does: which keys are held, how the mouse moved, whether the game's
// window has the focus. FakeDirectInput hands out devices that read it with DirectInput's rules
// (acquire fails without the focus, and a device loses its acquisition when the focus goes).
// FakePads are four XInput slots the test plugs pads into.

#include "Platform/DirectInput.h"
#include "Platform/XInput.h"

#include <array>
#include <cstdint>

namespace TestSupport
{
    struct InputWorld
    {
        uint8_t keys[Platform::kKeyboardStateSize] = {};
        int32_t mouseX = 0, mouseY = 0;
        bool focused = true;
        bool keyboardFails = false;   // the keyboard device cannot be created
        bool mouseFails = false;      // the mouse device cannot be created

        void Press(uint8_t key) { keys[key] = 0x80; }
        void Release(uint8_t key) { keys[key] = 0; }
        void ReleaseAll();
        void Move(int32_t x, int32_t y) { mouseX += x, mouseY += y; }
    };

    class FakeDirectInput : public Platform::IDirectInput8
    {
    public:
        explicit FakeDirectInput(InputWorld& world) : m_world(world) {}
        Platform::HRESULT CreateDevice(Platform::SystemDevice device, Platform::IDirectInputDevice8** out) override;
        void Release() override { delete this; }

    private:
        InputWorld& m_world;
    };

    class FakePads : public Platform::PadSource
    {
    public:
        struct Slot
        {
            bool connected = false;
            Platform::XINPUT_GAMEPAD pad;
            Platform::XINPUT_VIBRATION vibration;
            int setStates = 0; // vibration writes, motors-off included
        };
        std::array<Slot, 4> slots;
        bool enabled = false;

        void Plug(int index) { slots[index] = Slot{}, slots[index].connected = true; }
        void Unplug(int index) { slots[index].connected = false; }

        Platform::DWORD GetCapabilities(Platform::DWORD index, Platform::DWORD flags, Platform::XINPUT_CAPABILITIES* caps) override;
        Platform::DWORD GetState(Platform::DWORD index, Platform::XINPUT_STATE* state) override;
        Platform::DWORD SetState(Platform::DWORD index, Platform::XINPUT_VIBRATION* vibration) override;
        void Enable(bool on) override { enabled = on; }
    };
}
