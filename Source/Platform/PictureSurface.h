#pragma once
// Inside the platform layer only: an SDL surface that reads a Picture's pixels in place.

#include "Platform/Picture.h"

struct SDL_Surface;

namespace Platform
{
    // The picture must outlive the surface; free it with SDL_FreeSurface. Null on failure.
    SDL_Surface* SurfaceOver(const Picture& picture);
}
