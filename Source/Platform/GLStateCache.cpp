/*
 * Keeps a copy of GL state and calls GL only when a requested value differs from that copy. The
 * setters compare, call GL and store the new value, so a GL call made elsewhere leaves the copy
 * stale until Invalidate or a Forget method marks it unknown. Attribute slots and the element
 * buffer belong to the bound vertex array, so BindVertexArray must come before FeedAttribute,
 * AttributeOff and BindElementBuffer. The setters need a GL context current on the calling thread.
 */
#include "Platform/GLStateCache.h"

namespace Platform::GL
{
    // Touches only the copy and makes no GL call, so the cost falls on the setters that run next.
    void StateCache::Invalidate()
    {
        m_caps.fill(-1);
        m_depthFunc = m_blendSrc = m_blendDst = m_blendEq = kUnknown;
        m_cullFace = m_frontFace = m_polygonMode = m_stencilMask = kUnknown;
        m_depthMask = m_colorMask = -1;
        // These three use flags because their stored numbers have no spare value to mean unknown;
        // the old numbers may stay, as they are not compared while the flag is false.
        m_viewportKnown = m_scissorKnown = m_depthRangeKnown = false;
        m_program = m_vao = m_drawFbo = m_arrayBuffer = kUnknown;
        m_activeUnit = -1;
        m_textures.fill(kUnknown);
        m_samplers.fill(kUnknown);
        m_slots.fill(Slot::kUnknown);
        m_elementBuffer = kUnknown;
    }

    // Gives the slot in m_caps, or -1 for a capability that is not tracked.
    int StateCache::CapIndex(GLenum cap)
    {
        switch (cap)
        {
        case GL_DEPTH_TEST: return kDepthTest;
        case GL_BLEND: return kBlend;
        case GL_CULL_FACE: return kCull;
        case GL_SCISSOR_TEST: return kScissor;
        default: return -1;
        }
    }

    void StateCache::Enable(GLenum cap, bool on)
    {
        const int i = CapIndex(cap);
        // Stored values are -1, 0 or 1, so an unknown entry matches neither on nor off. An
        // untracked capability such as GL_STENCIL_TEST has index -1 and goes to GL on every call.
        if (i >= 0 && m_caps[i] == int(on))
            return;
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        if (i >= 0)
            m_caps[i] = int(on);
    }

    void StateCache::DepthFunc(GLenum func)
    {
        if (m_depthFunc != func)
            glDepthFunc(m_depthFunc = func);
    }

    void StateCache::DepthMask(bool on)
    {
        if (m_depthMask != int(on))
        {
            glDepthMask(on ? GL_TRUE : GL_FALSE);
            m_depthMask = int(on);
        }
    }

    void StateCache::BlendFunc(GLenum src, GLenum dst)
    {
        // One GL call sets both factors, so a change in either sends both.
        if (m_blendSrc != src || m_blendDst != dst)
            glBlendFunc(m_blendSrc = src, m_blendDst = dst);
    }

    void StateCache::BlendEquation(GLenum mode)
    {
        if (m_blendEq != mode)
            glBlendEquation(m_blendEq = mode);
    }

    void StateCache::CullFace(GLenum face)
    {
        if (m_cullFace != face)
            glCullFace(m_cullFace = face);
    }

    void StateCache::FrontFace(GLenum winding)
    {
        if (m_frontFace != winding)
            glFrontFace(m_frontFace = winding);
    }

    void StateCache::PolygonMode(GLenum mode)
    {
        if (m_polygonMode != mode)
            glPolygonMode(GL_FRONT_AND_BACK, m_polygonMode = mode);
    }

    void StateCache::ColorMask(bool r, bool g, bool b, bool a)
    {
        // One bit per channel, red lowest: red, green and blue without alpha give 1 + 2 + 4 = 7,
        // all four give 15. The result is never negative, so it cannot match the unknown mark -1.
        const int mask = int(r) | int(g) << 1 | int(b) << 2 | int(a) << 3;
        if (m_colorMask != mask)
        {
            glColorMask(r, g, b, a);
            m_colorMask = mask;
        }
    }

    void StateCache::StencilMask(GLuint mask)
    {
        if (m_stencilMask != mask)
            glStencilMask(m_stencilMask = mask);
    }

    void StateCache::Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
    {
        const std::array<GLint, 4> v{x, y, w, h};
        if (!m_viewportKnown || m_viewport != v)
        {
            glViewport(x, y, w, h);
            m_viewport = v;
            m_viewportKnown = true;
        }
    }

    void StateCache::Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
    {
        const std::array<GLint, 4> v{x, y, w, h};
        if (!m_scissorKnown || m_scissor != v)
        {
            glScissor(x, y, w, h);
            m_scissor = v;
            m_scissorKnown = true;
        }
    }

    void StateCache::DepthRange(float nearZ, float farZ)
    {
        if (!m_depthRangeKnown || m_depthNear != nearZ || m_depthFar != farZ)
        {
            glDepthRange(nearZ, farZ);
            m_depthNear = nearZ;
            m_depthFar = farZ;
            m_depthRangeKnown = true;
        }
    }

