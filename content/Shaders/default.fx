// The deferred renderer's effect: every pass of the frame is one technique here.
//
// Geometry ("Static", "Animated") draws into four targets at once: oColor0 colour (A8R8G8B8),
// oColor1 view-space normal packed 0..1 (X8B8G8R8), oColor2 view depth in world units (R32F; 0
// where nothing was drawn, which the post-process reads as "sky"), oColor3 the pixel's ambient
// light and glow, into the light-accumulation target (A16B16G16R16F). "DeferredAmbient" adds the
// same from the colour, depth and glow targets in a full-screen pass, for a frame that binds the
// glow target there instead; the renderer's frame does not, which saves that pass. The light
// pass adds one "DeferredPoint" (or "DeferredPointFront") per light volume. The bloom chain reads
// its sources from device texture stages; the bright pass and the down-sample carry the luminance
// chain in alpha, the blur and the luminance steps write alpha 1. "HorizBlur", "VertBlur" and
// "GreyDS" stay with the chain's other techniques, though the renderer's frame blurs
// in one pass ("GaussianBlur") and takes the frame's average from the bright pass's alpha, each
// pass it saves being a wait on the pass before. Every pass that draws over a freshly
// cleared target (the ambient pass, the bloom chain) turns blending off: the same picture as
// blending onto black, without reading the target back. The chain's last pass, "FinalPass", is
// also the post-process: like "PostProcess" (which draws the frame without bloom) it is blended
// over the skybox by its alpha, 1 where geometry was drawn, the glow's brightness elsewhere.
//
// Matrices are the renderer's D3DX matrices (row vectors: v * M). Full-screen passes get only the
// runtime's pre-transformed vertex program, which hands them vTexCoord0.

@common
float Luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
// The ambient light and glow of a surface pixel, faded into the sky's haze with distance.
vec3 AmbientLit(vec3 colour, vec3 glow, float depth, float ambientPrevalence, float fogStart, bool darkenLevel)
{
    float ambient = ambientPrevalence * (darkenLevel ? 0.35 : 1.0);
    vec3 lit = colour * ambient + glow;
    float fog = clamp((depth - fogStart) / fogStart, 0.0, 1.0);
    return mix(lit, vec3(0.55, 0.62, 0.72) * ambient, fog);
}

// ---------------------------------------------------------------- geometry
@vertex StaticVS
in vec4 aPosition;
in vec4 aNormal;
in vec4 aTexCoord0;
uniform mat4 mWorld;
uniform mat4 mView;
uniform mat4 mProjection;
uniform mat4 mWorldViewIT;
out vec2 vUv;
out vec3 vNormal;
out vec3 vViewPos;
void main()
{
    vec4 world = vec4(aPosition.xyz, 1.0) * mWorld;
    vec4 view = world * mView;
    gl_Position = view * mProjection;
    vUv = aTexCoord0.xy;
    vNormal = (vec4(aNormal.xyz, 0.0) * mWorldViewIT).xyz;
    vViewPos = view.xyz;
}

@vertex AnimatedVS
in vec4 aPosition;
in vec4 aNormal;
in vec4 aTexCoord0;
in vec4 aBlendWeight;
in vec4 aBlendIndices;
uniform mat4 aBoneMatrices[48];
uniform mat4 mWorld;
uniform mat4 mView;
uniform mat4 mProjection;
uniform mat4 mWorldViewIT;
out vec2 vUv;
out vec3 vNormal;
out vec3 vViewPos;
void main()
{
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 n = vec4(aNormal.xyz, 0.0);
    vec4 skinned = vec4(0.0);
    vec4 normal = vec4(0.0);
    for (int i = 0; i < 4; ++i)
    {
        int bone = clamp(int(aBlendIndices[i] + 0.5), 0, 47);
        skinned += aBlendWeight[i] * (p * aBoneMatrices[bone]);
        normal += aBlendWeight[i] * (n * aBoneMatrices[bone]);
    }
    vec4 view = vec4(skinned.xyz, 1.0) * mWorld * mView;
    gl_Position = view * mProjection;
    vUv = aTexCoord0.xy;
    vNormal = (vec4(normal.xyz, 0.0) * mWorldViewIT).xyz;
    vViewPos = view.xyz;
}

