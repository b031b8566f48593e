#pragma once
// Where the particles meet the renderer's device: fetching it, and the shared vertex
// declaration of vertex format 3 that the sprite kind draws with.

class IDirect3DDevice9;
class IDirect3DVertexDeclaration9;

namespace Particles
{
    // The renderer's device, or null when there is no renderer.
    IDirect3DDevice9* FetchDevice();
    IDirect3DVertexDeclaration9* CreateSpriteDeclaration();
    void ReleaseSpriteDeclaration(IDirect3DVertexDeclaration9* declaration);
}
