// The mouse: dead zone, clamp, reads without the focus, and the GUI cursor.

#include "FakeDevices.h"
#include "InputFixture.h"

#include "Input/Mouse.h"

#include <gtest/gtest.h>

using Engine::nInput::Mouse;

// With a zone of 5 and a limit of 25, magnitudes up to and including 5 give 0, larger ones pass
// unchanged and those beyond 25 are cut to 25 with their sign kept. The zone is not subtracted: 6
// stays 6, not 1.
TEST(MouseFilter, SmallMotionIsNoneAndLargeMotionIsClamped)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {-1000, -25}, {-30, -25}, {-26, -25}, {-25, -25}, {-6, -6}, {-5, 0}, {0, 0},
        {5, 0}, {6, 6}, {25, 25}, {26, 25}, {30, 25}, {1000, 25},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Mouse::Filter(in, 5, 25), out) << in;
}

TEST(MouseRead, DeltasAreFilteredAndAFailedReadReportsNoMotion)
{
    TestSupport::InputWorld world;
    auto* directInput = new TestSupport::FakeDirectInput(world);
    {
        // The block ends the mouse before the test gives up its own reference to the interface.
        Mouse mouse(directInput, nullptr);
        ASSERT_NE(mouse.m_mouseDevice, nullptr);
        EXPECT_FALSE(mouse.m_setUp);
        mouse.SetUp();
        EXPECT_TRUE(mouse.m_setUp);

        // One move covers both bounds: -30 is clamped to -25, and 6 lies just outside the dead
        // zone.
        world.Move(-30, 6);
        mouse.Read();
        EXPECT_EQ(mouse.m_mouseState.lX, -25);
        EXPECT_EQ(mouse.m_mouseState.lY, 6);

        world.Move(40, -3);
        world.focused = false;
        mouse.Read();
        EXPECT_EQ(mouse.m_mouseState.lX, 0); // not the last motion again
        EXPECT_EQ(mouse.m_mouseState.lY, 0);

        // Back in front: the first read still fails and acquires, the next one reads again.
        world.focused = true;
        mouse.Read();
        EXPECT_EQ(mouse.m_mouseState.lX, 0);
        // -7 lies between the two bounds, so it must arrive unchanged.
        world.Move(-7, 0);
        mouse.Read();
        EXPECT_EQ(mouse.m_mouseState.lX, -7);
    }
    directInput->Release();
}

TEST(MouseRead, WithoutADeviceThereIsNoMotionButTheGuiCursorIsTaken)
{
    TestSupport::InputWorld world;
    // Makes device creation fail, which leaves m_mouseDevice null.
    world.mouseFails = true;
    auto* directInput = new TestSupport::FakeDirectInput(world);
    TestSupport::StubGui gui;
    gui.cursorX = 320, gui.cursorY = 240;
    Engine::g_userInterface = &gui;
    {
        Mouse mouse(directInput, nullptr);
        EXPECT_EQ(mouse.m_mouseDevice, nullptr);
        mouse.SetUp();
        mouse.Read();
        EXPECT_EQ(mouse.m_mouseState.lX, 0);
        EXPECT_EQ(mouse.m_cursorX, 320.0f);
        EXPECT_EQ(mouse.m_cursorY, 240.0f);
    }
    // The stub is local to this test, so the global must not keep pointing at it.
    Engine::g_userInterface = nullptr;
    directInput->Release();
}
