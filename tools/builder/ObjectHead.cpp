/*
 * Flattens the transform's five vectors, member by member, into typed floats appended to the
 * writer.
 */
#include "builder/ObjectHead.h"

namespace Builder
{
    void WriteObjectHead(RecordWriter& writer, const ObjectTransform& t)
    {
        for (const Vec3* v : {&t.right, &t.up, &t.position, &t.velocity, &t.scale})
            for (float f : *v)
                writer.Float(f);
    }
}
