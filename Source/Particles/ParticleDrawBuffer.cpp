#include "Particles/ParticleDrawBuffer.h"

#include "Particles/ParticleShared.h"
#include "Particles/ParticleSystem.h"

#include "Platform/Assert.h"

#include <cstring>

namespace Particles
{
    DrawBuffer& GetDrawBuffer()
    {
        static DrawBuffer buffer;
        return buffer;
    }

    void PublishFormat(uint32_t stride, uint32_t bytesPerParticle)
    {
        DrawBuffer& b = GetDrawBuffer();
        b.stride = stride;
        b.bytesPerParticle = bytesPerParticle;
    }

    void PushVertices(const void* data, uint32_t size)
    {
        DrawBuffer& b = GetDrawBuffer();
        if (b.bytesUsed + size > b.capacity)
        {
            CF_ASSERT_AT(NULL && "haven't done this yet, and don't really need it at the moment", "ParticleSystem", 149);
            UnlockVertices();
            if (ParticleSystem* drawing = Shared().drawingSystem; drawing && b.bytesPerParticle)
                drawing->Draw(static_cast<int>(b.bytesUsed / b.bytesPerParticle));
            LockVertices();
        }
        // Nothing locked (or a particle larger than the whole buffer): the vertices go nowhere.
        if (!b.lockPointer || b.bytesUsed + size > b.capacity)
            return;
        std::memcpy(b.lockPointer + b.bytesUsed, data, size);
        b.bytesUsed += size;
    }
}

namespace Particles
{
    bool CreateDrawBuffer() { return false; }
    void ReleaseDrawBuffer() {}
    void LockVertices() { GetDrawBuffer().bytesUsed = 0; }
    void UnlockVertices() {}
}
