#pragma once
// The controls screen: one full-screen picture of the game's controls and a Return button, which
// goes back to whichever screen opened it (the main menu, or the game screen with its pause menu).

#include "UI/UIScreen.h"

namespace CEGUI
{
    class Window;
}

namespace GUI
{
    class ControlsScreen : public UIScreen
    {
    public:
        explicit ControlsScreen(UIManager* manager) : UIScreen(manager) {}
        void Load() override;
        void Update(float dt) override;
        void Unload() override;
        bool CoversWindow() const override; // the controls are a JPEG picture

    private:
        CEGUI::Window* m_root = nullptr;
        bool m_return = false;
    };
}
