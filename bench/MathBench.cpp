// The math the physics step runs per shape and the renderer per object and frame.
#include "Platform/Math.h"

#include <benchmark/benchmark.h>

namespace
{
    // One box's eight corners through its local rotation and the body's (the shape update).
    void CornerTransforms(benchmark::State& state)
    {
        D3DXMATRIX local, body;
        const D3DXVECTOR3 axis(0.3f, 1, 0.2f);
        D3DXMatrixRotationAxis(&local, &axis, 0.4f);
        D3DXMatrixRotationY(&body, 1.2f);
        D3DXVECTOR3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = D3DXVECTOR3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        const D3DXVECTOR3 offset(1, 2, 3);
        for (auto _ : state)
            for (const D3DXVECTOR3& c : corners)
            {
                D3DXVECTOR4 v;
                D3DXVec3Transform(&v, &c, &local);
                const D3DXVECTOR3 p = D3DXVECTOR3(v.x, v.y, v.z) + offset;
                D3DXVec3Transform(&v, &p, &body);
                benchmark::DoNotOptimize(v);
            }
    }
    BENCHMARK(CornerTransforms);

    // A body's matrix rebuild: normalise, quaternion to matrix, times scaling.
    void BodyMatrix(benchmark::State& state)
    {
        D3DXQUATERNION q(0.1f, 0.7f, 0.2f, 0.68f);
        D3DXMATRIX rotation, scaling, world;
        D3DXMatrixScaling(&scaling, 2, 2, 2);
        for (auto _ : state)
        {
            D3DXQuaternionNormalize(&q, &q);
            D3DXMatrixRotationQuaternion(&rotation, &q);
            D3DXMatrixMultiply(&world, &rotation, &scaling);
            benchmark::DoNotOptimize(world);
        }
    }
    BENCHMARK(BodyMatrix);

    // The renderer's per-object inverse-transpose and per-frame view-projection inverse.
    void Inverse(benchmark::State& state)
    {
        D3DXMATRIX view, projection, inverse;
        const D3DXVECTOR3 eye(10, 5, 20), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 25000.0f);
        const D3DXMATRIX viewProjection = view * projection;
        for (auto _ : state)
            benchmark::DoNotOptimize(D3DXMatrixInverse(&inverse, nullptr, &viewProjection));
    }
    BENCHMARK(Inverse);
}
