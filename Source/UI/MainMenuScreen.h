#pragma once
// The main menu: plays the menu music and offers Start, Help (the controls picture), Credits,
// Settings and Exit, the last behind a Yes/No confirmation.
//
// The music is loaded and started by the first Load after construction, and again after Start or
// Credits unloaded it; a return from the controls or settings screen keeps it playing. Credits
// passes through the game screen (which starts the world clock) and stops the clock again, so the
// credits roll over a paused world and return to the game screen, where play begins.

#include "UI/UIScreen.h"

namespace CEGUI
{
    class Window;
}

namespace GUI
{
    class MainMenuScreen : public UIScreen
    {
    public:
        explicit MainMenuScreen(UIManager* manager);
        ~MainMenuScreen() override;
        void Load() override;
        void Update(float dt) override;
        void Unload() override;
        bool CoversWindow() const override; // its background is a JPEG picture

        void ShowConfirm();
        void HideConfirm();
        void Quit();

        int MusicKey() const { return m_musicKey; }

    private:
        static void QuitThunk(void* screen);
        static void HideConfirmThunk(void* screen);
        void EnableButtons(bool enable);

        CEGUI::Window* m_root = nullptr;
        CEGUI::Window* m_confirm = nullptr;
        ButtonSlot m_credits;
        ButtonSlot m_start;
        ButtonSlot m_settings;
        ButtonSlot m_help;
        ButtonSlot m_exit;
        int m_musicKey = -1;
        ScreenCallback m_yesCallback;
        ScreenCallback m_noCallback;
    };
}
