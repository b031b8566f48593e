/*
 * Builds closed cylinder and sphere meshes in memory as vertex and index lists. Each generator
 * empties the output, rejects bad arguments, checks the vertex total against the 16-bit index
 * range, then appends vertices ring by ring and joins them with triangles. Indices are worked out
 * from the order in which vertices were appended, so the two steps must change together. Within a
 * ring the last slice wraps to the first by a modulo, so no seam vertex is duplicated.
 */
#include "Platform/MeshGeometry.h"

#include <cmath>

namespace Platform
{
    namespace
    {
        constexpr float kPi = 3.14159265358979323846f;
        constexpr std::size_t kMaxVertices = 65535;

        D3DXVECTOR3 Normalised(float x, float y, float z)
        {
            // A zero vector comes back as zero instead of being divided by its length. A side
            // normal ends up so when length is 0 and both radii are equal.
            const float length = std::sqrt(x * x + y * y + z * z);
            return length > 0.0f ? D3DXVECTOR3(x / length, y / length, z / length) : D3DXVECTOR3(0, 0, 0);
        }

        void Triangle(MeshGeometry& g, std::size_t a, std::size_t b, std::size_t c)
        {
            // The narrowing loses nothing because both generators cap the vertex count before they
            // append anything.
            g.indices.push_back(static_cast<std::uint16_t>(a));
            g.indices.push_back(static_cast<std::uint16_t>(b));
            g.indices.push_back(static_cast<std::uint16_t>(c));
        }
    }

    bool GenerateCylinder(float radius1, float radius2, float length, unsigned slices, unsigned stacks, MeshGeometry& out)
    {
        // Clearing comes first, so a rejected call leaves an empty mesh rather than the caller's
        // old one.
        out = MeshGeometry{};
        if (slices < 2 || stacks < 1 || radius1 < 0.0f || radius2 < 0.0f || length < 0.0f)
            return false;
        // Two caps of slices + 1 vertices, plus the side rings: 8 slices and 1 stack give 18 + 16
        // = 34.
        const std::size_t count = 2 * (std::size_t(slices) + 1) + std::size_t(slices) * (stacks + 1);
        if (count > kMaxVertices)
            return false;
        out.vertices.reserve(count);

        const float z0 = -0.5f * length;
        // The side's normal leans along z by the change of radius over the length.
        const float slope = radius1 - radius2;
        auto ring = [&](float radius, float z, bool side, float capNormal) {
            for (unsigned i = 0; i < slices; ++i)
            {
                const float theta = 2.0f * kPi * float(i) / float(slices);
                const float c = std::cos(theta), s = std::sin(theta);
                MeshVertex v;
                v.position = D3DXVECTOR3(radius * c, radius * s, z);
                // With radii 2 and 1 and length 1, the side normal at angle 0 is (1, 0, 1) before
                // scaling, at right angles to the slant (-1, 0, 1). Cap rings repeat the side's
                // end positions with a flat normal, which keeps the rim a hard edge.
                v.normal = side ? Normalised(c * length, s * length, slope) : D3DXVECTOR3(0, 0, capNormal);
                out.vertices.push_back(v);
            }
        };

        // Bottom cap.
        const std::size_t bottomCentre = 0;
        out.vertices.push_back(MeshVertex{D3DXVECTOR3(0, 0, z0), D3DXVECTOR3(0, 0, -1)});
        ring(radius1, z0, false, -1.0f);
        // The next vertex comes before the current one so that the face points down; the top cap
        // uses the opposite order.
        for (unsigned i = 0; i < slices; ++i)
            Triangle(out, bottomCentre, 1 + (i + 1) % slices, 1 + i);

        // Side rings from the bottom up.
        const std::size_t sideStart = out.vertices.size();
        for (unsigned k = 0; k <= stacks; ++k)
        {
            const float t = float(k) / float(stacks);
            ring(radius1 + (radius2 - radius1) * t, z0 + length * t, true, 0.0f);
        }
        for (unsigned k = 0; k < stacks; ++k)
            for (unsigned i = 0; i < slices; ++i)
            {
                const std::size_t a = sideStart + k * slices + i;
                const std::size_t b = sideStart + k * slices + (i + 1) % slices;
                // Rings follow each other in steps of slices, so c and d lie directly above a and
                // b.
                const std::size_t c = a + slices, d = b + slices;
                Triangle(out, a, b, c);
                Triangle(out, b, d, c);
            }

        // Top cap.
        const std::size_t topRing = out.vertices.size();
        ring(radius2, -z0, false, 1.0f);
        const std::size_t topCentre = out.vertices.size();
        out.vertices.push_back(MeshVertex{D3DXVECTOR3(0, 0, -z0), D3DXVECTOR3(0, 0, 1)});
        for (unsigned i = 0; i < slices; ++i)
            Triangle(out, topCentre, topRing + i, topRing + (i + 1) % slices);
        return true;
    }

    bool GenerateSphere(float radius, unsigned slices, unsigned stacks, MeshGeometry& out)
    {
        out = MeshGeometry{};
        if (slices < 2 || stacks < 2 || radius < 0.0f)
            return false;
        // 8 slices and 4 stacks give 8 * 3 + 2 = 26 vertices.
        const std::size_t count = std::size_t(slices) * (stacks - 1) + 2;
        if (count > kMaxVertices)
            return false;
        out.vertices.reserve(count);

        out.vertices.push_back(MeshVertex{D3DXVECTOR3(0, 0, radius), D3DXVECTOR3(0, 0, 1)});
        for (unsigned k = 1; k < stacks; ++k)
        {
            const float phi = kPi * float(k) / float(stacks);
            const float ringRadius = std::sin(phi), z = std::cos(phi);
            for (unsigned i = 0; i < slices; ++i)
            {
                const float theta = 2.0f * kPi * float(i) / float(slices);
                // The unit direction serves as the normal and is scaled for the position, so
                // normals stay valid at radius 0.
                const D3DXVECTOR3 n(ringRadius * std::cos(theta), ringRadius * std::sin(theta), z);
                out.vertices.push_back(MeshVertex{D3DXVECTOR3(radius * n.x, radius * n.y, radius * n.z), n});
            }
        }
        const std::size_t south = out.vertices.size();
        out.vertices.push_back(MeshVertex{D3DXVECTOR3(0, 0, -radius), D3DXVECTOR3(0, 0, -1)});

        for (unsigned i = 0; i < slices; ++i)
            Triangle(out, 0, 1 + i, 1 + (i + 1) % slices);
        // Joins neighbouring rings only; with 2 stacks there is one ring, this loop does nothing,
        // and both pole fans share that ring.
        for (unsigned k = 0; k + 2 < stacks; ++k)
            for (unsigned i = 0; i < slices; ++i)
            {
                const std::size_t a = 1 + k * slices + i;
                const std::size_t b = 1 + k * slices + (i + 1) % slices;
                const std::size_t c = a + slices, d = b + slices;
                // Rings run downwards here, so c lies below a, and the order differs from the
                // cylinder's side to keep faces outward.
                Triangle(out, a, c, b);
                Triangle(out, b, c, d);
            }
        // With 8 slices and 4 stacks the last ring starts at 17 and the south pole is 25.
        const std::size_t lastRing = 1 + std::size_t(stacks - 2) * slices;
        for (unsigned i = 0; i < slices; ++i)
            Triangle(out, south, lastRing + (i + 1) % slices, lastRing + i);
        return true;
    }
}
