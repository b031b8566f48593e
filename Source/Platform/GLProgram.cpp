/*
 * Turns chunks of GLSL text into linked GL programs and supplies the text of the built-in
 * fixed-function ones. Build assembles and compiles each stage, binds attribute and output names,
 * links, then records the active uniforms, so a finished program needs no further setup before its
 * uniforms are filled. A failure at any stage appends to the caller's log and gives null, with the
 * GL objects made so far deleted. A finished program owns its GL id and keeps a reference to the
 * state cache, which must outlive it.
 */
#include "Platform/GLProgram.h"

#include <cstdio>

#include "Platform/GLStateCache.h"
#include "Platform/VertexLayout.h"

namespace Platform::GL
{
    namespace
    {
        // Without glClipControl the program's own main is renamed and called from ours, which
        // turns Direct3D clip space (y down the target, z from 0 to w) into GL's.
        const char* kClipWrapperHead = "#define main tw_program_main\n";
        // The macro has to be undefined first, or this main would be renamed too. For w = 2, a
        // Direct3D z of 0 becomes -2 and a z of 2 stays 2, which are GL's near and far limits.
        const char* kClipWrapperTail =
            "#undef main\n"
            "void main()\n"
            "{\n"
            "    tw_program_main();\n"
            "    gl_Position.y = -gl_Position.y;\n"
            "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
            "}\n";

        std::string Assemble(const std::vector<ProgramChunk>& chunks, bool vertex, bool clipFallback)
        {
            // GLSL wants the version directive before any other code, so chunks must not bring
            // their own.
            std::string text = "#version 330 core\n";
            if (vertex && clipFallback)
                text += kClipWrapperHead;
            for (const ProgramChunk& c : chunks)
            {
                // Restarts the compiler's line count for each chunk, so an error is reported
                // against the line of the text the chunk came from and not of the joined string.
                text += "#line " + std::to_string(c.firstLine) + "\n";
                text += c.text;
                // The next chunk begins with a #line directive, which must stand at the start of a
                // line.
                if (!c.text.empty() && c.text.back() != '\n')
                    text += "\n";
            }
            if (vertex && clipFallback)
                text += kClipWrapperTail;
            return text;
        }

        GLuint Compile(GLenum stage, const std::string& text, const std::string& label, std::string& log)
        {
            const GLuint shader = glCreateShader(stage);
            const char* source = text.c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint ok = GL_FALSE, length = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            if (!ok)
            {
                // GL's length counts the terminating null, and may be 0 when there is no log. The
                // buffer is at least one character, and c_str() below cuts the message at the
                // null.
                std::string info(std::size_t(length > 0 ? length : 1), '\0');
                glGetShaderInfoLog(shader, length, nullptr, info.data());
                log += label + ": the " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                       " program does not compile:\n" + info.c_str() + "\n";
                glDeleteShader(shader);
                return 0;
            }
            return shader;
        }
    }

    std::unique_ptr<Program> Program::Build(StateCache& cache, bool clipFallback, const std::vector<ProgramChunk>& vertex,
                                            const std::vector<ProgramChunk>& fragment, const std::string& label,
                                            std::string& log)
    {
        const GLuint vs = Compile(GL_VERTEX_SHADER, Assemble(vertex, true, clipFallback), label, log);
        // The fragment stage is compiled even when the vertex stage failed, so one attempt logs
        // the errors of both.
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, Assemble(fragment, false, clipFallback), label, log);
        if (!vs || !fs)
        {
            if (vs)
                glDeleteShader(vs);
            if (fs)
                glDeleteShader(fs);
            return nullptr;
        }
        const GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        // Attribute and output locations take effect only at the next link, so both loops must
        // come before glLinkProgram. Fixed attribute locations let one vertex layout serve every
        // program. Names that a program doesn't use do no harm.
        for (int location = 0; location < kAttribCount; ++location)
            glBindAttribLocation(id, GLuint(location), AttributeName(location));
        for (GLuint target = 0; target < 4; ++target)
            glBindFragDataLocation(id, target, ("oColor" + std::to_string(target)).c_str());
        glLinkProgram(id);
        // The linked program keeps its own executable, so the shader objects can go whether or not
        // the link worked. Detaching them lets the deletes free them at once.
        glDetachShader(id, vs);
        glDetachShader(id, fs);
        glDeleteShader(vs);
        glDeleteShader(fs);