@fragment GeometryPS
in vec2 vUv;
in vec3 vNormal;
in vec3 vViewPos;
uniform bool bGlowMapped;
uniform bool bNormalMapped;
uniform float bloomFactor;
uniform float fMinIllum;
uniform float ambientPrevalence;
uniform float fogStart;
uniform bool darkenLevel;
out vec4 oColor0;
out vec4 oColor1;
out vec4 oColor2;
out vec4 oColor3;
void main()
{
    vec4 colour = texture(sDiffuse, vUv);
    vec3 n = normalize(vNormal);
    if (dot(n, n) < 0.5)
        n = vec3(0.0, 0.0, 1.0);
    // Buildings get a faint window grid in their normals: their textures carry no normal map.
    if (bNormalMapped && bloomFactor < 5.0)
        n = normalize(n + 0.08 * vec3(sin(vUv.x * 60.0), sin(vUv.y * 60.0), 0.0));
    vec3 glow = bGlowMapped ? texture(sGlow, vUv).rgb : vec3(0.0);
    glow *= bloomFactor / 1.5;
    // The ribbon trails (bloom factor 10): u is the fade along the ribbon.
    if (bloomFactor >= 5.0)
        glow += colour.rgb * vUv.x * bloomFactor * 0.1;
    vec3 surface = max(colour.rgb, vec3(fMinIllum));
    float depth = max(-vViewPos.z, 1e-4);
    oColor0 = vec4(surface, 1.0);
    oColor1 = vec4(n * 0.5 + 0.5, 1.0);
    oColor2 = vec4(depth, 0.0, 0.0, 1.0);
    // The renderer binds the light accumulation here: the pixel's ambient light and glow, what
    // "DeferredAmbient" adds from the other targets. Its alpha 1 marks the pixel as geometry for
    // the combine ("FinalPass").
    oColor3 = vec4(AmbientLit(surface, glow, depth, ambientPrevalence, fogStart, darkenLevel), 1.0);
}

@sampler sDiffuse
texture tDiffuse
MinFilter Linear
MagFilter Linear
MipFilter Linear
AddressU Wrap
AddressV Wrap

@sampler sGlow
texture tGlow
MinFilter Linear
MagFilter Linear
AddressU Wrap
AddressV Wrap

@technique Static
vertex StaticVS
fragment GeometryPS

@technique Animated
vertex AnimatedVS
fragment GeometryPS

// ---------------------------------------------------------------- lights
@sampler sColour
texture tDiffuse
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@sampler sNormals
texture tNormals
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@sampler sDepth
texture tDepth
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@sampler sGlowTarget
texture tGlow
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@fragment AmbientPS
in vec2 vTexCoord0;
uniform float ambientPrevalence;
uniform float fogStart;
uniform bool darkenLevel;
out vec4 oColor0;
void main()
{
    float depth = texture(sDepth, vTexCoord0).r;
    if (depth <= 0.0)
        discard;
    vec3 colour = texture(sColour, vTexCoord0).rgb;
    vec3 glow = texture(sGlowTarget, vTexCoord0).rgb;
    oColor0 = vec4(AmbientLit(colour, glow, depth, ambientPrevalence, fogStart, darkenLevel), 1.0);
}

@vertex VolumeVS
in vec4 aPosition;
uniform mat4 mWorld;
uniform mat4 mView;
uniform mat4 mProjection;
uniform float fRadius;
uniform vec4 vLightPos;
out vec4 vClip;
flat out vec3 vAxis;
flat out vec3 vLightView;
flat out float vInvReach;
flat out vec2 vInvScale;
void main()
{
    vClip = vec4(aPosition.xyz, 1.0) * mWorld * mView * mProjection;
    gl_Position = vClip;
    // What is the same for every pixel of the light is worked out here once, not per pixel.
    // The volume's own z axis (the cone's, from its wide base to its tip) in view space.
    vAxis = normalize((vec4(0.0, 0.0, 1.0, 0.0) * mWorld * mView).xyz);
    vLightView = (vLightPos * mView).xyz;
    vInvReach = 1.0 / max(2.0 * fRadius, 1e-3);
    vInvScale = vec2(1.0 / mProjection[0][0], 1.0 / mProjection[1][1]);
}

