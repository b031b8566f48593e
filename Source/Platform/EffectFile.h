#pragma once
// Reading our effect file format into its parts, without GL. The format itself is described at
// the top of content/Shaders/test.fx. Errors name the file and line: "default.fx:12: ...".

#include <string>
#include <utility>
#include <vector>

#include "Platform/Direct3DTypes.h"

namespace Platform
{
    struct EffectSource
    {
        std::string text;
        int firstLine = 1; // file line of the text's first line
    };

    struct EffectProgram
    {
        enum class Stage { Vertex, Fragment };
        std::string name;
        Stage stage = Stage::Vertex;
        EffectSource source;
    };

    struct EffectSampler
    {
        std::string name;     // the GLSL sampler2D uniform the runtime declares
        std::string texture;  // the texture parameter it reads, or
        int stage = -1;       // the device texture stage it reads
        std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> states;
        int line = 0;
    };

    struct EffectTechnique
    {
        std::string name;
        std::string vertex;   // "" : only pre-transformed draws
        std::string fragment;
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states; // set by the pass, in file order
        int line = 0;
    };

    struct EffectDescription
    {
        std::vector<EffectSource> common; // put in front of every program
        std::vector<EffectProgram> programs;
        std::vector<EffectSampler> samplers;
        std::vector<EffectTechnique> techniques;

        const EffectProgram* FindProgram(const std::string& name, EffectProgram::Stage stage) const;
    };

    // Every error found is appended to errors, one per line; true when there was none.
    bool ParseEffectFile(const std::string& text, const std::string& fileName, EffectDescription& out, std::string& errors);

    // Names and values as the file writes them, without regard to case ("ZWriteEnable", "InvSrcAlpha").
    bool RenderStateFromName(const std::string& name, D3DRENDERSTATETYPE& state);
    bool RenderStateValueFromName(D3DRENDERSTATETYPE state, const std::string& value, DWORD& out);
    bool SamplerStateFromName(const std::string& name, D3DSAMPLERSTATETYPE& state);
    bool SamplerStateValueFromName(D3DSAMPLERSTATETYPE state, const std::string& value, DWORD& out);
}