    void StateCache::UseProgram(GLuint program)
    {
        if (m_program != program)
            glUseProgram(m_program = program);
    }

    void StateCache::BindVertexArray(GLuint vao)
    {
        if (m_vao != vao)
        {
            // GL keeps attribute pointers, enable flags and the element buffer binding in the
            // vertex array, so what is stored for the previous array says nothing about this one.
            glBindVertexArray(m_vao = vao);
            m_arrayBuffer = kUnknown;
            // The slots are kept for the device's own vertex array only.
            m_slots.fill(Slot::kUnknown);
            m_elementBuffer = kUnknown;
        }
    }

    void StateCache::BindDrawFramebuffer(GLuint fbo)
    {
        // GL_FRAMEBUFFER moves the read binding along with the draw binding, but only the draw
        // side is compared: when it already matches, the read binding stays wherever it was.
        if (m_drawFbo != fbo)
            glBindFramebuffer(GL_FRAMEBUFFER, m_drawFbo = fbo);
    }

    void StateCache::BindTexture(int unit, GLuint texture)
    {
        // A unit outside 0 to 15 is ignored without a GL call, which also keeps the array index in
        // range.
        if (unit < 0 || unit >= kUnits || m_textures[unit] == texture)
            return;
        // glBindTexture acts on the active unit, so the unit has to be selected first. Binding two
        // textures in turn on unit 3 selects GL_TEXTURE3 once.
        if (m_activeUnit != unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            m_activeUnit = unit;
        }
        glBindTexture(GL_TEXTURE_2D, m_textures[unit] = texture);
    }

    void StateCache::BindSampler(int unit, GLuint sampler)
    {
        if (unit < 0 || unit >= kUnits || m_samplers[unit] == sampler)
            return;
        // glBindSampler takes the unit number itself, so the active unit does not matter and is
        // not changed.
        glBindSampler(unit, m_samplers[unit] = sampler);
    }

    void StateCache::BindArrayBuffer(GLuint buffer)
    {
        if (m_arrayBuffer != buffer)
            glBindBuffer(GL_ARRAY_BUFFER, m_arrayBuffer = buffer);
    }

    void StateCache::BindElementBuffer(GLuint buffer)
    {
        if (m_elementBuffer != buffer)
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer = buffer);
    }

    // Points a slot at a buffer and enables it, skipping whichever part GL already has. A fed slot
    // given a new offset gets a new pointer but no second enable; a slot that was off or unknown
    // gets both.
    void StateCache::FeedAttribute(GLuint location, const AttributeFeed& feed)
    {
        if (location >= GLuint(kAttributes))
            return;
        if (m_slots[location] != Slot::kFed || !(m_feeds[location] == feed))
        {
            // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the
            // call, so the bind must come first.
            BindArrayBuffer(feed.buffer);
            glVertexAttribPointer(location, feed.size, feed.type, feed.normalised, feed.stride,
                                  reinterpret_cast<const void*>(feed.offset));
            m_feeds[location] = feed;
        }
        if (m_slots[location] != Slot::kFed)
        {
            glEnableVertexAttribArray(location);
            m_slots[location] = Slot::kFed;
        }
    }

    void StateCache::AttributeOff(GLuint location)
    {
        if (location >= GLuint(kAttributes) || m_slots[location] == Slot::kOff)
            return;
        glDisableVertexAttribArray(location);
        // With its array disabled, a shader input reads this constant for every vertex. The feed
        // left in m_feeds does no harm, since FeedAttribute trusts it only while the slot is kFed.
        glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
        m_slots[location] = Slot::kOff;
    }

    // GL may hand a deleted name out again. Without this, binding the new texture under the old
    // name would look like a repeat and be skipped. One texture can sit on several units, so the
    // whole array is searched.
    void StateCache::ForgetTexture(GLuint texture)
    {
        for (GLuint& t : m_textures)
            if (t == texture)
                t = kUnknown;
    }

    void StateCache::ForgetProgram(GLuint program)
    {
        if (m_program == program)
            m_program = kUnknown;
    }

    void StateCache::ForgetFramebuffer(GLuint fbo)
    {
        if (m_drawFbo == fbo)
            m_drawFbo = kUnknown;
    }

    void StateCache::ForgetBuffer(GLuint buffer)
    {
        // The same buffer may be bound to both targets, so both are checked.
        if (m_arrayBuffer == buffer)
            m_arrayBuffer = kUnknown;
        if (m_elementBuffer == buffer)
            m_elementBuffer = kUnknown;
        // A new buffer may take the name: a slot that read the old one must be fed again.
        for (int i = 0; i < kAttributes; ++i)
            if (m_slots[i] == Slot::kFed && m_feeds[i].buffer == buffer)
                m_slots[i] = Slot::kUnknown;
    }
}
