/*
 * Checks the cylinder and sphere generators by their vertex and index counts, the positions and
 * normals they produce, and the facing of their triangles. Both shape tests fill a fresh mesh,
 * compare exact counts, and end in one shared winding check built on three small vector helpers. A
 * last test requests shapes that must be refused and expects the mesh to stay empty.
 */
#include "Platform/MeshGeometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
    using namespace Platform;

    D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Every triangle with area faces away from the centre line (or point) of the solid, and every
    // index names a vertex.
    void ExpectOutwardWinding(const MeshGeometry& g, bool aroundAxis)
    {
        // Makes the reads at i + 1 and i + 2 below stay in range. A failed ASSERT leaves only this
        // helper, so the calling test carries on.
        ASSERT_EQ(g.indices.size() % 3, 0u);
        int checked = 0;
        for (std::size_t i = 0; i < g.indices.size(); i += 3)
        {
            ASSERT_LT(g.indices[i], g.vertices.size());
            ASSERT_LT(g.indices[i + 1], g.vertices.size());
            ASSERT_LT(g.indices[i + 2], g.vertices.size());
            const D3DXVECTOR3& a = g.vertices[g.indices[i]].position;
            const D3DXVECTOR3& b = g.vertices[g.indices[i + 1]].position;
            const D3DXVECTOR3& c = g.vertices[g.indices[i + 2]].position;
            const D3DXVECTOR3 n = Cross(Sub(b, a), Sub(c, a));
            // Tests the squared length, so the limit is a normal of length 1e-5. A zero normal has
            // no direction and would fail the check below.
            if (Dot(n, n) < 1e-10f)
                continue; // the cone's tip and cap collapse to points
            D3DXVECTOR3 centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
            // For a capped cylinder, caps point along z and the side away from the axis.
            D3DXVECTOR3 outward = centroid;
            // On the light cone a side normal has |n.z| near 0.71 of its length, so height is
            // dropped and only the direction away from the axis counts. A cap normal lies along z
            // and keeps it: at z = -0.5 a normal pointing to -z gives a positive product.
            if (aroundAxis && std::fabs(n.z) < 0.99f * std::sqrt(Dot(n, n)))
                outward.z = 0;
            EXPECT_GT(Dot(n, outward), 0.0f) << "triangle " << i / 3;
            ++checked;
        }
        // Without this, an empty or fully collapsed mesh would pass.
        EXPECT_GT(checked, 0);
    }

    TEST(MeshGeometry, LightConeHasTheLayoutOfItsCounts)
    {
        // The lights' volume: radius 1 to 0, length 1, 10 slices, 10 stacks.
        MeshGeometry g;
        ASSERT_TRUE(GenerateCylinder(1.0f, 0.0f, 1.0f, 10, 10, g));
        // Each cap has a centre and 10 rim vertices, and 10 stacks need 11 rings: 22 + 110 = 132.
        EXPECT_EQ(g.vertices.size(), 2u * 11u + 10u * 11u);
        EXPECT_EQ(g.indices.size() / 3, 10u * (2u * 10u + 2u));
        // Bottom cap at z = -0.5 with radius 1, the tip at z = +0.5.
        EXPECT_FLOAT_EQ(g.vertices[0].position.z, -0.5f);
        EXPECT_FLOAT_EQ(g.vertices[1].position.x, 1.0f);
        EXPECT_FLOAT_EQ(g.vertices.back().position.z, 0.5f);
        for (std::size_t i = 1; i + 1 < g.vertices.size(); ++i) // the two cap centres aside
        {
            const MeshVertex& v = g.vertices[i];
            EXPECT_NEAR(Dot(v.normal, v.normal), 1.0f, 1e-5f);
            const float r = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y);
            EXPECT_NEAR(r, 0.5f - v.position.z, 1e-5f) << "the radius shrinks linearly toward the tip";
        }
        ExpectOutwardWinding(g, true);
    }

    TEST(MeshGeometry, SphereVerticesLieOnItWithOutwardNormals)
    {
        MeshGeometry g;
        ASSERT_TRUE(GenerateSphere(2.0f, 10, 10, g));
        EXPECT_EQ(g.vertices.size(), 10u * 9u + 2u);
        EXPECT_EQ(g.indices.size() / 3, 2u * 10u * 9u);
        EXPECT_FLOAT_EQ(g.vertices.front().position.z, 2.0f);
        EXPECT_FLOAT_EQ(g.vertices.back().position.z, -2.0f);
        for (const MeshVertex& v : g.vertices)
        {
            EXPECT_NEAR(std::sqrt(Dot(v.position, v.position)), 2.0f, 1e-5f);
            // A unit normal pointing straight out gives 1 * 2 = 2, an inward one -2.
            EXPECT_NEAR(Dot(v.normal, v.position), 2.0f, 1e-5f);
        }
        ExpectOutwardWinding(g, false);
    }

    TEST(MeshGeometry, DegenerateRequestsAreRefused)
    {
        MeshGeometry g;
        EXPECT_FALSE(GenerateCylinder(1, 1, 1, 1, 1, g));
        EXPECT_FALSE(GenerateCylinder(1, 1, 1, 3, 0, g));
        EXPECT_FALSE(GenerateCylinder(-1, 1, 1, 3, 1, g));
        EXPECT_FALSE(GenerateSphere(1, 3, 1, g));
        // By the sphere's count above, this would need 1000 * 999 + 2 = 999002 vertices.
        EXPECT_FALSE(GenerateSphere(1, 1000, 1000, g)); // beyond 16-bit indices
        EXPECT_TRUE(g.vertices.empty());
    }
}
