#pragma once
// Every pass of the deferred frame draws with pass 0 of the effect's current technique.

#include "Platform/D3DX.h"

#include <utility>

// Begin, BeginPass(0), the draw, EndPass, End.
template <class Draw>
void DrawPass(ID3DXEffect* fx, Draw&& draw)
{
    fx->Begin(nullptr, 0);
    fx->BeginPass(0);
    std::forward<Draw>(draw)();
    fx->EndPass();
    fx->End();
}
