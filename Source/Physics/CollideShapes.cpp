#include "Physics/CollideShapes.h"

#include "Physics/Body.h"
#include "Physics/Contact.h"
#include "Physics/PairTable.h"
#include "Physics/Primitive.h"
#include "Physics/VectorMath.h"

#include "Engine/Utilities.h"

#include <algorithm>
#include <initializer_list>

namespace Physics
{
    namespace
    {
        // Both shapes of a pair are widened, so a first test lets through gaps of up to 10: a minX
        // of 8 against a maxX of 0 becomes 3 against 5.
        void WidenBounds(ShapeGeometry& g)
        {
            g.maxX += BoundsMargin;
            g.maxZ += BoundsMargin;
            g.minX -= BoundsMargin;
            g.minZ -= BoundsMargin;
        }

        // Height is not compared, so shapes far apart in y still go on to the axis search. Bounds
        // that only touch do not count as apart.
        bool BoundsApart(const ShapeGeometry& a, const ShapeGeometry& b)
        {
            return a.minX > b.maxX || a.maxX < b.minX || a.minZ > b.maxZ || a.maxZ < b.minZ;
        }

        D3DXVECTOR3 FastNormalized(const D3DXVECTOR3& v)
        {
            D3DXVECTOR3 out;
            Engine::Normalize(v, out);
            return out;
        }

        // Four floats worked on at once; each lane does the same IEEE single operations as the
        // scalar form, so every lane's result has the same bits.
        using Lane = float __attribute__((vector_size(16)));
        using LaneMask = int32_t __attribute__((vector_size(16)));

        // A shape's corners laid out by coordinate for the many side tests of one pair, padded to
        // eight with copies of the first: a copy lies on the side of its original, so the answer
        // of WhichSide does not change.
        struct Corners
        {
            Lane x[2], y[2], z[2];
            bool empty = true;
        };

        Corners Load(const ShapeGeometry& g)
        {
            Corners c;
            const int count = std::min(g.vertexCount, ShapeGeometry::MaxVertices);
            c.empty = count <= 0;
            for (int i = 0; i < ShapeGeometry::MaxVertices; ++i)
            {
                const D3DXVECTOR3& v = g.vertices[i < count ? i : 0];
                c.x[i / 4][i % 4] = v.x;
                c.y[i / 4][i % 4] = v.y;
                c.z[i / 4][i % 4] = v.z;
            }
            return c;
        }

        // WhichSide over the laid-out corners: each distance is the same expression as Dot(v - p,
        // n), so the same bits, and the answer depends only on which signs occur, not on the
        // order they are met in.
        int32_t Side(const Corners& c, const D3DXVECTOR3& p, const D3DXVECTOR3& n)
        {
            if (c.empty)
                return -1;
            const Lane px = {p.x, p.x, p.x, p.x}, py = {p.y, p.y, p.y, p.y}, pz = {p.z, p.z, p.z, p.z};
            const Lane nx = {n.x, n.x, n.x, n.x}, ny = {n.y, n.y, n.y, n.y}, nz = {n.z, n.z, n.z, n.z};
            const Lane zero = {0, 0, 0, 0};
            LaneMask positive = {0, 0, 0, 0}, negative = {0, 0, 0, 0};
            for (int h = 0; h < 2; ++h)
            {
                const Lane d = (c.x[h] - px) * nx + (c.y[h] - py) * ny + (c.z[h] - pz) * nz;
                positive |= d > zero;
                negative |= d < zero;
            }
            const bool anyPositive = (positive[0] | positive[1] | positive[2] | positive[3]) != 0;
            const bool anyNegative = (negative[0] | negative[1] | negative[2] | negative[3]) != 0;
            return anyPositive && anyNegative ? 0 : (anyPositive ? 1 : -1);
        }

        // Faces of `shape` against the corners of `other`: the first face whose plane has all of
        // `other` in front separates them. Its normal is returned through `normal`.
        bool FaceSeparates(Primitive& shape, const Corners& other, D3DXVECTOR3& normal)
        {
            ShapeGeometry& g = shape.m_geometry;
            for (int f = 0; f < g.faceCount; ++f)
            {
                const D3DXVECTOR3 n = shape.FaceNormal(f);
                const D3DXVECTOR3& p = g.vertices[g.faces[f].indices[0]];
                if (Side(other, p, n) == 1)
                {
                    normal = n;
                    return true;
                }
            }
            return false;
        }
    }

