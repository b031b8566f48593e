#pragma once
// The D3DX effect stand-in: techniques of GLSL programs with parameters set by name.
//
// An effect is compiled from our own effect file format (described in full at the top of
// content/Shaders/test.fx): named GLSL vertex and fragment programs, sampler declarations, and
// techniques of one pass each that name their programs and the render states they set.
//
// Parameters live in one store keyed by name, shared by every technique, as D3DX parameters are:
// a value set before SetTechnique reaches every later pass. A parameter is a uniform of any
// program of the effect, or the texture named by a sampler declaration. Setting a name the effect
// does not have fails with a negative result and no other effect. Array setters may set fewer
// elements than the array has; the rest keep their values.
//
// Values reach the GL programs at BeginPass and at CommitChanges, as on D3DX. A texture parameter
// that is also a colour target of the framebuffer being drawn is replaced, for that draw, by a
// 1 x 1 opaque black stand-in (GL would read and write the same texels).
//
// Begin with flags 0 saves the render and sampler states that the technique's pass sets and End
// puts them back; D3DXFX_DONOTSAVESTATE skips that. Draws between BeginPass and EndPass use the
// pass's programs; pre-transformed (XYZRHW) draws use the runtime's own vertex program with the
// pass's fragment program, as Direct3D runs only the pixel shader on them.

#include "Platform/Direct3D.h"

using D3DXHANDLE = const char*; // parameters and techniques are addressed by name

struct D3DXMACRO;
class ID3DXInclude;
class ID3DXEffectPool;
class ID3DXBuffer;

inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;
inline constexpr DWORD D3DXSHADER_DEBUG = 0x1;
inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL3 = 0x8000;

class ID3DXEffect : public IUnknown
{
public:
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0; // passes may be null; every technique has one
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT SetFloat(D3DXHANDLE name, float value) = 0;
    virtual HRESULT SetBool(D3DXHANDLE name, BOOL value) = 0;
    virtual HRESULT SetInt(D3DXHANDLE name, INT value) = 0;
    virtual HRESULT SetVector(D3DXHANDLE name, const D3DXVECTOR4* value) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE name, const D3DXVECTOR4* values, UINT count) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE name, const float* values, UINT count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE name, const D3DXMATRIX* value) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE name, const D3DXMATRIX* values, UINT count) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture) = 0; // holds a reference

    virtual HRESULT OnLostDevice() = 0;  // GL programs survive; nothing to do
    virtual HRESULT OnResetDevice() = 0;
};

// Reads and compiles an effect file (a game path). On failure the effect is null, the result
// negative, the compile and link logs are printed to standard error and, when errors is given,
// returned in a buffer of text. defines, include and pool must be null; flags are ignored.
HRESULT D3DXCreateEffectFromFile(IDirect3DDevice9* device, LPCSTR path, const D3DXMACRO* defines,
                                 ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                 ID3DXBuffer** errors);

// The same from effect text held in memory.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors);

using LPD3DXEFFECT = ID3DXEffect*;
