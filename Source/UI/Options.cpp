/*
 * Lets the player change volumes, display mode and input settings through GUI events and two
 * polled button flags. The event handlers are free functions that find their target through user
 * data: a VolumeControl, a bool or the screen itself, all of which must outlive the windows. Load
 * builds the layout, wires the volume buttons and then fills the other two tabs from
 * IGameServices. Ticks and selections are only stored in members until Update sees m_applyClicked
 * and calls Apply.
 */
#include "UI/Options.h"

#include "UI/ClickHandlers.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

namespace GUI
{
    namespace
    {
        constexpr int kControlsRebuildPeriod = 30; // updates
        constexpr float kVolumeStep = 0.1f;
        constexpr const char* kTab1 = "Root/Settings/Tabs/Tab 1/";
        constexpr const char* kSelectionBrush = "TaharezLook/TextSelectionBrush";
        // The GUI library names a check box's change "SelectStateChanged".
        const char* const kCheckStateChanged = CEGUI::ToggleButton::EventSelectStateChanged.c_str();

        // Valid only for events whose arguments are WindowEventArgs, since the static cast does
        // not check.
        CEGUI::Window* EventWindow(const CEGUI::EventArgs& args)
        {
            return static_cast<const CEGUI::WindowEventArgs&>(args).window;
        }

        // Reads the VolumeControl from the button's user data, moves its bar and passes the new
        // value to the matching service call. A missing button, control or bar ends the call with
        // no change.
        void StepVolume(const CEGUI::EventArgs& args, float step)
        {
            CEGUI::Window* button = EventWindow(args);
            auto* control = button ? static_cast<VolumeControl*>(button->getUserData()) : nullptr;
            auto* bar = control ? dynamic_cast<CEGUI::ProgressBar*>(control->m_bar) : nullptr;
            if (!bar)
                return;
            // The bar itself holds the current volume. From 0.5 a plus click gives 0.6 and a minus
            // click 0.4, and the same number goes to the bar and to the service.
            const float p = bar->getProgress() + step;
            bar->setProgress(p);
            if (!control->m_services)
                return;
            switch (control->m_kind)
            {
            case VolumeControl::Master: control->m_services->SetMasterVolume(p); break;
            case VolumeControl::Effects: control->m_services->SetEffectsVolume(p); break;
            case VolumeControl::Music: control->m_services->SetMusicVolume(p); break;
            default: break;
            }
        }
    }

    bool OnVolumeUp(const CEGUI::EventArgs& args)
    {
        StepVolume(args, kVolumeStep);
        return true;
    }

    bool OnVolumeDown(const CEGUI::EventArgs& args)
    {
        StepVolume(args, -kVolumeStep);
        return true;
    }

    // The item carries the screen as user data and its index into m_displayModes as ID. The row
    // number would not do, because modes that ListsMode rejects get no row: if modes 0 and 1 are
    // rejected, the first row has ID 2.
    bool OnResolutionSelected(const CEGUI::EventArgs& args)
    {
        auto* list = dynamic_cast<CEGUI::Combobox*>(EventWindow(args));
        CEGUI::ListboxItem* item = list ? list->getSelectedItem() : nullptr;
        if (item)
            if (auto* screen = static_cast<SettingsScreen*>(item->getUserData()))
                screen->SelectMode(item->getID());
        return true;
    }

    // Here the list carries the screen and each item carries its control, the other way round from
    // the resolution list, where the item carries the screen.
    bool OnControlSelected(const CEGUI::EventArgs& args)
    {
        auto* list = dynamic_cast<CEGUI::Combobox*>(EventWindow(args));
        CEGUI::ListboxItem* item = list ? list->getSelectedItem() : nullptr;
        if (item)
            if (auto* screen = static_cast<SettingsScreen*>(list->getUserData()))
                screen->ChooseControl(static_cast<Engine::nInput::Control*>(item->getUserData()));
        return true;
    }

    // Copies the tick into the bool whose address is the box's user data, so one handler serves
    // both check boxes.
    bool OnCheckStateChanged(const CEGUI::EventArgs& args)
    {
        auto* box = dynamic_cast<CEGUI::ToggleButton*>(EventWindow(args));
        if (box)
            if (auto* flag = static_cast<bool*>(box->getUserData()))
                *flag = box->isSelected();
        return true;
    }

