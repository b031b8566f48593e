// The two logo screens and the loading screen: the opening of the game up to the main menu.

#include "GuiFixture.h"

#include "UI/LoadingScreen.h"

#include <CEGUI/CEGUI.h>

namespace UITest
{
    using GUI::ScreenId;

    // Both logos are checked on either side of the limit: 9.9 s still shows the first and 0.1 s
    // more reaches 10, then 9.99 and 0.01 do the same for the second, whose time counts from its
    // own appearance.
    TEST_F(GuiTest, LogosLastTenSecondsEachThenTheLevelLoads)
    {
        Start();
        Frame(9.9f);
        EXPECT_TRUE(Showing(ScreenId::CorvaneLogo));
        Frame(0.1f);
        EXPECT_TRUE(Showing(ScreenId::TeamLogo));
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "TeamLogo/full_image");
        EXPECT_TRUE(services->loadsAsked.empty());

        Frame(9.99f);
        EXPECT_TRUE(Showing(ScreenId::TeamLogo));
        Frame(0.01f);
        EXPECT_TRUE(Showing(ScreenId::Loading));
        // The update that shows the loading screen also runs the load to its end, so nothing is
        // pending here, yet the menu waits for the next update.
        ASSERT_EQ(services->loadsAsked.size(), 1u);
        EXPECT_EQ(services->loadsAsked[0], "Prototype.level");
        EXPECT_FALSE(services->loadPending);
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
    }

    TEST_F(GuiTest, KeyOrMouseOnTheFirstLogoSkipsTheSecond)
    {
        // The framework has already run SetUp, so each pass tears that state down and builds a new
        // one. The last SetUp here is matched by the framework's own TearDown.
        for (bool byKey : {true, false})
        {
            SCOPED_TRACE(byKey ? "key" : "mouse button");
            TearDown();
            SetUp();
            Start();
            Frame(2.0f);
            if (byKey)
                manager->InjectKeyDown(0x1C); // Return
            else
                PressOnly("Root/Background");
            Frame();
            EXPECT_TRUE(Showing(ScreenId::Loading));
            EXPECT_EQ(manager->Previous(), Screen(ScreenId::CorvaneLogo)) << "the second logo was never shown";
            EXPECT_EQ(services->loadsAsked.size(), 1u);
        }
    }

    // Tries the key; the timed way is covered by the ten-second test above.
    TEST_F(GuiTest, SecondLogoLeadsToLoadingByTimeOrKey)
    {
        Start();
        Frame(10.0f);
        ASSERT_TRUE(Showing(ScreenId::TeamLogo));
        manager->InjectKeyDown(0x39);
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Loading));
    }

    // The key press and the elapsed ten seconds are met in one update, so Loading is entered twice
    // and becomes its own previous screen.
    TEST_F(GuiTest, PressInTheUpdateWhereTheSecondLogoRunsOutLoadsOnlyOnce)
    {
        Start();
        Frame(10.0f);
        ASSERT_TRUE(Showing(ScreenId::TeamLogo));
        manager->InjectKeyDown(0x39);
        Frame(10.0f); // both tests hold: the loading screen is shown twice
        EXPECT_TRUE(Showing(ScreenId::Loading));
        EXPECT_EQ(manager->Previous(), Screen(ScreenId::Loading));
        ASSERT_EQ(services->loadsAsked.size(), 2u);
        EXPECT_EQ(events.levelStates, 1) << "the second load finds no load pending";
    }

    // The letters and dots shown after a given number of loading-screen updates.
    TEST_F(GuiTest, LoadingAnimationSteps)
    {
        struct Case
        {
            int lines;
            int visibleCount;        // how many windows are visible, from the first
            bool dotsRestarted;      // only the first dot of the four visible
        };
        // A step comes at every tenth update, so 25 lines give 2 windows and 110 give 11. At 120
        // the four dots are hidden and one is shown again: 7 letters + 1 dot = 8.
        const Case cases[] = {
            {9, 0, false},   // no step yet
            {25, 2, false},  // L and O, shown at the 10th and 20th update
            {110, 11, false}, // every window
            {120, 8, true},  // the twelfth step hides the dots and shows the first again
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.lines);
            TearDown();
            SetUp();
            MakeManager();
            // Must be set before the key press below, because the whole load runs inside the
            // single Frame after it.
            services->levelLines = c.lines;
            manager->Initialize();
            manager->InjectKeyDown(0x39);
            Frame();
            ASSERT_TRUE(Showing(ScreenId::Loading));
            auto* loading = static_cast<GUI::LoadingScreen*>(Screen(ScreenId::Loading));
            ASSERT_EQ(loading->Windows().size(), 11u);
            int visible = 0;
            for (CEGUI::Window* window : loading->Windows())
                visible += window->isVisible() ? 1 : 0;
            EXPECT_EQ(visible, c.visibleCount);
            // Stops at 7 because the dots begin at that index and can be hidden again; with 2
            // visible, only indexes 0 and 1 are checked.
            for (int i = 0; i < visible && i < 7; ++i)
                EXPECT_TRUE(loading->Windows()[i]->isVisible()) << "letters stay, in order: " << i;
            if (c.dotsRestarted)
            {
                EXPECT_TRUE(loading->Windows()[7]->isVisible());
                EXPECT_FALSE(loading->Windows()[8]->isVisible());
            }
            EXPECT_TRUE(loading->Loaded());
            Frame();
            EXPECT_TRUE(Showing(ScreenId::MainMenu)) << "the first update after the load moves on";
        }
    }

    TEST_F(GuiTest, LoadingScreenShownAgainRebuildsAndMovesOn)
    {
        StartAtMainMenu();
        manager->ChangeScreen(ScreenId::Loading);
        // Still 11 and not 22: showing the screen again replaces its earlier windows.
        EXPECT_EQ(static_cast<GUI::LoadingScreen*>(Screen(ScreenId::Loading))->Windows().size(), 11u);
        EXPECT_EQ(events.levelStates, 1) << "no second load";
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
    }
}
