#include "Graphics/Vertex.h"

uint32_t VertexStride(uint32_t format)
{
    static constexpr uint32_t strides[VertexFormatCount] = {32, 52, 16, 36};
    return format < VertexFormatCount ? strides[format] : 0;
}