    void SettingsScreen::Load()
    {
        IGameServices& services = m_manager->Services();
        m_updateCount = 0;
        // A click left over from the last showing would otherwise close the screen in its first
        // Update.
        m_returnClicked = false;
        m_applyClicked = false;
        ShowCursor();
        m_displayModes.clear();
        // The bars are filled in below, once the layout exists. The buttons keep pointers to these
        // members, so they are reassigned in place and not replaced by new objects.
        m_masterControl = VolumeControl{nullptr, VolumeControl::Master, &services};
        m_musicControl = VolumeControl{nullptr, VolumeControl::Music, &services};
        m_effectsControl = VolumeControl{nullptr, VolumeControl::Effects, &services};

        m_root = LoadLayout("Settings.layout");
        SwitchOffRollUp(Child(m_root, "Root/Settings"));
        auto* tabs = dynamic_cast<CEGUI::TabControl*>(Child(m_root, "Root/Settings/Tabs"));
        // Thrown as a CEGUI exception so that the handlers in UIManager, which catch only that
        // type, report it.
        if (!tabs)
            CEGUI_THROW(CEGUI::InvalidRequestException("'Root/Settings/Tabs' is not a tab control"));
        CEGUI::Window* firstTab = Child(m_root, "Root/Settings/Tabs/Tab 1");
        tabs->setSelectedTab(firstTab->getName());
        firstTab->moveToBack();

        struct Bar
        {
            const char* bar;
            const char* add;
            const char* sub;
            VolumeControl* control;
            float volume;
        };
        const Bar bars[] = {
            {"FxVolume", "FxAdd", "FxSub", &m_effectsControl, services.GetEffectsVolume()},
            {"MusicVolume", "MusicAdd", "MusicSub", &m_musicControl, services.GetMusicVolume()},
            {"MainVolume", "MainAdd", "MainSub", &m_masterControl, services.GetMasterVolume()},
        };
        const std::string tab1 = kTab1;
        for (const Bar& entry : bars)
        {
            CEGUI::ProgressBar* bar = WidgetAs<CEGUI::ProgressBar>(Child(m_root, tab1 + entry.bar), "a progress bar");
            bar->moveToFront();
            bar->setProgress(entry.volume);
            entry.control->m_bar = bar;
            CEGUI::Window* add = Child(m_root, tab1 + entry.add);
            CEGUI::Window* sub = Child(m_root, tab1 + entry.sub);
            add->moveToFront();
            sub->moveToFront();
            add->setUserData(entry.control);
            sub->setUserData(entry.control);
            add->subscribeEvent("Clicked", CEGUI::Event::Subscriber(&OnVolumeUp));
            sub->subscribeEvent("Clicked", CEGUI::Event::Subscriber(&OnVolumeDown));
        }

        for (auto [name, flag] : {std::pair{"Root/Settings/Return", &m_returnClicked},
                                  std::pair{"Root/Settings/Apply", &m_applyClicked}})
        {
            CEGUI::Window* button = Child(m_root, name);
            button->moveToFront();
            button->setAlwaysOnTop(true);
            SubscribeButton(button, flag);
        }

        // The sheet is set before the other tabs are filled, so if one of them throws, the volumes
        // and the Return button are already in place.
        SetSheet(m_root);
        BuildDisplayModeTab();
        BuildControlsTab();
    }

    // With a desktop rate of 60, a 1920 x 1080 mode at 60 or at 0 is listed and the same size at
    // 144 is not. A mode with a zero width or height is rejected whatever its rate.
    bool ListsMode(const DisplayMode& mode, unsigned int desktopRate)
    {
        if (mode.m_width == 0 || mode.m_height == 0)
            return false; // a mode that could not be read
        // Some displays (virtual ones among them) report no rate: theirs is the desktop's.
        const unsigned int rate = mode.m_refreshRate != 0 ? mode.m_refreshRate : desktopRate;
        return rate == desktopRate;
    }

