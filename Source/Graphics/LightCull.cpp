#include "Graphics/LightCull.h"

#include "Platform/Math.h"

#include <cmath>

namespace
{
    // The volume is scaled by 2 r: a cone of base radius 1 and length 1 about its centre reaches
    // sqrt(1 + 0.25) from it, a unit sphere 1.
    constexpr float kReach = 1.1181f;
    // Below this many pixels across, a light shows nowhere.
    constexpr float kSmallestPixels = 1.0f;

    // The radius of a sphere about the light that holds its whole volume.
    float BoundingRadius(const Light& light) { return 2.0f * static_cast<float>(light.radius) * kReach; }
}

bool LightVolumeShows(const Light& light, const D3DXMATRIX& m, float viewportHeight)
{
    const float radius = BoundingRadius(light);
    const D3DXVECTOR3& p = light.position;
    // The clip-space coordinates of the centre: v * M with v = (p, 1).
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    // The frustum's planes in world space, each a column sum of M (w + x, w - x, w + y, w - y, and
    // z >= 0 for the near plane): the sphere is out when its centre lies further than its radius
    // outside one of them. The far plane is left to the size test: its column difference is too
    // small for single precision, and a light that far is under a pixel anyway.
    const struct
    {
        float w;   // how much of the w column
        int axis;  // plus or minus this column
        float sign;
    } planes[] = {{1, 0, 1}, {1, 0, -1}, {1, 1, 1}, {1, 1, -1}, {0, 2, 1}};
    for (const auto& plane : planes)
    {
        float n[3];
        for (int r = 0; r < 3; ++r)
            n[r] = plane.w * m.m[r][3] + plane.sign * m.m[r][plane.axis];
        const float distance = plane.w * clip[3] + plane.sign * clip[plane.axis];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f && distance < -radius * length)
            return false;
    }
    // Size on screen: the sphere's height in pixels at its nearest depth. w is the view depth;
    // the projection's y scale is the length of M's y column, rotated only by the view.
    const float nearest = clip[3] - radius;
    if (nearest <= 0.0f)
        return true; // the camera is at or inside the volume
    const float yScale = std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1] + m.m[2][1] * m.m[2][1]);
    return 2.0f * radius * yScale / nearest * 0.5f * viewportHeight >= kSmallestPixels;
}

bool LightVolumeWithinDepthRange(const Light& light, const D3DXMATRIX& view, float nearDistance, float farDistance)
{
    const float radius = BoundingRadius(light);
    const D3DXVECTOR3& p = light.position;
    // The view looks down its -z: the centre's distance along the view direction.
    const float depth = -(p.x * view.m[0][2] + p.y * view.m[1][2] + p.z * view.m[2][2] + view.m[3][2]);
    return depth - radius > nearDistance && depth + radius < farDistance;
}