@fragment PointPS
in vec4 vClip;
flat in vec3 vAxis;
flat in vec3 vLightView;
flat in float vInvReach;
flat in vec2 vInvScale;
uniform float lightIntensity;
uniform vec4 vColor;
out vec4 oColor0;
void main()
{
    vec2 ndc = vClip.xy / vClip.w;
    // Clip y = +1 is the top row of the target, where v = 0.
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    float depth = texture(sDepth, uv).r;
    vec3 viewPos = vec3(ndc * depth * vInvScale, -depth);
    vec3 toLight = vLightView - viewPos;
    float distance = length(toLight);
    // The light fades over 2 r from its centre. Its volume, scaled by 2 r, is a cone (base radius
    // 1 and length 1 in its own units, centred on the light, the tip up) or, after a device reset, a
    // sphere of radius 1, both of ten-sided rings: near the cone's faces the light fades on to
    // nothing, so no face cuts it off.
    vec3 offset = -toLight * vInvReach;
    float along = dot(offset, vAxis);
    float across = length(offset - along * vAxis);
    float inside = min(0.475 - along - across, along + 0.475);
    float attenuation = clamp(1.0 - distance * vInvReach / 0.94, 0.0, 1.0) * clamp(inside / 0.12, 0.0, 1.0);
    // The sky (depth 0) takes no light. Nothing here discards, so the depth test runs before
    // the pixel is shaded and the pixels it rejects cost nothing more.
    attenuation *= step(1e-30, depth);
    vec3 n = normalize(texture(sNormals, uv).xyz * 2.0 - 1.0);
    float diffuse = max(dot(n, toLight / max(distance, 1e-4)), 0.0);
    vec3 colour = texture(sColour, uv).rgb;
    oColor0 = vec4(colour * vColor.rgb * lightIntensity * diffuse * attenuation * attenuation, 0.0);
}

@technique DeferredAmbient
fragment AmbientPS
AlphaBlendEnable False

// The renderer draws the volume's inner faces; the depth test keeps them to where the scene lies
// in front of them, so pixels of the scene behind the whole volume are never shaded.
@technique DeferredPoint
vertex VolumeVS
fragment PointPS
ZEnable True
ZFunc GreaterEqual

// The same light drawn with the volume's faces towards the camera, for a volume wholly beyond the
// near plane: the depth test keeps them to where the scene lies behind them, so pixels of the
// scene in front of the whole volume are never shaded.
@technique DeferredPointFront
vertex VolumeVS
fragment PointPS
ZEnable True
ZFunc LessEqual

// ---------------------------------------------------------------- bloom
@sampler sStage0
stage 0
MinFilter Linear
MagFilter Linear
AddressU Clamp
AddressV Clamp

@sampler sStage1
stage 1
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@sampler sStage2
stage 2
MinFilter Linear
MagFilter Linear
AddressU Clamp
AddressV Clamp

@fragment BrightPS
in vec2 vTexCoord0;
uniform float fBrightPassThreshold;
uniform vec4 tcDownSampleOffsets[16];
out vec4 oColor0;
void main()
{
    // The down-sample pass shares the 16-entry array; its last entry's zw (always 0) keeps the
    // whole array in use here, so both programs declare it alike.
    vec2 keep = tcDownSampleOffsets[15].zw;
    // The four offsets are the centres of the 2 x 2 source texels under this pixel: one filtered
    // read halfway between them is their average, at a quarter of the reads.
    vec2 middle = vec2(0.0);
    for (int i = 0; i < 4; ++i)
        middle += tcDownSampleOffsets[i].xy;
    vec3 average = texture(sStage0, vTexCoord0 + middle * 0.25 + keep).rgb;
    float luminance = Luminance(average);
    // Light just over the threshold adds little, light well over it its whole colour: the glow
    // gathers round the brightest things and leaves the merely lit alone.
    float excess = clamp((luminance - fBrightPassThreshold) / max(fBrightPassThreshold, 1e-3), 0.0, 1.0);
    vec3 bright = average * excess;
    // Alpha carries the luminance chain: the 2 x 2 block's luminance, clamped to 0..1 as the chain
    // keeps it. The down-sample averages it on, and the 1 x 1 average is read from there, so the
    // light accumulation is read once for both.
    oColor0 = vec4(bright, clamp(luminance, 0.0, 1.0));
}

