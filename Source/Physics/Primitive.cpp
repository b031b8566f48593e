/*
 * Holds the unit corners, faces and edges of boxes, wedges and planes and turns them into
 * world-space geometry. The constructors copy the tables of their kind once through SetTopology;
 * after that UpdateTransform recomputes only corners, x/z bounds and edge directions. Normals are
 * left to FaceNormal, which reads the current corners, so UpdateTransform has to run first. Faces
 * and edges name corners by index, so reordering a corner table breaks both.
 */
#include "Physics/Primitive.h"

#include "Physics/Body.h"
#include "Physics/VectorMath.h"
#include "Engine/Utilities.h"

namespace Physics
{
    namespace
    {
        const D3DXVECTOR3 BoxCorners[8] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                                           {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
        // Each row winds so that its normal points out: {0, 1, 2, 3} gives (2, 0, 0) x (0, 2, 0) =
        // (0, 0, 4), toward +z.
        const uint32_t BoxFaces[6][4] = {{0, 1, 2, 3}, {1, 6, 5, 2}, {6, 7, 4, 5}, {4, 3, 2, 5}, {7, 0, 3, 4}, {7, 6, 1, 0}};
        const uint32_t BoxFaceCounts[6] = {4, 4, 4, 4, 4, 4};
        const uint32_t BoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 7}, {1, 6},
                                          {6, 7}, {7, 4}, {4, 5}, {5, 6}, {5, 2}, {4, 3}};

