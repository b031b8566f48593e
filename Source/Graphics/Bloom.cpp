// The bloom chain and the post-process: the last passes of the deferred frame.
//
//   light accumulation --BrightProcess--> half --DownSamplePass--> eighth A --GaussianBlur--> eighth C
//   (the horizontal and vertical blurs in one pass; eighth B is left unused);  the luminance rides
//   along in the alpha of half and eighth A, eighth A --DownSampleForLS--> 1 x 1;
//   light accumulation + 1 x 1 average + eighth C --FinalPass--> back buffer, blended over the skybox
//   by the post-process's alpha. Without bloom, colour --PostProcess--> back buffer.
//
// Sources come from the device's texture stages, not from effect parameters. Offsets are texture
// coordinates ((x, y, 0, 0) vectors); sizes are read from the textures themselves.

#include "Graphics/EffectPass.h"
#include "Graphics/Graphics.h"

#include "Platform/D3DX.h"

#include <cmath>

namespace
{
    // Describes level 0, the full-size level, whose width and height the passes turn into
    // texture-coordinate steps.
    D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC desc;
        if (texture)
            texture->GetLevelDesc(0, &desc);
        return desc;
    }

    // Four offsets half a texel from the centre along each diagonal, for a texture of w × h. At
    // 1600 wide the x offsets are ±0.0003125.
    void Quad4(D3DXVECTOR4 out[4], float w, float h)
    {
        out[0] = D3DXVECTOR4(-0.5f / w, 0.5f / h, 0, 0);
        out[1] = D3DXVECTOR4(0.5f / w, 0.5f / h, 0, 0);
        out[2] = D3DXVECTOR4(-0.5f / w, -0.5f / h, 0, 0);
        out[3] = D3DXVECTOR4(0.5f / w, -0.5f / h, 0, 0);
    }
}

// Samples a normal distribution at nine points from x = -1 to 1 in steps of 0.25 and scales it by
// the amplitude. The weights are not normalised, so their sum, and with it the blur's brightness,
// follows both parameters. With amplitude and deviation 1 the centre weight is about 0.399 and the
// outer ones about 0.242. The deviation divides, so it must not be zero.
void GraphicsEngine::GaussianWeights(float amplitude, float deviation, float weights[9])
{
    // Rounded as the blur was tuned: single precision at every step but 2 sigma^2 and 1 / sqrt.
    const float twoPi = 6.2831855f;
    const double twoSigma2 = 2.0 * static_cast<double>(deviation) * static_cast<double>(deviation);
    const float twoPiSigma2 = twoPi * deviation * deviation;
    const float root = std::sqrt(twoPiSigma2);
    const double reciprocal = 1.0 / static_cast<double>(root);
    for (int i = 0; i < 9; ++i)
    {
        const float x = static_cast<float>(i - 4) / 4.0f;
        const float exponent = static_cast<float>(-static_cast<double>(x * x) / twoSigma2);
        const float e = std::exp(exponent);
        const float g = static_cast<float>(static_cast<double>(e) * reciprocal);
        weights[i] = amplitude * g;
    }
}

void GraphicsEngine::BloomSetup(Target destination)
{
    // The target is bound before the clear because Clear acts on the bound one. Binding target 0
    // also resets the viewport to the whole surface, so passes of different sizes need no viewport
    // of their own.
    m_device->SetRenderTarget(0, m_surfaces[destination]);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
}

// The common end of the bloom passes: target, textures and effect parameters must be set before
// this call, since it draws at once. The blend factors are set again for each draw, so a pass does
// not depend on what the one before it left.
void GraphicsEngine::BloomDraw(const char* technique)
{
    ID3DXEffect* fx = GetEffect();
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    fx->SetTechnique(technique);
    DrawPass(fx, [this] { DrawFullScreenQuad(m_device); });
}

void GraphicsEngine::BrightPass()
{
    BloomSetup(HalfTarget);
    m_device->SetTexture(0, m_textures[LightTarget]);
    ID3DXEffect* fx = GetEffect();
    fx->SetFloat("fBrightPassThreshold", fBrightPassThreshold);
    // The offsets step through the texture being read, so they come from the light target's size
    // and not from the half-size target's.
    m_sourceDesc = LevelDesc(m_textures[LightTarget]);
    D3DXVECTOR4 offsets[4];
    Quad4(offsets, static_cast<float>(m_sourceDesc.Width), static_cast<float>(m_sourceDesc.Height));
    fx->SetVectorArray("tcDownSampleOffsets", offsets, 4);
    BloomDraw("BrightProcess");
}

