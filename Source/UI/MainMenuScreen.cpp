/*
 * Turns button clicks into screen changes, one update later than the click at most. Load wires
 * each button to the m_clicked flag of its slot, and Update polls the flags, so a screen change
 * never happens inside a GUI event handler. The Yes and No buttons work differently: they call
 * back into the screen through the two static thunks. m_musicKey ties the showings together, with
 * -1 meaning that no music is loaded.
 */
#include "UI/MainMenuScreen.h"

#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    namespace
    {
        constexpr const char* kMusic = "Varno_GameTeamWIP1.mp3";
        constexpr const char* kButtons[] = {"Root/Start", "Root/Help", "Root/Credits", "Root/Settings", "Root/Exit"};
    }

    MainMenuScreen::MainMenuScreen(UIManager* manager) : UIScreen(manager)
    {
        // All screens are constructed in UIManager::Initialize, outside the try block of
        // ChangeScreen, so a bad picture has to be caught here or it would end the start-up.
        if (manager->HasGui())
        {
            try
            {
                MakeImageset("MenuBG", "menu_bg.jpg");
            }
            catch (const CEGUI::Exception& e)
            {
                ReportGuiError("menu_bg.jpg", e);
            }
        }
    }

    MainMenuScreen::~MainMenuScreen()
    {
        for (ButtonSlot* slot : {&m_credits, &m_start, &m_settings, &m_help, &m_exit})
            slot->Release();
    }

    // The argument must be the MainMenuScreen pointer that Load stored in the callback, since the
    // cast checks nothing.
    void MainMenuScreen::QuitThunk(void* screen) { static_cast<MainMenuScreen*>(screen)->Quit(); }
    void MainMenuScreen::HideConfirmThunk(void* screen) { static_cast<MainMenuScreen*>(screen)->HideConfirm(); }

    void MainMenuScreen::Load()
    {
        IGameServices& services = m_manager->Services();
        if (m_musicKey == -1)
        {
            m_musicKey = services.LoadMusic(kMusic);
            services.PlaySound(m_musicKey);
        }
        m_yesCallback = ScreenCallback{this, &MainMenuScreen::QuitThunk};
        m_noCallback = ScreenCallback{this, &MainMenuScreen::HideConfirmThunk};

        ShowCursor();
        m_root = LoadLayout("MainMenu.layout");

        m_confirm = Child(m_root, "Root/Confirm");
        m_confirm->hide();

        CEGUI::Window* background = Child(m_root, "Root/Background");
        background->moveToBack();
        background->disable();
        SetImage(background, "MenuBG", "full_image");

        // Must keep the order of kButtons, because the loop pairs the two arrays by index: entry 2
        // is Root/Credits and m_credits.
        ButtonSlot* slots[] = {&m_start, &m_help, &m_credits, &m_settings, &m_exit};
        for (size_t i = 0; i < std::size(kButtons); ++i)
        {
            CEGUI::Window* button = Child(m_root, kButtons[i]);
            button->enable();
            slots[i]->Release();
            slots[i]->m_connection = SubscribeButton(button, &slots[i]->m_clicked);
        }
        // A flag still set from the last showing, such as Settings on the way back from that
        // screen, would fire again in the next Update.
        for (ButtonSlot* slot : slots)
            slot->m_clicked = false;

        SetSheet(m_root);
    }

    void MainMenuScreen::Update(float)
    {
        IGameServices& services = m_manager->Services();
        if (m_credits.m_clicked)
        {
            services.UnloadSound(m_musicKey);
            m_musicKey = -1;
            services.StopAllSounds();
            // ChangeScreen remembers the screen it leaves, so passing through Game makes that the
            // previous screen when Credits opens, and not this menu.
            m_manager->ChangeScreen(ScreenId::Game);
            m_manager->ChangeScreen(ScreenId::Credits);
            StopWorldClock();
            MenuMode(services);
        }
        if (m_start.m_clicked)
        {
            services.UnloadSound(m_musicKey);
            // Back to -1, so that the next Load loads and starts the music again.
            m_musicKey = -1;
            if (!services.IsLevelLoadPending())
                SendRestartRequest(services);
            services.StopAllSounds();
            m_manager->ChangeScreen(ScreenId::Game);
            services.SetRecentre(true);
        }
        if (m_settings.m_clicked)
            m_manager->ChangeScreen(ScreenId::Settings);
        if (m_help.m_clicked)
            m_manager->ChangeScreen(ScreenId::Controls);
        if (m_exit.m_clicked)
            ShowConfirm();
    }

    void MainMenuScreen::EnableButtons(bool enable)
    {
        if (m_root)
            EnableWindows(m_root, kButtons, enable);
    }

    void MainMenuScreen::ShowConfirm()
    {
        // Cleared first, otherwise every following Update would open the confirmation again.
        m_exit.m_clicked = false;
        if (!m_confirm)
            return;
        m_confirm->show();
        m_confirm->moveToFront();
        try
        {
            EnableButtons(false);
            SwitchOffRollUp(m_confirm);
            SubscribeConfirmation(m_root, &m_yesCallback, &m_noCallback);
        }
        catch (const CEGUI::Exception& e)
        {
            ReportGuiError("exit confirmation", e);
        }
    }

    // Undoes ShowConfirm and gives the menu buttons back. After Unload m_confirm is null and the
    // call does nothing.
    void MainMenuScreen::HideConfirm()
    {
        if (!m_confirm)
            return;
        m_confirm->hide();
        m_confirm->moveToBack();
        EnableButtons(true);
    }

    void MainMenuScreen::Quit() { QuitFromConfirmation(m_confirm); }

    bool MainMenuScreen::CoversWindow() const { return PictureCoversWindow(m_root, "Root/Background"); }

    void MainMenuScreen::Unload()
    {
        DestroyLayout(m_root);
        m_confirm = nullptr;
        for (ButtonSlot* slot : {&m_start, &m_help, &m_credits, &m_settings, &m_exit})
            slot->Release();
    }
}
