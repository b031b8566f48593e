#pragma once
// Vector, matrix and quaternion types shaped like D3DX 9's, with D3DX semantics.
//
// Row vectors: a point transforms as v * M, translation sits in row 4 (_41, _42, _43), and
// M1 * M2 applies M1 first. Quaternions are (x, y, z, w); QuaternionMultiply(a, b) is
// "rotation a, then rotation b". View and projection helpers are right-handed with clip z in [0, 1].
// Everything is single precision; results are pinned by tests to the last bits.

#include <cstdint>

struct D3DXVECTOR2
{
    float x = 0, y = 0;
    D3DXVECTOR2() = default;
    constexpr D3DXVECTOR2(float ax, float ay) : x(ax), y(ay) {}
};

struct D3DXVECTOR3
{
    float x = 0, y = 0, z = 0;
    D3DXVECTOR3() = default;
    constexpr D3DXVECTOR3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct D3DXVECTOR4
{
    float x = 0, y = 0, z = 0, w = 0;
    D3DXVECTOR4() = default;
    constexpr D3DXVECTOR4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct D3DXQUATERNION
{
    float x = 0, y = 0, z = 0, w = 1;
    D3DXQUATERNION() = default;
    constexpr D3DXQUATERNION(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct D3DXMATRIX
{
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
    D3DXMATRIX() : m{} {}
};
