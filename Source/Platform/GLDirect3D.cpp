/*
 * Answers Direct3D's questions about the display from SDL and starts the device. Direct3DCreate9
 * gives the object a caller begins with; its mode queries read SDL's display 0 and convert the
 * result through FromSdl, and CreateDevice hands the chosen window to Device::Create. Only adapter
 * 0 is accepted, and SDL's video must be running first.
 */
#include "Platform/GLDirect3D.h"

#include <SDL.h>

#include "Platform/GLDevice.h"

namespace Platform::GL
{
    namespace
    {
        bool ModeFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

        D3DDISPLAYMODE FromSdl(const SDL_DisplayMode& m)
        {
            D3DDISPLAYMODE mode;
            mode.Width = UINT(m.w);
            mode.Height = UINT(m.h);
            mode.RefreshRate = UINT(m.refresh_rate);
            mode.Format = D3DFMT_X8R8G8B8;
            return mode;
        }
    }

    HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
    {
        SDL_DisplayMode m;
        if (!mode || adapter != 0 || SDL_GetDesktopDisplayMode(0, &m) != 0)
            return D3DERR_INVALIDCALL;
        *mode = FromSdl(m);
        return D3D_OK;
    }

    UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
    {
        if (adapter != 0 || !ModeFormat(format))
            return 0;
        const int count = SDL_GetNumDisplayModes(0);
        // SDL reports failure as a negative count, which becomes no modes here.
        return count > 0 ? UINT(count) : 0;
    }

    HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out)
    {
        const UINT count = GetAdapterModeCount(adapter, format);
        if (!out || index >= count)
            return D3DERR_INVALIDCALL;
        // SDL lists the largest mode first; Direct3D lists the smallest first.
        SDL_DisplayMode m;
        // With 5 modes, index 0 asks SDL for mode 4 and index 4 for mode 0; the bound check above
        // keeps the subtraction from wrapping.
        if (SDL_GetDisplayMode(0, int(count - 1 - index), &m) != 0)
            return D3DERR_INVALIDCALL;
        *out = FromSdl(m);
        out->Format = format;
        return D3D_OK;
    }

    HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* params,
                                   IDirect3DDevice9** device)
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter != 0 || !params)
            return D3DERR_INVALIDCALL;
        // The window named in the parameters wins; the focus window is the fallback.
        HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
        Device* created = nullptr;
        const HRESULT hr = Device::Create(this, window, *params, &created);
        *device = created;
        return hr;
    }
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || !SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return new Platform::GL::Direct3D();
}
