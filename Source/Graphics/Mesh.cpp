/*
 * Turns a 'mesh' chunk into checked arrays in memory, then into device buffers, then into one
 * indexed draw call. Load must succeed before CreateBuffers, which takes its sizes, layout and
 * data from what Load stored. A buffer that could not be created stays null, and Draw and the
 * destructor both test for that.
 */
#include "Graphics/Mesh.h"

#include "Graphics/FileReader.h"
#include "Graphics/Vertex.h"

#include "Platform/Direct3D.h"

#include <cstring>

Mesh::~Mesh()
{
    if (m_declaration)
        m_declaration->Release();
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
}

void Mesh::CreateBuffers(IDirect3DDevice9* device)
{
    if (!device)
        return;
    const UINT vertexBytes = m_stride * m_vertexCount;
    void* data = nullptr;
    // Direct3D refuses a buffer of zero bytes, so an empty mesh skips creation. The chain stops at
    // the first failure, so nothing is copied without a successful lock.
    if (vertexBytes > 0 &&
        SUCCEEDED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &m_vertexBuffer, nullptr)) &&
        SUCCEEDED(m_vertexBuffer->Lock(0, 0, &data, 0)))
    {
        std::memcpy(data, m_vertexData.get(), vertexBytes);
        m_vertexBuffer->Unlock();
    }
    device->CreateVertexDeclaration(VertexElements(m_format), &m_declaration);
    const UINT indexBytes = 4 * m_indexCount;
    if (indexBytes > 0 &&
        SUCCEEDED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, &m_indexBuffer, nullptr)) &&
        SUCCEEDED(m_indexBuffer->Lock(0, 0, &data, 0)))
    {
        std::memcpy(data, m_indexData.get(), indexBytes);
        m_indexBuffer->Unlock();
    }
}

void Mesh::Draw(IDirect3DDevice9* device)
{
    // Fewer than three indices give a triangle count of 0, which also ends here.
    if (!device || !m_vertexBuffer || !m_indexBuffer || !m_declaration || m_triangleCount == 0)
        return;
    device->SetVertexDeclaration(m_declaration);
    device->SetStreamSource(0, m_vertexBuffer, 0, m_stride);
    device->SetIndices(m_indexBuffer);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_vertexCount, 0, m_triangleCount);
}

// Fields are filled as they are read, so after a false return the mesh holds partial data and must
// not be used.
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
    // The count is checked against the chunk, at 4 bytes an index, before anything is allocated,
    // so a corrupt count cannot ask for a huge array.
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
    // Widened before multiplying: 200,000,000 vertices of 32 bytes would be 6,400,000,000, past
    // the 32-bit limit of 4,294,967,295.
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
    // The indices come before the vertex count in the chunk, so they can be checked only now. With
    // 4 vertices, index 3 passes and 4 fails. Draw relies on this when it passes the whole vertex
    // range.
    for (uint32_t i = 0; i < m_indexCount; ++i)
        if (m_indexData[i] >= m_vertexCount)
        {
            error = "'mesh' index " + std::to_string(i) + " names vertex " + std::to_string(m_indexData[i]) + " of " +
                    std::to_string(m_vertexCount);
            return false;
        }
    // The division drops an incomplete last triangle: 7 indices give 2 triangles.
    m_triangleCount = m_indexCount / 3;
    return true;
}
