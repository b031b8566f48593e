/*
 * Supplies the device the particles draw on and manages the shared sprite vertex declaration.
 */
#include "Particles/ParticleDevice.h"

#include "Particles/ParticleShared.h"

#include "Graphics/Graphics.h"
#include "Graphics/Vertex.h"

#include "Platform/Direct3D.h"

namespace Particles
{
    namespace
    {
        std::function<IDirect3DDevice9*()>& Source()
        {
            static std::function<IDirect3DDevice9*()> source;
            return source;
        }
    }

    void SetDeviceSource(std::function<IDirect3DDevice9*()> source) { Source() = std::move(source); }

    IDirect3DDevice9* FetchDevice()
    {
        // A source that is set wins even when it returns null, which is how a test runs without a
        // device.
        if (Source())
            return Source()();
        GraphicsEngine* renderer = GetGraphicsEngine();
        return renderer ? renderer->GetDevice() : nullptr;
    }

    IDirect3DVertexDeclaration9* CreateSpriteDeclaration()
    {
        IDirect3DVertexDeclaration9*& slot = SharedVertexDeclaration(SpriteVertexFormat);
        IDirect3DDevice9* device = Shared().device;
        // An occupied slot is returned as it is, so a second call creates nothing.
        if (!slot && device)
            device->CreateVertexDeclaration(VertexElements(SpriteVertexFormat), &slot);
        return slot;
    }

    void ReleaseSpriteDeclaration(IDirect3DVertexDeclaration9* declaration)
    {
        IDirect3DVertexDeclaration9*& slot = SharedVertexDeclaration(SpriteVertexFormat);
        // Only the declaration now in the slot is released; a stale or null pointer leaves it
        // alone, and clearing the slot lets the next create start anew.
        if (!declaration || declaration != slot)
            return;
        slot->Release();
        slot = nullptr;
    }
}
