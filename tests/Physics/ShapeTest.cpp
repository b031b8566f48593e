/*
 * Checks the corners, face normals, edge vectors and x/z bounds that the physics shapes work out
 * from a body's transform. Except for the copy test at the end, a test attaches a shape to a
 * thing, calls UpdateTransform with the body's position and the shape's own half extents, and then
 * reads m_geometry. A turned body has to have its matrices rebuilt before that call, which is what
 * Turn is for.
 */
#include "PhysicsWorld.h"

#include "Physics/VectorMath.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
    void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(v.x, expected.x, tolerance);
        EXPECT_NEAR(v.y, expected.y, tolerance);
        EXPECT_NEAR(v.z, expected.z, tolerance);
    }

    // Turns a body about an axis and rebuilds its matrices.
    void Turn(Physics::Body& body, const D3DXVECTOR3& axis, float angle)
    {
        // The angle is in radians. The shape's corners are brought up to date afterwards, when the
        // caller runs UpdateTransform with this body.
        body.m_rotations[0] = {axis, angle};
        body.SetOrientation();
        body.UpdateMatrix();
    }
}

TEST(Shapes, BoxCornersFollowTheTableAndBoundTheShape)
{
    auto t = MakeThing("Crate", {0, 0, 0}, 0.0f);
    auto* box = static_cast<Physics::Box*>(Attach(*t, Shape<Physics::Box>({1, 2, 3}, Physics::EnvironmentRole, true)));
    box->UpdateTransform(t->body->m_position, box->m_halfExtents, *t->body);

    // Corners 0 to 3 run round the +z side and 4 to 7 round the -z side, so that corner 7 - k lies
    // straight behind corner k. Face and edge indices refer to this order.
    const D3DXVECTOR3 expected[8] = {{-1, -2, 3}, {1, -2, 3}, {1, 2, 3}, {-1, 2, 3}, {-1, 2, -3}, {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}};
    ASSERT_EQ(box->m_geometry.vertexCount, 8);
    for (int k = 0; k < 8; ++k)
        ExpectNear(box->m_geometry.vertices[k], expected[k]);
    EXPECT_EQ(box->m_geometry.minX, -1.0f);
    EXPECT_EQ(box->m_geometry.maxX, 1.0f);
    EXPECT_EQ(box->m_geometry.minZ, -3.0f);
    EXPECT_EQ(box->m_geometry.maxZ, 3.0f);

    // Face 0 faces +z with length 4 * hx * hy; every face normal points away from the centre.
    ExpectNear(box->FaceNormal(0), {0, 0, 8});
    // The box is centred on the origin, so a corner of the face can stand in for the outward
    // direction. For face 0 that is corner 0, (-1, -2, 3), and the dot product with (0, 0, 8) is
    // 24.
    for (int f = 0; f < box->m_geometry.faceCount; ++f)
    {
        const D3DXVECTOR3 n = box->FaceNormal(f);
        const D3DXVECTOR3& onFace = box->m_geometry.vertices[box->m_geometry.faces[f].indices[0]];
        EXPECT_GT(Physics::Dot(n, onFace), 0.0f) << "face " << f;
    }
}

