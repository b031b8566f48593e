/*
 * Shows a picture with two buttons, taking its imageset, picture and layout from m_look. The
 * buttons subscribed in Load only raise flags; the next Update reads them and asks the manager for
 * the main menu or the game.
 */
#include "UI/Win-Lose.h"

#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    void EndScreen::Load()
    {
        IGameServices& services = m_manager->Services();
        // The screen object outlives each showing, so a flag that led away from here is still set
        // and would act again on the first Update.
        m_exitClicked = false;
        m_restartClicked = false;
        ShowCursor();

        MakeImageset(m_look.imageset, m_look.imageFile);

        m_root = LoadLayout(m_look.layout);
        CEGUI::Window* background = Child(m_root, "Root/Background");
        background->disable();
        SetImage(background, m_look.imageset, "full_image");
        SetSheet(m_root);

        SubscribeButton(Child(m_root, "Root/Exit"), &m_exitClicked, "MouseButtonDown");
        SubscribeButton(Child(m_root, "Root/Reestart"), &m_restartClicked, "MouseButtonDown");

        StopWorldClock();
        MenuMode(services);
        services.StopAllSounds();
    }

    void EndScreen::Update(float)
    {
        if (m_exitClicked)
            m_manager->ChangeScreen(ScreenId::MainMenu);
        if (m_restartClicked)
        {
            // The game screen becomes current before the restart request is sent.
            m_manager->ChangeScreen(ScreenId::Game);
            SendRestartRequest(m_manager->Services());
            HideCursor();
        }
    }

    bool EndScreen::CoversWindow() const { return PictureCoversWindow(m_root, "Root/Background"); }

    void EndScreen::Unload()
    {
        DestroyImageset(m_look.imageset);
        DestroyLayout(m_root);
        m_manager->Services().StopAllSounds();
    }
}
