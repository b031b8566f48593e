/*
 * Turns pause-menu clicks, pause events and controller loss into one consistent play or paused
 * state. Load builds the windows and restores the menu if it was showing at the last Unload. The
 * menu buttons and the popup's Ok button only raise flags, which Update polls and acts on once per
 * call, while the confirmation's Yes and No buttons call back directly. Whatever shows or hides
 * the pause menu or the popup then calls SettleClock, which derives the clock from what is
 * visible, so visibility must change before that call.
 */
#include "UI/GameScreen.h"

#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

namespace GUI
{
    namespace
    {
        constexpr float kNoPlayerTime = 500000.0f;
        // The pause-menu buttons that the quit confirmation disables (all but Credits).
        constexpr const char* kConfirmBlocked[] = {"Root/Pause/Restart", "Root/Pause/Controls", "Root/Pause/Resume",
                                                   "Root/Pause/Options", "Root/Pause/Quit"};
    }

    GameScreen::GameScreen(UIManager* manager) : UIScreen(manager)
    {
        // The addresses of these two members become user data on the Yes and No buttons in
        // ShowConfirm, so they must stay valid as long as those windows do.
        m_yesCallback = ScreenCallback{this, &GameScreen::QuitThunk};
        m_noCallback = ScreenCallback{this, &GameScreen::HideConfirmThunk};
        // Listening starts at construction, not in Load, so both handlers can be called while no
        // layout exists; OnPause tests m_root for that, OnControllerLost tests m_active and
        // m_lostControl.
        Engine::Listen(this, &GameScreen::OnPause, Engine::PauseEvent::Type);
        Engine::Listen(this, &GameScreen::OnControllerLost, Engine::ControllerLost::Type);
    }

    GameScreen::~GameScreen()
    {
        for (ButtonSlot* slot : {&m_resume, &m_restart, &m_options, &m_controls, &m_quit, &m_credits})
            slot->Release();
    }

    void GameScreen::QuitThunk(void* screen) { static_cast<GameScreen*>(screen)->Quit(); }
    void GameScreen::HideConfirmThunk(void* screen) { static_cast<GameScreen*>(screen)->HideConfirm(); }

    // Null means that no layout is loaded. A layout that lacks the window makes Child throw
    // instead, so callers see two different failures.
    CEGUI::Window* GameScreen::PauseMenu() const { return m_root ? Child(m_root, "Root/Pause") : nullptr; }

