#pragma once
// The two splash pictures the game opens with: the school's logo, then the makers' logo.
//
// Each shows its picture for ten seconds, on its own Timer, or until a key or a mouse button goes
// down on it. The first leads to the second after ten seconds and straight to the loading screen
// on a press; the second leads to the loading screen either way. Both tests of an Update run
// (no else), and the loading screen's Load loads the whole level before the change returns.

#include "UI/UIScreen.h"

#include <memory>
#include <string>

#include "Engine/Timer.h"

namespace CEGUI
{
    class Window;
}

namespace GUI
{
    class LogoScreen : public UIScreen
    {
    public:
        void Load() override;
        void Unload() override;
        ~LogoScreen() override;
        bool CoversWindow() const override; // the logo is a JPEG picture

        bool Skipped() const { return m_skip; }

    protected:
        struct Look
        {
            const char* imageset;
            const char* imageFile;
            const char* layout;
            bool cursorBeforeImageset;
        };
        LogoScreen(UIManager* manager, const Look& look) : UIScreen(manager), m_look(look) {}
        double ShownFor() const;

        std::unique_ptr<Timer> m_timer;
        CEGUI::Window* m_root = nullptr;
        CEGUI::Event::Connection m_keyConnection;
        bool m_skip = false;

    private:
        Look m_look;
    };

    class CorvaneLogoScreen : public LogoScreen
    {
    public:
        explicit CorvaneLogoScreen(UIManager* manager);
        void Update(float dt) override;
    };

    class TeamLogoScreen : public LogoScreen
    {
    public:
        explicit TeamLogoScreen(UIManager* manager);
        void Update(float dt) override;
    };
}
