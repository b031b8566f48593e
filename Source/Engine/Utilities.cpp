/*
 * Vector and scalar helpers. Normalize and Length share one approximate inverse square root and so
 * its small error, while Sqrt calls the library.
 */
#include "Engine/Utilities.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Engine
{
    namespace
    {
        // s = |v|^2 and its approximate inverse square root.
        float InverseSqrt(float s)
        {
            int32_t bits;
            std::memcpy(&bits, &s, sizeof bits);
            // The shift halves the float's exponent and the subtraction negates it, a first guess
            // at the power -1/2. For s = 1, 0x3F800000 becomes 0x3F775A86, about 0.966.
            bits = 0x5F375A86 - (bits >> 1);
            float y;
            std::memcpy(&y, &bits, sizeof y);
            const float half = 0.5f * s;
            // The Newton step brings that 0.966 to about 0.998.
            y = y * (1.5f - half * y * y);
            return y;
        }
    }

    float LengthSquared(const D3DXVECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

    void Normalize(const D3DXVECTOR3& in, D3DXVECTOR3& out)
    {
        // The zero vector gives a huge reciprocal times zeros: zero, never NaN.
        const float y = InverseSqrt(LengthSquared(in));
        out = D3DXVECTOR3(in.x * y, in.y * y, in.z * y);
    }

    float Length(const D3DXVECTOR3& v)
    {
        const float s = LengthSquared(v);
        // s times 1/sqrt(s) is sqrt(s); a zero vector gives 0 because the reciprocal stays finite.
        return s * InverseSqrt(s);
    }

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    void SetIdentity(D3DXMATRIX& m) { D3DXMatrixIdentity(&m); }

    float Sqrt(float v) { return std::sqrt(v); }
    float Abs(float v) { return std::fabs(v); }
    float Atan2(float y, float x) { return std::atan2(y, x); }
}
