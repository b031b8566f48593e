#pragma once
// Collision shapes: what a body collides with.
//
// A body owns one or more primitives. Boxes, wedges and planes are small convex polygon sets whose
// corners, face windings and edges sit in fixed arrays inside the primitive (at most 8 corners,
// 6 faces of up to 4 corners, 12 edges), so a primitive copies safely and a step allocates nothing.
// UpdateTransform brings the corners into world space once per step (local rotation, local offset,
// then the body's rotation and position; the body's scale plays no part) and refreshes the x/z
// bounds and edge directions. Spheres carry only a radius: they serve as triggers, tested by distance.
//
// Every face winds so that (v1 - v0) x (vLast - v0) points outward; normals are not unit length.
// The role decides which of the system's lists the shape joins; the solid flag whether it makes
// contacts (true) or only reports overlaps (false). Units are level units.

#include "Platform/Math.h"

#include <cstdint>

namespace Physics
{
    class Body;

    enum CollisionRole : int32_t
    {
        PlayerBoxRole = 0,
        PlayerTriggerRole = 1,
        ActorRole = 2,
        TriggerRole = 3,
        EnvironmentRole = 4,
    };

    enum ShapeKind : int32_t
    {
        SphereKind = 0,
        BoxKind = 1,      // also the player trigger box
        PlaneKind = 2,
        AABoxKind = 3,
        PlayerBoxKind = 4,
        WedgeKind = 5,
    };

    struct Face
    {
        uint32_t count = 0;
        uint32_t indices[4] = {};
        D3DXVECTOR3 normal;
    };

    struct Edge
    {
        D3DXVECTOR3 direction;
        uint32_t first = 0;
        uint32_t second = 0;
    };

    struct ShapeGeometry
    {
        static constexpr int MaxVertices = 8, MaxFaces = 6, MaxEdges = 12;
        static constexpr float Huge = 3.402823e+38f;

        D3DXVECTOR3 vertices[MaxVertices];
        Face faces[MaxFaces];
        Edge edges[MaxEdges];
        int32_t vertexCount = 0;
        int32_t faceCount = 0;
        int32_t edgeCount = 0;
        // World bounds in x and z. They start empty, so a shape that never runs UpdateTransform
        // (a sphere) can never pass the bounds test of the separating-axis test.
        float maxX = -Huge;
        float minX = Huge;
        float maxZ = -Huge;
        float minZ = Huge;
        D3DXMATRIX localRotation;
        D3DXVECTOR3 localOffset;
    };

    // Everything UpdateTransform reads besides the shape's kind and topology.
    struct TransformInputs
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 halfExtents;
        D3DXVECTOR3 localOffset;
        D3DXMATRIX rotation;
        D3DXMATRIX localRotation;
    };

    class Primitive
    {
    public:
        virtual ~Primitive() = default;
        // position: the body's position; halfExtents: this shape's own half extents.
        virtual void UpdateTransform(const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents, const Body& body);

        // The outward (unnormalised) normal of face f from the current corners; stored in the face too.
        D3DXVECTOR3 FaceNormal(int f);

        int32_t m_role = EnvironmentRole;
        bool m_solid = false;
        int32_t m_kind;
        Body* m_body = nullptr;
        D3DXVECTOR3 m_halfExtents;
        ShapeGeometry m_geometry;
        uint32_t m_pairIndex = 0;
        uint32_t m_triggerIndex = 0;
        float m_extentsRead[3] = {0, 0, 0}; // a sphere's radius in [0]; a box's sizes as read
        uint32_t m_listIndex = ~uint32_t(0); // its place in the system's role list; the list checks it

    protected:
        explicit Primitive(int32_t kind);
        // The inputs and resulting bounds of the last UpdateTransform: a level shape that has not
        // moved keeps its corners instead of computing the same values again.
        struct Bounds
        {
            float maxX, minX, maxZ, minZ;
        };
        TransformInputs m_lastInputs{};
        Bounds m_lastBounds{};
        bool m_transformed = false;
        // Fills the topology of this kind: corner count, face windings and edge pairs.
        void SetTopology(const uint32_t (*faces)[4], const uint32_t* faceCounts, int faceCount,
                         const uint32_t (*edges)[2], int edgeCount, int vertexCount);
    };

    // Boxes share one layout and one UpdateTransform; they differ only in class and kind.
    class BoxShape : public Primitive
    {
    protected:
        explicit BoxShape(int32_t kind);
    };

    class Box : public BoxShape
    {
    public:
        Box() : BoxShape(BoxKind) {}
    };

    class AABox : public BoxShape
    {
    public:
        AABox() : BoxShape(AABoxKind) {}
    };

    class PlayerBox : public BoxShape
    {
    public:
        PlayerBox() : BoxShape(PlayerBoxKind) {}
    };

    class PlayerTriggerBox : public BoxShape
    {
    public:
        PlayerTriggerBox() : BoxShape(BoxKind) {}
    };

    // A prism along x whose cross-section is the right triangle (y, z) = (-1,-1), (-1,1), (1,-1);
    // the sloped face looks up and toward +z.
    class Wedge : public Primitive
    {
    public:
        Wedge();
    };

    // One face in the local x/z plane, facing +y; its y half extent plays no part.
    class Plane : public Primitive
    {
    public:
        Plane();
    };

    class Sphere : public Primitive
    {
    public:
        Sphere() : Primitive(SphereKind) {}
        void UpdateTransform(const D3DXVECTOR3&, const D3DXVECTOR3&, const Body&) override {}
        float Radius() const { return m_extentsRead[0]; }
    };

    // The unit corners of a kind (multiplied by the half extents in UpdateTransform), or null for a sphere.
    const D3DXVECTOR3* UnitCorners(int32_t kind);

    // A new shape of that kind; BoxKind, and any kind without a class of its own, gives a Box.
    Primitive* NewPrimitive(int32_t kind);
}
