// Drawing: turning the device's Direct3D state into GL at the moment of a draw.

#include <algorithm>
#include <cstring>

#include "Platform/GLDevice.h"
#include "Platform/System.h"
#include "Platform/VertexLayout.h"

namespace Platform::GL
{
    namespace
    {
        // D3DCMP_ALWAYS and any value not listed share the default, so an unknown comparison
        // passes everything.
        GLenum Compare(DWORD f)
        {
            switch (f)
            {
            case D3DCMP_NEVER: return GL_NEVER;
            case D3DCMP_LESS: return GL_LESS;
            case D3DCMP_EQUAL: return GL_EQUAL;
            case D3DCMP_LESSEQUAL: return GL_LEQUAL;
            case D3DCMP_GREATER: return GL_GREATER;
            case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
            case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
            default: return GL_ALWAYS;
            }
        }

        // D3DBLEND_ONE has no case of its own: it and unlisted factors fall to the default.
        GLenum BlendFactor(DWORD b)
        {
            switch (b)
            {
            case D3DBLEND_ZERO: return GL_ZERO;
            case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
            case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
            case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
            case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
            case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
            case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
            case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
            case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
            case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
            default: return GL_ONE;
            }
        }

        GLenum BlendOp(DWORD op)
        {
            switch (op)
            {
            case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
            case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
            case D3DBLENDOP_MIN: return GL_MIN;
            case D3DBLENDOP_MAX: return GL_MAX;
            default: return GL_FUNC_ADD;
            }
        }

        // Gives the GL mode and the number of vertices (or indices) that the primitives use: 4
        // triangles take 12 as a list but 6 as a strip or fan. An unknown type returns false and
        // leaves both outputs unset. Zero primitives still give 2 for a triangle strip, so Draw
        // tests for that case itself.
        bool PrimitiveShape(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, UINT& vertices)
        {
            switch (type)
            {
            case D3DPT_POINTLIST: mode = GL_POINTS; vertices = primitives; return true;
            case D3DPT_LINELIST: mode = GL_LINES; vertices = 2 * primitives; return true;
            case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; vertices = primitives + 1; return true;
            case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; vertices = 3 * primitives; return true;
            case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; vertices = primitives + 2; return true;
            case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertices = primitives + 2; return true;
            default: return false;
            }
        }

        // Row-vector order: in a * b, a is applied to the vertex first.
        D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
        {
            D3DMATRIX r;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
            return r;
        }

        // The arguments that glVertexAttribPointer needs for one element; size is a component
        // count, or GL_BGRA in its place.
        struct AttributeFormat
        {
            GLint size;
            GLenum type;
            GLboolean normalised;
        };

        // A normalised byte of 255 reaches the program as 1.0, an unnormalised one as 255.0. Types
        // without a case are read as four shorts.
        AttributeFormat FormatOf(BYTE type)
        {
            switch (type)
            {
            case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
            case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
            case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
            case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
            // A D3DCOLOR sits in memory as B, G, R, A: GL's BGRA size swizzles it back to r, g, b, a.
            case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
            case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
            case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
            case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
            default: return {4, GL_SHORT, GL_FALSE};
            }
        }
    }

    // Compares whole textures, not levels: a texture with any one level bound as a target counts
    // as bound.
    bool Device::IsBoundTarget(const Texture* texture) const
    {
        for (const Surface* s : m_targets)
            if (s && &s->Owner() == texture)
                return true;
        return false;
    }

