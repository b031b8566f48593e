#pragma once
// The fixed head of an object's archive entry: fifteen typed floats (120 bytes) in the order
// right axis, up axis, position, velocity, scale (x, y, z each). Component records follow it,
// each a creator name string and then the creator's own record.

#include "builder/RecordWriter.h"

#include <array>

namespace Builder
{
    using Vec3 = std::array<float, 3>;

    struct ObjectTransform
    {
        Vec3 right{1, 0, 0};
        Vec3 up{0, 1, 0};
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        Vec3 scale{1, 1, 1};
    };

    void WriteObjectHead(RecordWriter& writer, const ObjectTransform& transform);
}
