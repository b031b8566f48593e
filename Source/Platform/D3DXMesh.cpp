// D3DX's generated meshes over the device: a vertex buffer of position and normal, 16-bit
// indices, and one subset (0) that is the whole mesh.

#include <cstring>

#include "Platform/D3DX.h"
#include "Platform/MeshGeometry.h"
#include "Platform/RefCounted.h"

namespace
{
    class Mesh final : public Platform::RefCounted<ID3DXMesh>
    {
    public:
        // Takes over the caller's references to both buffers without adding any, so the caller
        // must not release them afterwards. The device is shared, so it gets a reference of its
        // own.
        Mesh(IDirect3DDevice9* device, IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices, DWORD vertexCount,
             DWORD faceCount)
            : m_device(device), m_vertices(vertices), m_indices(indices), m_vertexCount(vertexCount), m_faceCount(faceCount)
        {
            m_device->AddRef();
        }

        HRESULT DrawSubset(DWORD attributeId) override
        {
            if (attributeId != 0)
                return D3D_OK; // no such subset: nothing to draw
            // The vertex format, stream 0 and the index buffer stay set on the device after the
            // draw, replacing whatever the caller had bound there.
            m_device->SetFVF(kFvf);
            m_device->SetStreamSource(0, m_vertices, 0, kStride);
            m_device->SetIndices(m_indices);
            return m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_vertexCount, 0, m_faceCount);
        }
        DWORD GetNumFaces() override { return m_faceCount; }
        DWORD GetNumVertices() override { return m_vertexCount; }
        DWORD GetFVF() override { return kFvf; }
        DWORD GetNumBytesPerVertex() override { return kStride; }
        // Offset 0 and size 0 lock the whole buffer, here and for the indices.
        HRESULT LockVertexBuffer(DWORD flags, void** data) override { return m_vertices->Lock(0, 0, data, flags); }
        HRESULT UnlockVertexBuffer() override { return m_vertices->Unlock(); }
        HRESULT LockIndexBuffer(DWORD flags, void** data) override { return m_indices->Lock(0, 0, data, flags); }
        HRESULT UnlockIndexBuffer() override { return m_indices->Unlock(); }

        static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
        static constexpr UINT kStride = sizeof(Platform::MeshVertex);

    private:
        // Private, so a mesh cannot be deleted directly or put on the stack; it ends through its
        // reference count. The device goes last, after the buffers made on it.
        ~Mesh() override
        {
            m_indices->Release();
            m_vertices->Release();
            m_device->Release();
        }

        IDirect3DDevice9* m_device;
        IDirect3DVertexBuffer9* m_vertices;
        IDirect3DIndexBuffer9* m_indices;
        DWORD m_vertexCount, m_faceCount;
    };

    // kFvf describes three position floats followed by three normal floats, 12 + 12 bytes. Padding
    // in MeshVertex would raise kStride and could shift the normal away from where the format
    // places it.
    static_assert(sizeof(Platform::MeshVertex) == 24, "position and normal, packed");

    // Copies the generated geometry into two new device buffers and wraps them in a Mesh. On
    // failure it leaves *mesh untouched, so callers set it to null first.
    HRESULT MakeMesh(IDirect3DDevice9* device, const Platform::MeshGeometry& g, ID3DXMesh** mesh)
    {
        const UINT vertexBytes = UINT(g.vertices.size() * sizeof(Platform::MeshVertex));
        const UINT indexBytes = UINT(g.indices.size() * sizeof(std::uint16_t));
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        HRESULT hr = device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, Mesh::kFvf, D3DPOOL_MANAGED, &vb, nullptr);
        if (SUCCEEDED(hr))
            hr = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
        void* data = nullptr;
        // Each step runs only while hr still holds success, and the inner assignment records the
        // lock's own result, so the first failure skips the remaining steps and is the one
        // returned.
        if (SUCCEEDED(hr) && SUCCEEDED(hr = vb->Lock(0, 0, &data, 0)))
        {
            std::memcpy(data, g.vertices.data(), vertexBytes);
            vb->Unlock();
        }
        if (SUCCEEDED(hr) && SUCCEEDED(hr = ib->Lock(0, 0, &data, 0)))
        {
            std::memcpy(data, g.indices.data(), indexBytes);
            ib->Unlock();
        }
        // Either pointer may still be null here: a failed vertex buffer leaves both unset, a
        // failed index buffer only ib. No Mesh exists yet to release them.
        if (FAILED(hr))
        {
            if (ib)
                ib->Release();
            if (vb)
                vb->Release();
            return hr;
        }
        *mesh = new Mesh(device, vb, ib, DWORD(g.vertices.size()), DWORD(g.indices.size() / 3));
        return D3D_OK;
    }
}

HRESULT D3DXCreateCylinder(IDirect3DDevice9* device, float radius1, float radius2, float length, UINT slices,
                           UINT stacks, ID3DXMesh** mesh, ID3DXBuffer** adjacency)
{
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    // Adjacency is never generated; a caller that passes a pointer gets null back instead of an
    // uninitialised value.
    if (adjacency)
        *adjacency = nullptr;
    Platform::MeshGeometry g;
    // The device is tested first, so a null one fails before any geometry is built. Dimensions or
    // counts the generator refuses give the same error.
    if (!device || !Platform::GenerateCylinder(radius1, radius2, length, slices, stacks, g))
        return D3DERR_INVALIDCALL;
    return MakeMesh(device, g, mesh);
}

HRESULT D3DXCreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency)
{
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (adjacency)
        *adjacency = nullptr;
    Platform::MeshGeometry g;
    if (!device || !Platform::GenerateSphere(radius, slices, stacks, g))
        return D3DERR_INVALIDCALL;
    return MakeMesh(device, g, mesh);
}
