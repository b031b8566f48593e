// The credits roll and the win and lose screens.

#include "GuiFixture.h"

#include "UI/CreditsScreen.h"

#include <CEGUI/CEGUI.h>

#include <cmath>

namespace UITest
{
    using GUI::ScreenId;

    // A step lifts the lines by 2 pixels, so the last one needs 1830 / 2 = 915 steps to reach 0,
    // and one more update notices this and returns.
    TEST_F(GuiTest, CreditsRiseUntilTheLastLineLeavesThenReturn)
    {
        StartPlaying();
        Engine::Send<Engine::PauseEvent>();
        Click("Root/Pause/Credits");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Credits));
        auto* credits = static_cast<GUI::CreditsScreen*>(Screen(ScreenId::Credits));
        ASSERT_FALSE(credits->Lines().empty());
        EXPECT_FLOAT_EQ(credits->Lines().back().m_y, 1830.0f) << "600 pixels high: the last line starts at 1830";
        EXPECT_FLOAT_EQ(credits->Lines().front().m_x, 10.0f);
        EXPECT_EQ(services->camerasMade.size(), 1u);

        // Steps of exactly 0.05 s: 915 steps lift the last line to 0.
        int steps = 0;
        // The limit of 2000 keeps the test from hanging if the roll never returns; the step count
        // below would then fail.
        while (Showing(ScreenId::Credits) && steps < 2000)
        {
            Frame(0.05f);
            ++steps;
        }
        EXPECT_EQ(steps, 916) << "915 scroll steps and the update that returns";
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(Visible("Root/Pause")) << "opened from the pause menu, the pause menu is back";
        EXPECT_FALSE(WorldRunning());
        ASSERT_EQ(services->camerasRemoved.size(), 1u);
        EXPECT_EQ(services->camerasRemoved[0], services->camerasMade[0]);
    }

    // Time gathers to 0.06 s before a step is taken, and the excess over 0.05 is dropped. Ten
    // frames of 0.02 s therefore step at frames 3, 6 and 9, which is 3 x 2 = 6 pixels; carrying
    // the excess over would give a fourth step.
    TEST_F(GuiTest, CreditsScrollNoFasterThanFortyPixelsASecond)
    {
        StartAtMainMenu();
        manager->ChangeScreen(ScreenId::Game);
        manager->ChangeScreen(ScreenId::Credits);
        auto* credits = static_cast<GUI::CreditsScreen*>(Screen(ScreenId::Credits));
        const float start = credits->Lines().front().m_y;
        Frame(0.0f); // the clock's first Tick measures from the Load
        for (int i = 0; i < 10; ++i)
            Frame(0.02f); // a step only once 0.05 s gathered
        EXPECT_FLOAT_EQ(start - credits->Lines().front().m_y, 6.0f) << "0.2 s in 0.02 s frames gives 3 steps";
    }

    // Views change by update count, not by time, so tiny frames are enough and the roll stays far
    // from its end. One view at Load plus one per 200 updates makes 1 + 7 = 8, and the last two
    // repeat the first two because the tour wraps after six.
    TEST_F(GuiTest, CreditsCameraToursTheSixViewsInOrder)
    {
        StartAtMainMenu();
        manager->ChangeScreen(ScreenId::Game);
        manager->ChangeScreen(ScreenId::Credits);
        ASSERT_EQ(services->views.size(), 1u);
        EXPECT_FLOAT_EQ(services->views[0].x, -351.0f);
        for (int frame = 1; frame <= 1400; ++frame)
            Frame(0.001f);
        ASSERT_EQ(services->views.size(), 8u) << "at Load and at frames 200, 400, ... 1400";
        const float xs[] = {-351.0f, -2047.21f, -1284.0f, -1194.0f, -1305.0f, 945.0f, -351.0f, -2047.21f};
        for (size_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(services->views[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(services->views[5].pitch, -0.16f);
    }

    TEST_F(GuiTest, CreditsReturnClickedOnAViewFrameReturnsAtOnce)
    {
        StartAtMainMenu();
        manager->ChangeScreen(ScreenId::Game);
        manager->ChangeScreen(ScreenId::Credits);
        // Stops after 199 updates, so that the Frame after the click is the one in which the
        // second view would be due.
        for (int frame = 1; frame < 200; ++frame)
            Frame(0.001f);
        const size_t views = services->views.size();
        Click("Root/Return");
        Frame(0.001f); // the 200th update
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_EQ(services->views.size(), views) << "no view applied in the update that returns";
    }

    TEST_F(GuiTest, WinScreenPausesTheWorldAndRestartsTheLevel)
    {
        StartPlaying();
        services->levelFile = "Prototype.level";
        ASSERT_TRUE(WorldRunning());
        // Sounds may have been stopped on the way into play, so the count is compared with its
        // value here.
        const int stops = services->stopAlls;
        manager->ChangeScreen(manager->ScreenIndex(ScreenId::Win));
        EXPECT_FALSE(WorldRunning());
        EXPECT_EQ(services->stopAlls, stops + 1);
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "Win/full_image");
        EXPECT_TRUE(services->cursorFree);

        // Start on the main menu can send a clean event too, so the log is emptied to leave just
        // the one from the restart button.
        events.cleans.clear();
        PressOnly("Root/Reestart"); // the button going down is enough
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(WorldRunning());
        ASSERT_EQ(events.cleans.size(), 1u);
        EXPECT_EQ(events.cleans[0].first, "Prototype.level");
        EXPECT_FALSE(CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().isVisible());
    }

    // The lose screen stops the world and, unlike the restart button, the way to the menu does not
    // start it again.
    TEST_F(GuiTest, LoseScreenExitShowsTheMenuWithTheWorldStopped)
    {
        StartPlaying();
        manager->ChangeScreen(ScreenId::Lose);
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "Lose/full_image");
        PressOnly("Root/Exit");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
        EXPECT_FALSE(WorldRunning());

        // Shown again, the picture is made anew (Unload destroyed it).
        manager->ChangeScreen(ScreenId::Lose);
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "Lose/full_image");
    }
}
