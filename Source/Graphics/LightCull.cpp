#include "Graphics/LightCull.h"

#include "Platform/Math.h"

#include <algorithm>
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

D3DXMATRIX LightVolumePlacement(const Light& light)
{
    D3DXMATRIX m;
    const float scale = static_cast<float>(2 * light.radius);
    D3DXMatrixAffineTransformation(&m, scale, nullptr, &light.orientation, &light.position);
    return m;
}

float NearPlaneReach(const D3DXMATRIX& projection, float nearDistance)
{
    const float x = projection.m[0][0] != 0.0f ? 1.0f / projection.m[0][0] : 0.0f;
    const float y = projection.m[1][1] != 0.0f ? 1.0f / projection.m[1][1] : 0.0f;
    // An orthographic projection (no w from z) sees a rectangle of half sides 1 / x scale and
    // 1 / y scale at every distance; a perspective one, near / x scale and near / y scale.
    if (projection.m[2][3] == 0.0f)
        return std::sqrt(nearDistance * nearDistance + x * x + y * y);
    return nearDistance * std::sqrt(1.0f + x * x + y * y);
}

namespace
{
    float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
    {
        const float dx = bx - ax, dy = by - ay;
        const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        return std::sqrt(ex * ex + ey * ey);
    }

    // The distance of a point from the unit volume, in the volume's own units.
    float DistanceFromUnitVolume(const D3DXVECTOR3& p, LightVolumeShape shape)
    {
        if (shape == LightVolumeShape::Sphere)
            return std::max(0.0f, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 1.0f);
        // The cone turned about its axis is the triangle of (height from the base, distance from
        // the axis) with corners (0, 0), (0, 1) and (1, 0).
        const float t = p.z + 0.5f;
        const float rho = std::sqrt(p.x * p.x + p.y * p.y);
        if (t >= 0.0f && t <= 1.0f && rho <= 1.0f - t)
            return 0.0f;
        return std::min({SegmentDistance(t, rho, 0, 0, 0, 1), SegmentDistance(t, rho, 0, 1, 1, 0),
                         SegmentDistance(t, rho, 1, 0, 0, 0)});
    }
}

bool LightVolumeClearOfCamera(const Light& light, LightVolumeShape shape, const D3DXVECTOR3& eye, float nearReach)
{
    const D3DXMATRIX placement = LightVolumePlacement(light);
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    if (!D3DXMatrixInverse(&inverse, &determinant, &placement) || determinant == 0.0f)
        return false; // a flat volume: the inner faces, which need no bound
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &eye, &inverse);
    // Back in the world, a distance is at least the local one over the inverse's largest stretch,
    // which its Frobenius norm bounds (exact for any orientation and scale, a little short for a
    // plain turn and scale).
    float norm = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            norm += inverse.m[r][c] * inverse.m[r][c];
    const float distance = DistanceFromUnitVolume(local, shape) / std::sqrt(norm);
    // Twice the reach, for the rounding of the clipper's own sums.
    return distance > 2.0f * nearReach;
}
