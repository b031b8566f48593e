/*
 * Checks the window position and size chosen for a range of desktop sizes. Known aspect ratios get
 * a fixed window size if the desktop is larger than it; otherwise the window takes the desktop's
 * size.
 */
#include "Engine/WindowPlacement.h"

#include <gtest/gtest.h>

namespace
{
    struct Case
    {
        int desktopWidth, desktopHeight;
        int x, y, width, height;
    };
}

TEST(WindowPlacement, SizeFollowsTheDesktopsAspectRatio)
{
    // The position is a quarter of the desktop, rounded down: 1366 / 4 gives 341. Ratios are
    // matched closely, so 1366 x 768 (about 1.779) does not count as 16:9 (about 1.778) and keeps
    // its size.
    const Case cases[] = {
        {1920, 1080, 480, 270, 1280, 720},   // 16:9
        {2560, 1440, 640, 360, 1280, 720},
        {1280, 720, 320, 180, 1280, 720},    // 16:9 but not larger than the window: its own size
        {1024, 768, 256, 192, 800, 600},     // 4:3: 1024 / 768 equals 4.0f / 3.0f only in float
        {1600, 1200, 400, 300, 800, 600},
        {800, 600, 200, 150, 800, 600},      // not larger than 800 × 600
        {1280, 1024, 320, 256, 1280, 1024},  // 5:4 needs a desktop larger than 1280 × 1024
        {1600, 1280, 400, 320, 1280, 1024},
        {1800, 1200, 450, 300, 1200, 800},   // 3:2
        {1366, 768, 341, 192, 1366, 768},    // not quite 16:9
        {1920, 1200, 480, 300, 1920, 1200},  // 16:10
        {1440, 900, 360, 225, 1440, 900},
        {640, 480, 160, 120, 640, 480},
    };
    for (const Case& c : cases)
    {
        const Engine::WindowPlacement p = Engine::ChooseWindowPlacement(c.desktopWidth, c.desktopHeight);
        SCOPED_TRACE(testing::Message() << c.desktopWidth << " x " << c.desktopHeight);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }
}

TEST(WindowPlacement, ADesktopWithoutHeightKeepsItsSize)
{
    // A height of zero gives no usable ratio, so no fixed size may be picked.
    const Engine::WindowPlacement p = Engine::ChooseWindowPlacement(800, 0);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 0);
}
