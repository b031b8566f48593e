#pragma once
// The Direct3D stand-in's resources over GL: textures and their level surfaces, vertex and index
// buffers, vertex declarations. Each holds a reference to its device (as on Direct3D), so the GL
// context outlives every object made on it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Direct3D.h"
#include "Platform/GLHeaders.h"
#include "Platform/RefCounted.h"

namespace Platform::GL
{
    class Device;

    // A resource's reference to its device, taken first and dropped last (declare it as the
    // first member), so the device and its GL context outlive the resource's GL objects.
    class DeviceReference
    {
    public:
        DeviceReference(Device& device, bool hold);
        ~DeviceReference();
        DeviceReference(const DeviceReference&) = delete;
        DeviceReference& operator=(const DeviceReference&) = delete;

    private:
        Device& m_device;
        bool m_hold;
    };

    // GL storage for a Direct3D format.
    struct TextureFormat
    {
        GLenum internalFormat = 0;
        GLenum format = 0;
        GLenum type = 0;
        bool alphaIsOne = false;  // X8 formats: the ignored alpha samples as 1
        bool redOnly = false;     // R32F: green and blue sample as 1, as on Direct3D 9
    };
    bool FormatFor(D3DFORMAT format, TextureFormat& out);

    // GL wrapping for a Direct3D texture address mode.
    GLenum AddressMode(DWORD address);
    // A sampler object's filters and its S and T wrapping from Direct3D sampler states (an array
    // indexed by D3DSAMPLERSTATETYPE), as the device's stages and the effects' samplers filter.
    void SetSamplerFiltering(GLuint sampler, const DWORD* states);

    class Texture;

    // The levels below a picture of 8-bit RGBA rows, down to 1 x 1 or to levels in all, each texel
    // the mean of the 2 x 2 above it. Needs no GL: worker threads make it.
    std::vector<std::vector<std::uint8_t>> MipChainBelow(const std::uint8_t* rgba, UINT width, UINT height, UINT levels);

    class Surface final : public IDirect3DSurface9
    {
    public:
        Surface(Texture& owner, UINT level) : m_owner(owner), m_level(level) {}
        ~Surface() override = default;

        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

        Texture& Owner() const { return m_owner; }
        UINT Level() const { return m_level; }

    private:
        Texture& m_owner; // a surface shares its texture's reference count
        UINT m_level;
    };

    class Texture final : public RefCounted<IDirect3DTexture9>
    {
    public:
        // holdDevice is false only for the device's own back buffer.
        Texture(Device& device, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, bool holdDevice);
        ~Texture() override;

        // (Re)allocates every level for this size; false when GL refuses.
        bool Allocate(UINT width, UINT height);
        // Replaces level 0 with 8-bit RGBA rows (top row first) and rebuilds the mip chain.
        void UploadRgba(const std::uint8_t* rgba);
        // The same with the chain made already (MipChainBelow, for this size).
        void UploadRgba(const std::uint8_t* rgba, const std::vector<std::vector<std::uint8_t>>& below);

        DWORD GetLevelCount() override { return m_levels; }
        HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
        HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;

        GLuint Id() const { return m_id; }
        UINT Width(UINT level = 0) const;
        UINT Height(UINT level = 0) const;
        D3DFORMAT Format() const { return m_format; }
        bool IsRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
        Surface* SurfaceAt(UINT level); // no reference taken
        Device& OwnerDevice() const { return m_device; }

    private:
        DeviceReference m_hold;
        Device& m_device;
        GLuint m_id = 0;
        UINT m_width = 0, m_height = 0, m_levels;
        DWORD m_usage;
        D3DFORMAT m_format;
        D3DPOOL m_pool;
        std::vector<std::unique_ptr<Surface>> m_surfaces;
    };

    // Shared by vertex and index buffers: a CPU copy that Lock hands out, whose locked range is
    // uploaded on Unlock (after a discarding lock, into fresh GL storage).
    class BufferStore
    {
    public:
        BufferStore(Device& device, UINT length);
        ~BufferStore();
        bool Valid() const { return m_id != 0; }
        HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
        HRESULT Unlock();
        GLuint Id() const { return m_id; }
        UINT Length() const { return UINT(m_data.size()); }
        const std::uint8_t* Data() const { return m_data.data(); }
        // Counts uploads, so that users of the CPU copy know when to look again.
        unsigned Version() const { return m_version; }
        // Bytes moved to GL by all uploads so far.
        std::uint64_t BytesUploaded() const { return m_bytesUploaded; }

    private:
        // A discarding lock moves on to the next of a few GL buffers of the store's size, made
        // once, instead of giving GL fresh storage (orphaning) each time: the driver would allocate
        // and clear the whole size at every lock and free the old storage after, which for the
        // particles' 6 MiB cost more than drawing them. By the time a buffer comes round again,
        // the draws that read it are frames behind.
        static constexpr std::size_t kRing = 4;
        GLuint NextOfRing();

        Device& m_device;
        GLuint m_id = 0;
        std::array<GLuint, kRing> m_ring{};
        std::size_t m_ringAt = 0;
        std::vector<std::uint8_t> m_data;
        bool m_locked = false;
        bool m_readOnly = false;
        bool m_discard = false;
        UINT m_lockOffset = 0, m_lockSize = 0;
        unsigned m_version = 0;
        std::uint64_t m_bytesUploaded = 0;
    };

    class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer9>
    {
    public:
        VertexBuffer(Device& device, UINT length);
        ~VertexBuffer() override;
        HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return m_store.Lock(offset, size, data, flags); }
        HRESULT Unlock() override { return m_store.Unlock(); }
        BufferStore& Store() { return m_store; }

    private:
        DeviceReference m_hold;
        Device& m_device;
        BufferStore m_store;
    };

    class IndexBuffer final : public RefCounted<IDirect3DIndexBuffer9>
    {
    public:
        IndexBuffer(Device& device, UINT length, bool wide);
        ~IndexBuffer() override;
        HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return m_store.Lock(offset, size, data, flags); }
        HRESULT Unlock() override { return m_store.Unlock(); }
        BufferStore& Store() { return m_store; }
        bool Wide() const { return m_wide; } // 32-bit indices
        UINT IndexSize() const { return m_wide ? 4 : 2; }
        // The largest index among count indices from first (which must lie inside the buffer).
        std::uint32_t MaxIndex(UINT first, UINT count) const;
        std::uint32_t MaxIndex() const; // of the whole buffer, remembered until the next upload

    private:
        DeviceReference m_hold;
        Device& m_device;
        BufferStore m_store;
        bool m_wide;
        mutable unsigned m_maxVersion = ~0u;
        mutable std::uint32_t m_max = 0;
    };

    class VertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9>
    {
    public:
        // holdDevice is false for the device's own declarations made from FVF codes.
        VertexDeclaration(Device& device, std::vector<D3DVERTEXELEMENT9> elements, bool holdDevice);
        ~VertexDeclaration() override;
        HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

        const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }
        bool Pretransformed() const { return m_pretransformed; }
        bool HasUsage(BYTE usage, BYTE index) const;

    private:
        DeviceReference m_hold;
        Device& m_device;
        std::vector<D3DVERTEXELEMENT9> m_elements;
        bool m_pretransformed = false;
    };
}
