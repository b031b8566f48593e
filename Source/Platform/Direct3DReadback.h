#pragma once
// Reading pictures back from the Direct3D stand-in, for tests and screenshots.
// Pixels are RGBA floats, row 0 the top of the picture (as the game drew it).

#include <vector>

#include "Platform/Direct3D.h"

namespace Platform
{
    struct Pixels
    {
        UINT width = 0;
        UINT height = 0;
        std::vector<float> rgba; // width * height * 4

        const float* At(UINT x, UINT y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
    };

    // A render-target surface (a level of a texture, or the back buffer). Formats with an ignored
    // alpha read alpha 1; R32F reads (r, 1, 1, 1) as it samples.
    bool ReadSurfacePixels(IDirect3DSurface9* surface, Pixels& out);

    // What the window shows after the last Present (its front buffer), scaled as it was blitted.
    bool ReadWindowPixels(IDirect3DDevice9* device, Pixels& out);
}
