/*
 * Checks a picture's dimensions against its pixel count, then lends its memory to SDL.
 */
#include "Platform/PictureSurface.h"

#include <SDL.h>

namespace Platform
{
    SDL_Surface* SurfaceOver(const Picture& picture)
    {
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
            return nullptr;
        // The cast only satisfies SDL's signature; drawing on the surface would alter the const
        // picture.
        return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()), picture.width,
                                                  picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    }
}
