#include "Platform/DirectInput.h"

#include "Platform/KeyCodes.h"
#include "Platform/NativeWindow.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace Platform
{
    namespace
    {
        // Acquisition and the foreground rule, shared by both devices.
        class SdlDevice : public IDirectInputDevice8
        {
        public:
            explicit SdlDevice(DataFormat expected) : m_expected(expected) {}

            HRESULT SetDataFormat(DataFormat format) override
            {
                if (m_acquired)
                    return DIERR_INVALIDPARAM; // DirectInput refuses while acquired
                if (format != m_expected)
                    return DIERR_INVALIDPARAM;
                m_formatSet = true;
                return DI_OK;
            }

            HRESULT SetCooperativeLevel(NativeWindow* window, DWORD flags) override
            {
                if ((flags & DISCL_FOREGROUND) && !window)
                    return DIERR_INVALIDPARAM;
                m_window = window;
                m_foreground = (flags & DISCL_FOREGROUND) != 0;
                return DI_OK;
            }

            HRESULT Acquire() override
            {
                if (!m_formatSet)
                    return DIERR_INVALIDPARAM;
                if (!InForeground())
                {
                    m_acquired = false;
                    return DIERR_OTHERAPPHASPRIO;
                }
                if (m_acquired)
                    return S_FALSE;
                m_acquired = true;
                OnAcquired();
                return DI_OK;
            }

            HRESULT Unacquire() override
            {
                const bool was = m_acquired;
                m_acquired = false;
                return was ? DI_OK : S_FALSE;
            }

            HRESULT GetDeviceState(DWORD size, void* data) override
            {
                if (!data || size != Size())
                    return DIERR_INVALIDPARAM;
                if (!m_acquired)
                    return DIERR_NOTACQUIRED;
                if (!InForeground())
                {
                    m_acquired = false;
                    return DIERR_INPUTLOST;
                }
                Read(data);
                return DI_OK;
            }

            HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
            {
                if (!info || info->dwSize != sizeof(DIDEVICEINSTANCEA))
                    return DIERR_INVALIDPARAM;
                const char* name = m_expected == DataFormat::Keyboard ? "Keyboard" : "Mouse";
                std::memset(reinterpret_cast<char*>(info) + sizeof info->dwSize, 0, sizeof *info - sizeof info->dwSize);
                info->dwDevType = m_expected == DataFormat::Keyboard ? 0x13 : 0x12;
                std::strncpy(info->tszInstanceName, name, sizeof info->tszInstanceName - 1);
                std::strncpy(info->tszProductName, name, sizeof info->tszProductName - 1);
                return DI_OK;
            }

            void Release() override { delete this; }

        protected:
            virtual DWORD Size() const = 0;
            virtual void Read(void* data) = 0;
            virtual void OnAcquired() {}

        private:
            bool InForeground() const { return !m_foreground || (m_window && m_window->HasKeyboardFocus()); }

            DataFormat m_expected;
            NativeWindow* m_window = nullptr;
            bool m_foreground = false;
            bool m_formatSet = false;
            bool m_acquired = false;
        };

        class SdlKeyboard final : public SdlDevice
        {
        public:
            SdlKeyboard() : SdlDevice(DataFormat::Keyboard) {}

        private:
            DWORD Size() const override { return kKeyboardStateSize; }

            void Read(void* data) override
            {
                auto* keys = static_cast<uint8_t*>(data);
                std::memset(keys, 0, kKeyboardStateSize);
                int count = 0;
                const Uint8* state = SDL_GetKeyboardState(&count);
                for (int sc = 0; sc < count && sc < kScancodeTableSize; ++sc)
                    if (state[sc])
                        if (const uint8_t dik = DikFromScancode(sc))
                            keys[dik] = 0x80;
            }
        };

        class SdlMouse final : public SdlDevice
        {
        public:
            SdlMouse() : SdlDevice(DataFormat::Mouse) {}

        private:
            DWORD Size() const override { return sizeof(DIMOUSESTATE); }

            // Motion from before the acquisition is not this device's.
            void OnAcquired() override { SDL_GetRelativeMouseState(nullptr, nullptr); }

            void Read(void* data) override
            {
                DIMOUSESTATE state;
                int dx = 0, dy = 0;
                const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
                state.lX = dx;
                state.lY = dy;
                state.rgbButtons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
                state.rgbButtons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
                state.rgbButtons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
                state.rgbButtons[3] = (buttons & SDL_BUTTON_X1MASK) ? 0x80 : 0;
                std::memcpy(data, &state, sizeof state);
            }
        };

        class SdlDirectInput final : public IDirectInput8
        {
        public:
            HRESULT CreateDevice(SystemDevice device, IDirectInputDevice8** out) override
            {
                if (!out)
                    return DIERR_INVALIDPARAM;
                *out = nullptr;
                if (!SDL_WasInit(SDL_INIT_VIDEO))
                    return DIERR_DEVICENOTREG; // no window system, no keyboard or mouse
                if (device == SystemDevice::Keyboard)
                    *out = new SdlKeyboard();
                else
                    *out = new SdlMouse();
                return DI_OK;
            }

            void Release() override { delete this; }
        };

        DirectInputMaker& Maker()
        {
            static DirectInputMaker maker;
            return maker;
        }
    }

    HRESULT DirectInput8Create(DWORD version, IDirectInput8** out)
    {
        if (!out)
            return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (version != DIRECTINPUT_VERSION)
            return DIERR_INVALIDPARAM;
        *out = Maker() ? Maker()() : new SdlDirectInput();
        return *out ? DI_OK : E_FAIL;
    }

    void SetDirectInputMaker(DirectInputMaker maker) { Maker() = std::move(maker); }
}
