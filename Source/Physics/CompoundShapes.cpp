/*
 * Holds the part tables of the named level pieces and builds a body's shapes from them.
 * FindCompoundShape turns a name into a table row, and BuildCompound then makes one primitive per
 * part, works out its size, offset and rotation, and hands it to the body. The tables are constant
 * and shared by all bodies; what differs per body is the piece length, taken from the owner's
 * scale.
 */
#include "Physics/CompoundShapes.h"

#include "Physics/Primitive.h"
#include "Physics/VectorMath.h"

#include "Engine/Object.h"

#include <iterator>

namespace Physics
{
    namespace
    {
        // These must stay above the tables that use them, because objects in one file are
        // initialised in the order they are defined.
        const D3DXVECTOR3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

        // The overloads keep rotationCount in step with the angles given. BuildCompound reads only
        // that many rotations, so the empty slots are never applied.
        CompoundPart Part(int32_t kind, D3DXVECTOR3 size, D3DXVECTOR3 offset)
        {
            return {kind, size, offset, 0, {}, false};
        }
        CompoundPart Part(int32_t kind, D3DXVECTOR3 size, D3DXVECTOR3 offset, AxisAngle r1)
        {
            return {kind, size, offset, 1, {r1, {}}, false};
        }
        CompoundPart Part(int32_t kind, D3DXVECTOR3 size, D3DXVECTOR3 offset, AxisAngle r1, AxisAngle r2)
        {
            return {kind, size, offset, 2, {r1, r2}, false};
        }
        // Marks a copy of the part. The mark has an effect only in a shape made with WithBase.
        CompoundPart Based(CompoundPart part)
        {
            part.placedByBase = true;
            return part;
        }

        // The last two parts are not based, so their offsets are already in the body's space. For
        // the based ones the 1.57 turn about y roughly swaps x and z: the second part's offset
        // ends near 189.7 in x and 138.5 in z, signs aside, with y still 279.5.
        const CompoundPart SewerCollision[] = {
            Based(Part(BoxKind, {79.6f, 313.7f, 6.2f}, {133.5f, 117.5f, 333.3f}, {X, -1.18f})),
            Based(Part(BoxKind, {78.4f, 56.4f, 14.0f}, {138.5f, 279.5f, -189.7f})),
            Based(Part(BoxKind, {14.0f, 49.0f, 136.4f}, {-262.5f, 281.5f, -69.7f})),
            Based(Part(BoxKind, {14.7f, 48.8f, 409.9f}, {-258.5f, 153.5f, -570.7f}, {X, -0.3f})),
            Based(Part(BoxKind, {9.7f, 42.6f, 381.2f}, {72.5f, 164.5f, -551.7f}, {X, -0.3f})),
            Based(Part(BoxKind, {190.0f, 4.2f, 384.4f}, {-90.5f, 112.5f, -578.7f}, {X, -0.33f})),
            Based(Part(BoxKind, {230.1f, 21.3f, 133.1f}, {-27.5f, 221.5f, -88.7f})),
            Part(BoxKind, {150.0f, 50.0f, 11.0f}, {-1035.0f, 49.0f, -69.0f}),
            Part(BoxKind, {150.0f, 50.0f, 11.0f}, {-1035.0f, 49.0f, 266.0f}),
        };

        // The two large boxes leave an opening between x = -67.94 and x = 63.94, since -109.1 +
        // 41.16 and 105.1 - 41.16 are their inner sides.
        const CompoundPart Gate[] = {
            Part(BoxKind, {41.16f, 39.02f, 67.06f}, {-109.1f, 94.5f, 28.4f}),
            Part(BoxKind, {41.16f, 39.02f, 67.06f}, {105.1f, 94.5f, 28.4f}),
            Part(BoxKind, {2.51f, 2.17f, 28.3f}, {168.5f, 93.5f, 72.4f}),
            Part(BoxKind, {2.51f, 2.17f, 28.3f}, {-160.7f, 93.5f, 72.4f}),
            Part(BoxKind, {2.51f, 2.17f, 28.3f}, {-168.4f, 109.6f, 73.4f}),
        };