    void GameScreen::Load()
    {
        IGameServices& services = m_manager->Services();
        // Update leaves the Options, Controls and Credits flags set when it changes screen.
        // Without this reset the first Update after coming back would leave again at once.
        for (ButtonSlot* slot : {&m_resume, &m_restart, &m_options, &m_controls, &m_quit, &m_credits})
            slot->m_clicked = false;
        m_okClicked = false;
        m_active = true;

        m_root = LoadLayout("PauseMenu.layout");

        CEGUI::Window* pause = Child(m_root, "Root/Pause");
        SwitchOffRollUp(pause);
        pause->activate();
        // The menu has to be visible already when the pause event is sent at the end of Load:
        // OnPause then finds it showing and does not toggle the audio pause a second time.
        if (m_pauseOnReturn)
        {
            pause->show();
            pause->enable();
        }
        else
        {
            pause->hide();
            pause->disable();
        }

        // The timer is created in code but added under the root, so DestroyLayout destroys it with
        // the tree and Unload only has to null the pointer. Sizes and positions are fractions of
        // the parent: the text spans 0.791 to 0.791 + 0.188 = 0.979 of its width.
        CEGUI::Window* timerText = CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticText", "Timer");
        m_root->addChild(timerText);
        timerText->setText("0.0");
        timerText->setSize(CEGUI::USize(CEGUI::UDim(0.188f, 0), CEGUI::UDim(0.0934f, 0)));
        timerText->setPosition(CEGUI::UVector2(CEGUI::UDim(0.791f, 0), CEGUI::UDim(0.0176f, 0)));
        m_timerText = timerText;

        m_lostControl = Child(m_root, "Root/LostControl");
        SwitchOffRollUp(m_lostControl);
        m_lostControl->hide();
        // The popup can open while the pause menu shows, and must then stay above it to be
        // answered.
        m_lostControl->setAlwaysOnTop(true);
        SubscribeButton(Child(m_root, "Root/LostControl/Ok"), &m_okClicked);

        struct Entry
        {
            const char* name;
            ButtonSlot* slot;
        };
        const Entry buttons[] = {{"Root/Pause/Restart", &m_restart},   {"Root/Pause/Credits", &m_credits},
                                 {"Root/Pause/Controls", &m_controls}, {"Root/Pause/Resume", &m_resume},
                                 {"Root/Pause/Options", &m_options},   {"Root/Pause/Quit", &m_quit}};
        // Each button gets the address of its slot's flag as user data, so the slots must not move
        // while the layout exists.
        for (const Entry& entry : buttons)
        {
            entry.slot->Release();
            entry.slot->m_connection = SubscribeButton(Child(m_root, entry.name), &entry.slot->m_clicked);
        }

        m_confirm = Child(m_root, "Root/Confirm");
        SwitchOffRollUp(m_confirm);
        m_confirm->hide();
        m_confirm->disable();
        m_confirm->moveToBack();

        HideCursor();
        SetSheet(m_root);

        // On a return to the menu, OnPause answers the event by stopping the clock and showing the
        // cursor that was hidden just above. Otherwise both windows were hidden earlier in Load,
        // so SettleClock starts the clock and play mode follows.
        if (m_pauseOnReturn)
        {
            Engine::Send<Engine::PauseEvent>();
            MenuMode(services);
        }
        else if (SettleClock())
        {
            PlayMode(services);
        }
    }

    void GameScreen::Update(float)
    {
        IGameServices& services = m_manager->Services();
        if (m_timerText)
        {
            float left = kNoPlayerTime;
            // The value is set again on failure, in case the call wrote to it before answering
            // false.
            if (!services.GetPlayerTimeLeft(left))
                left = kNoPlayerTime;
            // Large enough for any float in this format: a sign, 39 digits, the point, 6 decimals
            // and the terminator make 48 characters.
            char text[64];
            std::snprintf(text, sizeof text, "%f", static_cast<double>(left));
            m_timerText->setText(text);
        }

        // The popup is hidden before SettleClock looks. If the pause menu is still open,
        // SettleClock answers false, and the cursor and menu mode stay as they are until Resume.
        if (m_okClicked)
        {
            if (m_lostControl)
                m_lostControl->hide();
            m_okClicked = false;
            if (SettleClock()) // not while the pause menu still shows
            {
                PlayMode(services);
                HideCursor();
            }
        }

        if (m_resume.m_clicked)
        {
            m_pauseOnReturn = false;
            Resume();
        }
        if (m_restart.m_clicked)
        {
            m_pauseOnReturn = false;
            Restart();
        }
        // The value stored in m_pauseOnReturn here is provisional: with a layout loaded, Unload
        // replaces it with the menu's actual visibility.
        if (m_options.m_clicked)
        {
            m_pauseOnReturn = true;
            m_manager->ChangeScreen(ScreenId::Settings);
        }
        if (m_controls.m_clicked)
        {
            m_pauseOnReturn = true;
            m_manager->ChangeScreen(ScreenId::Controls);
        }
        if (m_quit.m_clicked)
        {
            m_pauseOnReturn = false;
            ShowConfirm();
        }
        if (m_credits.m_clicked)
        {
            m_pauseOnReturn = true;
            m_manager->ChangeScreen(ScreenId::Credits);
        }
    }

    // Expects the pause menu to have been opened through OnPause, because the audio toggle here
    // undoes the one made there; a call without that opening would leave the audio pause inverted.
    void GameScreen::Resume()
    {
        m_resume.m_clicked = false;
        if (CEGUI::Window* pause = PauseMenu())
        {
            pause->hide();
            pause->disable();
        }
        m_manager->Services().ToggleAudioPause();
        if (SettleClock()) // not while the lost-controller popup still shows
        {
            PlayMode(m_manager->Services());
            HideCursor();
        }
    }

