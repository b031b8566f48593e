#pragma once
// Separating-axis test between an actor shape (or the player trigger box) and a level shape.
//
// Two convex polygon sets are apart exactly when some plane separates them; it is enough to try
// the face normals of both and the cross products of every pair of edges. The test tries, in this
// order, the faces of A, the faces of B and the edge pairs, and stops at the first separating axis.
// That axis, pointing from the level shape B toward the actor A, is kept in the pair table: when
// the shapes later touch, the last axis that separated them is the contact normal and the vector
// the collision events carry. A pair that overlaps at its very first test keeps (0, 1, 0).
//
// Axes are made unit length with the fast normalise (slightly short of 1); the resolver and the
// events depend on exactly those values.

#include "Platform/Math.h"

#include <cstdint>

namespace Physics
{
    class Body;
    class PairTable;
    class Primitive;
    struct CollisionData;
    struct ShapeGeometry;

    // +1 when every vertex lies on the positive side of the plane through p with normal n (none
    // straddles, at least one strictly positive), 0 when the set straddles, else -1 (also for a set
    // wholly in the plane, or an empty one).
    int32_t WhichSide(const D3DXVECTOR3* vertices, int32_t count, const D3DXVECTOR3& p, const D3DXVECTOR3& n);

    // 0.0001 * (v . n)^2 with the player body's velocity when one of the two is the player's, else 0.
    float PlayerPenetration(const Body* first, const Body* second, const D3DXVECTOR3& n);

    // Each shape's x/z bounds are grown by this much before the cheap rejection.
    constexpr float BoundsMargin = 5.0f;

    // Whether the x/z bounds of a and b, each grown by BoundsMargin, overlap (equal bounds overlap;
    // y plays no part). A pair that fails this is apart and its pair-table entry is left alone.
    bool BoundsMeet(const ShapeGeometry& a, const ShapeGeometry& b);

    // The separating-axis test of a pair that passed BoundsMeet: true when no separating axis
    // exists. Otherwise the axis found goes into the pair's table entry. For two solid shapes an
    // overlap marks both bodies in contact and adds a contact while there is room.
    bool CollideNarrow(Primitive& a, Primitive& b, PairTable& table, CollisionData& data);

    // One pair on its own: widens both shapes' stored x/z bounds by BoundsMargin, rejects on them,
    // then CollideNarrow. The stored bounds are refreshed only by UpdateTransform, so every further
    // call on the same shape widens them again. The system's step does not call this: it grows
    // each shape's bounds once a step (BoundsMeet), however many shapes it is tested against, so
    // that the rejection stays as tight for the last shape of a large level as for the first.
    bool CollideShapes(Primitive& a, Primitive& b, PairTable& table, CollisionData& data);
}
