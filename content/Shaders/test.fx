// test.fx: the effect the platform tests draw with, and the description of our effect file format.
//
// An effect file is plain text in sections. A section starts with a line whose first non-blank
// character is '@':
//
//   @common              GLSL put in front of every program of the effect (uniforms, functions).
//   @vertex NAME         a GLSL vertex program.
//   @fragment NAME       a GLSL fragment program.
//   @sampler NAME        a sampler, then lines "key value":
//                          texture PARAM     reads the texture parameter PARAM (set with SetTexture), or
//                          stage N           reads device texture stage N (0 to 7, set with SetTexture on the device);
//                          AddressU, AddressV, AddressW   Wrap, Mirror, Clamp, Border
//                          MinFilter, MagFilter, MipFilter None, Point, Linear
//                        A texture sampler starts from Point filtering and Wrap addressing. A stage
//                        sampler's states are set on the device's sampler N while the pass runs.
//   @technique NAME      a technique of one pass (pass 0), then lines "key value":
//                          vertex NAME       its vertex program (may be left out: see below)
//                          fragment NAME     its fragment program (required)
//                          any render state: ZEnable, ZWriteEnable, ZFunc, AlphaBlendEnable, SrcBlend,
//                          DestBlend, BlendOp, CullMode, FillMode, AlphaTestEnable, AlphaRef,
//                          AlphaFunc, ColorWriteEnable, Lighting, with Direct3D's value names
//                          (True, False, One, InvSrcAlpha, LessEqual, CW, CCW, None, Wireframe ...).
//                        Begin (flags 0) saves the states the pass sets; End restores them.
// Lines before the first section, blank lines and "//" lines outside GLSL are ignored; GLSL
// sections are taken verbatim up to the next '@' line. Names are letters, digits and '_'.
//
// Every program is compiled as GLSL 3.30 core ("#version 330 core" is put in by the runtime,
// followed by a "uniform sampler2D NAME;" for every @sampler, then @common, then the program).
// - Vertex inputs have fixed names: aPosition (vec4; w is 1 for three-float positions), aNormal,
//   aColor (a D3DCOLOR arrives as normalised r, g, b, a), aColor1, aTexCoord0 to aTexCoord3,
//   aBlendWeight, aBlendIndices (UBYTE4 arrives as 0 to 255), aTangent, aBinormal. An input the
//   vertices lack reads (0, 0, 0, 1).
// - gl_Position is Direct3D's clip space: z from 0 to w, y = +w at the top of the target.
// - Matrices are the game's D3DX matrices as they are (row vectors): write v * mWorld, as
//   HLSL's mul(v, mWorld).
// - Fragment programs write oColor0 to oColor3 (render targets 0 to 3).
// - Texture coordinate v = 0 is the top row of a texture and of a render target.
// - Uniforms are the effect's parameters, found by name: float, vec2 to vec4, mat4, bool, int
//   and arrays of them. Names beginning "uTw_" belong to the runtime.
// - Pre-transformed draws (XYZRHW vertices, such as the renderer's full-screen quad), and any
//   draw in a technique without a vertex program, run the runtime's fixed vertex program, which
//   passes "in vec4 vColor;" (white when the vertices have no colour) and "in vec2 vTexCoord0;"
//   to the fragment program. Fragment programs used that way read only those two.

@common
uniform mat4 mWorldViewProj;
uniform vec4 vTint;

@vertex TransformVS
in vec4 aPosition;
in vec4 aColor;
out vec4 vColor;
out vec2 vTexCoord0;
void main()
{
    gl_Position = aPosition * mWorldViewProj;
    vColor = aColor;
    vTexCoord0 = vec2(0.0);
}

@fragment TintFS
out vec4 oColor0;
void main()
{
    oColor0 = vTint;
}

@fragment ArraysFS
// Red: the sum of the weights; green, blue, alpha: the x of offset 0, 1 and 2; bShow picks it.
uniform float fWeights[4];
uniform vec4 vOffsets[3];
uniform bool bShow;
out vec4 oColor0;
void main()
{
    float sum = fWeights[0] + fWeights[1] + fWeights[2] + fWeights[3];
    oColor0 = bShow ? vec4(sum, vOffsets[0].x, vOffsets[1].x, vOffsets[2].x) : vec4(0.0);
}

@sampler sSource
    texture   tSource
    MinFilter Point
    MagFilter Point
    AddressU  Clamp
    AddressV  Clamp

@sampler sStage0
    stage     0
    MinFilter Linear
    MagFilter Linear

@fragment CopySourceFS
in vec2 vTexCoord0;
out vec4 oColor0;
void main()
{
    oColor0 = texture(sSource, vTexCoord0);
}

@fragment CopyStageFS
in vec2 vTexCoord0;
out vec4 oColor0;
void main()
{
    oColor0 = texture(sStage0, vTexCoord0);
}

@fragment TwoTargetsFS
out vec4 oColor0;
out vec4 oColor1;
void main()
{
    oColor0 = vTint;
    oColor1 = vTint.bgra;
}

@technique Solid
    vertex   TransformVS
    fragment TintFS

@technique Arrays
    fragment ArraysFS

@technique CopySource
    fragment CopySourceFS

@technique CopyStage
    fragment CopyStageFS

@technique Additive
    vertex           TransformVS
    fragment         TintFS
    AlphaBlendEnable True
    SrcBlend         One
    DestBlend        One
    ZEnable          False

@technique TwoTargets
    vertex   TransformVS
    fragment TwoTargetsFS
