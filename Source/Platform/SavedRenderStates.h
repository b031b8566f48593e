#pragma once
// Render states a draw changes and leaves as it found them: Save reads them from the device,
// Restore writes them back in the same order.

#include "Platform/Direct3D.h"

#include <array>
#include <cstddef>

template <std::size_t N>
struct SavedRenderStates
{
    std::array<D3DRENDERSTATETYPE, N> states;
    std::array<DWORD, N> values{};

    void Save(IDirect3DDevice9* device)
    {
        for (std::size_t i = 0; i < N; ++i)
            device->GetRenderState(states[i], &values[i]);
    }
    void Restore(IDirect3DDevice9* device) const
    {
        for (std::size_t i = 0; i < N; ++i)
            device->SetRenderState(states[i], values[i]);
    }
};