        // The second wedge is the first one turned half round on the other side of z = 0. Its turn
        // about y must come before the one about z; the reverse order would leave it facing
        // another way.
        const CompoundPart SewerMain[] = {
            Part(WedgeKind, {50.9f, 172.8f, 62.4f}, {38.0f, 50.0f, -118.0f}, {Z, -1.57f}),
            Part(WedgeKind, {50.9f, 172.8f, 62.4f}, {38.0f, 50.0f, 118.0f}, {Y, 3.14f}, {Z, -1.57f}),
            Part(BoxKind, {65.6f, 50.0f, 10.0f}, {-195.0f, 51.0f, -69.0f}),
            Part(BoxKind, {65.6f, 50.0f, 10.0f}, {-195.0f, 51.0f, 69.0f}),
        };

        // x half extents are 10 per unit of piece length.
        const CompoundPart SewerPiece[] = {
            Part(BoxKind, {10.0f, 22.0f, 2.5f}, {0.0f, -44.0f, -61.0f}),
            Part(BoxKind, {10.0f, 22.0f, 2.5f}, {0.0f, -44.0f, 61.0f}),
            Part(BoxKind, {10.0f, 6.0f, 22.5f}, {0.0f, -60.0f, 42.0f}),
            Part(BoxKind, {10.0f, 6.0f, 22.5f}, {0.0f, -60.0f, -42.0f}),
            Part(BoxKind, {10.0f, 2.5f, 22.5f}, {0.0f, -66.0f, 0.0f}),
        };

        const CompoundPart TunnelEntrance[] = {
            Part(WedgeKind, {5.0f, 60.0f, 20.0f}, {157.0f, -59.0f, -39.0f}, {Z, -1.57f}),
            Part(WedgeKind, {5.0f, 60.0f, 20.0f}, {157.0f, -59.0f, 39.0f}, {Y, 3.14f}, {Z, -1.57f}),
        };

        // The long box ends at z = 60.5 and the wider, short one covers 60.8 to 65.2.
        const CompoundPart MiddlePipe[] = {
            Part(BoxKind, {7.7f, 7.7f, 63.0f}, {0.0f, 0.0f, -2.5f}),
            Part(BoxKind, {11.6f, 11.6f, 2.2f}, {0.0f, 0.0f, 63.0f}),
        };

        // The second box joins the upper and lower runs: it covers y from 36.3 to 65.7 and so
        // overlaps the first, which starts at 64.9, and the third, which ends at 42.5.
        const CompoundPart MiddleSidePipe[] = {
            Part(BoxKind, {7.5f, 7.1f, 55.0f}, {0.0f, 72.0f, -23.0f}),
            Part(BoxKind, {7.0f, 14.7f, 7.0f}, {0.0f, 51.0f, 7.0f}),
            Part(BoxKind, {7.5f, 7.5f, 20.0f}, {0.0f, 35.0f, 21.0f}),
            Part(BoxKind, {11.0f, 11.0f, 2.5f}, {0.0f, 35.0f, 42.5f}),
            Part(BoxKind, {11.0f, 11.4f, 2.5f}, {0.0f, 71.5f, 33.0f}),
        };

        const CompoundPart SidePipe[] = {
            Part(BoxKind, {7.0f, 7.0f, 57.0f}, {0.0f, 0.0f, -2.0f}),
            Part(BoxKind, {11.0f, 11.0f, 2.5f}, {0.0f, 0.0f, 56.5f}),
        };

        // Planes are flat, hence the zero y half extent. The three turn step by step about y, from
        // 0 through -0.3 to -0.79.
        const CompoundPart Corner[] = {
            Part(PlaneKind, {15.0f, 0.0f, 45.7f}, {-56.0f, 14.0f, -22.0f}),
            Part(PlaneKind, {28.6f, 0.0f, 45.7f}, {-29.0f, 14.5f, -17.0f}, {Y, -0.3f}),
            Part(PlaneKind, {27.6f, 0.0f, 45.7f}, {22.0f, 15.0f, -11.0f}, {Y, -0.79f}),
        };

        const CompoundPart Road4[] = {
            Part(BoxKind, {54.1f, 16.3f, 46.0f}, {0.0f, -2.0f, 0.0f}),
        };