        const D3DXVECTOR3 WedgeCorners[6] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
        // The two end faces are triangles; their fourth index is filler that the count of 3 keeps
        // from being copied.
        const uint32_t WedgeFaces[5][4] = {{0, 1, 2, 0}, {1, 4, 3, 2}, {5, 0, 2, 3}, {5, 4, 1, 0}, {4, 5, 3, 0}};
        const uint32_t WedgeFaceCounts[5] = {3, 4, 4, 4, 3};
        const uint32_t WedgeEdges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 5}, {5, 3}, {2, 3}, {3, 4}, {4, 5}, {4, 1}};

        const D3DXVECTOR3 PlaneCorners[4] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
        const uint32_t PlaneFaces[1][4] = {{0, 1, 2, 3}};
        const uint32_t PlaneFaceCounts[1] = {4};
        const uint32_t PlaneEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    }

    // A new kind with corners needs a case here, or UpdateTransform returns at once and its bounds
    // stay empty.
    const D3DXVECTOR3* UnitCorners(int32_t kind)
    {
        switch (kind)
        {
        case BoxKind:
        case AABoxKind:
        case PlayerBoxKind:
            return BoxCorners;
        case WedgeKind:
            return WedgeCorners;
        case PlaneKind:
            return PlaneCorners;
        default:
            return nullptr;
        }
    }

    // The caller takes over the new object. PlayerTriggerBox shares BoxKind, so this never makes
    // one.
    Primitive* NewPrimitive(int32_t kind)
    {
        switch (kind)
        {
        case SphereKind:
            return new Sphere();
        case AABoxKind:
            return new AABox();
        case PlaneKind:
            return new Plane();
        case WedgeKind:
            return new Wedge();
        case PlayerBoxKind:
            return new PlayerBox();
        default:
            return new Box();
        }
    }

    Primitive::Primitive(int32_t kind) : m_kind(kind)
    {
        // A shape whose local rotation is never set is then turned by its body alone.
        m_geometry.localRotation = IdentityMatrix();
    }

    void Primitive::SetTopology(const uint32_t (*faces)[4], const uint32_t* faceCounts, int faceCount,
                                const uint32_t (*edges)[2], int edgeCount, int vertexCount)
    {
        ShapeGeometry& g = m_geometry;
        g.vertexCount = vertexCount;
        g.faceCount = faceCount;
        g.edgeCount = edgeCount;
        for (int f = 0; f < faceCount; ++f)
        {
            g.faces[f].count = faceCounts[f];
            for (uint32_t i = 0; i < faceCounts[f]; ++i)
                g.faces[f].indices[i] = faces[f][i];
        }
        for (int e = 0; e < edgeCount; ++e)
        {
            g.edges[e].first = edges[e][0];
            g.edges[e].second = edges[e][1];
        }
    }

    BoxShape::BoxShape(int32_t kind) : Primitive(kind)
    {
        SetTopology(BoxFaces, BoxFaceCounts, 6, BoxEdges, 12, 8);
    }

    Wedge::Wedge() : Primitive(WedgeKind)
    {
        SetTopology(WedgeFaces, WedgeFaceCounts, 5, WedgeEdges, 9, 6);
    }

    Plane::Plane() : Primitive(PlaneKind)
    {
        SetTopology(PlaneFaces, PlaneFaceCounts, 1, PlaneEdges, 4, 4);
    }

    void Primitive::UpdateTransform(const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents, const Body& body)
    {
        const D3DXVECTOR3* unit = UnitCorners(m_kind);
        if (!unit)
            return;
        ShapeGeometry& g = m_geometry;
        // The same inputs give the same bits, so an unmoved shape is left as it is. The bounds are
        // compared too: the one-pair test widens them in place.
        const TransformInputs& last = m_lastInputs;
        if (m_transformed && SameBits(position, last.position) && SameBits(body.m_rotation, last.rotation) &&
            SameBits(halfExtents, last.halfExtents) && SameBits(g.localOffset, last.localOffset) &&
            SameBits(g.localRotation, last.localRotation) && SameBits(Bounds{g.maxX, g.minX, g.maxZ, g.minZ}, m_lastBounds))
            return;
        const TransformInputs inputs{position, halfExtents, g.localOffset, body.m_rotation, g.localRotation};

        // A plane is flat whatever its y half extent.
        const D3DXVECTOR3 size = m_kind == PlaneKind ? D3DXVECTOR3(halfExtents.x, 0.0f, halfExtents.z) : halfExtents;

        // The bounds start inside out so that the first corner sets both ends, which is why the
        // four tests below are separate ifs.
        g.maxX = g.maxZ = -ShapeGeometry::Huge;
        g.minX = g.minZ = ShapeGeometry::Huge;
        for (int k = 0; k < g.vertexCount; ++k)
        {
            // The offset is added before the body's rotation, so it turns with the body. Without
            // rotations, corner (1, -1, 1), half extents (2, 1, 3), offset (0, 1, 0) and position
            // (10, 5, 0) give (2, -1, 3), (2, 0, 3), then (12, 5, 3).
            D3DXVECTOR3 v = MulComponents(unit[k], size);
            v = TransformPoint(v, g.localRotation);
            v = Add(v, g.localOffset);
            v = TransformPoint(v, body.m_rotation);
            v = Add(v, position);
            g.vertices[k] = v;
            if (v.x > g.maxX)
                g.maxX = v.x;
            if (v.x < g.minX)
                g.minX = v.x;
            if (v.z > g.maxZ)
                g.maxZ = v.z;
            if (v.z < g.minZ)
                g.minZ = v.z;
        }
        // Needs every corner in place. Directions keep their full length: edge {0, 1} of an
        // unrotated box with x half extent 2 is (4, 0, 0).
        for (int e = 0; e < g.edgeCount; ++e)
            g.edges[e].direction = Sub(g.vertices[g.edges[e].second], g.vertices[g.edges[e].first]);

        // Bounds widened after this no longer match m_lastBounds, so the next call rebuilds even
        // an unmoved shape.
        m_lastInputs = inputs;
        m_lastBounds = {g.maxX, g.minX, g.maxZ, g.minZ};
        m_transformed = true;
    }

    // The stored normal is only as fresh as the last call here. f must be below faceCount: an
    // unfilled face has count 0, and count - 1 would wrap around.
    D3DXVECTOR3 Primitive::FaceNormal(int f)
    {
        Face& face = m_geometry.faces[f];
        const D3DXVECTOR3& v0 = m_geometry.vertices[face.indices[0]];
        const D3DXVECTOR3& v1 = m_geometry.vertices[face.indices[1]];
        const D3DXVECTOR3& vn = m_geometry.vertices[face.indices[face.count - 1]];
        face.normal = Cross(Sub(v1, v0), Sub(vn, v0));
        return face.normal;
    }
}
