// The main menu: its music, Start, Credits, Settings, Help and the exit confirmation.

#include "GuiFixture.h"

#include "UI/MainMenuScreen.h"

#include <CEGUI/CEGUI.h>

namespace UITest
{
    using GUI::ScreenId;

    TEST_F(GuiTest, MainMenuShowsItsPictureAndStartsTheMusicOnce)
    {
        StartAtMainMenu();
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "MenuBG/full_image");
        EXPECT_FALSE(Visible("Root/Confirm"));
        ASSERT_EQ(services->musicLoaded.size(), 1u);
        EXPECT_EQ(services->musicLoaded[0], "Varno_GameTeamWIP1.mp3");
        ASSERT_EQ(services->played.size(), 1u);

        // Settings and back, Help and back: the music goes on.
        Click("Root/Settings");
        // The click alone does not change the screen; the next update does. Names are looked up in
        // the sheet on show, so Root/Settings/Return can be found only after this Frame.
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Settings));
        Click("Root/Settings/Return");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::MainMenu));
        Click("Root/Help");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Controls));
        Click("Root/Return");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::MainMenu));
        EXPECT_EQ(services->musicLoaded.size(), 1u);
        EXPECT_TRUE(services->unloaded.empty());
    }

    TEST_F(GuiTest, StartAfterTheLoadSendsTheRestartAndPlays)
    {
        StartAtMainMenu();
        services->levelFile = "Prototype.level";
        // Read while the menu still holds its music, to compare with the key that leaving the menu
        // unloads.
        const int musicKey = static_cast<GUI::MainMenuScreen*>(Screen(ScreenId::MainMenu))->MusicKey();
        Click("Root/Start");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Game));
        ASSERT_EQ(events.cleans.size(), 1u);
        EXPECT_EQ(events.cleans[0], (std::pair<std::string, int>{"Prototype.level", 0}));
        ASSERT_EQ(services->unloaded.size(), 1u);
        EXPECT_EQ(services->unloaded[0], musicKey);
        EXPECT_GE(services->stopAlls, 1);
        EXPECT_TRUE(WorldRunning()) << "the game screen starts the clock";
        EXPECT_FALSE(services->cursorFree);
        EXPECT_TRUE(services->recentre);
    }

    // The pending flag is set only after the menu is reached, so the opening load is not affected.
    // Play is entered all the same, but no clean event goes out, unlike in the test above.
    TEST_F(GuiTest, StartWhileALoadIsPendingSendsNoRestart)
    {
        StartAtMainMenu();
        services->loadPending = true;
        Click("Root/Start");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(events.cleans.empty());
    }

    // The Credits button passes through the game screen within one update, which makes Game the
    // previous screen. That detour starts the timer and the credits stop it again, hence two timer
    // events and a stopped world.
    TEST_F(GuiTest, CreditsRollOverAPausedWorldAndEndInPlay)
    {
        StartAtMainMenu();
        Click("Root/Credits");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Credits));
        EXPECT_EQ(manager->Previous(), Screen(ScreenId::Game));
        EXPECT_FALSE(WorldRunning());
        EXPECT_EQ(events.timerEvents, 2) << "started by the game screen, stopped again";
        EXPECT_EQ(services->unloaded.size(), 1u) << "the menu music is gone";
        EXPECT_TRUE(services->cursorFree);
        EXPECT_FALSE(services->recentre);

        // Return leads to the game screen and starts the clock. The pause window stays hidden
        // because the roll was not opened from it.
        Click("Root/Return");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(WorldRunning()) << "play begins";
        EXPECT_TRUE(events.cleans.empty()) << "with no restart request";
        EXPECT_FALSE(Visible("Root/Pause"));

        // Back at the menu later (from the win screen), the music starts again.
        manager->ChangeScreen(ScreenId::Win);
        // This Exit belongs to the win screen and goes to the main menu, with no confirmation in
        // between.
        Click("Root/Exit");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::MainMenu));
        // The first load was unloaded on the way to the credits, so the menu has to load its music
        // a second time.
        EXPECT_EQ(services->musicLoaded.size(), 2u);
    }

    TEST_F(GuiTest, ExitConfirmation)
    {
        StartAtMainMenu();
        Click("Root/Exit");
        Frame();
        EXPECT_TRUE(Visible("Root/Confirm"));
        for (const char* button : {"Root/Start", "Root/Help", "Root/Credits", "Root/Settings", "Root/Exit"})
            EXPECT_FALSE(Enabled(button)) << button;
        Click("Root/Start"); // disabled: nothing
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));

        // No and Yes act within the click itself, so their results are checked without a Frame,
        // while Exit needs an update before the confirmation shows.
        Click("Root/Confirm/No");
        EXPECT_FALSE(Visible("Root/Confirm"));
        for (const char* button : {"Root/Start", "Root/Help", "Root/Credits", "Root/Settings", "Root/Exit"})
            EXPECT_TRUE(Enabled(button)) << button;
        EXPECT_EQ(events.quitEvents, 0);

        Click("Root/Exit");
        Frame();
        Click("Root/Confirm/Yes");
        EXPECT_GE(events.quitEvents, 1);
        EXPECT_FALSE(Visible("Root/Confirm"));
    }
}