TEST(Shapes, WedgeAndPlaneFacesPointOutward)
{
    auto t = MakeThing("Ramp", {0, 0, 0}, 0.0f);
    auto* wedge = Attach(*t, Shape<Physics::Wedge>({2, 3, 4}, Physics::EnvironmentRole, true));
    auto* plane = Attach(*t, Shape<Physics::Plane>({5, 9, 7}, Physics::EnvironmentRole, true, {0, 10, 0}));
    wedge->UpdateTransform(t->body->m_position, wedge->m_halfExtents, *t->body);
    plane->UpdateTransform(t->body->m_position, plane->m_halfExtents, *t->body);

    // The sloped face looks up and toward +z.
    const D3DXVECTOR3 slope = wedge->FaceNormal(1);
    EXPECT_GT(slope.y, 0.0f);
    EXPECT_GT(slope.z, 0.0f);
    EXPECT_NEAR(slope.x, 0.0f, 1e-4f);
    // Every wedge corner lies behind every face plane (convex, outward windings).
    for (int f = 0; f < wedge->m_geometry.faceCount; ++f)
    {
        const D3DXVECTOR3 n = wedge->FaceNormal(f);
        const D3DXVECTOR3& p = wedge->m_geometry.vertices[wedge->m_geometry.faces[f].indices[0]];
        // p lies on the face, so the face's own corners give a dot product of about 0 and the
        // others a negative one. The small tolerance is for rounding on the former.
        for (int k = 0; k < wedge->m_geometry.vertexCount; ++k)
            EXPECT_LE(Physics::Dot(Physics::Sub(wedge->m_geometry.vertices[k], p), n), 1e-3f) << "face " << f << " corner " << k;
    }

    // A plane lies at its offset's height whatever its y half extent, and faces +y.
    for (int k = 0; k < plane->m_geometry.vertexCount; ++k)
        EXPECT_EQ(plane->m_geometry.vertices[k].y, 10.0f);
    const D3DXVECTOR3 up = plane->FaceNormal(0);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_EQ(plane->m_geometry.maxX, 5.0f);
    EXPECT_EQ(plane->m_geometry.minZ, -7.0f);
}

TEST(Shapes, CornersEdgesAndBoundsFollowTheBodysTurn)
{
    auto t = MakeThing("Crate", {10, 0, 0}, 0.0f);
    auto* box = Attach(*t, Shape<Physics::Box>({1, 2, 3}, Physics::EnvironmentRole, true));
    Turn(*t->body, {0, 1, 0}, 1.5707964f);
    box->UpdateTransform(t->body->m_position, box->m_halfExtents, *t->body);

    // A quarter turn about y swaps the x and z bounds (about the body's position).
    EXPECT_NEAR(box->m_geometry.minX, 7.0f, 1e-4f);
    // The z half extent of 3 now lies along x, giving 10 - 3 = 7 and 10 + 3 = 13, and the x half
    // extent of 1 gives the z bounds.
    EXPECT_NEAR(box->m_geometry.maxX, 13.0f, 1e-4f);
    EXPECT_NEAR(box->m_geometry.minZ, -1.0f, 1e-4f);
    EXPECT_NEAR(box->m_geometry.maxZ, 1.0f, 1e-4f);
    for (int e = 0; e < box->m_geometry.edgeCount; ++e)
    {
        const Physics::Edge& edge = box->m_geometry.edges[e];
        // With a tolerance of 0 the stored direction must be exactly second minus first: not
        // normalised, not reversed, and not left from before the turn.
        ExpectNear(edge.direction, Physics::Sub(box->m_geometry.vertices[edge.second], box->m_geometry.vertices[edge.first]), 0.0f);
    }
}

TEST(Shapes, ASphereHasNoCornersAndBoundsThatOverlapNothing)
{
    auto t = MakeThing("Ball", {0, 0, 0}, 0.0f);
    auto* sphere = Attach(*t, Shape<Physics::Sphere>({4, 4, 4}, Physics::EnvironmentRole, false));
    sphere->UpdateTransform(t->body->m_position, sphere->m_halfExtents, *t->body);
    EXPECT_EQ(sphere->m_geometry.vertexCount, 0);
    // The bounds are inverted, with min above max, so code that reads them must not take max - min
    // as a size.
    EXPECT_GT(sphere->m_geometry.minX, sphere->m_geometry.maxX);
    EXPECT_GT(sphere->m_geometry.minZ, sphere->m_geometry.maxZ);
}

TEST(Shapes, CopiesOwnTheirArrays)
{
    Physics::Box box;
    box.m_halfExtents = D3DXVECTOR3(1, 1, 1);
    Physics::Box copy = box;
    // If the copy shared its face array with the original, this 5 would show up in box, whose
    // first index is 0 from construction.
    copy.m_geometry.faces[0].indices[0] = 5;
    EXPECT_EQ(box.m_geometry.faces[0].indices[0], 0u);
}
