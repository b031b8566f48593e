#include "Particles/ParticleDevice.h"

namespace Particles
{
    IDirect3DDevice9* FetchDevice() { return nullptr; }
    IDirect3DVertexDeclaration9* CreateSpriteDeclaration() { return nullptr; }
    void ReleaseSpriteDeclaration(IDirect3DVertexDeclaration9*) {}
}
