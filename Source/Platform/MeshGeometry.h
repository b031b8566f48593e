#pragma once
// The geometry of D3DX's generated meshes, without GL: vertices of position and normal and
// 16-bit triangle indices, laid out as D3DX lays them out.
//
// Winding: for every triangle (a, b, c), (b - a) x (c - a) points out of the solid. Under the
// game's right-handed view that shows the outside counter-clockwise, as the models are.

#include <cstdint>
#include <vector>

#include "Platform/Math.h"

namespace Platform
{
    struct MeshVertex
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
    };

    struct MeshGeometry
    {
        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices; // three per face
    };

    // Along z from -length/2 (radius1) to +length/2 (radius2): a bottom cap (centre, then a ring),
    // stacks + 1 side rings, a top cap (a ring, then the centre); slices vertices per ring.
    // False for slices < 2, stacks < 1, negative sizes or more vertices than 16-bit indices reach.
    bool GenerateCylinder(float radius1, float radius2, float length, unsigned slices, unsigned stacks, MeshGeometry& out);

    // The +z pole, stacks - 1 rings of slices vertices from +z to -z, the -z pole.
    // False for slices < 2, stacks < 2, a negative radius or too many vertices.
    bool GenerateSphere(float radius, unsigned slices, unsigned stacks, MeshGeometry& out);
}
