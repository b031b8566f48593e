#pragma once
// The few vector, quaternion and matrix operations physics uses, spelled as functions.
//
// Plain component arithmetic lives here; rotations and transforms go straight to the shared D3DX
// math (row vectors, QuaternionMultiply(a, b) = rotation a then b). Everything is single precision,
// evaluated in the order written, so results are the same bits on every build.

#include "Platform/Math.h"

#include <cstdint>
#include <cstring>

namespace Physics
{
    // Whether two values of float fields hold the same bits (so -0 differs from 0, and a NaN
    // equals itself): what decides that a computation from them would give the same result.
    template <class T>
    inline bool SameBits(const T& a, const T& b)
    {
        static_assert(sizeof(T) % sizeof(uint32_t) == 0);
        uint32_t x[sizeof(T) / sizeof(uint32_t)], y[sizeof(T) / sizeof(uint32_t)];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        uint32_t differ = 0;
        for (size_t i = 0; i < sizeof(T) / sizeof(uint32_t); ++i)
            differ |= x[i] ^ y[i];
        return differ == 0;
    }

    inline D3DXVECTOR3 Add(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    inline D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    inline D3DXVECTOR3 Scale(const D3DXVECTOR3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    inline D3DXVECTOR3 Negate(const D3DXVECTOR3& v) { return {-v.x, -v.y, -v.z}; }
    inline D3DXVECTOR3 MulComponents(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    inline float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The same operations in the same order as Engine::Cross, inline for the separating-axis loops.
    inline D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    // (v, 1) * m, the w dropped.
    inline D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& v, const D3DXMATRIX& m)
    {
        D3DXVECTOR4 out;
        D3DXVec3Transform(&out, &v, &m);
        return {out.x, out.y, out.z};
    }

    inline D3DXQUATERNION RotationAbout(const D3DXVECTOR3& axis, float angle)
    {
        D3DXQUATERNION q;
        D3DXQuaternionRotationAxis(&q, &axis, angle);
        return q;
    }

    // Rotation a, then rotation b.
    inline D3DXQUATERNION Then(const D3DXQUATERNION& a, const D3DXQUATERNION& b)
    {
        D3DXQUATERNION q;
        D3DXQuaternionMultiply(&q, &a, &b);
        return q;
    }

    inline D3DXQUATERNION Normalized(const D3DXQUATERNION& q)
    {
        D3DXQUATERNION out;
        D3DXQuaternionNormalize(&out, &q);
        return out;
    }

    inline D3DXMATRIX RotationMatrix(const D3DXQUATERNION& q)
    {
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &q);
        return m;
    }

    inline D3DXMATRIX IdentityMatrix()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }
}