    // Goes through Resume first, so the menu is closed and the audio pause toggled back before the
    // level is asked for again.
    void GameScreen::Restart()
    {
        m_restart.m_clicked = false;
        Resume();
        SendRestartRequest(m_manager->Services());
    }

    bool GameScreen::OnPause(Engine::BaseEvent*)
    {
        if (!m_root)
            return true;
        try
        {
            CEGUI::Window* pause = PauseMenu();
            // Tested before show(), so a repeated pause event with the menu already open leaves
            // the audio alone.
            if (!pause->isEffectiveVisible())
                m_manager->Services().ToggleAudioPause();
            pause->activate();
            pause->show();
            pause->enable();
            SettleClock();
            ShowCursor();
        }
        catch (const CEGUI::Exception& e)
        {
            ReportGuiError("pause menu", e);
        }
        return true;
    }

    bool GameScreen::OnControllerLost(Engine::BaseEvent*)
    {
        // m_active is set early in Load, before the popup has been looked up, so the pointer needs
        // its own test. A popup already on show is left as it is.
        if (!m_active || !m_lostControl || m_lostControl->isEffectiveVisible())
            return true;
        m_lostControl->show();
        SettleClock();
        MenuMode(m_manager->Services());
        ShowCursor();
        return true;
    }

    // Call it after every change to either window. With both open, closing the popup gives false
    // and the world stays stopped; closing the menu as well gives true and the world runs.
    bool GameScreen::SettleClock()
    {
        const CEGUI::Window* pause = PauseMenu();
        const bool menuShows = pause && pause->isEffectiveVisible();
        const bool popupShows = m_lostControl && m_lostControl->isEffectiveVisible();
        if (menuShows || popupShows)
        {
            StopWorldClock();
            return false;
        }
        // A pause request sent on a menu (Escape there too) paused the particles: play runs them.
        Engine::Send<Engine::NotPauseEvent>();
        RunWorldClock();
        return true;
    }

    // The pause menu is disabled but not hidden, so SettleClock still counts it as showing and the
    // world stays stopped behind the question. The click flag is cleared first, or Update would
    // open the confirmation again on its next call.
    void GameScreen::ShowConfirm()
    {
        m_quit.m_clicked = false;
        if (!m_confirm || !m_root)
            return;
        m_confirm->show();
        m_confirm->enable();
        m_confirm->moveToFront();
        PauseMenu()->disable();
        EnableWindows(m_root, kConfirmBlocked, false);
        SubscribeConfirmation(m_root, &m_yesCallback, &m_noCallback);
    }

    // Undoes ShowConfirm and returns to the pause menu. The clock needs no change, since the menu
    // stayed visible throughout.
    void GameScreen::HideConfirm()
    {
        if (!m_confirm || !m_root)
            return;
        m_confirm->hide();
        m_confirm->disable();
        m_confirm->moveToBack();
        PauseMenu()->enable();
        EnableWindows(m_root, kConfirmBlocked, true);
    }

    void GameScreen::Quit() { QuitFromConfirmation(m_confirm); }

    void GameScreen::Unload()
    {
        m_active = false;
        if (m_root)
        {
            try
            {
                // Must be read before DestroyLayout, while the menu window still exists. If the
                // window is missing, Child throws and the next Load starts in play.
                m_pauseOnReturn = PauseMenu()->isEffectiveVisible();
            }
            catch (const CEGUI::Exception&)
            {
                m_pauseOnReturn = false;
            }
        }
        m_manager->Services().SetRecentre(false);
        DestroyLayout(m_root);
        // These windows belonged to the destroyed tree. Update and the event handlers test the
        // pointers for null, which keeps them off dead windows until the next Load.
        m_timerText = nullptr;
        m_lostControl = nullptr;
        m_confirm = nullptr;
    }
}
