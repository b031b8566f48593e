// The screen manager's table of screens and its change and return rules.

#include "GuiFixture.h"

#include <CEGUI/CEGUI.h>

namespace UITest
{
    using GUI::ScreenId;

    // Holds the id-to-index table to a fixed list. MakeManager is used rather than Start because
    // the table has to be read once before Initialize fills it.
    TEST_F(GuiTest, ScreenIndexTableAfterInitialize)
    {
        MakeManager();
        EXPECT_EQ(manager->ScreenIndex(ScreenId::Win), -1) << "every entry is -1 until Initialize";
        manager->Initialize();
        // Read by screen id: the screen with id 1 sits at index 6 of the manager's list, the one
        // with id 2 at index 1. The ten values are 0 to 9 with none repeated, so no two ids share
        // a screen.
        const int expected[GUI::kScreenCount] = {0, 6, 1, 2, 7, 5, 3, 4, 8, 9};
        for (int id = 0; id < GUI::kScreenCount; ++id)
            EXPECT_EQ(manager->ScreenIndex(static_cast<ScreenId>(id)), expected[id]) << "screen id " << id;
    }

    TEST_F(GuiTest, FirstChangeShowsTheSchoolLogoAndLeavesNoPrevious)
    {
        Start();
        EXPECT_TRUE(Showing(ScreenId::CorvaneLogo));
        EXPECT_EQ(manager->Previous(), nullptr);
        EXPECT_TRUE(Visible("Root/Background"));
        EXPECT_EQ(Find("Root/Background")->getProperty("Image"), "CorvaneLogo/full_image");
    }

    TEST_F(GuiTest, ChangeToMinusOneChangesNothing)
    {
        StartAtMainMenu();
        GUI::UIScreen* current = manager->Current();
        GUI::UIScreen* previous = manager->Previous();
        // -1 is also what ScreenIndex gives for an id without an entry, so such an id ends up
        // here. A refused change has to leave both pointers alone, or a later return would go to
        // the wrong screen.
        manager->ChangeScreen(-1);
        EXPECT_EQ(manager->Current(), current);
        EXPECT_EQ(manager->Previous(), previous);
        // An index past the list is refused the same way.
        manager->ChangeScreen(GUI::kScreenCount);
        EXPECT_EQ(manager->Current(), current);
    }

    TEST_F(GuiTest, ChangeAndReturnRules)
    {
        StartAtMainMenu();
        manager->ChangeScreen(ScreenId::Game);
        manager->ChangeScreen(ScreenId::Credits);
        EXPECT_EQ(manager->Previous(), Screen(ScreenId::Game)) << "the credits return to the game screen";

        // A return is itself a change: the screen being left becomes the new previous, so current
        // and previous swap from Credits and Game to Game and Credits.
        manager->ReturnToPrevious();
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_EQ(manager->Previous(), Screen(ScreenId::Credits));
        manager->ReturnToPrevious();
        EXPECT_TRUE(Showing(ScreenId::Credits)) << "two returns in a row show the first of the two again";

        manager->ChangeScreen(ScreenId::Controls);
        // Changing to the screen already shown is not skipped. It goes through the whole change,
        // which is why previous ends up the same as current.
        manager->ChangeScreen(ScreenId::Controls);
        EXPECT_TRUE(Showing(ScreenId::Controls));
        EXPECT_EQ(manager->Previous(), Screen(ScreenId::Controls)) << "a screen changed to again is its own previous";
        EXPECT_TRUE(Visible("Root/Controls")) << "and it was loaded again";
    }

    TEST_F(GuiTest, RenderUIDrawsOnlyInsideASceneThatBegan)
    {
        StartAtMainMenu();
        // With sceneOk false the begin call is still counted but fails, so no end may follow it.
        // The counts run on through the test: one begin and no end, then one end after the second,
        // successful draw.
        services->sceneOk = false;
        manager->RenderUI();
        EXPECT_EQ(services->scenesBegun, 1);
        EXPECT_EQ(services->scenesEnded, 0);
        services->sceneOk = true;
        manager->RenderUI();
        EXPECT_EQ(services->scenesEnded, 1);
    }

    TEST_F(GuiTest, ShutdownUnloadsTheCurrentScreen)
    {
        StartAtMainMenu();
        manager->Shutdown();
        EXPECT_EQ(CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow(), nullptr);
    }

    TEST_F(GuiTest, InputReachesTheGuiAndTheCursorReadsBack)
    {
        Start();
        manager->InjectMousePosition(123.0f, 45.0f);
        float x = 0, y = 0;
        manager->GetMouseCursor(x, y);
        EXPECT_FLOAT_EQ(x, 123.0f);
        EXPECT_FLOAT_EQ(y, 45.0f);
    }
}
