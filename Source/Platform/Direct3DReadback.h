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

    // The window's own buffer as the next swap will show it: read after BeginExternalDrawing (or
    // anything else drawn into the window) and before Present. The window's front buffer cannot
    // be read back reliably (a hidden window owns no pixels on the screen).
    bool ReadWindowPixels(IDirect3DDevice9* device, Pixels& out);
}
