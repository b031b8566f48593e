// The settings screen: volumes at once, display mode and controls on Apply, Return.

#include "GuiFixture.h"

#include "UI/Options.h"

#include <CEGUI/CEGUI.h>

namespace Engine::nInput
{
    // Defined empty here so that the tests can make objects of it. Only their addresses matter, as
    // the identity of a control.
    class Control
    {
    };
}

namespace UITest
{
    using GUI::ScreenId;

    // Adds to the GUI fixture a way to open the settings screen and typed access to its widgets.
    // The casts are unchecked, so a path must name a widget of the type asked for.
    class SettingsTest : public GuiTest
    {
    protected:
        // The click only asks for the change; the update in Frame carries it out. A failed ASSERT
        // here ends this helper but not the test that called it. Tests that need their own service
        // values set them between the main menu and the click, so they do not use this helper.
        void OpenSettings()
        {
            StartAtMainMenu();
            Click("Root/Settings");
            Frame();
            ASSERT_TRUE(Showing(ScreenId::Settings));
        }
        GUI::SettingsScreen* Settings() const { return static_cast<GUI::SettingsScreen*>(Screen(ScreenId::Settings)); }
        float Progress(const std::string& bar) const
        {
            return static_cast<CEGUI::ProgressBar*>(Find("Root/Settings/Tabs/Tab 1/" + bar))->getProgress();
        }
        CEGUI::Combobox* List(const std::string& name) const { return static_cast<CEGUI::Combobox*>(Find(name)); }
        void ShowTab(int tab)
        {
            // Tabs are numbered from 1 in the window names but from 0 in the tab control, so
            // ShowTab(3) selects index 2.
            static_cast<CEGUI::TabControl*>(Find("Root/Settings/Tabs"))->setSelectedTabAtIndex(static_cast<size_t>(tab - 1));
        }

        // Two separate objects, so that a test can tell by address which control was made current.
        Engine::nInput::Control keyboard, pad;
    };

