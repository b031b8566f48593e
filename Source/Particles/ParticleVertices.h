#pragma once
// The vertex layouts the particle kinds append to the shared draw buffer.

#include <cstdint>

namespace Particles
{
    // Point and quad kinds: position and a packed alpha-red-green-blue colour.
    struct ColourVertex
    {
        float x, y, z;
        uint32_t colour;
    };
    static_assert(sizeof(ColourVertex) == 16);

    // Sprite kind: vertex format 3 of the model vertex table.
    struct SpriteVertex
    {
        float x, y, z;
        uint32_t colour;
        float nx, ny, nz;
        float u, v;
    };
    static_assert(sizeof(SpriteVertex) == 36);
}
