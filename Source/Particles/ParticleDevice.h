#pragma once
// Where the particles meet the renderer's device: fetching it, and the shared vertex
// declaration of vertex format 3 that the sprite kind draws with (kept in the model vertex
// table's shared slot, created and released here).

#include <functional>

class IDirect3DDevice9;
class IDirect3DVertexDeclaration9;

namespace Particles
{
    // The renderer's device (through its asserting accessor), or null when there is none.
    IDirect3DDevice9* FetchDevice();
    // Tests hand in a device of their own (or none); an empty function restores the renderer's.
    void SetDeviceSource(std::function<IDirect3DDevice9*()> source);

    // Creates format 3's shared declaration on the shared device, once; null without a device.
    IDirect3DVertexDeclaration9* CreateSpriteDeclaration();
    void ReleaseSpriteDeclaration(IDirect3DVertexDeclaration9* declaration);
}
