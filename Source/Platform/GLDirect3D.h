/*
 * Declares the object that lists display modes and creates devices; it adds no fields to its base,
 * so each query asks SDL afresh.
 */
#pragma once
// The GL implementation of IDirect3D9: the default adapter is SDL's display 0.

#include "Platform/GLResources.h"

namespace Platform::GL
{
    class Direct3D final : public RefCounted<IDirect3D9>
    {
    public:
        Direct3D() = default;

        // So 0 is the only adapter index the other methods accept.
        UINT GetAdapterCount() override { return 1; }
        HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
        UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
        HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
        HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                             D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
    };
}
