#pragma once
// The program's own pictures, made in code and built into the executable: the splash bitmap
// (resource 102: 800 × 600, 32 bits per pixel) and the window icon (resource 103).

#include "Platform/Picture.h"

namespace Engine
{
    inline constexpr int kSplashBitmapId = 102;
    inline constexpr int kIconId = 103;
    inline constexpr int kSplashWidth = 800;
    inline constexpr int kSplashHeight = 600;

    Platform::Picture MakeSplashBitmap(); // opaque, 800 × 600
    Platform::Picture MakeIcon();         // 64 × 64 with a transparent background
}
