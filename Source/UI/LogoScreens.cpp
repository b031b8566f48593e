/*
 * Shows a logo picture and leaves it once its time is up or m_skip is set. Load builds the layout,
 * starts a timer and hands the address of m_skip to both input subscriptions. The derived screens'
 * Update reads the flag and the elapsed time and asks the UIManager for the next screen, which
 * runs Unload on this one.
 */
#include "UI/LogoScreens.h"

#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Timer.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    namespace
    {
        constexpr double kShowSeconds = 10.0;
    }

    LogoScreen::~LogoScreen() { DropConnection(m_keyConnection); }

    void LogoScreen::Load()
    {
        if (m_look.cursorBeforeImageset)
            ShowCursor();
        MakeImageset(m_look.imageset, m_look.imageFile);
        if (!m_look.cursorBeforeImageset)
            ShowCursor();

        m_root = LoadLayout(m_look.layout);

        // A new timer for each showing makes the ten seconds count from this Load.
        m_timer = std::make_unique<Timer>();
        m_timer->Resume();

        CEGUI::Window* background = Child(m_root, "Root/Background");
        background->setUserData(&m_skip);
        // Key events go to the active window, so without this a key press would not reach the
        // background.
        background->activate();
        SetImage(background, m_look.imageset, "full_image");

        DropConnection(m_keyConnection);
        m_keyConnection = SubscribeButton(background, &m_skip, "KeyDown");
        SubscribeButton(background, &m_skip, "MouseButtonDown");

        SetSheet(m_root);
    }

    void LogoScreen::Unload()
    {
        DestroyLayout(m_root);
        DropConnection(m_keyConnection);
        if (m_timer && !m_timer->IsStopped())
            m_timer->Stop();
    }

    bool LogoScreen::CoversWindow() const { return PictureCoversWindow(m_root, "Root/Background"); }

    // Before the first Load there is no timer, and 0.0 keeps the time test false.
    double LogoScreen::ShownFor() const { return m_timer ? m_timer->GetTime() : 0.0; }

    CorvaneLogoScreen::CorvaneLogoScreen(UIManager* manager)
        : LogoScreen(manager, Look{"CorvaneLogo", "Corvane.jpg", "CorvaneLogo.layout", true})
    {
    }

    void CorvaneLogoScreen::Update(float)
    {
        if (m_skip)
            m_manager->ChangeScreen(ScreenId::Loading);
        if (ShownFor() >= kShowSeconds)
            m_manager->ChangeScreen(ScreenId::TeamLogo);
    }

    TeamLogoScreen::TeamLogoScreen(UIManager* manager)
        : LogoScreen(manager, Look{"TeamLogo", "placeholder.jpg", "TeamLogo.layout", false})
    {
    }

    void TeamLogoScreen::Update(float)
    {
        if (ShownFor() >= kShowSeconds)
            m_manager->ChangeScreen(ScreenId::Loading);
        if (m_skip)
            m_manager->ChangeScreen(ScreenId::Loading);
    }
}