        GLint ok = GL_FALSE, length = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
            std::string info(std::size_t(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(id, length, nullptr, info.data());
            log += label + ": the programs do not link:\n" + info.c_str() + "\n";
            glDeleteProgram(id);
            return nullptr;
        }

        // From here the object owns the id, and its destructor deletes it. The constructor is
        // private, which rules out make_unique.
        std::unique_ptr<Program> program(new Program(cache, id));
        GLint count = 0, maxName = 0;
        glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
        glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxName);
        // The maximum length includes the terminating null. The buffer is reused for every
        // uniform, so the name is taken by its written length below, not by the buffer's size.
        std::string name(std::size_t(maxName > 0 ? maxName : 1), '\0');
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei written = 0;
            ProgramUniform u;
            glGetActiveUniform(id, GLuint(i), maxName, &written, &u.size, &u.type, name.data());
            u.name.assign(name.data(), std::size_t(written));
            // GL reports an array by its first element: "lights[0]" is stored as "lights", with
            // the array length in size. Only a trailing "[0]" is cut, so "lights[0].pos" keeps its
            // index.
            if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
                u.name.resize(u.name.size() - 3);
            if (u.name.compare(0, 3, "gl_") == 0)
                continue;
            // The location is -1 for uniforms that live in a uniform block; those can't be set by
            // location and are left out of the list.
            u.location = glGetUniformLocation(id, u.name.c_str());
            if (u.location >= 0)
                program->m_uniforms.push_back(u);
        }
        // These stay -1 when the linker dropped the uniform, and GL silently ignores a glUniform
        // call on location -1.
        program->viewport = glGetUniformLocation(id, "uTw_Viewport");
        program->worldViewProj = glGetUniformLocation(id, "uTw_WorldViewProj");
        program->pretransformed = glGetUniformLocation(id, "uTw_Pretransformed");
        program->hasColor = glGetUniformLocation(id, "uTw_HasColor");
        return program;
    }

    Program::~Program()
    {
        // GL may give a deleted id to a later program, so the cache is told before the number
        // becomes free. The GL context must be current here, since nothing in this destructor
        // makes it so.
        m_cache.ForgetProgram(m_id);
        glDeleteProgram(m_id);
    }

    // In a 640 x 480 viewport at the origin, a vertex at x = 0 gets ndc.x = 0.5 / 640 * 2 - 1,
    // which GL maps back to window x 0.5. An rhw of 0 counts as w = 1 to avoid dividing by zero.
    // The result is in Direct3D clip space, so it passes through the same clip handling as other
    // vertices.
    const char* PretransformGlsl()
    {
        // Direct3D 9 puts pixel centres at integer coordinates, GL at half-integers: a vertex at
        // pixel x lands at GL window x + 0.5. Coordinates are the target's, the viewport's origin
        // taken off. rhw is 1/w: the clip position is scaled by w so perspective stays correct.
        return "uniform vec4 uTw_Viewport;\n"
               "vec4 TwPretransformedToClip(vec4 p)\n"
               "{\n"
               "    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
               "    vec2 ndc = vec2(((p.x + 0.5) - uTw_Viewport.x) / uTw_Viewport.z * 2.0 - 1.0,\n"
               "                    1.0 - ((p.y + 0.5) - uTw_Viewport.y) / uTw_Viewport.w * 2.0);\n"
               "    return vec4(ndc * w, p.z * w, w);\n"
               "}\n";
    }

    // This text calls TwPretransformedToClip without defining it, so the PretransformGlsl chunk
    // must precede it in the same program.
    const char* FixedVertexGlsl()
    {
        // The position stands left of the matrix and is treated as a row vector, as in Direct3D.
        // Swapping the operands would apply the transpose.
        return "in vec4 aPosition;\n"
               "in vec4 aColor;\n"
               "in vec4 aTexCoord0;\n"
               "uniform mat4 uTw_WorldViewProj;\n"
               "uniform bool uTw_Pretransformed;\n"
               "uniform bool uTw_HasColor;\n"
               "out vec4 vColor;\n"
               "out vec2 vTexCoord0;\n"
               "void main()\n"
               "{\n"
               "    gl_Position = uTw_Pretransformed ? TwPretransformedToClip(aPosition)\n"
               "                                     : aPosition * uTw_WorldViewProj;\n"
               "    vColor = uTw_HasColor ? aColor : vec4(1.0);\n"
               "    vTexCoord0 = aTexCoord0.xy;\n"
               "}\n";
    }

    // Alpha is rounded to a whole step before the test, so equality works against a whole-number
    // reference: 0.5 * 255 + 0.5 = 128 passes func 3 with a reference of 128. The test sees the
    // texture's alpha when textured and the vertex alpha otherwise, and a failing pixel writes
    // neither colour nor depth.
    const char* FixedFragmentGlsl()
    {
        // Stage 0 as Direct3D sets it up by default: colour = texture * diffuse, alpha = texture.
        // The alpha test compares in Direct3D's 0 to 255 scale; func 8 (always) means no test.
        return "in vec4 vColor;\n"
               "in vec2 vTexCoord0;\n"
               "uniform sampler2D uTw_Texture0;\n"
               "uniform bool uTw_Textured;\n"
               "uniform int uTw_AlphaFunc;\n"
               "uniform float uTw_AlphaRef;\n"
               "out vec4 oColor0;\n"
               "bool TwAlphaPasses(float alpha)\n"
               "{\n"
               "    float a = floor(alpha * 255.0 + 0.5);\n"
               "    switch (uTw_AlphaFunc)\n"
               "    {\n"
               "    case 1: return false;\n"
               "    case 2: return a < uTw_AlphaRef;\n"
               "    case 3: return a == uTw_AlphaRef;\n"
               "    case 4: return a <= uTw_AlphaRef;\n"
               "    case 5: return a > uTw_AlphaRef;\n"
               "    case 6: return a != uTw_AlphaRef;\n"
               "    case 7: return a >= uTw_AlphaRef;\n"
               "    default: return true;\n"
               "    }\n"
               "}\n"
               "void main()\n"
               "{\n"
               "    vec4 c = vColor;\n"
               "    if (uTw_Textured)\n"
               "    {\n"
               "        vec4 t = texture(uTw_Texture0, vTexCoord0);\n"
               "        c = vec4(t.rgb * vColor.rgb, t.a);\n"
               "    }\n"
               "    if (!TwAlphaPasses(c.a))\n"
               "        discard;\n"
               "    oColor0 = c;\n"
               "}\n";
    }
}
