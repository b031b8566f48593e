#pragma once
// GLSL programs of the Direct3D stand-in: compiling, linking with the fixed attribute and output
// names, and the list of uniforms that effects fill by name.
//
// Every vertex program is assembled as: "#version 330 core", then, when the driver lacks
// glClipControl, a wrapper that renames the program's main and flips y and remaps z after it, so
// that programs always write Direct3D clip space. Fragment programs write "oColor0" to
// "oColor3" (render targets 0 to 3).

#include <memory>
#include <string>
#include <vector>

#include "Platform/GLHeaders.h"

namespace Platform::GL
{
    class StateCache;

    struct ProgramUniform
    {
        std::string name; // without "[0]" for arrays
        GLenum type = 0;
        GLint size = 1;   // array length
        GLint location = -1;
    };

    struct ProgramChunk
    {
        std::string text;
        int firstLine = 1; // reported by the compiler for the chunk's first line
    };

    class Program
    {
    public:
        // Null on failure, with the compiler's and linker's logs in log.
        static std::unique_ptr<Program> Build(StateCache& cache, bool clipFallback, const std::vector<ProgramChunk>& vertex,
                                              const std::vector<ProgramChunk>& fragment, const std::string& label,
                                              std::string& log);
        ~Program();

        GLuint Id() const { return m_id; }
        const std::vector<ProgramUniform>& Uniforms() const { return m_uniforms; }
        GLint Location(const char* name) const { return glGetUniformLocation(m_id, name); }

        // The built-in uniforms the device sets; -1 when the program does not use them.
        GLint viewport = -1;       // "uTw_Viewport": x, y, width, height of the viewport in pixels
        GLint worldViewProj = -1;  // "uTw_WorldViewProj": world x view x projection of the device
        GLint pretransformed = -1; // "uTw_Pretransformed": the draw's vertices are XYZRHW
        GLint hasColor = -1;       // "uTw_HasColor": the draw supplies a diffuse colour

    private:
        Program(StateCache& cache, GLuint id) : m_cache(cache), m_id(id) {}
        StateCache& m_cache;
        GLuint m_id;
        std::vector<ProgramUniform> m_uniforms;
    };

    // GLSL text shared by the built-in programs: uTw_Viewport and TwPretransformedToClip.
    const char* PretransformGlsl();
    // The fixed-function vertex program: pre-transformed vertices, or position through world,
    // view and projection; outputs vColor (white without a diffuse colour) and vTexCoord0.
    // Effect passes without a vertex program, and every pre-transformed draw in a pass, use it.
    const char* FixedVertexGlsl();
    const char* FixedFragmentGlsl();
}
