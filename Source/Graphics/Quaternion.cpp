/*
 * Plain component arithmetic for blending two rotations and expanding one into a matrix; neither
 * routine normalises its input.
 */
#include "Graphics/Quaternion.h"

D3DXQUATERNION QuaternionBlend(const D3DXQUATERNION& q0, const D3DXQUATERNION& q1, float s)
{
    const float dot = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    const float w0 = 1.0f - s;
    // For q0 = (0, 0, 0, 1), q1 = (0, 0, 0, -1) and s = 0.5, the flip gives w = 1; without it the
    // blend would vanish.
    const float w1 = dot < 0.0f ? -s : s;
    return D3DXQUATERNION(q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1,
                          q0.w * w0 + q1.w * w1);
}

void QuaternionToMatrix(const D3DXQUATERNION& q, D3DXMATRIX& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Assumes unit length.
    out._11 = 1.0f - 2.0f * (y * y + z * z);
    out._12 = 2.0f * (x * y + z * w);
    out._13 = 2.0f * (x * z - y * w);
    out._21 = 2.0f * (x * y - z * w);
    out._22 = 1.0f - 2.0f * (x * x + z * z);
    out._23 = 2.0f * (y * z + x * w);
    out._31 = 2.0f * (x * z + y * w);
    out._32 = 2.0f * (y * z - x * w);
    out._33 = 1.0f - 2.0f * (x * x + y * y);
    out._14 = out._24 = out._34 = 0.0f;
    out._41 = out._42 = out._43 = 0.0f;
    out._44 = 1.0f;
}
