#pragma once
// What the Direct3D stand-in last set in GL, so that a draw changes only what differs.
//
// Another library (the GUI) may change anything between two of our draws; Invalidate then
// forgets everything and the next draw sets every state again.

#include <array>
#include <cstdint>

#include "Platform/GLHeaders.h"

namespace Platform::GL
{
    class StateCache
    {
    public:
        static constexpr int kUnits = 16;

        void Invalidate();

        void Enable(GLenum cap, bool on);
        void DepthFunc(GLenum func);
        void DepthMask(bool on);
        void BlendFunc(GLenum src, GLenum dst);
        void BlendEquation(GLenum mode);
        void CullFace(GLenum face);
        void FrontFace(GLenum winding);
        void PolygonMode(GLenum mode);
        void ColorMask(bool r, bool g, bool b, bool a);
        void StencilMask(GLuint mask);
        void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
        void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
        void DepthRange(float nearZ, float farZ);
        void UseProgram(GLuint program);
        void BindVertexArray(GLuint vao);
        void BindDrawFramebuffer(GLuint fbo);
        void BindTexture(int unit, GLuint texture); // 2D textures
        void BindSampler(int unit, GLuint sampler);
        void BindArrayBuffer(GLuint buffer);
        void BindElementBuffer(GLuint buffer); // of the bound vertex array

        // The vertex array's attribute slots, for the one vertex array the device draws with:
        // a slot is fed from a buffer, or off and reading (0, 0, 0, 1).
        struct AttributeFeed
        {
            GLuint buffer;
            GLint size;
            GLenum type;
            GLboolean normalised;
            GLsizei stride;
            std::uintptr_t offset;
            bool operator==(const AttributeFeed& o) const
            {
                return buffer == o.buffer && size == o.size && type == o.type && normalised == o.normalised &&
                       stride == o.stride && offset == o.offset;
            }
        };
        void FeedAttribute(GLuint location, const AttributeFeed& feed);
        void AttributeOff(GLuint location);

        // GL unbinds a deleted object everywhere; these keep the cache in step with that.
        void ForgetTexture(GLuint texture);
        void ForgetProgram(GLuint program);
        void ForgetFramebuffer(GLuint fbo);
        void ForgetBuffer(GLuint buffer);

        GLuint Program() const { return m_program; }

    private:
        enum Cap { kDepthTest, kBlend, kCull, kScissor, kCapCount };
        static int CapIndex(GLenum cap);

        // -1 (as unsigned) marks "unknown".
        static constexpr GLuint kUnknown = 0xFFFFFFFFu;
        std::array<int, kCapCount> m_caps{};
        GLuint m_depthFunc = kUnknown, m_blendSrc = kUnknown, m_blendDst = kUnknown, m_blendEq = kUnknown;
        GLuint m_cullFace = kUnknown, m_frontFace = kUnknown, m_polygonMode = kUnknown, m_stencilMask = kUnknown;
        int m_depthMask = -1, m_colorMask = -1;
        std::array<GLint, 4> m_viewport{}, m_scissor{};
        bool m_viewportKnown = false, m_scissorKnown = false, m_depthRangeKnown = false;
        float m_depthNear = 0, m_depthFar = 1;
        GLuint m_program = kUnknown, m_vao = kUnknown, m_drawFbo = kUnknown, m_arrayBuffer = kUnknown;
        int m_activeUnit = -1;
        std::array<GLuint, kUnits> m_textures{}, m_samplers{};

        static constexpr int kAttributes = 16;
        enum class Slot { kUnknown, kFed, kOff };
        std::array<Slot, kAttributes> m_slots{};
        std::array<AttributeFeed, kAttributes> m_feeds{};
        GLuint m_elementBuffer = kUnknown;
    };
}
