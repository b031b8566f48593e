#pragma once
// The Direct3D 9 stand-in: a device, its surfaces, textures, buffers and vertex declarations,
// drawn with OpenGL 3.3 core underneath.
//
// The renderer, the particles and the GUI are written against these interfaces as if they were
// Direct3D 9's: reference-counted objects, HRESULT results, render states that stay until changed.
// Only what the game calls exists. The one implementation (GL*.cpp, the only files that see GL)
// keeps a full shadow of the states, so Get* answers what Set* said.
//
// Conventions (they make the picture come out as on Direct3D; every one is pinned by a test):
// - Matrices are Direct3D's everywhere: row vectors, v * M, right-handed view and projection,
//   clip z in [0, 1]. Matrices reach GLSL transposed (glUniformMatrix4fv with transpose), so a
//   GLSL mat4 equals the D3DX matrix and programs write `v * mWorld`, as HLSL's mul(v, M).
// - Orientation: row 0 of every render target and of every texture is the top of the picture,
//   texture v = 0 is the top, and clip-space y = +1 lands in row 0. This is glClipControl
//   (upper-left origin, depth zero to one) where the driver has it, otherwise every vertex program
//   is wrapped to flip y and remap z. The only flip is Present's blit to the window.
// - Winding: clockwise and counter-clockwise mean what they mean on Direct3D's screen (y down),
//   so D3DCULL_CW removes triangles that run clockwise in the picture as shown.
// - Pre-transformed vertices (XYZRHW) are pixel coordinates with Direct3D 9's pixel centres at
//   integers: a quad from -0.5 to size - 0.5 covers the target and samples texel centres exactly.
// - The back buffer is an off-screen target of the back-buffer size. It shares one 24/8
//   depth-stencil buffer with every render target that fits inside it, so passes drawn into
//   other targets depth-test against what earlier passes wrote. Present blits the back buffer
//   to the window (scaled to the drawable, flipped) and swaps with vertical sync.
// - Clear clears every bound target (all of them, as Direct3D does) within the viewport,
//   whatever the write masks say.
// - Device loss never happens: TestCooperativeLevel answers D3D_OK; Reset re-allocates the back
//   buffer and the depth buffer at the new size and keeps every other resource.
// - Lighting and texture-stage operations are shadowed but not acted on: the fixed-function path
//   draws the vertex colour (white when absent), or stage 0's texture times it with the texture's
//   alpha, and applies the alpha test.
//
// Everything runs on the thread that owns the GL context (the main thread).

#include "Platform/Direct3DTypes.h"

class IDirect3DDevice9;

class IDirect3DSurface9 : public IUnknown
{
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
};

class IDirect3DBaseTexture9 : public IUnknown
{
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The surface of one mip level; it holds a reference to the texture.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
};

// Lock returns a writable copy kept on the CPU; Unlock uploads the locked range.
class IDirect3DVertexBuffer9 : public IUnknown
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0; // size 0: to the end
    virtual HRESULT Unlock() = 0;
};

class IDirect3DIndexBuffer9 : public IUnknown
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown
{
public:
    // Copies the elements, the end marker included; count receives their number.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

// Shader objects do not exist here: effects bring their own programs. The device accepts only
// "none" for these, as the game sets them.
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class IDirect3D9;

class IDirect3DDevice9 : public IUnknown
{
public:
    virtual HRESULT GetDirect3D(IDirect3D9** d3d) = 0;

    // ---- presentation ----
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) = 0;

    // ---- targets and viewport ----
    // Targets 0 to 3. Setting target 0 resets the viewport to that target's size. Target 0
    // cannot be none.
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;

    // ---- states ----
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;

    // ---- vertex input ----
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;

    // ---- drawing ----
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                         UINT startIndex, UINT primitiveCount) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) = 0;

    // ---- resources ----
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void* sharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void* sharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* sharedHandle) = 0;

    // ---- Linux only: drawing by another library into the window ----
    // The GUI library draws with GL straight into the window. BeginExternalDrawing blits the
    // back buffer to the window (once per frame; Present then only swaps) and leaves the window's
    // framebuffer bound with GL's own conventions back (lower-left origin, depth -1 to 1, no
    // sampler objects, no culling or depth test); EndExternalDrawing restores ours and forgets what
    // GL state the device thought it had set, so the next draw re-applies all of it (program,
    // vertex array, textures, blending, viewport, scissor). Call them around the GUI's drawing.
    virtual void BeginExternalDrawing() = 0;
    virtual void EndExternalDrawing() = 0;
    // For a frame whose picture the external drawing alone makes (an opaque GUI picture over the
    // whole present area): the back buffer is not shown this frame. The bars around the area are
    // made black; inside it the window keeps whatever the drawing that follows puts there.
    virtual void ShowWindowOnly() = 0;
    // Where the back buffer shows in the window now (window pixels, top-left origin): scaled to fit
    // with its aspect ratio kept and centred, black bars around it (PresentArea.h); and the
    // window's own size. The GUI draws into that area and maps the mouse by it.
    virtual void GetPresentArea(RECT* picture, RECT* window) = 0;
};

class IDirect3D9 : public IUnknown
{
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    // The adapter's modes; every mode is offered in X8R8G8B8 (and A8R8G8B8) only.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
    // Draws into params->hDeviceWindow, or the focus window when that is none, with the window's
    // OpenGL 3.3 core context (made current here; the window keeps owning it).
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};

// Null when the SDK version is not 32. SDL's video must be started (Platform::StartVideo).
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;
using LPDIRECT3DVERTEXDECLARATION9 = IDirect3DVertexDeclaration9*;
