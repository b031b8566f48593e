#pragma once
// Where the particles meet the renderer's device: fetching it, the shared vertex declaration of
// vertex format 3 that the sprite kind draws with (kept in the model vertex table's shared slot,
// created and released here).

#include "Platform/Direct3D.h"

#include <cstdint>
#include <functional>

namespace Particles
{
    // The renderer's device (through its asserting accessor), or null when there is none.
    IDirect3DDevice9* FetchDevice();
    // Tests hand in a device of their own (or none); an empty function restores the renderer's.
    void SetDeviceSource(std::function<IDirect3DDevice9*()> source);

    // The model vertex table's format that sprites draw with.
    inline constexpr uint32_t SpriteVertexFormat = 3;

    // Creates format 3's shared declaration on the shared device, once; null without a device.
    IDirect3DVertexDeclaration9* CreateSpriteDeclaration();
    void ReleaseSpriteDeclaration(IDirect3DVertexDeclaration9* declaration);
}