@fragment DownSamplePS
in vec2 vTexCoord0;
uniform vec4 tcDownSampleOffsets[16];
out vec4 oColor0;
void main()
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i)
        sum += texture(sStage0, vTexCoord0 + tcDownSampleOffsets[i].xy).rgb;
    // The colour taps spread over +-6 source texels and skip half of them; the luminance in alpha
    // is the plain average of the 4 x 4 source texels under this pixel (four filtered reads, each
    // between 2 x 2 of them), so the chain's end is the average of every pixel of the frame.
    vec2 texel = 1.0 / vec2(textureSize(sStage0, 0));
    float luminance = 0.0;
    for (int i = 0; i < 4; ++i)
        luminance += texture(sStage0, vTexCoord0 + texel * vec2(i < 2 ? -1.0 : 1.0, (i & 1) == 0 ? -1.0 : 1.0)).a;
    oColor0 = vec4(sum / 16.0, luminance * 0.25);
}

@fragment HorizBlurPS
in vec2 vTexCoord0;
uniform float HBloomWeights[9];
uniform float HBloomOffsets[9];
out vec4 oColor0;
void main()
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 9; ++i)
        sum += HBloomWeights[i] * texture(sStage0, vTexCoord0 + vec2(HBloomOffsets[i], 0.0)).rgb;
    oColor0 = vec4(sum, 1.0);
}

@fragment VertBlurPS
in vec2 vTexCoord0;
uniform float VBloomWeights[9];
uniform float VBloomOffsets[9];
out vec4 oColor0;
void main()
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 9; ++i)
        sum += VBloomWeights[i] * texture(sStage0, vTexCoord0 + vec2(0.0, VBloomOffsets[i])).rgb;
    oColor0 = vec4(sum, 1.0);
}

@fragment BlurPS
in vec2 vTexCoord0;
uniform float HBloomWeights[9];
uniform float HBloomOffsets[9];
uniform float VBloomWeights[9];
uniform float VBloomOffsets[9];
out vec4 oColor0;
void main()
{
    // Both directions of the blur at once: each texel of the 9 x 9 under this pixel weighs the
    // product of its two directions' weights, as the horizontal pass and then the vertical one
    // would weigh it. The nine taps of a direction are read as five: the centre, and each pair of
    // neighbours (0-1, 2-3, 5-6, 7-8) in one filtered read at the point that splits the pair by
    // their weights; so 5 x 5 reads cover the 9 x 9.
    float wx[5], ox[5], wy[5], oy[5];
    for (int k = 0; k < 5; ++k)
    {
        int a = k < 2 ? 2 * k : (k == 2 ? 4 : 2 * k - 1);
        int b = k == 2 ? a : a + 1;
        float wa = HBloomWeights[a], wb = a == b ? 0.0 : HBloomWeights[b];
        wx[k] = wa + wb;
        ox[k] = (HBloomOffsets[a] * wa + HBloomOffsets[b] * wb) / max(wa + wb, 1e-20);
        wa = VBloomWeights[a];
        wb = a == b ? 0.0 : VBloomWeights[b];
        wy[k] = wa + wb;
        oy[k] = (VBloomOffsets[a] * wa + VBloomOffsets[b] * wb) / max(wa + wb, 1e-20);
    }
    vec3 sum = vec3(0.0);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            sum += wx[i] * wy[j] * texture(sStage0, vTexCoord0 + vec2(ox[i], oy[j])).rgb;
    oColor0 = vec4(sum, 1.0);
}

@fragment GreyPS
in vec2 vTexCoord0;
uniform vec4 tcLumOffsets[4];
out vec4 oColor0;
void main()
{
    float sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += Luminance(texture(sStage0, vTexCoord0 + tcLumOffsets[i].xy).rgb);
    float average = clamp(sum * 0.25, 0.0, 1.0);
    oColor0 = vec4(vec3(average), 1.0);
}

