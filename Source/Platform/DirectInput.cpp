/*
 * Serves keyboard and mouse state in DirectInput's shape from SDL. The shared base class keeps the
 * format, window and acquisition flags and decides whether a read may happen; the two derived
 * devices only state their block size, fill the block and drop stale input on acquisition. A
 * caller creates the interface object, asks it for a device, sets the data format, acquires, then
 * reads repeatedly, acquiring again after a lost-input result. Alongside SDL's polled state, an
 * event watch in each device latches presses, and each read consumes them.
 */
#include "Platform/DirectInput.h"

#include "Platform/KeyCodes.h"
#include "Platform/NativeWindow.h"

#include <SDL.h>

#include <array>
#include <atomic>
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
                // Of the flags only DISCL_FOREGROUND has an effect, and it needs a window whose
                // focus can be asked. The pointer is kept and not owned, so the window must
                // outlive the foreground device's use of it.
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
                // Focus is tested before the already-acquired case, so calling Acquire again
                // without focus gives up an acquisition instead of returning S_FALSE.
                if (!InForeground())
                {
                    m_acquired = false;
                    return DIERR_OTHERAPPHASPRIO;
                }
                if (m_acquired)
                    return S_FALSE;
                // OnAcquired runs only on the change from not acquired to acquired. A repeated
                // Acquire has returned by now, so it cannot throw away presses still waiting to be
                // read.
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
                // The size must match exactly, 256 bytes for the keyboard or 16 for the mouse,
                // because Read writes the whole block without checking again.
                if (!data || size != Size())
                    return DIERR_INVALIDPARAM;
                if (!m_acquired)
                    return DIERR_NOTACQUIRED;
                // Focus is looked at when a read is made. Once it is found missing, this read
                // returns DIERR_INPUTLOST and later ones DIERR_NOTACQUIRED until Acquire succeeds.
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
                // Clears everything after dwSize, which stays as the caller set it. The zeros also
                // end the two names, since each strncpy below leaves the last byte of its array
                // alone.
                std::memset(reinterpret_cast<char*>(info) + sizeof info->dwSize, 0, sizeof *info - sizeof info->dwSize);
                info->dwDevType = m_expected == DataFormat::Keyboard ? 0x13 : 0x12;
                std::strncpy(info->tszInstanceName, name, sizeof info->tszInstanceName - 1);
                std::strncpy(info->tszProductName, name, sizeof info->tszProductName - 1);
                return DI_OK;
            }

            // There is no reference count: one Release destroys the device, and its destructor
            // takes the event watch away.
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

        // Presses seen in SDL's events since the last read. SDL's device state shows only how a key
        // or button stands when it is read, so a tap that began and ended between two reads (shorter
        // than a frame) would be lost; each press is reported held in the read after it, once.
        // SDL calls the watch from whichever thread posts the event, hence the atomics.
        template <size_t N>
        class PressLatch
        {
        public:
            void Set(size_t i)
            {
                if (i < N)
                    m_pressed[i].store(true, std::memory_order_relaxed);
            }
            // The exchange reads and clears in one atomic step. With a separate load and store, a
            // press arriving between them would be wiped without being reported. Relaxed order is
            // enough because a flag guards no other data.
            bool Take(size_t i) { return i < N && m_pressed[i].exchange(false, std::memory_order_relaxed); }
            void Clear()
            {
                for (auto& p : m_pressed)
                    p.store(false, std::memory_order_relaxed);
            }

        private:
            std::array<std::atomic<bool>, N> m_pressed{};
        };

        class SdlKeyboard final : public SdlDevice
        {
        public:
            SdlKeyboard() : SdlDevice(DataFormat::Keyboard) { SDL_AddEventWatch(&SdlKeyboard::Watch, this); }
            // The removal must name the same function and pointer as the registration; otherwise
            // SDL would go on calling Watch with a destroyed object.
            ~SdlKeyboard() override { SDL_DelEventWatch(&SdlKeyboard::Watch, this); }

        private:
            static int SDLCALL Watch(void* self, SDL_Event* e)
            {
                // Auto-repeat is left out because it is not a new press: a repeat latched just
                // before the key was let go would make the key read as held once more.
                if (e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.scancode >= 0)
                    static_cast<SdlKeyboard*>(self)->m_taps.Set(size_t(e->key.keysym.scancode));
                return 0;
            }

            DWORD Size() const override { return kKeyboardStateSize; }

            // Presses from before the acquisition are not this device's.
            void OnAcquired() override { m_taps.Clear(); }

            // Merges SDL's current state with the latched taps. A key pressed and released since
            // the last read has state 0 but a set latch, so it gives 0x80 now and 0 next time.
            // Bytes are only ever raised after the memset, so an idle scan code cannot clear a key
            // that another one set.
            void Read(void* data) override
            {
                auto* keys = static_cast<uint8_t*>(data);
                std::memset(keys, 0, kKeyboardStateSize);
                int count = 0;
                const Uint8* state = SDL_GetKeyboardState(&count);
                for (int sc = 0; sc < kScancodeTableSize; ++sc)
                {
                    const bool tapped = m_taps.Take(size_t(sc)); // taken for every key, so none is kept for later
                    // The count test keeps the index inside SDL's array, whose length need not
                    // equal the table's. A DirectInput code of 0 means the scan code has no
                    // counterpart and is skipped.
                    if ((sc < count && state[sc]) || tapped)
                        if (const uint8_t dik = DikFromScancode(sc))
                            keys[dik] = 0x80;
                }
            }

            PressLatch<kScancodeTableSize> m_taps;
        };

        class SdlMouse final : public SdlDevice
        {
        public:
            SdlMouse() : SdlDevice(DataFormat::Mouse) { SDL_AddEventWatch(&SdlMouse::Watch, this); }
            ~SdlMouse() override { SDL_DelEventWatch(&SdlMouse::Watch, this); }

        private:
            // SDL's buttons in the order of the state's four bytes.
            static constexpr Uint8 kButtons[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};

            static int SDLCALL Watch(void* self, SDL_Event* e)
            {
                if (e->type == SDL_MOUSEBUTTONDOWN)
                    for (size_t i = 0; i < 4; ++i)
                        if (e->button.button == kButtons[i])
                            static_cast<SdlMouse*>(self)->m_taps.Set(i);
                return 0;
            }

            DWORD Size() const override { return sizeof(DIMOUSESTATE); }

            // Motion and presses from before the acquisition are not this device's.
            void OnAcquired() override
            {
                // Asking for the relative state resets SDL's accumulated motion, so the first read
                // after acquiring does not jump by what was moved before.
                SDL_GetRelativeMouseState(nullptr, nullptr);
                m_taps.Clear();
            }

            void Read(void* data) override
            {
                DIMOUSESTATE state;
                int dx = 0, dy = 0;
                // SDL returns the motion since the previous call and starts over. That total
                // belongs to SDL and not to this device, so any other caller of this function
                // takes motion away from the next read.
                const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
                state.lX = dx;
                state.lY = dy;
                for (size_t i = 0; i < 4; ++i)
                {
                    const bool tapped = m_taps.Take(i);
                    // SDL_BUTTON turns a button number into its mask bit: the right button is
                    // number 3, so its mask is 4, yet it fills byte 1 here.
                    state.rgbButtons[i] = ((buttons & SDL_BUTTON(kButtons[i])) || tapped) ? 0x80 : 0;
                }
                std::memcpy(data, &state, sizeof state);
            }

            PressLatch<4> m_taps;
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

        // Holds the installed maker in a function-local static, built on first use, so it can be
        // set even while other static objects are still being constructed.
        DirectInputMaker& Maker()
        {
            static DirectInputMaker maker;
            return maker;
        }
    }

    // Returns the installed maker's object, or SDL's when the maker is empty. A null from the
    // maker becomes E_FAIL, and *out is null after every failure except a null out itself.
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
