#pragma once
// Where the main window goes and how big it is, from the desktop's size.
//
// The aspect ratio is compared as a float against the common shapes: a 4:3 desktop larger than
// 800 × 600 gets 800 × 600, 16:9 larger than 1280 × 720 gets 1280 × 720, 5:4 larger than
// 1280 × 1024 gets 1280 × 1024, 3:2 larger than 1200 × 800 gets 1200 × 800; any other desktop (16:10,
// 1366 × 768, or a small one) gets its own size. The window's corner is at a quarter of the desktop.

namespace Engine
{
    struct WindowPlacement
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    WindowPlacement ChooseWindowPlacement(int desktopWidth, int desktopHeight);
}