@fragment LumDownPS
out vec4 oColor0;
void main()
{
    // The average of the whole source's alpha (the luminance the bright pass and the down-sample
    // carry), in this one pixel. Each filtered read halfway between 2 x 2 texels is their average,
    // a quarter of the reads of fetching them one by one; an odd last column or row is read in
    // pairs along it.
    ivec2 size = textureSize(sStage0, 0);
    vec2 texel = 1.0 / vec2(size);
    ivec2 pairs = size / 2;
    float sum = 0.0;
    for (int y = 0; y < pairs.y; ++y)
        for (int x = 0; x < pairs.x; ++x)
            sum += 4.0 * texture(sStage0, vec2(2 * x + 1, 2 * y + 1) * texel).a;
    if (size.x > 2 * pairs.x)
        for (int y = 0; y < pairs.y; ++y)
            sum += 2.0 * texture(sStage0, vec2(float(size.x) - 0.5, float(2 * y + 1)) * texel).a;
    if (size.y > 2 * pairs.y)
        for (int x = 0; x < pairs.x; ++x)
            sum += 2.0 * texture(sStage0, vec2(float(2 * x + 1), float(size.y) - 0.5) * texel).a;
    if (size.x > 2 * pairs.x && size.y > 2 * pairs.y)
        sum += texelFetch(sStage0, size - 1, 0).a;
    oColor0 = vec4(vec3(sum / float(size.x * size.y)), 1.0);
}

@fragment FinalPS
in vec2 vTexCoord0;
uniform float fExposure;
uniform float fGaussianScalar;
out vec4 oColor0;
void main()
{
    vec4 lit = texture(sStage0, vTexCoord0);
    vec3 scene = lit.rgb;
    float average = texture(sStage1, vec2(0.5)).r;
    // One filtered read of the blurred highlights: they are smooth already, and four reads half a
    // texel apart cost a full-screen pass's worth of llvmpipe time for a difference of a few 1/255.
    vec3 bloom = texture(sStage2, vTexCoord0).rgb;
    // Brighter scenes are toned down a little, dark ones lifted; the blurred highlights add on top.
    float exposure = fExposure / clamp(average + 0.35, 0.35, 1.35) * 1.2;
    vec3 mapped = scene * exposure;
    mapped = mapped / (1.0 + Luminance(mapped) * 0.25);
    // The chain's averages spread a small highlight thin; the gain makes its glow show.
    vec3 colour = clamp(mapped + bloom * fGaussianScalar * 6.0, 0.0, 1.0);
    // Drawn over the skybox as the post-process would draw it (PostPS). The light accumulation's
    // alpha says where geometry was drawn, as a depth above 0 does: the geometry pass writes 1
    // there beside the depth, the clear leaves 0 and the lights add 0. It saves a full-screen read
    // of the depth target.
    float alpha = lit.a > 0.5 ? 1.0 : clamp(Luminance(colour) * 2.0, 0.0, 1.0);
    oColor0 = vec4(colour, alpha);
}

@technique BrightProcess
fragment BrightPS
AlphaBlendEnable False

@technique DownSamplePass
fragment DownSamplePS
AlphaBlendEnable False

@technique HorizBlur
fragment HorizBlurPS
AlphaBlendEnable False

@technique VertBlur
fragment VertBlurPS
AlphaBlendEnable False

@technique GaussianBlur
fragment BlurPS
AlphaBlendEnable False

@technique GreyDS
fragment GreyPS
AlphaBlendEnable False

@technique DownSampleForLS
fragment LumDownPS
AlphaBlendEnable False

@technique FinalPass
fragment FinalPS
AlphaBlendEnable True

// ---------------------------------------------------------------- post-process
@sampler sResult
texture tDiffuse
MinFilter Point
MagFilter Point
AddressU Clamp
AddressV Clamp

@fragment PostPS
in vec2 vTexCoord0;
out vec4 oColor0;
void main()
{
    vec3 colour = texture(sResult, vTexCoord0).rgb;
    float depth = texture(sDepth, vTexCoord0).r;
    // Geometry covers the sky; elsewhere only the glow that bled past the edges shows.
    float alpha = depth > 0.0 ? 1.0 : clamp(Luminance(colour) * 2.0, 0.0, 1.0);
    oColor0 = vec4(colour, alpha);
}

@technique PostProcess
fragment PostPS
