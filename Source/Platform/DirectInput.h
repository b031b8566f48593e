#pragma once
// Keyboard and mouse shaped like DirectInput 8: an interface object that creates devices, and
// devices that are given a data format and a cooperative level, acquired, and read as one state
// block per call.
//
// Under it, by default, SDL: the keyboard state is SDL's key state by scan code, written into the
// 256 DirectInput key bytes through the shared table of KeyCodes.h (0x80 marks a held key); a key
// or mouse button pressed and let go again since the previous read reads as held in the next one,
// so that a tap shorter than a frame is seen once. The mouse state is the motion SDL reported
// since the previous read (relative mouse mode keeps it
// coming while the pointer is held). "Foreground" means: acquiring succeeds only while the given
// window has the keyboard focus, and a device loses its acquisition when the focus goes, after
// which reads fail until it is acquired again. The wheel is not counted (the game never reads it).
//
// Ownership is COM's in miniature: Release frees the object; an interface object may be released
// while devices it made are still in use. Tests install their own interface with
// SetDirectInputMaker.

#include <cstdint>
#include <functional>

namespace Platform
{
    class NativeWindow;

    using HRESULT = int32_t;
    using DWORD = uint32_t;

    inline constexpr HRESULT DI_OK = 0;
    inline constexpr HRESULT S_FALSE = 1; // e.g. acquiring a device that is already acquired
    inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
    inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
    inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
    inline constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
    inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
    inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

    constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
    constexpr bool Failed(HRESULT hr) { return hr < 0; }

    inline constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

    inline constexpr DWORD DISCL_EXCLUSIVE = 0x1;
    inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
    inline constexpr DWORD DISCL_FOREGROUND = 0x4;
    inline constexpr DWORD DISCL_BACKGROUND = 0x8;

    enum class SystemDevice { Keyboard, Mouse };          // GUID_SysKeyboard, GUID_SysMouse
    enum class DataFormat { Keyboard, Mouse };            // c_dfDIKeyboard (256 bytes), c_dfDIMouse (16 bytes)

    inline constexpr DWORD kKeyboardStateSize = 256;

    struct DIMOUSESTATE
    {
        int32_t lX = 0, lY = 0, lZ = 0;
        uint8_t rgbButtons[4] = {0, 0, 0, 0};
    };
    static_assert(sizeof(DIMOUSESTATE) == 16);

    // The device instance record, ANSI, 580 bytes; dwSize must be set before GetDeviceInfo.
    struct DIDEVICEINSTANCEA
    {
        DWORD dwSize = 0;
        uint8_t guidInstance[16] = {};
        uint8_t guidProduct[16] = {};
        DWORD dwDevType = 0;
        char tszInstanceName[260] = {};
        char tszProductName[260] = {};
        uint8_t guidFFDriver[16] = {};
        uint16_t wUsagePage = 0;
        uint16_t wUsage = 0;
    };
    static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

    class IDirectInputDevice8
    {
    public:
        virtual HRESULT SetDataFormat(DataFormat format) = 0;
        virtual HRESULT SetCooperativeLevel(NativeWindow* window, DWORD flags) = 0;
        virtual HRESULT Acquire() = 0;
        virtual HRESULT Unacquire() = 0;
        virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
        virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) = 0;
        virtual void Release() = 0;

    protected:
        virtual ~IDirectInputDevice8() = default;
    };

    class IDirectInput8
    {
    public:
        virtual HRESULT CreateDevice(SystemDevice device, IDirectInputDevice8** out) = 0;
        virtual void Release() = 0;

    protected:
        virtual ~IDirectInput8() = default;
    };

    HRESULT DirectInput8Create(DWORD version, IDirectInput8** out);

    // Tests: what DirectInput8Create hands out (null for a failure); an empty maker restores SDL's.
    using DirectInputMaker = std::function<IDirectInput8*()>;
    void SetDirectInputMaker(DirectInputMaker maker);
}
