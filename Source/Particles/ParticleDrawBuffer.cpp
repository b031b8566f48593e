/*
 * Collects the vertices of one particle type at a time in memory and moves them into a single
 * shared vertex buffer. A batch runs PublishFormat, LockVertices, a PushVertices call per
 * particle, then UnlockVertices, all working on the one static DrawBuffer. bytesUsed ties the
 * steps together: pushing advances it, unlocking copies that many bytes and leaves it standing so
 * that a draw can count its particles, and the next lock sets it back to 0.
 */
#include "Particles/ParticleDrawBuffer.h"

#include "Particles/ParticleShared.h"
#include "Particles/ParticleSystem.h"

#include "Platform/Assert.h"
#include "Platform/Direct3D.h"

#include <cstring>

namespace Particles
{
    DrawBuffer& GetDrawBuffer()
    {
        static DrawBuffer buffer;
        return buffer;
    }

    // Must match the vertices pushed afterwards, as the flush in PushVertices divides by
    // bytesPerParticle to find its draw count; 0 there skips the draw.
    void PublishFormat(uint32_t stride, uint32_t bytesPerParticle)
    {
        DrawBuffer& b = GetDrawBuffer();
        b.stride = stride;
        b.bytesPerParticle = bytesPerParticle;
    }

    void PushVertices(const void* data, uint32_t size)
    {
        DrawBuffer& b = GetDrawBuffer();
        // A particle is not split across a flush: 43,690 sprites of 144 bytes fill 6,291,360
        // bytes, and the 96 left are too few for another, so the next push flushes first.
        if (b.bytesUsed + size > b.capacity)
        {
            // An assertion that always fails, reported with its text as written (NULL converted to
            // a condition is what clang warns of).
            Platform::ReportAssertion("NULL && \"haven't done this yet, and don't really need it at the moment\"",
                                      "ParticleSystem", 149);
            // The order matters: unlocking uploads the bytes the draw needs, the draw count comes
            // from bytesUsed, and locking then zeroes it.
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
    bool CreateDrawBuffer()
    {
        DrawBuffer& drawBuffer = GetDrawBuffer();
        CF_ASSERT_AT(drawBuffer.v_buffer == NULL && drawBuffer.i_buffer == NULL && "buffers not empty", "ParticleSystem", 97);
        IDirect3DDevice9* device = Shared().device;
        if (!device)
            return false; // nothing to draw on: the manager stays not ready

        // A buffer that already exists is kept, so a call after a failed index buffer creates just
        // the missing one.
        if (!drawBuffer.v_buffer)
        {
            const HRESULT result = device->CreateVertexBuffer(VertexBufferBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                                              &drawBuffer.v_buffer, nullptr);
            if (FAILED(result))
            {
                CF_ASSERT_AT(S_OK == result && "couldn't allocate enough memory on the graphics card for this machine... (v_buffer)",
                             "ParticleSystem", 101);
                drawBuffer.v_buffer = nullptr;
                return false;
            }
        }
        if (!drawBuffer.i_buffer)
        {
            const HRESULT result = device->CreateIndexBuffer(IndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                                             &drawBuffer.i_buffer, nullptr);
            if (FAILED(result))
            {
                CF_ASSERT_AT(S_OK == result && "couldn't allocate enough memory on the graphics card of this machine... (i_buffer)",
                             "ParticleSystem", 108);
                drawBuffer.i_buffer = nullptr;
                return false;
            }
        }

        // Quad q is the triangles (4q, 4q+1, 4q+2) and (4q+1, 4q+3, 4q+2).
        void* data = nullptr;
        if (SUCCEEDED(drawBuffer.i_buffer->Lock(0, 0, &data, 0)) && data)
        {
            auto* index = static_cast<uint32_t*>(data);
            for (uint32_t q = 0; q < QuadCapacity; ++q)
            {
                // Quad 1 gives 4, 5, 6, 5, 7, 6. The last quad, 98,303, reaches index 393,215,
                // beyond 16 bits, hence D3DFMT_INDEX32.
                const uint32_t v = 4 * q;
                *index++ = v;
                *index++ = v + 1;
                *index++ = v + 2;
                *index++ = v + 1;
                *index++ = v + 3;
                *index++ = v + 2;
            }
            drawBuffer.i_buffer->Unlock();
        }
        // LockVertices hands out the staging copy only if it holds at least capacity bytes, so
        // both are set from the same constant.
        drawBuffer.staging.assign(VertexBufferBytes, 0);
        drawBuffer.capacity = VertexBufferBytes;
        drawBuffer.bytesUsed = 0;
        return true;
    }

    void ReleaseDrawBuffer()
    {
        DrawBuffer& b = GetDrawBuffer();
        if (b.v_buffer)
            b.v_buffer->Release();
        if (b.i_buffer)
            b.i_buffer->Release();
        // The fresh value drops pointers, staging memory and capacity together, so pushed vertices
        // go nowhere until a buffer is set up again.
        b = DrawBuffer{};
    }

    void LockVertices()
    {
        DrawBuffer& b = GetDrawBuffer();
        b.bytesUsed = 0;
        if (!b.v_buffer)
            return; // a buffer in memory (tests) stays where it is
        b.lockPointer = b.staging.size() >= b.capacity ? b.staging.data() : nullptr;
    }

    void UnlockVertices()
    {
        DrawBuffer& b = GetDrawBuffer();
        if (!b.v_buffer || !b.lockPointer)
            return;
        b.lockPointer = nullptr;
        // A size of 0 would ask Direct3D to lock the whole buffer, so an empty batch leaves here.
        if (b.bytesUsed == 0)
            return;
        // Discarding: the draws before this one keep the old contents, and nothing waits for them.
        void* data = nullptr;
        if (SUCCEEDED(b.v_buffer->Lock(0, b.bytesUsed, &data, D3DLOCK_DISCARD)) && data)
        {
            std::memcpy(data, b.staging.data(), b.bytesUsed);
            b.v_buffer->Unlock();
        }
    }
}
