#pragma once
// The settings screen, behind the main menu's Settings and the pause menu's Options.
//
// Three tabs: the master, music and effects volumes as bars with plus and minus buttons, which act
// at once; the display mode and the full-screen switch; the input control and the look inversion.
// The last two tabs take effect only on Apply, which sends Engine::ResizeEvent to the renderer and
// writes the inversion and the chosen control into the input system. Return goes back to the
// screen that opened it. Every 30th update the controls tab is rebuilt: lost pads go, new ones
// appear, and an inversion tick that was not applied is undone.
//
// The chosen display mode and the chosen control survive from one showing to the next.

#include "UI/GameServices.h"
#include "UI/UIScreen.h"

#include <optional>
#include <vector>

namespace CEGUI
{
    class EventArgs;
    class Window;
}

namespace GUI
{
    // The user data of a volume button: the bar it moves and the volume it sets.
    struct VolumeControl
    {
        enum Kind { Master = 0, Effects = 1, Music = 2 };
        CEGUI::Window* m_bar = nullptr;
        int m_kind = Master;
        IGameServices* m_services = nullptr;
    };

    bool OnVolumeUp(const CEGUI::EventArgs& args);
    bool OnVolumeDown(const CEGUI::EventArgs& args);
    bool OnResolutionSelected(const CEGUI::EventArgs& args);
    bool OnControlSelected(const CEGUI::EventArgs& args);
    bool OnCheckStateChanged(const CEGUI::EventArgs& args);

    // Whether the Resolution list shows the mode: one of the display's modes at the desktop's
    // refresh rate, a mode that reports none (0 Hz) counting as at the desktop's rate.
    bool ListsMode(const DisplayMode& mode, unsigned int desktopRate);

    class SettingsScreen : public UIScreen
    {
    public:
        explicit SettingsScreen(UIManager* manager) : UIScreen(manager) {}
        void Load() override;
        void Update(float dt) override;
        void Unload() override;

        void SelectMode(unsigned int index) { m_selectedMode = index; }
        void ChooseControl(Engine::nInput::Control* control) { m_chosenControl = control; }

        const std::vector<DisplayMode>& DisplayModes() const { return m_displayModes; }
        std::optional<unsigned int> SelectedMode() const { return m_selectedMode; }
        bool FullScreenTicked() const { return m_fullScreen; }
        bool InvertTicked() const { return m_invertTicked; }

    private:
        void BuildDisplayModeTab();
        void BuildControlsTab();
        void Apply();

        CEGUI::Window* m_root = nullptr;
        bool m_returnClicked = false;
        std::vector<DisplayMode> m_displayModes;
        std::optional<unsigned int> m_selectedMode;
        bool m_fullScreen = false;
        int m_updateCount = 0;
        bool m_applyClicked = false;
        bool m_invertTicked = false;
        Engine::nInput::Control* m_chosenControl = nullptr;
        VolumeControl m_masterControl;
        VolumeControl m_musicControl;
        VolumeControl m_effectsControl;
    };
}
