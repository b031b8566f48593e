/*
 * Starts from the full desktop size and swaps in a smaller fixed size when the aspect ratio
 * matches a known shape exactly.
 */
#include "Engine/WindowPlacement.h"

namespace Engine
{
    WindowPlacement ChooseWindowPlacement(int desktopWidth, int desktopHeight)
    {
        const int w = desktopWidth, h = desktopHeight;
        WindowPlacement p;
        p.x = w / 4;
        p.y = h / 4;
        p.width = w;
        p.height = h;
        // The ratio below divides by the height, so a desktop without one keeps the values set so
        // far.
        if (h <= 0)
            return p;

        // Exact float equalities, float literals: 1024 / 768 in float equals 4.0f / 3.0f but not 4.0 / 3.0.
        const float a = static_cast<float>(w) / static_cast<float>(h);
        // 1600 × 1200 gives 800 × 600 at (400, 300); 800 × 600 itself fails the strict comparisons
        // and keeps its size.
        if (a == 4.0f / 3.0f && w > 800 && h > 600)
            p.width = 800, p.height = 600;
        else if (a == 16.0f / 9.0f && w > 1280 && h > 720)
            p.width = 1280, p.height = 720;
        else if (a == 1.25f && w > 1280 && h > 1024)
            p.width = 1280, p.height = 1024;
        else if (a == 1.5f && w > 1200 && h > 800)
            p.width = 1200, p.height = 800;
        return p;
    }
}
