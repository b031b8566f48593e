#pragma once
// The one vertex buffer and one index buffer that every particle system draws through.
//
// The manager creates both in its Initialize (CreateDrawBuffer). Each drawn frame, for each
// system type, it binds and locks the vertex buffer once; the type's visible systems append
// their particles' vertices one particle at a time (PushVertices), and the manager draws the
// whole batch with one call. The index buffer holds the quad pattern (4q, 4q+1, 4q+2, 4q+1,
// 4q+3, 4q+2 for quad q) once and serves the quad and sprite types.
//
// Sizes: 6 MiB of vertices, which is 196,608 point particles (32 bytes: a line of two 16-byte
// vertices), 98,304 quads (64 bytes) or 43,690 sprites (144 bytes); the index buffer has exactly
// 98,304 quads of 32-bit indices. Should a frame hold more, the buffer is drawn and refilled
// from its start (a flush). Both live in the managed pool, so a device reset needs nothing here.
//
// The vertices are appended to a copy in memory while the buffer is "locked"; unlocking moves
// only the bytes appended into the vertex buffer, with a discarding lock of that range. A lock of
// the whole buffer uploaded all 6 MiB each time, per system type and frame, and waited for the
// draw before it to finish with the buffer; the particles drawn are the same.

#include <cstdint>
#include <vector>

class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

namespace Particles
{
    inline constexpr uint32_t VertexBufferBytes = 6291456;
    inline constexpr uint32_t QuadCapacity = 98304;
    inline constexpr uint32_t IndexBufferBytes = QuadCapacity * 6 * 4;

    struct DrawBuffer
    {
        IDirect3DVertexBuffer9* v_buffer = nullptr;
        IDirect3DIndexBuffer9* i_buffer = nullptr;
        uint8_t* lockPointer = nullptr;  // where appended vertices go while locked
        std::vector<uint8_t> staging;    // the copy in memory they go to (capacity bytes)
        uint32_t stride = 0;             // bytes per vertex of the type being drawn
        uint32_t bytesPerParticle = 0;
        uint32_t bytesUsed = 0;          // appended since the last lock
        uint32_t capacity = 0;
    };

    DrawBuffer& GetDrawBuffer();

    // Creates and fills both buffers on the renderer's device; false when either failed.
    bool CreateDrawBuffer();
    // Releases both buffers (the manager's Shutdown).
    void ReleaseDrawBuffer();

    // A type's BeginDraw announces its vertex layout.
    void PublishFormat(uint32_t stride, uint32_t bytesPerParticle);

    // Start appending (lock pointer set, bytes used 0), and move what was appended into the
    // vertex buffer.
    void LockVertices();
    void UnlockVertices();

    // Appends one particle's vertices (size bytes, the published bytes per particle). A full
    // buffer is reported, drawn through the drawing system and refilled from its start.
    void PushVertices(const void* data, uint32_t size);
}
