#pragma once
// The vector steps shared by the behaviours that carry the player along a surface (the rail and
// the rideable wall).

#include "Engine/Utilities.h"

#include "Platform/Math.h"

namespace Logic
{
    // A dot product below this (2^-15) counts as pointing another way.
    inline constexpr float kSameSide = 3.0517578e-05f;

    // With the engine's fast normalisation, so slightly short of unit length.
    inline D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        Engine::Normalize(v, out);
        return out;
    }

    inline float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // The axis, or its opposite when the axis does not point along the (unit) way of travel.
    inline D3DXVECTOR3 AlongTravel(const D3DXVECTOR3& axis, const D3DXVECTOR3& travel)
    {
        return Dot(axis, travel) < kSameSide ? -axis : axis;
    }
}
