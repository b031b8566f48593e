#pragma once
// The win and lose screens: one full-screen picture with two buttons, back to the main menu
// ("Root/Exit") or play the level again ("Root/Reestart"). Showing either stops the world's clock
// (StopWorldClock) and every sound. Both
// buttons act on the mouse button going down, not on a completed click. The two screens are the
// same code over different files.

#include "UI/UIScreen.h"

namespace CEGUI
{
    class Window;
}

namespace GUI
{
    class EndScreen : public UIScreen
    {
    public:
        void Load() override;
        void Update(float dt) override;
        void Unload() override;
        bool CoversWindow() const override; // both pictures are JPEGs

    protected:
        struct Look
        {
            const char* imageset;
            const char* imageFile;
            const char* layout;
        };
        EndScreen(UIManager* manager, const Look& look) : UIScreen(manager), m_look(look) {}

    private:
        Look m_look;
        CEGUI::Window* m_root = nullptr;
        bool m_exitClicked = false;
        bool m_restartClicked = false;
    };

    class WinScreen : public EndScreen
    {
    public:
        explicit WinScreen(UIManager* manager) : EndScreen(manager, Look{"Win", "win.jpg", "Win.layout"}) {}
    };

    class LoseScreen : public EndScreen
    {
    public:
        explicit LoseScreen(UIManager* manager) : EndScreen(manager, Look{"Lose", "lose.jpg", "Lose.layout"}) {}
    };
}
