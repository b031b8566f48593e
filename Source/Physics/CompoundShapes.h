#pragma once
// The level pieces whose collision is a fixed set of boxes, wedges or planes.
//
// Each named piece is one row of a table of parts: kind, half extents, local offset and up to two
// axis-angle rotations combined in D3DX order (the first, then the second). A piece may also have
// a base rotation that places some of its parts: such a part's offset is turned by the base and its
// rotation is its own, then the base. Every part is a solid environment shape. The angles are the
// level designers' literal values (1.57, 3.14), not exact quarter and half turns.

#include "Physics/Body.h"

#include <cstdint>
#include <string>

namespace Physics
{
    struct CompoundPart
    {
        int32_t kind;               // BoxKind, WedgeKind or PlaneKind
        D3DXVECTOR3 halfExtents;    // for "SewerPiece" the x value is per unit of piece length
        D3DXVECTOR3 offset;         // before the base rotation, for parts placed by it
        int32_t rotationCount;
        AxisAngle rotations[2];
        bool placedByBase;
    };

    struct CompoundShape
    {
        const char* name;
        int32_t code;
        bool lengthFromScale;       // x half extents times the owner's x scale ("SewerPiece")
        bool hasBase;
        AxisAngle base;
        const CompoundPart* parts;
        int32_t partCount;
    };

    // The piece of that name, or null.
    const CompoundShape* FindCompoundShape(const std::string& name);

    // Appends the piece's parts to the body and sets its shape code.
    void BuildCompound(Body& body, const CompoundShape& shape);
}