    TEST_F(SettingsTest, VolumeButtonsStepTheBarsAndTheVolumes)
    {
        StartAtMainMenu();
        // Set before the screen is opened, because the bars take their starting values then.
        // Master and music start 0.05 from an end of the range, so a single step overshoots it.
        services->master = 0.95f;
        services->music = 0.05f;
        services->effects = 0.5f;
        Click("Root/Settings");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Settings));
        EXPECT_FLOAT_EQ(Progress("MainVolume"), 0.95f);

        // No Frame follows the volume clicks: bar and volume change during the click itself,
        // unlike the display mode and controls, which wait for Apply and an update.
        Click("Root/Settings/Tabs/Tab 1/MainAdd");
        EXPECT_FLOAT_EQ(Progress("MainVolume"), 1.0f) << "the bar keeps within 0 to 1";
        ASSERT_EQ(services->masterSet.size(), 1u);
        // The comparison is an inequality because only the bar is kept in range; the value handed
        // to the service may lie beyond it.
        EXPECT_GE(services->masterSet[0], 1.0f) << "the audio engine clamps it to 1";

        Click("Root/Settings/Tabs/Tab 1/MusicSub");
        EXPECT_FLOAT_EQ(Progress("MusicVolume"), 0.0f);
        ASSERT_EQ(services->musicSet.size(), 1u);
        EXPECT_LE(services->musicSet[0], 0.0f);

        Click("Root/Settings/Tabs/Tab 1/FxAdd");
        ASSERT_EQ(services->effectsSet.size(), 1u);
        // One step is 0.1, taken from the starting 0.5.
        EXPECT_FLOAT_EQ(services->effectsSet[0], 0.6f);
        // The earlier lists have not grown, so each button set its own volume and no other.
        EXPECT_TRUE(services->masterSet.size() == 1 && services->musicSet.size() == 1);
    }

    TEST_F(SettingsTest, DisplayModeOfTheBackBufferIsPreselectedAndApplied)
    {
        StartAtMainMenu();
        // Two entries share the size 800 by 600 and differ only in rate, so size alone cannot pick
        // the right one.
        services->modes = {{640, 480, 60, 22}, {800, 600, 75, 22}, {800, 600, 60, 22}, {1024, 768, 60, 22}};
        services->fullScreen = false;
        Click("Root/Settings");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Settings));
        EXPECT_EQ(List("Root/Settings/Tabs/Tab 2/Resolutions")->getItemCount(), 3u) << "the desktop's 60 Hz modes only";
        ASSERT_TRUE(Settings()->SelectedMode());
        // The selected mode is an index into services->modes, not a position in the list. The 75
        // Hz entry is left out of the list, so 800x600 at 60 Hz is list item 1 but mode 2.
        EXPECT_EQ(*Settings()->SelectedMode(), 2u);

        Click("Root/Settings/Apply");
        Frame();
        // One resize is sent even though nothing was changed: Apply sends the selected mode
        // whether or not it differs from the present one.
        ASSERT_EQ(events.resizes.size(), 1u);
        EXPECT_EQ(events.resizes[0].m_width, 800u);
        EXPECT_EQ(events.resizes[0].m_height, 600u);
        EXPECT_FALSE(events.resizes[0].m_fullScreen);
        EXPECT_TRUE(Showing(ScreenId::Settings)) << "Apply stays on the screen";

        // Choosing another mode and ticking full screen.
        CEGUI::Combobox* list = List("Root/Settings/Tabs/Tab 2/Resolutions");
        ShowTab(2);
        // List item 2 is 1024x768, which is entry 3 of the modes because the 75 Hz entry has no
        // item.
        list->setItemSelectState(list->getListboxItemFromIndex(2), true);
        static_cast<CEGUI::ToggleButton*>(Find("Root/Settings/Tabs/Tab 2/FullScreen"))->setSelected(true);
        Click("Root/Settings/Apply");
        Frame();
        ASSERT_EQ(events.resizes.size(), 2u);
        EXPECT_EQ(events.resizes[1].m_width, 1024u);
        EXPECT_TRUE(events.resizes[1].m_fullScreen);
    }

    // Tests the filter on its own, without a GUI. A mode is listed if it has a size and its rate
    // is either the desktop's or 0.
    TEST(DisplayModeList, ModesAtTheDesktopsRateAndThoseThatReportNone)
    {
        struct Case
        {
            GUI::DisplayMode mode;
            unsigned int desktopRate;
            bool listed;
        };
        // The last case would pass on its rate alone, since 0 counts as not reported; its zero
        // size is what keeps it out.
        const Case cases[] = {
            {{1920, 1080, 60, 22}, 60, true},
            {{1920, 1080, 75, 22}, 60, false},  // another rate of the same display
            {{1920, 1080, 0, 22}, 60, true},    // no rate reported: the desktop's
            {{1920, 1080, 0, 22}, 0, true},     // a virtual display: no rates at all
            {{2560, 1440, 144, 22}, 144, true}, // not only 60 Hz displays
            {{1280, 720, 59, 22}, 59, true},
            {{0, 0, 0, 0}, 60, false},          // a mode that could not be read
        };
        for (const Case& c : cases)
            EXPECT_EQ(GUI::ListsMode(c.mode, c.desktopRate), c.listed)
                << c.mode.m_width << "x" << c.mode.m_height << " at " << c.mode.m_refreshRate << " Hz, desktop at "
                << c.desktopRate << " Hz";
    }

    // A virtual display (Xvfb) reports its one mode at 0 Hz, the desktop's too: the list is not empty,
    // and the mode of the display's size is preselected.
    TEST_F(SettingsTest, ADisplayWithoutRefreshRatesStillListsItsModes)
    {
        StartAtMainMenu();
        // The second entry's rate of 0 equals the desktop's, so only its missing size can leave it
        // out of the list. One item is therefore expected, not two.
        services->modes = {{800, 600, 0, 22}, {0, 0, 0, 0}};
        services->desktopRate = 0;
        Click("Root/Settings");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Settings));
        EXPECT_EQ(List("Root/Settings/Tabs/Tab 2/Resolutions")->getItemCount(), 1u);
        ASSERT_TRUE(Settings()->SelectedMode());
        EXPECT_EQ(*Settings()->SelectedMode(), 0u);
    }

    TEST_F(SettingsTest, WithoutAListedModeApplyKeepsTheDisplaySize)
    {
        StartAtMainMenu();
        // The display is 800 by 600 and the only mode is 1024 by 768. The list has an item but
        // none fits the display, so nothing is preselected and Apply has to fall back on the
        // present size.
        services->modes = {{1024, 768, 60, 22}};
        Click("Root/Settings");
        Frame();
        EXPECT_FALSE(Settings()->SelectedMode());
        Click("Root/Settings/Apply");
        Frame();
        ASSERT_EQ(events.resizes.size(), 1u);
        EXPECT_EQ(events.resizes[0].m_width, 800u);
        EXPECT_EQ(events.resizes[0].m_height, 600u);
    }

    TEST_F(SettingsTest, UnappliedInversionIsUndoneByTheRebuild)
    {
        OpenSettings();
        auto* inversion = static_cast<CEGUI::ToggleButton*>(Find("Root/Settings/Tabs/Tab 3/Inversion"));
        inversion->setSelected(true);
        EXPECT_TRUE(Settings()->InvertTicked());
        // Runs 29 updates, one short of the rebuild. The Frame inside OpenSettings brings the
        // screen in and does not count towards the 30.
        for (int i = 1; i < 30; ++i)
            Frame();
        EXPECT_TRUE(inversion->isSelected());
        Frame(); // the 30th update since Load rebuilds the tab
        // The rebuild sets the box from the stored setting, which is still false because Apply was
        // not clicked.
        EXPECT_FALSE(inversion->isSelected());
        EXPECT_FALSE(services->invertLook);

        // The widget pointer from before the rebuild is used again: the tab's widgets are
        // refilled, not replaced. Only one update follows, so the next rebuild cannot undo this
        // tick before Apply reads it.
        inversion->setSelected(true);
        Click("Root/Settings/Apply");
        Frame();
        EXPECT_TRUE(services->invertLook);
    }

    TEST_F(SettingsTest, NewPadAppearsAndTheChosenControlBecomesCurrent)
    {
        StartAtMainMenu();
        services->controls = {{"Keyboard", &keyboard}};
        Click("Root/Settings");
        Frame();
        CEGUI::Combobox* list = List("Root/Settings/Tabs/Tab 3/Controls");
        EXPECT_EQ(list->getItemCount(), 1u);
        EXPECT_EQ(list->getSelectedItem(), nullptr) << "no item is preselected";
        // Taken after the screen has opened, so that a refresh made while opening does not count.
        const int refreshes = services->refreshes;

        // The pad is put first, which moves the keyboard to index 1 and shows that the list
        // follows the order of the services' controls.
        services->controls = {{"Controller 1", &pad}, {"Keyboard", &keyboard}};
        // Thirty updates reach the rebuild exactly once, hence the one extra refresh expected
        // below.
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(services->refreshes, refreshes + 1);
        ASSERT_EQ(list->getItemCount(), 2u);
        EXPECT_EQ(list->getListboxItemFromIndex(0)->getText(), "Controller 1");

        ShowTab(3);
        list->setItemSelectState(list->getListboxItemFromIndex(0), true);
        Click("Root/Settings/Apply");
        Frame();
        EXPECT_EQ(services->current, &pad);

        // A chosen control that was removed since is not made current.
        services->current = &keyboard;
        // Only one update has passed since the rebuild, so the list still shows the pad as chosen.
        // Apply has to look the choice up among the controls present now instead of using the
        // pointer kept with the item.
        services->controls = {{"Keyboard", &keyboard}};
        Click("Root/Settings/Apply");
        Frame();
        EXPECT_EQ(services->current, &keyboard);
    }

    TEST_F(SettingsTest, ReturnAndApplyInOneUpdateOnlyReturns)
    {
        OpenSettings();
        // Both clicks land before a single update, with Apply first. Return wins whatever the
        // order of the clicks, and the resize that Apply would have sent is dropped.
        Click("Root/Settings/Apply");
        Click("Root/Settings/Return");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
        EXPECT_TRUE(events.resizes.empty());
    }
}
