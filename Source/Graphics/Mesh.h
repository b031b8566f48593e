#pragma once
// Mesh: the geometry of one model file, read from its 'mesh' chunk.
//
// It keeps the vertices (in the layout of its vertex format, Vertex.h) and the 32-bit triangle
// list in memory for its whole life, and in device buffers made once by CreateBuffers; Draw
// draws the whole list inside the caller's effect pass. A mesh belongs to the model cache, which
// holds its one reference and destroys it when the last user of its file lets go.

#include "Graphics/Asset.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;

class Mesh : public Asset
{
public:
    ~Mesh() override;

    // Reads the 'mesh' chunk at the stream's position (header included). False with a message in
    // error when it is malformed: an unknown vertex format, counts that do not fit the chunk, an
    // index beyond the vertices, or a size that does not match the fields.
    bool Load(std::istream& stream, std::string& error);

    // The vertex buffer, declaration and 32-bit index buffer (managed pool: they survive resets).
    // Failures are not tested; such a mesh draws nothing.
    void CreateBuffers(IDirect3DDevice9* device);
    // The whole triangle list, inside the caller's effect pass.
    void Draw(IDirect3DDevice9* device);

    const uint8_t* VertexData() const { return m_vertexData.get(); }
    const uint32_t* IndexData() const { return m_indexData.get(); }

    uint32_t m_stride = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_format = 0;

private:
    std::unique_ptr<uint8_t[]> m_vertexData;
    std::unique_ptr<uint32_t[]> m_indexData;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
};