        // The boxes overlap in z from -1160 to -343, where the wide one's top lies 2 lower, at
        // -1.9 against 0.1.
        const CompoundPart Guitar[] = {
            Part(BoxKind, {56.5f, 16.1f, 930.0f}, {1.0f, -16.0f, -230.0f}),
            Part(BoxKind, {373.0f, 16.1f, 460.0f}, {1.0f, -18.0f, -803.0f}),
        };

        // The part count is taken from the array itself, so adding a row needs no other change.
        // Only a pointer to the array is kept, so the array must live as long as the shape.
        template <size_t N>
        CompoundShape Shape(const char* name, const CompoundPart (&parts)[N], int32_t code = 0, bool lengthFromScale = false)
        {
            return {name, code, lengthFromScale, false, {}, parts, static_cast<int32_t>(N)};
        }

        CompoundShape WithBase(CompoundShape shape, AxisAngle base)
        {
            shape.hasBase = true;
            shape.base = base;
            return shape;
        }

        const CompoundShape Shapes[] = {
            WithBase(Shape("SewerCollision", SewerCollision), {Y, 1.57f}),
            Shape("Gate", Gate),
            Shape("SewerMain", SewerMain),
            Shape("SewerPiece", SewerPiece, 7, true),
            Shape("TunnelEntrance", TunnelEntrance),
            Shape("MiddlePipe", MiddlePipe),
            Shape("MiddleSidePipe", MiddleSidePipe),
            Shape("SidePipe", SidePipe),
            Shape("Corner", Corner),
            Shape("Road4", Road4),
            Shape("Guitar", Guitar),
        };
    }

    // The match is exact, including case, and the first row wins. The result points into the
    // constant table and must not be freed; BuildShape takes null to mean a body without a shape.
    const CompoundShape* FindCompoundShape(const std::string& name)
    {
        for (const CompoundShape& shape : Shapes)
            if (name == shape.name)
                return &shape;
        return nullptr;
    }

    // The body's owner must be set before this call when the length comes from its scale. Parts
    // are added to whatever the body already holds, and the count grows with them.
    void BuildCompound(Body& body, const CompoundShape& shape)
    {
        if (shape.lengthFromScale)
            body.m_pieceLength = body.GetOwner()->m_scale.x;

        D3DXQUATERNION base;
        D3DXMATRIX baseMatrix = IdentityMatrix();
        if (shape.hasBase)
        {
            base = Normalized(RotationAbout(shape.base.axis, shape.base.angle));
            baseMatrix = RotationMatrix(base);
        }

        for (int32_t i = 0; i < shape.partCount; ++i)
        {
            const CompoundPart& part = shape.parts[i];
            Primitive* p = NewPrimitive(part.kind);
            p->m_role = EnvironmentRole;
            p->m_solid = true;
            p->m_halfExtents = part.halfExtents;
            // With an owner x scale of 3, a table value of 10 becomes a half extent of 30; y and z
            // stay as listed.
            if (shape.lengthFromScale)
                p->m_halfExtents.x = part.halfExtents.x * body.m_pieceLength;

            const bool based = shape.hasBase && part.placedByBase;
            // The offset and the part's rotation are turned by the same base, so the based parts
            // keep their places relative to one another.
            p->m_geometry.localOffset = based ? TransformPoint(part.offset, baseMatrix) : part.offset;
            if (part.rotationCount > 0 || based)
            {
                // Set by the first rotation or by the base before it is read, as the condition
                // above guarantees one of them. A part with neither keeps the rotation its
                // primitive was created with.
                D3DXQUATERNION q;
                for (int32_t r = 0; r < part.rotationCount; ++r)
                {
                    const D3DXQUATERNION qr = RotationAbout(part.rotations[r].axis, part.rotations[r].angle);
                    q = r == 0 ? qr : Then(q, qr);
                }
                // The base comes last, so it turns the part as already tilted. Applied first, it
                // would make the part's own angle act about the body's axis instead of the turned
                // one.
                if (based)
                    q = part.rotationCount > 0 ? Then(q, base) : base;
                p->m_geometry.localRotation = RotationMatrix(q);
            }
            body.AddPrimitive(p);
            ++body.m_primitiveCount;
        }
        body.m_shapeCode = shape.code;
    }
}
