// The body record and the table of named collision shapes.
//
// Record, each value size-prefixed: second coefficient, a dropped float, three axis-angle pairs
// (axis x, y, z, angle), mass, a dropped bool, has-shape (a float; when its four bytes are all zero
// the record ends), the shape name and the shape's own values. The name picks a row of the shape
// table; a name that is not there gives the body no shape, which is not an error.

#include "Physics/Body.h"
#include "Physics/CompoundShapes.h"
#include "Physics/Primitive.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include <cstring>
#include <iterator>
#include <string>

namespace Physics
{
    namespace
    {
        // Where a simple shape's half extents come from.
        enum class Size
        {
            AsRead,      // three values read
            Tenth,       // three values read, times 0.1
            OwnerScale,  // the owner's scale times 19.69, nothing read
            Radius,      // one value read: (r, r, r)
            Fixed,       // the table's values, nothing read
            PlaneValues, // seven values read and not used; the table's values
        };

        struct SimpleShape
        {
            const char* name;
            int32_t code;
            int32_t kind;
            int32_t role;
            bool solid;
            Size size;
            D3DXVECTOR3 fixed;
            D3DXVECTOR3 offset;
        };

        const SimpleShape SimpleShapes[] = {
            {"EnemyCollisionBox", 1, BoxKind, ActorRole, true, Size::AsRead, {}, {}},
            {"CollisionBox", 3, AABoxKind, EnvironmentRole, true, Size::OwnerScale, {}, {}},
            {"ExtentsDefinedBox", 3, AABoxKind, EnvironmentRole, true, Size::Tenth, {}, {}},
            // A level sphere has a radius only: with no corners and empty bounds it never overlaps.
            {"CollisionSphere", 0, SphereKind, EnvironmentRole, false, Size::Radius, {}, {}},
            {"TriggerSphere", 0, SphereKind, TriggerRole, false, Size::Radius, {}, {}},
            {"CollisionPlane", 2, PlaneKind, EnvironmentRole, true, Size::PlaneValues, {100000.0f, 0.0f, 100000.0f}, {}},
            {"WedgeCollision", 5, WedgeKind, EnvironmentRole, true, Size::AsRead, {}, {}},
            {"CarCollision", 1, BoxKind, EnvironmentRole, true, Size::Fixed, {123.4f, 158.5f, 69.8f}, {-1.0f, 0.0f, -51.0f}},
            {"LargeTrain", 1, BoxKind, EnvironmentRole, true, Size::Fixed, {491.2f, 23.3f, 32.0f}, {}},
            {"SmallTrain", 1, BoxKind, EnvironmentRole, true, Size::Fixed, {361.5f, 26.0f, 26.7f}, {}},
        };

        float ReadFloat(ZReader& reader)
        {
            float value = 0.0f;
            reader.Read(value);
            return value;
        }

        D3DXVECTOR3 ReadVector(ZReader& reader)
        {
            D3DXVECTOR3 v;
            v.x = ReadFloat(reader);
            v.y = ReadFloat(reader);
            v.z = ReadFloat(reader);
            return v;
        }

        void StoreRead(Primitive& p, const D3DXVECTOR3& v)
        {
            p.m_extentsRead[0] = v.x;
            p.m_extentsRead[1] = v.y;
            p.m_extentsRead[2] = v.z;
        }

        void BuildSimple(Body& body, const SimpleShape& shape, ZReader& reader)
        {
            Primitive* p = NewPrimitive(shape.kind);
            // Owned by the body at once, so a record that ends early leaks nothing.
            body.AddPrimitive(p);
            p->m_role = shape.role;
            p->m_solid = shape.solid;
            p->m_geometry.localOffset = shape.offset;
            switch (shape.size)
            {
            case Size::AsRead:
            {
                const D3DXVECTOR3 v = ReadVector(reader);
                StoreRead(*p, v);
                p->m_halfExtents = v;
                break;
            }
            case Size::Tenth:
            {
                const D3DXVECTOR3 v = ReadVector(reader);
                StoreRead(*p, v);
                p->m_halfExtents = D3DXVECTOR3(v.x * 0.1f, v.y * 0.1f, v.z * 0.1f);
                break;
            }
            case Size::OwnerScale:
            {
                const D3DXVECTOR3& s = body.GetOwner()->m_scale;
                p->m_halfExtents = D3DXVECTOR3(s.x * 19.69f, s.y * 19.69f, s.z * 19.69f);
                break;
            }
            case Size::Radius:
            {
                const float r = ReadFloat(reader);
                p->m_extentsRead[0] = r;
                p->m_halfExtents = D3DXVECTOR3(r, r, r);
                break;
            }
            case Size::Fixed:
                p->m_halfExtents = shape.fixed;
                break;
            case Size::PlaneValues:
                for (int i = 0; i < 7; ++i)
                    ReadFloat(reader);
                p->m_halfExtents = shape.fixed;
                break;
            }
            body.m_primitiveCount = 1;
            body.m_shapeCode = shape.code;
        }

        // A solid box pushed half its depth forward, and a trigger box around the body.
        void BuildPlayer(Body& body, ZReader& reader)
        {
            const D3DXVECTOR3 boxSize = ReadVector(reader);
            auto* box = new PlayerBox();
            body.AddPrimitive(box);
            box->m_halfExtents = boxSize;
            StoreRead(*box, boxSize);
            box->m_geometry.localOffset = D3DXVECTOR3(0.0f, 0.0f, 0.5f * boxSize.z);
            box->m_role = PlayerBoxRole;
            box->m_solid = true;

            const D3DXVECTOR3 triggerSize = ReadVector(reader);
            auto* trigger = new PlayerTriggerBox();
            body.AddPrimitive(trigger);
            trigger->m_halfExtents = triggerSize;
            StoreRead(*trigger, triggerSize);
            trigger->m_role = PlayerTriggerRole;
            trigger->m_solid = false;

            body.m_isPlayer = true;
            if (!body.m_playerState)
                body.m_playerState = new PlayerContactState();
            body.m_playerState->body = &body;
            body.GetOwner()->m_airborne = false;
            body.m_primitiveCount = 2;
            body.m_shapeCode = 4;
        }

        void BuildShape(Body& body, const std::string& name, ZReader& reader)
        {
            if (name == "PlayerCollisionBox")
            {
                BuildPlayer(body, reader);
                return;
            }
            for (const SimpleShape& shape : SimpleShapes)
            {
                if (name == shape.name)
                {
                    BuildSimple(body, shape, reader);
                    return;
                }
            }
            if (const CompoundShape* compound = FindCompoundShape(name))
                BuildCompound(body, *compound);
        }
    }

    void Body::Deserialize(ZReader& reader)
    {
        m_secondCoefficient = ReadFloat(reader);
        ReadFloat(reader);
        for (AxisAngle& r : m_rotations)
        {
            r.axis = ReadVector(reader);
            r.angle = ReadFloat(reader);
        }
        SetOrientation();
        SetMass(ReadFloat(reader));

        bool dropped = false;
        reader.ReadBool(dropped);
        uint32_t hasShape = 0;
        reader.Read(hasShape);
        // Only all-zero bits end the record: -0.0 still names a shape.
        if (hasShape != 0)
        {
            std::string name;
            reader.ReadString(name);
            BuildShape(*this, name, reader);
        }

        m_position = m_owner->m_position;
        UpdateMatrix();
        UpdateOwnerAxes();
    }
}