void GraphicsEngine::DownSample()
{
    BloomSetup(EighthA);
    m_device->SetTexture(0, m_textures[HalfTarget]);
    ID3DXEffect* fx = GetEffect();
    // Both blurs take their texel size from this member, so this pass must run before them.
    m_destinationDesc = LevelDesc(m_textures[EighthA]);
    const float w = static_cast<float>(m_destinationDesc.Width);
    const float h = static_cast<float>(m_destinationDesc.Height);
    D3DXVECTOR4 offsets[16];
    // A 4 × 4 grid centred on the pixel, one destination texel apart, stored column by column. At
    // 200 wide the x offsets are -0.0075, -0.0025, 0.0025 and 0.0075. The parameter is the one
    // BrightPass fills with four vectors, so each pass writes it anew before drawing.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            offsets[4 * c + r] = D3DXVECTOR4((static_cast<float>(c) - 1.5f) / w, (static_cast<float>(r) - 1.5f) / h, 0, 0);
    fx->SetVectorArray("tcDownSampleOffsets", offsets, 16);
    BloomDraw("DownSamplePass");
}

void GraphicsEngine::Blur()
{
    // Both directions of the nine-tap blur in one pass, eighth A into eighth C: the weights of the
    // two directions multiply, so one pass over the 9 x 9 taps is the two passes' picture (the
    // shader reads them as 5 x 5 filtered pairs), without the pass between that waits for the other.
    BloomSetup(EighthC);
    m_device->SetTexture(0, m_textures[EighthA]);
    ID3DXEffect* fx = GetEffect();
    float weights[9], horizontal[9], vertical[9];
    GaussianWeights(gaussianAmplitude, gaussianDeviation, weights);
    const float width = static_cast<float>(m_destinationDesc.Width);
    const float height = static_cast<float>(m_destinationDesc.Height);
    for (int i = 0; i < 9; ++i)
    {
        horizontal[i] = static_cast<float>(i - 4) / width;
        vertical[i] = static_cast<float>(i - 4) / height;
    }
    fx->SetFloatArray("HBloomWeights", weights, 9);
    fx->SetFloatArray("HBloomOffsets", horizontal, 9);
    fx->SetFloatArray("VBloomWeights", weights, 9);
    fx->SetFloatArray("VBloomOffsets", vertical, 9);
    BloomDraw("GaussianBlur");
}

void GraphicsEngine::LuminanceDownSample()
{
    // The bright pass and the down-sample carry each pixel's luminance in their alpha, so the
    // average is one pass over eighth A into the 1 x 1 target, where a chain from the light
    // accumulation would take a pass per step, each waiting for the one before.
    IDirect3DSurface9* surface = nullptr;
    if (m_luminance[0] && FAILED(m_luminance[0]->GetSurfaceLevel(0, &surface)))
        surface = nullptr;
    // Without a surface the pass would draw into whatever target came before: no draw.
    if (!surface || !m_textures[EighthA])
    {
        if (surface)
            surface->Release();
        return;
    }
    m_device->SetRenderTarget(0, surface);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    m_device->SetTexture(0, m_textures[EighthA]);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_sourceDesc = LevelDesc(m_textures[EighthA]);
    BloomDraw("DownSampleForLS");
    surface->Release();
}

void GraphicsEngine::FinalBloomPass()
{
    // The combine is the post-process as well: it draws straight over the skybox in the back
    // buffer with the post-process's alpha, one full-screen pass where a separate bloom result
    // would cost two.
    m_device->SetRenderTarget(0, m_backBuffer);
    m_device->SetTexture(0, m_textures[LightTarget]);
    m_device->SetTexture(1, m_luminance[0]);
    m_device->SetTexture(2, m_textures[EighthC]);
    ID3DXEffect* fx = GetEffect();
    const D3DSURFACE_DESC eighth = LevelDesc(m_textures[EighthC]);
    fx->SetFloat("g_rcp_bloom_tex_w", 1.0f / static_cast<float>(eighth.Width));
    fx->SetFloat("g_rcp_bloom_tex_h", 1.0f / static_cast<float>(eighth.Height));
    fx->SetFloat("fExposure", fExposure);
    fx->SetFloat("fGaussianScalar", fGaussianScalar);
    BloomDraw("FinalPass");
    m_device->SetTexture(2, nullptr);
    m_device->SetTexture(1, nullptr);
    m_device->SetTexture(0, nullptr);
}

void GraphicsEngine::PostProcess()
{
    ID3DXEffect* fx = GetEffect();
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(2, nullptr);
    m_device->SetTexture(1, nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetRenderTarget(0, m_backBuffer);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    fx->SetTexture("tDiffuse", m_textures[ColourTarget]);
    fx->SetTexture("tNormals", m_textures[NormalTarget]);
    fx->SetTexture("tDepth", m_textures[DepthTarget]);
    fx->SetTexture("tGlow", m_textures[GlowTarget]);
    fx->SetTechnique("PostProcess");
    DrawPass(fx, [this] { DrawFullScreenQuad(m_device); });
}
