#include "Engine/WindowPictures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
    uint64_t Fnv1a(const Platform::Picture& picture)
    {
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t pixel : picture.pixels)
        {
            hash ^= pixel;
            hash *= 1099511628211ull;
        }
        return hash;
    }
}

// The splash is made in code at start-up; making it faster must not change a pixel. The hash is
// that of the picture as first drawn pixel by pixel, and a few pixels show its parts.
TEST(WindowPictures, TheSplashKeepsItsPixels)
{
    const Platform::Picture splash = Engine::MakeSplashBitmap();
    ASSERT_EQ(splash.width, Engine::kSplashWidth);
    ASSERT_EQ(splash.height, Engine::kSplashHeight);
    EXPECT_EQ(Fnv1a(splash), 0xafcbe4695d3dfa6bull);

    struct Sample
    {
        int x, y;
        uint32_t colour;
        const char* what;
    };
    const Sample samples[] = {
        {0, 0, 0xFF0A0F30, "sky at the top left"},
        {5, 595, 0xFF0F291A, "hill at the bottom left"},
        {400, 150, 0xFFAA49BB, "tuft of the thistle"},
        {400, 245, 0xFF4F8F45, "bulb of the thistle"},
        {2, 300, 0xFF22173E, "sky beside the thistle"},
        {400, 420, 0xFF3D7A3B, "stem of the thistle"},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(splash.At(s.x, s.y), s.colour) << s.what << " at " << s.x << ", " << s.y;
}