    // Framebuffers are made once per set of textures, levels and depth use, then found again by
    // that key. The key holds GL names, which GL may hand out again after a deletion, so entries
    // must go when their texture's storage does (ForgetTextureStorage).
    GLuint Device::FramebufferFor(const std::array<Surface*, 4>& targets)
    {
        FramebufferKey key;
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i])
            {
                key.textures[i] = targets[i]->Owner().Id();
                key.levels[i] = targets[i]->Level();
            }
        // The shared depth buffer serves every target that fits inside it.
        const Surface* first = targets[0];
        // Only target 0 is measured. With an 800 by 600 depth buffer, a 512 by 512 target gets
        // depth and a 1024 by 512 one does not; without a depth attachment GL's depth test has no
        // effect.
        key.depth = first && first->Owner().Width(first->Level()) <= m_depthWidth &&
                    first->Owner().Height(first->Level()) <= m_depthHeight;
        auto found = m_framebuffers.find(key);
        if (found != m_framebuffers.end())
            return found->second;

        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        // The attachment calls below act on the bound framebuffer; binding through the cache keeps
        // its record true.
        m_cache.BindDrawFramebuffer(fbo);
        GLenum buffers[4];
        for (GLuint i = 0; i < 4; ++i)
        {
            // Each target keeps its own index even when there are gaps: with targets 0 and 2 set,
            // the list is attachment 0, none, attachment 2, none, so program output 2 still lands
            // in target 2.
            buffers[i] = targets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
            if (targets[i])
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, key.textures[i],
                                       GLint(key.levels[i]));
        }
        if (key.depth)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        glDrawBuffers(4, buffers);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            OutputDebugString("Direct3D: the render targets make an incomplete framebuffer (status " +
                              std::to_string(status) + ")");
        // An incomplete framebuffer is stored too, so its message appears once for the entry, not
        // at each draw.
        m_framebuffers[key] = fbo;
        return fbo;
    }

    // Fails without target 0, even when others are set. The viewport's Y goes to GL unflipped
    // because the targets hold row 0 at the top.
    bool Device::BindTargets()
    {
        if (!m_targets[0])
            return false;
        m_cache.BindDrawFramebuffer(FramebufferFor(m_targets));
        m_cache.Viewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
        m_cache.DepthRange(m_viewport.MinZ, m_viewport.MaxZ);
        return true;
    }

    // Sets every state listed here on each draw, through the cache, so it doesn't matter what the
    // previous draw or a clear left behind.
    void Device::ApplyRenderStates()
    {
        const auto& rs = m_renderStates;
        // GL writes no depth while this test is disabled, whatever the depth mask says.
        m_cache.Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
        m_cache.DepthFunc(Compare(rs[D3DRS_ZFUNC]));
        m_cache.DepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE);
        m_cache.Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
        m_cache.BlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
        m_cache.BlendEquation(BlendOp(rs[D3DRS_BLENDOP]));

        // Facing: our targets have row 0 at the top, as Direct3D's screen. With the vertex-program
        // flip, a triangle that runs clockwise in the picture has a positive area in GL's window
        // coordinates and is GL's counter-clockwise front; glClipControl's upper-left origin
        // negates that area again, so there clockwise triangles are GL's back faces (m_cwIsFront).
        const DWORD cull = rs[D3DRS_CULLMODE];
        m_cache.Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
        m_cache.FrontFace(GL_CCW);
        // CullFace names the faces to drop. With m_cwIsFront true, D3DCULL_CW drops GL_FRONT and
        // D3DCULL_CCW drops GL_BACK; with it false the two swap.
        if (cull == D3DCULL_CW || cull == D3DCULL_CCW)
            m_cache.CullFace(((cull == D3DCULL_CW) == m_cwIsFront) ? GL_FRONT : GL_BACK);

        const DWORD fill = rs[D3DRS_FILLMODE];
        m_cache.PolygonMode(fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
        const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
        // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes colour and leaves the
        // target's alpha alone.
        m_cache.ColorMask(mask & 1, mask & 2, mask & 4, mask & 8);
        m_cache.Enable(GL_SCISSOR_TEST, false);
    }

    // While a pass is active its answer is final: a null from it skips the draw instead of falling
    // back to the fixed program.
    Program* Device::ChooseProgram(bool pretransformed)
    {
        return m_pass ? m_pass->ProgramFor(pretransformed) : m_fixed.get();
    }

    // Brings m_samplers up to date for the stages whose states changed. BindTextures reads that
    // array, so this must run before it.
    void Device::ApplySamplers()
    {
        for (DWORD s = 0; s < D3DSTAGE_COUNT; ++s)
        {
            if (!m_samplerDirty[s])
                continue;
            const auto& st = m_samplerStates[s];
            // The key must hold every state that the object is built from. If a further state
            // began to affect the sampler without joining the key, two stages that differ only in
            // it would share one object.
            const std::array<DWORD, 7> key = {st[D3DSAMP_MINFILTER], st[D3DSAMP_MAGFILTER], st[D3DSAMP_MIPFILTER],
                                              st[D3DSAMP_ADDRESSU],  st[D3DSAMP_ADDRESSV],  st[D3DSAMP_ADDRESSW],
                                              st[D3DSAMP_BORDERCOLOR]};
            auto found = m_samplerObjects.find(key);
            if (found == m_samplerObjects.end())
            {
                GLuint sampler = 0;
                glGenSamplers(1, &sampler);
                SetSamplerFiltering(sampler, st.data());
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressMode(st[D3DSAMP_ADDRESSW])));
                const DWORD c = st[D3DSAMP_BORDERCOLOR];
                // A D3DCOLOR is packed as alpha, red, green, blue from the top byte, while GL
                // wants red first: 0x80FF0000 becomes 1.0, 0, 0 and an alpha of 128 / 255, about
                // 0.5.
                const float border[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                         float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f};
                glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
                found = m_samplerObjects.emplace(key, sampler).first;
            }
            m_samplers[s] = found->second;
            m_samplerDirty[s] = false;
        }
    }

    void Device::BindTextures()
    {
        // A texture that is also a target being drawn would be read and written at once; it reads
        // as the stand-in instead. An empty stage reads as the stand-in too.
        for (DWORD s = 0; s < D3DSTAGE_COUNT; ++s)
        {
            const Texture* t = m_textures[s];
            m_cache.BindTexture(int(s), (t && !IsBoundTarget(t)) ? t->Id() : m_standIn);
            m_cache.BindSampler(int(s), m_samplers[s]);
        }
        // Without a pass the fixed program draws, and the stages above are all it gets; a pass
        // adds textures at its own units, with samplers of its own.
        if (!m_pass)
            return;
        for (const PassTexture& p : m_pass->Textures())
        {
            m_cache.BindTexture(p.unit, (p.texture && !IsBoundTarget(p.texture)) ? p.texture->Id() : m_standIn);
            m_cache.BindSampler(p.unit, p.sampler);
        }
    }

    // With `user` set, the elements read the vertices that Draw has just copied into m_upBuffer;
    // otherwise each reads its stream's buffer. A false return may leave some attributes already
    // pointed at their buffers, which is harmless as long as the caller skips the draw or calls
    // again, since a successful call sets or turns off every attribute.
    bool Device::BindVertexInput(VertexDeclaration& decl, UINT vertices, bool user, UINT userStride, bool report)
    {
        m_cache.BindVertexArray(m_vao);
        bool fed[kAttribCount] = {};
        for (const D3DVERTEXELEMENT9& e : decl.Elements())
        {
            const int location = LocationForUsage(e.Usage, e.UsageIndex);
            // Usages without an attribute are passed over, and of two elements for the same
            // attribute the first wins.
            if (location < 0 || fed[location])
                continue;
            GLuint buffer;
            UINT offset, stride, length;
            if (user)
            {
                // A draw from user memory has one block of vertices, which stands for stream 0, so
                // a declaration that needs another stream cannot be drawn.
                if (e.Stream != 0)
                    return false;
                buffer = m_upBuffer;
                offset = 0;
                stride = userStride;
                length = vertices * userStride;
            }
            else
            {
                const Stream& s = m_streams[e.Stream];
                if (!s.buffer)
                    return false;
                buffer = s.buffer->Store().Id();
                offset = s.offset;
                stride = s.stride;
                length = s.buffer->Store().Length();
            }
            // The last vertex read must end inside the buffer.
            const std::size_t end = std::size_t(offset) + e.Offset + ElementSize(e.Type) +
                                    (vertices ? std::size_t(vertices - 1) * stride : 0);
            // The last vertex needs only its element, not a full stride. For 10 vertices with
            // stride 24, an 8-byte element at offset 12 ends at 12 + 8 + 9 * 24 = 236, so a buffer
            // of 236 bytes is enough.
            if (vertices && end > length)
            {
                if (report)
                    OutputDebugString("Direct3D: a draw reads past the end of a vertex buffer; skipped");
                return false;
            }
            // The pointer is a byte offset into the buffer: the stream's start plus the element's
            // place in the vertex.
            const AttributeFormat f = FormatOf(e.Type);
            m_cache.FeedAttribute(GLuint(location), {buffer, f.size, f.type, f.normalised, GLsizei(stride),
                                                     std::uintptr_t(offset) + e.Offset});
            fed[location] = true;
        }
        // An attribute left on from an earlier draw would keep reading that draw's buffer, perhaps
        // past its end.
        for (int location = 0; location < kAttribCount; ++location)
            if (!fed[location])
                m_cache.AttributeOff(GLuint(location));
        return true;
    }

    // The path of every draw: work out the vertex count and layout, bind targets and states,
    // choose the program and fill its uniforms, bind textures, then check and bind the vertex
    // input and issue the GL call. A failure at any step returns before the GL draw; states set by
    // then stay in GL and in the cache, and the next draw sets its own.
    HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT startVertex, bool indexed, INT baseVertex,
                         UINT startIndex, const void* userVertices, UINT userStride)
    {
        GLenum mode;
        UINT count;
        if (!PrimitiveShape(type, primitiveCount, mode, count))
            return D3DERR_INVALIDCALL;
        // Must come before the count is used, as a strip of no primitives still has a count above
        // zero.
        if (primitiveCount == 0)
            return D3D_OK;
        VertexDeclaration* decl = CurrentDeclaration();
        if (!decl)
            return D3DERR_INVALIDCALL;
        // GL calls go to whichever context is current, so this comes before the first of them.
        MakeCurrent();
        if (!BindTargets())
            return D3DERR_INVALIDCALL;
        ApplyRenderStates();
        Program* program = ChooseProgram(decl->Pretransformed());
        if (!program)
            return D3DERR_INVALIDCALL;
        // glUniform calls write to the program in use, so it has to be made current before the
        // uniforms below. A location of -1 marks a uniform that the program doesn't have.
        m_cache.UseProgram(program->Id());
        if (program->viewport >= 0)
            glUniform4f(program->viewport, float(m_viewport.X), float(m_viewport.Y), float(m_viewport.Width),
                        float(m_viewport.Height));
        if (program->worldViewProj >= 0)
        {
            const D3DMATRIX wvp = Multiply(Multiply(m_world, m_view), m_projection);
            // Transposed on upload: the GLSL matrix equals the D3DX one and the program writes v * M.
            glUniformMatrix4fv(program->worldViewProj, 1, GL_TRUE, &wvp._11);
        }
        if (program->pretransformed >= 0)
            glUniform1i(program->pretransformed, decl->Pretransformed() ? 1 : 0);
        // A layout without a colour leaves that attribute turned off, so the program is told
        // whether there is one to read.
        if (program->hasColor >= 0)
            glUniform1i(program->hasColor, decl->HasUsage(D3DDECLUSAGE_COLOR, 0) ? 1 : 0);
        const bool fixed = program == m_fixed.get();
        if (fixed)
        {
            glUniform1i(m_fixedTextured, m_textures[0] ? 1 : 0);
            const bool alphaTest = m_renderStates[D3DRS_ALPHATESTENABLE] != FALSE;
            // With the alpha test off, the program gets the comparison that passes everything, so
            // no separate switch is needed. The reference goes over as 0 to 255, not scaled to 1.
            glUniform1i(m_fixedAlphaFunc, alphaTest ? GLint(m_renderStates[D3DRS_ALPHAFUNC]) : GLint(D3DCMP_ALWAYS));
            glUniform1f(m_fixedAlphaRef, float(m_renderStates[D3DRS_ALPHAREF] & 0xFF));
        }
        ApplySamplers();
        BindTextures();

        const bool user = userVertices != nullptr;
        UINT reads = startVertex + count;
        if (user)
        {
            m_cache.BindArrayBuffer(m_upBuffer);
            // Replaces the whole store on each draw, so GL need not wait for an earlier draw that
            // still reads the old contents. It must precede the GL draw, which takes its vertices
            // from here.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(count) * userStride), userVertices, GL_STREAM_DRAW);
        }
        if (indexed)
        {
            if (!m_indices)
                return D3DERR_INVALIDCALL;
            const UINT size = m_indices->IndexSize();
            // Checked in bytes: starting at index 6, 3 indices of 2 bytes need (6 + 3) * 2 = 18.
            if ((std::size_t(startIndex) + count) * size > m_indices->Store().Length())
                return D3DERR_INVALIDCALL;
            // Vertices read: up to the largest index (the whole buffer's, or this range's when that is too large:
            // a shared index buffer may hold indices for more vertices than this draw's buffer has).
            std::uint32_t top = m_indices->MaxIndex();
            // A base of 100 and a largest index of 49 mean 150 vertices. This first try is silent
            // because its failure isn't final. A negative base is refused, as the cast to UINT
            // would turn it into a huge count.
            if (baseVertex < 0 || !BindVertexInput(*decl, UINT(baseVertex) + top + 1, false, 0, false))
            {
                // The second try counts only the indices this draw uses, and does report a
                // failure.
                top = m_indices->MaxIndex(startIndex, count);
                if (baseVertex < 0 || !BindVertexInput(*decl, UINT(baseVertex) + top + 1, false, 0))
                    return D3DERR_INVALIDCALL;
            }
            // The element buffer binding belongs to the vertex array object, so it must follow
            // BindVertexInput, which binds m_vao.
            m_cache.BindElementBuffer(m_indices->Store().Id());
            // GL takes the start as a byte offset into the element buffer and adds baseVertex to
            // each index itself, so the attribute pointers needn't move.
            glDrawElementsBaseVertex(mode, GLsizei(count), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(std::uintptr_t(startIndex) * size), baseVertex);
            return D3D_OK;
        }
        if (user)
            reads = count;
        // For a stream draw the count runs from vertex 0: 6 vertices starting at 100 make 106, so
        // the check covers vertex 105, the last one read.
        if (!BindVertexInput(*decl, reads, user, userStride))
            return D3DERR_INVALIDCALL;
        glDrawArrays(mode, user ? 0 : GLint(startVertex), GLsizei(count));
        return D3D_OK;
    }

    HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
    {
        return Draw(type, primitiveCount, startVertex, false, 0, 0, nullptr, 0);
    }

    // The caller's vertex range is ignored; Draw finds the range from the indices themselves.
    HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                         UINT primitiveCount)
    {
        return Draw(type, primitiveCount, 0, true, baseVertex, startIndex, nullptr, 0);
    }

    HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
    {
        // Draw takes null vertices to mean a draw from the streams, so null has to be refused
        // here.
        if (!vertices || stride == 0)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Draw(type, primitiveCount, 0, false, 0, 0, vertices, stride);
        // As on Direct3D, stream 0 is empty after a draw from user memory.
        m_streams[0] = Stream{};
        return hr;
    }
}
