#pragma once
// Small vector and scalar helpers shared by physics, logic and graphics.
//
// Normalize and Length use a fast inverse square root (magic 0x5F375A86, one Newton step), not the
// library square root: results are slightly short of unit length (Normalize(1,0,0).x = 0.9983081),
// and the physics cases were tuned against exactly these values.

#include "Platform/Math.h"

namespace Engine
{
    float LengthSquared(const D3DXVECTOR3& v);
    void Normalize(const D3DXVECTOR3& in, D3DXVECTOR3& out); // in and out may be the same vector
    float Length(const D3DXVECTOR3& v);
    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    void SetIdentity(D3DXMATRIX& m);
    float Sqrt(float v);
    float Abs(float v);
    float Atan2(float y, float x);
}
