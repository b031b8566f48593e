#pragma once
// The D3DX 9 stand-in: textures from image files, generated meshes, the text tools and the
// compile-error buffer. The effect runtime is in Effect.h (included here, as D3DX has it).
//
// - Textures: PNG and JPEG through libpng and libjpeg, stored top row first (v = 0 is the top),
//   with a full mip chain. A missing or unreadable file fails with a negative result.
// - Meshes: the cylinder and the sphere, generated as D3DX lays them out (position and normal,
//   16-bit indices, one subset that is the whole mesh). Triangles wind so that (b - a) x (c - a)
//   points outward, which under the game's right-handed view shows them counter-clockwise from
//   outside, like the models.
// - Font, sprite and line: the game draws no text in play; they are made, succeed and draw nothing.

#include "Platform/Direct3D.h"

class ID3DXBuffer : public IUnknown
{
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

// ---- textures ----
// path is a game path (backslashes allowed), opened through Platform::OpenFile.
HRESULT D3DXCreateTextureFromFile(IDirect3DDevice9* device, LPCSTR path, IDirect3DTexture9** texture);

// ---- meshes ----
class ID3DXMesh : public IUnknown
{
public:
    virtual HRESULT DrawSubset(DWORD attributeId) = 0; // subset 0 is the whole mesh
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;            // D3DFVF_XYZ | D3DFVF_NORMAL
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, void** data) = 0; // 16-bit indices
    virtual HRESULT UnlockIndexBuffer() = 0;
};

// Along z from -length/2 (radius1) to +length/2 (radius2), both ends capped. adjacency: pass null.
HRESULT D3DXCreateCylinder(IDirect3DDevice9* device, float radius1, float radius2, float length, UINT slices,
                           UINT stacks, ID3DXMesh** mesh, ID3DXBuffer** adjacency);
// Centred on the origin, poles on the z axis.
HRESULT D3DXCreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency);

// ---- text tools ----
inline constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x10;
inline constexpr DWORD DT_TOP = 0x0;
inline constexpr DWORD DT_LEFT = 0x0;
inline constexpr DWORD DT_NOCLIP = 0x100;
inline constexpr UINT FW_BOLD = 700;
inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD DEFAULT_QUALITY = 0;
inline constexpr DWORD DEFAULT_PITCH = 0;

class ID3DXSprite : public IUnknown
{
public:
    virtual HRESULT Begin(DWORD flags) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

class ID3DXFont : public IUnknown
{
public:
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    // Returns the height of the text drawn (here: the font height, nothing is drawn).
    virtual INT DrawText(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

class ID3DXLine : public IUnknown
{
public:
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateFont(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                       DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                       ID3DXFont** font);
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);

using LPD3DXBUFFER = ID3DXBuffer*;
using LPD3DXMESH = ID3DXMesh*;
using LPD3DXFONT = ID3DXFont*;
using LPD3DXSPRITE = ID3DXSprite*;
using LPD3DXLINE = ID3DXLine*;

#include "Platform/Effect.h"
