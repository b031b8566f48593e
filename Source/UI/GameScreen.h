#pragma once
// The game screen: shown while the game is played.
//
// Over the 3D scene it shows the time left (the player's time limit minus its elapsed time, "%f",
// 500000.000000 without a player). It owns three windows that stay hidden during play: the pause
// menu (Resume, Restart, Options, Controls, Credits, Quit), the quit confirmation and the
// lost-controller popup.
//
// The world runs only while the frame timer runs, and it runs here exactly while neither the pause
// menu nor the lost-controller popup shows: each of them, opening or closing, sets the clock to the
// state that follows (never toggles it), so no order of Escape, popups and menus leaves it inverted
// against them. Whenever the clock is set running here the particles are told to run too
// ("NotPause_Event"): every way into play (Start, Play again, Restart, Resume, returning from a
// screen) comes through here, and a pause request on a menu must not outlive the menu. The audio
// pause is toggled by the pause menu opening from hidden and by Resume.
// Leaving the screen from the pause menu (Options, Controls,
// Credits) records that the menu was showing, and the next Load shows it again without toggling
// anything, so the world stays paused; leaving during play (win, lose) records that it was hidden,
// and the next Load starts the clock if it is stopped.

#include "UI/UIScreen.h"

namespace CEGUI
{
    class Window;
}

namespace Engine
{
    class BaseEvent;
}

namespace GUI
{
    class GameScreen : public UIScreen
    {
    public:
        explicit GameScreen(UIManager* manager);
        ~GameScreen() override;
        void Load() override;
        void Update(float dt) override;
        void Unload() override;

        bool OnPause(Engine::BaseEvent* event);
        bool OnControllerLost(Engine::BaseEvent* event);

        void Resume();
        void Restart();
        void ShowConfirm();
        void HideConfirm();
        void Quit();

        bool PauseOnReturn() const { return m_pauseOnReturn; }
        bool IsActive() const { return m_active; }
        CEGUI::Window* TimerText() const { return m_timerText; }

    private:
        static void QuitThunk(void* screen);
        static void HideConfirmThunk(void* screen);
        CEGUI::Window* PauseMenu() const;
        // Stops the clock while the pause menu or the popup shows, runs it and the particles
        // otherwise; true when play runs.
        bool SettleClock();

        CEGUI::Window* m_confirm = nullptr;
        CEGUI::Window* m_lostControl = nullptr;
        CEGUI::Window* m_root = nullptr;
        CEGUI::Window* m_timerText = nullptr;
        bool m_pauseOnReturn = false;
        bool m_okClicked = false;
        bool m_active = false;
        ButtonSlot m_resume;
        ButtonSlot m_restart;
        ButtonSlot m_options;
        ButtonSlot m_controls;
        ButtonSlot m_quit;
        ButtonSlot m_credits;
        ScreenCallback m_yesCallback;
        ScreenCallback m_noCallback;
    };
}
