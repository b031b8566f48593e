#pragma once
// The handful of Windows base types that the stand-ins' interfaces are written in.
//
// The game's code talks to Direct3D, DirectInput and friends in their own words: DWORD flags,
// HRESULT results tested with FAILED(), RECT areas, a window handle. These are those words and
// nothing more; no Windows header exists here. The window handle is the main window
// (Platform::NativeWindow, which owns the SDL window and its GL context).

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using FLOAT = float;
using LPCSTR = const char*;
using HRESULT = std::int32_t;

namespace Platform
{
    class NativeWindow;
    using WindowHandle = NativeWindow*;
}
using HWND = Platform::WindowHandle;

// Some C libraries (libjpeg) define these as macros; either form means the same.
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct RECT
{
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

// The root of every reference-counted interface: a new object holds one reference for its creator.
class IUnknown
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0; // deletes the object when the last reference goes

protected:
    virtual ~IUnknown() = default;
};
