#include "Graphics/LightCull.h"

#include "Platform/D3DX.h"

#include <gtest/gtest.h>

#include <cmath>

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

// The same camera: its near plane's visible corners are 0.13 from the eye. A volume is clear of
// the camera only when the shape it is drawn with stays further than that from the eye: the camera
// inside it, or the near plane cutting it where the camera looks, is not. Lamps stand their cone
// upright (tip up, the wide base at their foot); with no orientation the tip points along +z.
TEST(LightCull, AVolumeIsClearOfTheCameraOnlyWhenTheNearPlaneCutsNoneOfItInView)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovRH(&projection, 3.14159265f / 4, 16.0f / 9.0f, 0.1f, 25000.0f);
    const float reach = NearPlaneReach(projection, 0.1f);
    EXPECT_NEAR(reach, 0.1311f, 1e-3f);
    // An orthographic camera 16 x 9 across sees the near plane out to its corners, whatever near is.
    D3DXMATRIX orthographic;
    D3DXMatrixOrthoRH(&orthographic, 16.0f, 9.0f, 0.1f, 100.0f);
    EXPECT_NEAR(NearPlaneReach(orthographic, 0.1f), std::sqrt(0.01f + 64.0f + 20.25f), 1e-3f);
    const D3DXVECTOR3 eye(0, 2, 10);
    D3DXQUATERNION upright;
    const D3DXVECTOR3 xAxis(1, 0, 0);
    D3DXQuaternionRotationAxis(&upright, &xAxis, -3.14159265f / 2.0f);
    const D3DXQUATERNION none;

    using Shape = LightVolumeShape;
    struct Case
    {
        const char* what;
        Shape shape;
        const D3DXQUATERNION& orientation;
        D3DXVECTOR3 position;
        int32_t radius;
        bool clear;
    } cases[] = {
        // An upright cone of r = 2: its foot 4 across, 2 under the light; its tip 2 over it.
        {"ahead, well clear", Shape::Cone, upright, {0, 2, 0}, 2, true},
        {"ahead, its foot's rim 0.7 short of the eye", Shape::Cone, upright, {0, 4, 5.3f}, 2, true},
        {"ahead, its foot's rim touching the eye", Shape::Cone, upright, {0, 4, 6.0f}, 2, false},
        {"the camera inside", Shape::Cone, upright, {0, 2, 9}, 2, false},
        // The foot reaches past the camera's plane, under it: a sphere about the cone would hold
        // the camera; the cone's tip is 1 under the eye.
        {"foot reaching behind the camera, beneath it", Shape::Cone, upright, {0, -1, 10}, 2, true},
        {"behind the camera", Shape::Cone, upright, {0, 2, 30}, 2, true},
        {"a tenth over the tip, nearer than the near plane reaches", Shape::Cone, upright, {0, -0.1f, 10}, 2, false},
        {"the tip at the eye", Shape::Cone, upright, {0, 0, 10}, 2, false},
        {"pointing at the camera, its tip 1 short of it", Shape::Cone, none, {0, 2, 7}, 2, true},
        {"pointing at the camera, its tip past it", Shape::Cone, none, {0, 2, 8.5f}, 2, false},
        // The sphere of r = 2 has the radius 2 r = 4.
        {"sphere ahead, clear", Shape::Sphere, none, {0, 2, 5}, 2, true},
        {"sphere where the cone pointing at the camera is clear", Shape::Sphere, none, {0, 2, 7}, 2, false},
        {"sphere about the camera", Shape::Sphere, none, {0, 2, 9}, 2, false},
        {"a light of radius 0 at the eye", Shape::Sphere, none, {0, 2, 10}, 0, false},
    };
    for (const Case& c : cases)
    {
        Light light;
        light.position = c.position;
        light.radius = c.radius;
        light.orientation = c.orientation;
        EXPECT_EQ(LightVolumeClearOfCamera(light, c.shape, eye, reach), c.clear) << c.what;
    }
}
