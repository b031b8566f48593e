#include "Graphics/LightCull.h"

#include "Platform/D3DX.h"

#include <gtest/gtest.h>

// A camera at (0, 2, 10) looking down -z, 45 degrees high at 16:9, as far as the game's shared far
// distance, on a 720-pixel-high target: the volume (2 r across, reaching 1.118 x 2 r from the
// light) shows unless it is wholly outside the view or under a pixel across.
TEST(LightCull, VolumesOutsideTheViewOrUnderAPixelAreNotDrawn)
{
    D3DXMATRIX view, projection, viewProjection;
    const D3DXVECTOR3 eye(0, 2, 10), at(0, 2, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, 3.14159265f / 4, 16.0f / 9.0f, 0.1f, 25000.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);

    struct Case
    {
        const char* what;
        D3DXVECTOR3 position;
        int32_t radius;
        bool shows;
    } cases[] = {
        {"ahead", {0, 2, 0}, 2, true},
        {"behind the camera", {0, 2, 30}, 2, false},
        {"behind, with the camera inside", {0, 2, 12}, 2, true},
        {"far to the left", {-100, 2, 0}, 2, false},
        {"centre past the left edge, volume reaching in", {-9, 2, 0}, 1, true},
        {"just clear of the left edge", {-12, 2, 0}, 1, false},
        {"above the top edge", {0, 12, 0}, 1, false},
        {"distant, a pixel and a bit across", {0, 2, -2990}, 1, true},
        {"distant, under a pixel across", {0, 2, -3990}, 1, false},
    };
    for (const Case& c : cases)
    {
        Light light;
        light.position = c.position;
        light.radius = c.radius;
        EXPECT_EQ(LightVolumeShows(light, viewProjection, 720.0f), c.shows) << c.what;
    }
}

// The same camera (near 0.1, far 25000): a volume counts as within the depth range only when its
// whole bounding sphere (1.118 x 2 r from the light) lies beyond the near plane and short of the
// far one, whatever its side; the camera inside it, or a volume cut by the near plane, is not.
TEST(LightCull, AVolumeIsWithinTheDepthRangeOnlyWhenNoPlaneCutsIt)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 2, 10), at(0, 2, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);

    struct Case
    {
        const char* what;
        D3DXVECTOR3 position;
        int32_t radius;
        bool within;
    } cases[] = {
        {"ahead, clear of the camera", {0, 2, 0}, 2, true},
        {"ahead, just clear of the near plane", {0, 2, 5.4}, 2, true},
        {"ahead, cut by the near plane", {0, 2, 5.6}, 2, false},
        {"the camera inside", {0, 2, 9}, 2, false},
        {"beside the camera, reaching behind it", {8, 2, 8}, 2, false},
        {"behind the camera", {0, 2, 30}, 2, false},
        {"to the side and ahead", {-30, 40, -20}, 2, true},
        {"reaching past the far plane", {0, 2, -24990}, 2, false},
    };
    for (const Case& c : cases)
    {
        Light light;
        light.position = c.position;
        light.radius = c.radius;
        EXPECT_EQ(LightVolumeWithinDepthRange(light, view, 0.1f, 25000.0f), c.within) << c.what;
    }
}