    int32_t WhichSide(const D3DXVECTOR3* vertices, int32_t count, const D3DXVECTOR3& p, const D3DXVECTOR3& n)
    {
        int32_t positive = 0, negative = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const float d = Dot(Sub(vertices[i], p), n);
            if (d > 0.0f)
                ++positive;
            else if (d < 0.0f)
                ++negative;
            if (positive && negative)
                return 0;
        }
        // Corners in the plane count for neither side, so a box standing on the plane with its
        // other corners in front still gives 1.
        return positive > 0 ? 1 : -1;
    }

    float PlayerPenetration(const Body* first, const Body* second, const D3DXVECTOR3& n)
    {
        const Body* player = first->m_isPlayer ? first : (second->m_isPlayer ? second : nullptr);
        if (!player)
            return 0.0f;
        const float along = Dot(player->m_velocity, n);
        // The depth comes from speed, not from the real overlap: 200 along the normal gives 0.0001
        // * 40000 = 4. The square drops the sign, so the result is never negative.
        return 0.0001f * (along * along);
    }

    bool BoundsMeet(const ShapeGeometry& a, const ShapeGeometry& b)
    {
        constexpr float m = BoundsMargin;
        return !(a.minX - m > b.maxX + m || a.maxX + m < b.minX - m || a.minZ - m > b.maxZ + m || a.maxZ + m < b.minZ - m);
    }

    bool CollideShapes(Primitive& a, Primitive& b, PairTable& table, CollisionData& data)
    {
        // The widened bounds are kept until the shapes' next transform: their bodies must have one.
        for (Body* body : {a.m_body, b.m_body})
            if (body)
                body->Wake();
        WidenBounds(a.m_geometry);
        WidenBounds(b.m_geometry);
        if (BoundsApart(a.m_geometry, b.m_geometry))
            return false;
        return CollideNarrow(a, b, table, data);
    }

    bool CollideNarrow(Primitive& a, Primitive& b, PairTable& table, CollisionData& data)
    {
        const ShapeGeometry& ga = a.m_geometry;
        const ShapeGeometry& gb = b.m_geometry;
        // Looked up (and, for a pair that meets for the first time, made) only here.
        D3DXVECTOR3& entry = table.Entry(a.m_pairIndex, b.m_pairIndex);

        const Corners ca = Load(ga), cb = Load(gb);

        // A face of the actor: B lies in front of it, so the axis toward A is its reverse.
        D3DXVECTOR3 n;
        if (FaceSeparates(a, cb, n))
        {
            entry = FastNormalized(Negate(n));
            return false;
        }
        if (FaceSeparates(b, ca, n))
        {
            entry = FastNormalized(n);
            return false;
        }

        for (int i = 0; i < ga.edgeCount; ++i)
        {
            for (int j = 0; j < gb.edgeCount; ++j)
            {
                const D3DXVECTOR3 axis = Cross(ga.edges[i].direction, gb.edges[j].direction);
                // Parallel edges: every distance is 0, both sides answer -1 and nothing separates.
                if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
                    continue;
                const D3DXVECTOR3& p = ga.vertices[ga.edges[i].first];
                const int32_t sideA = Side(ca, p, axis);
                if (sideA == 0)
                    continue;
                const int32_t sideB = Side(cb, p, axis);
                if (sideB == 0)
                    continue;
                if (sideA * sideB < 0)
                {
                    // Point the axis to the side A's corners lie on: from the level shape toward the actor.
                    const D3DXVECTOR3 unit = FastNormalized(axis);
                    entry = sideA > 0 ? unit : Negate(unit);
                    return false;
                }
            }
        }

        if (a.m_solid && b.m_solid)
        {
            a.m_body->m_contact = true;
            b.m_body->m_contact = true;
            if (data.contactsLeft > 0 && data.contactCount < CollisionData::MaxContacts)
            {
                Contact& c = data.contacts[data.contactCount];
                c.normal = entry;
                c.first = a.m_body;
                c.second = b.m_body;
                c.penetration = PlayerPenetration(a.m_body, b.m_body, entry);
                c.restitution = data.restitution;
                c.friction = data.friction;
                ++data.contactCount;
                --data.contactsLeft;
            }
        }
        return true;
    }
}
