/*
 * Each device made here keeps a reference to one InputWorld and turns what the test wrote there
 * into DirectInput results, so a changed field shows in the next GetDeviceState. A read succeeds
 * after an Acquire made with the focus and goes on succeeding until a read finds the focus gone.
 * The pad calls answer from their four slots instead and take no account of focus or acquisition.
 */
#include "FakeDevices.h"

#include <cstring>

namespace TestSupport
{
    using namespace Platform;

    namespace
    {
        class FakeDevice : public IDirectInputDevice8
        {
        public:
            FakeDevice(InputWorld& world, bool keyboard) : m_world(world), m_keyboard(keyboard) {}

            HRESULT SetDataFormat(DataFormat) override { return DI_OK; }
            HRESULT SetCooperativeLevel(NativeWindow*, DWORD) override { return DI_OK; }
            HRESULT Acquire() override
            {
                // Clears on the step from unacquired to acquired; a repeated Acquire keeps counts
                // not yet read. Without this, a Move(12, 12) made in the background would turn up
                // in the first read after the mouse is acquired again.
                if (!m_keyboard && m_world.focused && !m_acquired)
                    m_world.mouseX = m_world.mouseY = 0; // motion from before is not the device's
                m_acquired = m_world.focused;
                return m_acquired ? DI_OK : DIERR_OTHERAPPHASPRIO;
            }
            HRESULT Unacquire() override
            {
                m_acquired = false;
                return DI_OK;
            }
            HRESULT GetDeviceState(DWORD size, void* data) override
            {
                // The loss is remembered: when the focus comes back, reads still fail with
                // DIERR_INPUTLOST until the caller acquires again.
                if (!m_world.focused)
                    m_acquired = false;
                if (!m_acquired)
                    return DIERR_INPUTLOST;
                if (m_keyboard)
                {
                    if (size != kKeyboardStateSize)
                        return DIERR_INVALIDPARAM;
                    std::memcpy(data, m_world.keys, size);
                    return DI_OK;
                }
                if (size != sizeof(DIMOUSESTATE))
                    return DIERR_INVALIDPARAM;
                DIMOUSESTATE state;
                state.lX = m_world.mouseX;
                state.lY = m_world.mouseY;
                m_world.mouseX = m_world.mouseY = 0; // motion since the last read
                std::memcpy(data, &state, sizeof state);
                return DI_OK;
            }
            HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
            {
                std::strcpy(info->tszProductName, m_keyboard ? "Keyboard" : "Mouse");
                return DI_OK;
            }
            // There is no reference count, so the first Release destroys the device and the
            // pointer must not be used after it.
            void Release() override { delete this; }

        private:
            InputWorld& m_world;
            bool m_keyboard;
            bool m_acquired = false;
        };
    }

    void InputWorld::ReleaseAll() { std::memset(keys, 0, sizeof keys); }

    HRESULT FakeDirectInput::CreateDevice(SystemDevice device, IDirectInputDevice8** out)
    {
        const bool keyboard = device == SystemDevice::Keyboard;
        // Each kind has its own failure flag, so a test can lose the keyboard and still get a
        // mouse. A value other than Keyboard is made as a mouse.
        if (keyboard ? m_world.keyboardFails : m_world.mouseFails)
        {
            *out = nullptr;
            return DIERR_DEVICENOTREG;
        }
        *out = new FakeDevice(m_world, keyboard);
        return DI_OK;
    }

    DWORD FakePads::GetCapabilities(DWORD index, DWORD, XINPUT_CAPABILITIES* caps)
    {
        // The range test comes first, so index 4 is refused before slots[4] could be read.
        if (index >= 4 || !slots[index].connected)
            return ERROR_DEVICE_NOT_CONNECTED;
        *caps = XINPUT_CAPABILITIES{};
        caps->Type = XINPUT_DEVTYPE_GAMEPAD;
        return ERROR_SUCCESS;
    }

    DWORD FakePads::GetState(DWORD index, XINPUT_STATE* state)
    {
        if (index >= 4 || !slots[index].connected)
            return ERROR_DEVICE_NOT_CONNECTED;
        state->Gamepad = slots[index].pad;
        return ERROR_SUCCESS;
    }

    DWORD FakePads::SetState(DWORD index, XINPUT_VIBRATION* vibration)
    {
        if (index >= 4 || !slots[index].connected)
            return ERROR_DEVICE_NOT_CONNECTED;
        slots[index].vibration = *vibration;
        // Counts writes that reached a connected pad; one to an empty slot has already returned
        // above. Plugging a pad in starts the count at 0 again.
        ++slots[index].setStates;
        return ERROR_SUCCESS;
    }
}