    void SettingsScreen::BuildDisplayModeTab()
    {
        IGameServices& services = m_manager->Services();
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        m_displayModes = services.ListDisplayModes();
        const unsigned int desktopRate = services.DesktopRefreshRate();

        CEGUI::Combobox* list =
            WidgetAs<CEGUI::Combobox>(Child(m_root, "Root/Settings/Tabs/Tab 2/Resolutions"), "a combo box");
        // The index counts all modes, listed or not, as SelectMode and Apply use it directly on
        // m_displayModes.
        for (unsigned int i = 0; i < m_displayModes.size(); ++i)
        {
            const DisplayMode& mode = m_displayModes[i];
            if (!ListsMode(mode, desktopRate))
                continue;
            char text[64];
            std::snprintf(text, sizeof text, "%i x %i", static_cast<int>(mode.m_width), static_cast<int>(mode.m_height));
            // The list takes ownership of the item and deletes it when it is reset or destroyed.
            auto* item = new CEGUI::ListboxTextItem(text, i, this);
            item->setSelectionBrushImage(kSelectionBrush);
            list->addItem(item);
            // Preselects the mode that has the display's present size. If several listed modes
            // share it, the last one ends up in m_selectedMode; if none does, an earlier choice
            // stays.
            if (static_cast<float>(mode.m_width) == display.d_width && static_cast<float>(mode.m_height) == display.d_height)
            {
                m_selectedMode = i;
                list->setItemSelectState(item, true);
            }
        }

        // Read afresh at each showing, so a tick that was never applied is forgotten.
        m_fullScreen = services.IsFullScreen();
        CEGUI::ToggleButton* fullScreen =
            WidgetAs<CEGUI::ToggleButton>(Child(m_root, "Root/Settings/Tabs/Tab 2/FullScreen"), "a check box");
        fullScreen->setSelected(m_fullScreen);
        fullScreen->setUserData(&m_fullScreen);
        fullScreen->subscribeEvent(kCheckStateChanged, CEGUI::Event::Subscriber(&OnCheckStateChanged));

        // Subscribed last, so the preselection above does not reach the handler.
        list->subscribeEvent(CEGUI::Combobox::EventListSelectionChanged, CEGUI::Event::Subscriber(&OnResolutionSelected));
    }

    // Runs at Load and again from Update while the screen is showing, so it has to empty the list
    // before filling it or the entries would pile up.
    void SettingsScreen::BuildControlsTab()
    {
        IGameServices& services = m_manager->Services();
        // Refreshed before ListControls is read, so the list reflects the devices present now.
        services.RefreshControls();

        CEGUI::Combobox* list =
            WidgetAs<CEGUI::Combobox>(Child(m_root, "Root/Settings/Tabs/Tab 3/Controls"), "a combo box");
        list->setUserData(this);
        list->resetList();
        for (const NamedControl& control : services.ListControls())
        {
            auto* item = new CEGUI::ListboxTextItem(control.m_name, 0, control.m_control);
            item->setSelectionBrushImage(kSelectionBrush);
            list->addItem(item);
        }

        m_invertTicked = services.GetInvertLook();
        CEGUI::ToggleButton* inversion =
            WidgetAs<CEGUI::ToggleButton>(Child(m_root, "Root/Settings/Tabs/Tab 3/Inversion"), "a check box");
        inversion->setSelected(m_invertTicked);
        inversion->setUserData(&m_invertTicked);
        inversion->subscribeEvent(kCheckStateChanged, CEGUI::Event::Subscriber(&OnCheckStateChanged));

        list->subscribeEvent(CEGUI::Combobox::EventListSelectionChanged, CEGUI::Event::Subscriber(&OnControlSelected));
    }

    void SettingsScreen::Update(float)
    {
        ++m_updateCount;
        // True at updates 30, 60, 90 and so on; at 60 updates a second that is twice a second.
        if (m_updateCount % kControlsRebuildPeriod == 0 && m_root)
            BuildControlsTab();
        if (m_returnClicked)
        {
            // ReturnToPrevious has unloaded this screen when it comes back, so nothing more may
            // touch it. Return therefore also wins when both buttons were clicked before the same
            // update.
            m_manager->ReturnToPrevious();
            return;
        }
        if (m_applyClicked)
        {
            // Cleared first, so that one click applies the settings once.
            m_applyClicked = false;
            Apply();
        }
    }

    void SettingsScreen::Apply()
    {
        IGameServices& services = m_manager->Services();
        // Without a chosen mode (none listed matches the display and the player picked none) the
        // display keeps its size and only the full-screen switch applies.
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        uint32_t width = static_cast<uint32_t>(display.d_width);
        uint32_t height = static_cast<uint32_t>(display.d_height);
        // The choice outlives the list it was made from, which is read again at each Load, so the
        // index is checked against the present size.
        if (m_selectedMode && *m_selectedMode < m_displayModes.size())
        {
            width = m_displayModes[*m_selectedMode].m_width;
            height = m_displayModes[*m_selectedMode].m_height;
        }
        Engine::Send<Engine::ResizeEvent>(width, height, m_fullScreen);
        services.SetInvertLook(m_invertTicked);
        // Null means that no control was picked since the screen was constructed, and the current
        // one is then left alone.
        if (m_chosenControl)
            services.MakeControlCurrent(m_chosenControl);
    }

    void SettingsScreen::Unload()
    {
        DestroyLayout(m_root);
        m_displayModes.clear();
    }
}
