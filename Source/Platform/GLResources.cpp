/*
 * Carries Direct3D 9 textures, buffers and vertex declarations on GL objects, with system-memory
 * copies where the CPU needs to read data back. A texture has to pass Allocate before an upload,
 * since the upload takes its size and level count from there. Buffer writes go from Lock into a
 * CPU copy and reach GL at Unlock, which also moves the version that the index maximum is cached
 * against. Code that touches GL first makes the device's context current, and destructors tell the
 * device to forget an object before its GL name is freed.
 */
#include "Platform/GLResources.h"

#include <algorithm>
#include <cstring>

#include "Platform/GLDevice.h"

namespace Platform::GL
{
    bool FormatFor(D3DFORMAT format, TextureFormat& out)
    {
        out = TextureFormat{};
        switch (format)
        {
        // Both channel orders share one storage because UploadRgba hands GL its bytes in RGBA
        // order whatever the Direct3D format says.
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A8B8G8R8: out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false}; return true;
        case D3DFMT_X8R8G8B8:
        case D3DFMT_X8B8G8R8: out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true, false}; return true;
        case D3DFMT_A16B16G16R16F: out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, false}; return true;
        case D3DFMT_R32F: out = {GL_R32F, GL_RED, GL_FLOAT, false, true}; return true;
        // An unlisted format leaves out at its defaults, and Allocate turns the false into its own
        // failure.
        default: return false;
        }
    }

    GLenum AddressMode(DWORD address)
    {
        switch (address)
        {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        // Wrap lands here, and so does any value not named above.
        default: return GL_REPEAT;
        }
    }

    void SetSamplerFiltering(GLuint sampler, const DWORD* states)
    {
        // The comparison is "at least linear", so anisotropic and higher filters count as linear
        // too.
        const bool linearMin = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLenum min = linearMin ? GL_LINEAR : GL_NEAREST;
        // GL folds the minifying and mip filters into one enum. Linear minification with a point
        // mip filter gives GL_LINEAR_MIPMAP_NEAREST; with no mip filter min keeps its plain value
        // and only the base level is sampled.
        if (states[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (states[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(min));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressMode(states[D3DSAMP_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressMode(states[D3DSAMP_ADDRESSV])));
    }

    DeviceReference::DeviceReference(Device& device, bool hold) : m_device(device), m_hold(hold)
    {
        // Objects the device itself owns pass hold as false: a counted reference from them would
        // keep the device's count from ever reaching zero.
        if (m_hold)
            m_device.AddRef();
    }

    DeviceReference::~DeviceReference()
    {
        if (m_hold)
            m_device.Release();
    }

    // ---- Surface ----

    ULONG Surface::AddRef() { return m_owner.AddRef(); }
    ULONG Surface::Release() { return m_owner.Release(); }
    HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) { return m_owner.GetLevelDesc(m_level, desc); }

    // ---- Texture ----

    Texture::Texture(Device& device, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, bool holdDevice)
        : m_hold(device, holdDevice), m_device(device), m_levels(levels), m_usage(usage), m_format(format), m_pool(pool)
    {
    }

    Texture::~Texture()
    {
        // Deleting GL names acts on the current context, so the device's context has to be current
        // first.
        m_device.MakeCurrent();
        m_device.Forget(*this);
        if (m_id)
        {
            // GL may give a deleted name to a later texture, so the device has to drop what it
            // knows of this one beforehand.
            m_device.ForgetTextureStorage(m_id);
            glDeleteTextures(1, &m_id);
        }
    }

    // Halves once per level and stops at 1: a 64 x 16 texture is 2 x 1 at level 5.
    UINT Texture::Width(UINT level) const { return std::max(1u, m_width >> level); }
    UINT Texture::Height(UINT level) const { return std::max(1u, m_height >> level); }

    bool Texture::Allocate(UINT width, UINT height)
    {
        TextureFormat f;
        if (!FormatFor(m_format, f) || width == 0 || height == 0)
            return false;
        // A level count of 0 asks for the whole chain down to 1 x 1.
        UINT full = 1;
        // Counts levels by the larger side: for 256 x 64, 256 >> 8 is still 1 and 256 >> 9 is 0,
        // so full ends at 9.
        while ((std::max(width, height) >> full) > 0)
            ++full;
        // A request for more levels than the chain has is cut to the full chain, so 12 levels on a
        // 256 x 64 texture become 9.
        m_levels = (m_levels == 0 || m_levels > full) ? full : m_levels;

        m_device.MakeCurrent();
        if (m_id)
        {
            // Storage made by glTexStorage2D cannot be resized, so a re-allocation drops the old
            // name and starts with a new one. Id() therefore changes.
            m_device.ForgetTextureStorage(m_id);
            glDeleteTextures(1, &m_id);
        }
        glGenTextures(1, &m_id);
        StateCache& cache = m_device.Cache();
        cache.BindTexture(StateCache::kUnits - 1, m_id);
        // Clears errors left by earlier GL calls, so that the check after the allocation reports
        // only this texture's.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // The whole chain in one call where the driver can (a level load makes a hundred textures);
        // the storage is then fixed, which Allocate never minds: it always starts a new texture.
        static const bool fixedStorage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
        if (fixedStorage)
            glTexStorage2D(GL_TEXTURE_2D, GLsizei(m_levels), f.internalFormat, GLsizei(width), GLsizei(height));
        else
            for (UINT level = 0; level < m_levels; ++level)
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(f.internalFormat), GLsizei(std::max(1u, width >> level)),
                             GLsizei(std::max(1u, height >> level)), 0, f.format, f.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum level is far beyond the chain. Without this limit a chain made
        // level by level that stops short of 1 x 1 would be incomplete, and mipmapped sampling of
        // it would fail.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(m_levels - 1));
        // The storage still has an alpha channel; the swizzle only changes what shaders read from
        // it.
        if (f.alphaIsOne)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (f.redOnly)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        }
        if (glGetError() != GL_NO_ERROR)
            return false;
        m_width = width;
        m_height = height;
        // Surfaces handed out before a re-allocation (the back buffer's, at a reset) stay valid.
        while (m_surfaces.size() < m_levels)
            m_surfaces.push_back(std::make_unique<Surface>(*this, UINT(m_surfaces.size())));
        return true;
    }

    // Each texel the mean of the 2 x 2 texels above it (an odd last row or column is counted
    // again). glGenerateMipmap on a software driver draws each level and waits for it before the
    // next, which made texture creation most of a level load.
    std::vector<std::vector<std::uint8_t>> MipChainBelow(const std::uint8_t* rgba, UINT width, UINT height, UINT levels)
    {
        std::vector<std::vector<std::uint8_t>> chain;
        const std::uint8_t* source = rgba;
        UINT w = width, h = height;
        for (UINT level = 1; level < levels && (w > 1 || h > 1); ++level)
        {
            // Sizes round down as in Width and Height, so each level made here matches the one
            // Allocate made.
            const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
            std::vector<std::uint8_t> below(std::size_t(nw) * nh * 4);
            for (UINT y = 0; y < nh; ++y)
            {
                // The clamp takes effect only when h is 1, where both rows are row 0. With h of 5,
                // nh is 2 and rows 0 to 3 are read.
                const std::uint8_t* row0 = source + std::size_t(std::min(2 * y, h - 1)) * w * 4;
                const std::uint8_t* row1 = source + std::size_t(std::min(2 * y + 1, h - 1)) * w * 4;
                std::uint8_t* out = below.data() + std::size_t(y) * nw * 4;
                for (UINT x = 0; x < nw; ++x)
                {
                    const std::size_t x0 = std::size_t(std::min(2 * x, w - 1)) * 4;
                    const std::size_t x1 = std::size_t(std::min(2 * x + 1, w - 1)) * 4;
                    // The sum is an int, so it cannot overflow a byte, and the 2 rounds to
                    // nearest: 10, 10, 11, 11 gives 44 / 4 = 11. Four times 255 gives 1022 / 4 =
                    // 255, which still fits.
                    for (std::size_t c = 0; c < 4; ++c)
                        out[x * 4 + c] = std::uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) / 4);
                }
            }
            chain.push_back(std::move(below));
            // The next level is averaged from this one, not from the full picture. The pointer
            // must come from the chain, as below has been moved from.
            source = chain.back().data();
            w = nw;
            h = nh;
        }
        return chain;
    }

    void Texture::UploadRgba(const std::uint8_t* rgba) { UploadRgba(rgba, MipChainBelow(rgba, m_width, m_height, m_levels)); }

    void Texture::UploadRgba(const std::uint8_t* rgba, const std::vector<std::vector<std::uint8_t>>& below)
    {
        m_device.MakeCurrent();
        m_device.Cache().BindTexture(StateCache::kUnits - 1, m_id);
        // Rows are tightly packed. This is context state, and a larger alignment left by other
        // code could make GL expect padding: a width of 3 has rows of 12 bytes, which an alignment
        // of 8 would stretch to 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m_width), GLsizei(m_height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // below[0] is level 1, hence the offset by one. A chain shorter than the texture's leaves
        // the remaining levels as they were.
        for (UINT level = 1; level < m_levels && level <= below.size(); ++level)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(Width(level)), GLsizei(Height(level)), GL_RGBA,
                            GL_UNSIGNED_BYTE, below[level - 1].data());
    }

    HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
    {
        if (!desc || level >= m_levels)
            return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{};
        desc->Format = m_format;
        desc->Type = D3DRTYPE_SURFACE;
        desc->Usage = m_usage;
        desc->Pool = m_pool;
        desc->Width = Width(level);
        desc->Height = Height(level);
        return D3D_OK;
    }

    HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
    {
        if (!surface)
            return D3DERR_INVALIDCALL;
        *surface = nullptr;
        if (level >= m_surfaces.size())
            return D3DERR_INVALIDCALL;
        *surface = m_surfaces[level].get();
        // The caller's reference is counted on the texture, and Surface::Release gives it back
        // there, so holding a surface keeps the whole texture alive.
        AddRef();
        return D3D_OK;
    }

    Surface* Texture::SurfaceAt(UINT level) { return level < m_surfaces.size() ? m_surfaces[level].get() : nullptr; }

    // ---- buffers ----

    // Buffers are filled through the copy-write binding, which belongs to no vertex array and no
    // draw, so uploads disturb nothing the device has bound.
    namespace
    {
        // A GL buffer holding data, left bound to the copy-write binding; 0 when GL has no memory
        // for it.
        GLuint FilledBuffer(const std::vector<std::uint8_t>& data)
        {
            GLuint id = 0;
            glGenBuffers(1, &id);
            glBindBuffer(GL_COPY_WRITE_BUFFER, id);
            // An old error still queued here would be taken for a failed allocation below.
            while (glGetError() != GL_NO_ERROR)
            {
            }
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(data.size()), data.data(), GL_DYNAMIC_DRAW);
            if (glGetError() == GL_NO_ERROR)
                return id;
            glDeleteBuffers(1, &id);
            return 0;
        }
    }

    BufferStore::BufferStore(Device& device, UINT length) : m_device(device)
    {
        m_device.MakeCurrent();
        m_data.assign(length, 0);
        m_id = FilledBuffer(m_data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        // The first buffer takes slot 0; the other slots stay 0 until discarding locks reach them.
        m_ring[0] = m_id;
    }

    BufferStore::~BufferStore()
    {
        // Slot 0 is empty only if the first allocation failed. Unlock then returns before it
        // reaches the ring, so no other slot can hold a buffer.
        if (!m_ring[0])
            return;
        m_device.MakeCurrent();
        for (GLuint id : m_ring)
            if (id)
            {
                m_device.Cache().ForgetBuffer(id);
                glDeleteBuffers(1, &id);
            }
    }

    GLuint BufferStore::NextOfRing()
    {
        // Wraps round, so slot 3 is followed by slot 0. A slot that already has a buffer is reused
        // as it is, with old bytes outside the range about to be uploaded.
        const std::size_t next = (m_ringAt + 1) % kRing;
        if (!m_ring[next])
        {
            // Made with the store's whole contents, as the first buffer was.
            m_ring[next] = FilledBuffer(m_data);
            if (!m_ring[next])
                return 0; // no memory for another: the current buffer is orphaned instead
        }
        // Moves only on success, so after a failure the next discarding lock tries the same slot
        // again.
        m_ringAt = next;
        return m_ring[next];
    }

    HRESULT BufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags)
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = nullptr;
        // One lock at a time. Subtracting offset, already known to be in range, avoids the
        // overflow that offset + size could have. For a length of 100 and an offset of 40, size 60
        // passes and 61 is refused.
        if (m_locked || offset > m_data.size() || (size != 0 && size > m_data.size() - offset))
            return D3DERR_INVALIDCALL;
        m_locked = true;
        m_readOnly = (flags & D3DLOCK_READONLY) != 0;
        m_discard = !m_readOnly && (flags & D3DLOCK_DISCARD) != 0;
        m_lockOffset = offset;
        // A size of 0 means the rest of the buffer: 60 bytes in that example.
        m_lockSize = size == 0 ? UINT(m_data.size()) - offset : size;
        *data = m_data.data() + offset;
        return D3D_OK;
    }

    HRESULT BufferStore::Unlock()
    {
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        // Nothing is uploaded and the version stays put, so anything written under a read-only
        // lock does not reach GL.
        if (m_readOnly || m_lockSize == 0 || !m_id)
            return D3D_OK;
        m_device.MakeCurrent();
        // A discarding lock gives up the old contents, as Direct3D's does: the upload goes to the
        // next buffer of the ring, so it need not wait for draws that still read the one before,
        // and only the locked range is moved.
        const GLuint next = m_discard ? NextOfRing() : 0;
        // Id() changes here, so users have to ask for it again after an Unlock instead of keeping
        // it.
        if (next)
            m_id = next;
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_id);
        // With no next buffer, the current one gets fresh storage of the same size. This must come
        // before the upload, which it would otherwise throw away.
        if (m_discard && !next)
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(m_data.size()), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(m_lockOffset), GLsizeiptr(m_lockSize), m_data.data() + m_lockOffset);
        ++m_version;
        m_bytesUploaded += m_lockSize;
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return D3D_OK;
    }

    VertexBuffer::VertexBuffer(Device& device, UINT length) : m_hold(device, true), m_device(device), m_store(device, length) {}
    // Runs before the members are destroyed, so the device forgets the buffer while its store
    // still exists; m_hold, declared first, goes last.
    VertexBuffer::~VertexBuffer() { m_device.Forget(*this); }

    IndexBuffer::IndexBuffer(Device& device, UINT length, bool wide)
        : m_hold(device, true), m_device(device), m_store(device, length), m_wide(wide)
    {
    }
    IndexBuffer::~IndexBuffer() { m_device.Forget(*this); }

    std::uint32_t IndexBuffer::MaxIndex(UINT first, UINT count) const
    {
        std::uint32_t max = 0;
        // first counts indices, not bytes: 10 means byte 20 with 16-bit indices and byte 40 with
        // 32-bit ones.
        const std::uint8_t* data = m_store.Data() + std::size_t(first) * IndexSize();
        for (UINT i = 0; i < count; ++i)
        {
            std::uint32_t value;
            if (m_wide)
                std::memcpy(&value, data + 4 * std::size_t(i), 4);
            else
            {
                std::uint16_t narrow;
                std::memcpy(&narrow, data + 2 * std::size_t(i), 2);
                value = narrow;
            }
            max = std::max(max, value);
        }
        // A count of 0 gives 0, the same as a range holding only index 0.
        return max;
    }

    std::uint32_t IndexBuffer::MaxIndex() const
    {
        // m_maxVersion starts at ~0u while the store's version starts at 0, so the first call
        // scans. Bytes written under an open lock do not count as a change until Unlock uploads
        // them.
        if (m_maxVersion != m_store.Version())
        {
            m_max = MaxIndex(0, m_store.Length() / IndexSize());
            m_maxVersion = m_store.Version();
        }
        return m_max;
    }

    // ---- declarations ----

    VertexDeclaration::VertexDeclaration(Device& device, std::vector<D3DVERTEXELEMENT9> elements, bool holdDevice)
        : m_hold(device, holdDevice), m_device(device), m_elements(std::move(elements))
    {
        // HasUsage reads the member, which is filled by now; the elements parameter has been moved
        // from.
        m_pretransformed = HasUsage(D3DDECLUSAGE_POSITIONT, 0);
    }

    VertexDeclaration::~VertexDeclaration() { m_device.Forget(*this); }

    bool VertexDeclaration::HasUsage(BYTE usage, BYTE index) const
    {
        return std::any_of(m_elements.begin(), m_elements.end(),
                           [&](const D3DVERTEXELEMENT9& e) { return e.Usage == usage && e.UsageIndex == index; });
    }

    HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
    {
        // count is only written, never read as a capacity. Callers can pass null elements to learn
        // the size, then an array of that many: three elements need room for four, as the end
        // marker is not kept in m_elements.
        if (!count)
            return D3DERR_INVALIDCALL;
        *count = UINT(m_elements.size() + 1);
        if (elements)
        {
            std::copy(m_elements.begin(), m_elements.end(), elements);
            elements[m_elements.size()] = D3DDECL_END();
        }
        return D3D_OK;
    }
}
