#pragma once
// The benches' own GL programs, drawn beside (not through) the game's renderer.

#include <epoxy/gl.h>

namespace Bench
{
    // A linked program of the two stages; attribute0, where given, is bound to location 0.
    inline GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* attribute0 = nullptr)
    {
        const GLuint program = glCreateProgram();
        const char* sources[] = {vertexSource, fragmentSource};
        const GLenum stages[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        for (int i = 0; i < 2; ++i)
        {
            const GLuint shader = glCreateShader(stages[i]);
            glShaderSource(shader, 1, &sources[i], nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader); // freed with the program
        }
        if (attribute0)
            glBindAttribLocation(program, 0, attribute0);
        glLinkProgram(program);
        return program;
    }
}
