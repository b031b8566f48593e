#include "Graphics/Mesh.h"

#include "Graphics/FileReader.h"
#include "Graphics/Vertex.h"

Mesh::~Mesh() = default;

bool Mesh::Load(std::istream& stream, std::string& error)
{
    const ChunkHeader header = FileReader::ReadChunkHeader(stream);
    if (header.tag != FileReader::MeshTag)
    {
        error = "expected a 'mesh' chunk";
        return false;
    }
    ChunkReader chunk(stream, header);
    if (!chunk.Read(m_format))
    {
        error = "'mesh' chunk is cut short";
        return false;
    }
    m_stride = VertexStride(m_format);
    if (m_stride == 0)
    {
        error = "'mesh' chunk has vertex format " + std::to_string(m_format) + ", not 0 to 3";
        return false;
    }
    if (!chunk.Read(m_indexCount) || !chunk.Fits(m_indexCount, 4))
    {
        error = "'mesh' chunk is cut short in its indices";
        return false;
    }
    m_indexData = std::make_unique<uint32_t[]>(m_indexCount);
    if (!chunk.ReadArray(m_indexData.get(), m_indexCount) || !chunk.Read(m_vertexCount) ||
        !chunk.Fits(m_vertexCount, m_stride))
    {
        error = "'mesh' chunk is cut short in its vertices";
        return false;
    }
    const uint64_t vertexBytes = static_cast<uint64_t>(m_vertexCount) * m_stride;
    m_vertexData = std::make_unique<uint8_t[]>(vertexBytes);
    if (!chunk.ReadArray(m_vertexData.get(), vertexBytes))
    {
        error = "'mesh' chunk is cut short in its vertices";
        return false;
    }
    if (chunk.Remaining() != 0)
    {
        error = "'mesh' chunk size does not match its fields";
        return false;
    }
    for (uint32_t i = 0; i < m_indexCount; ++i)
        if (m_indexData[i] >= m_vertexCount)
        {
            error = "'mesh' index " + std::to_string(i) + " names vertex " + std::to_string(m_indexData[i]) + " of " +
                    std::to_string(m_vertexCount);
            return false;
        }
    m_triangleCount = m_indexCount / 3;
    return true;
}
