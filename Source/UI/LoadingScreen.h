#pragma once
// The loading screen: loads the game's one level and animates the word LOADING while it does.
//
// Load builds the screen and then runs the whole level load inside the call. The level loader
// updates the user interface with 1.0 once per level line, which lands in this screen's Update:
// every tenth update shows the next letter of L, O, A, D, I, N, G and then the four dots, which
// vanish together once all are shown and appear again one by one. The level-loaded event
// (Engine::LevelState with state 2) sets m_loaded for the rest of the run, and the next Update
// moves on to the main menu; a second showing finds no load pending and moves on at once.

#include "UI/UIScreen.h"

#include <vector>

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
    class LoadingScreen : public UIScreen
    {
    public:
        explicit LoadingScreen(UIManager* manager);
        void Load() override;
        void Update(float dt) override;
        void Unload() override;
        bool CoversWindow() const override; // its background is a JPEG picture

        bool OnLevelState(Engine::BaseEvent* event);

        // The animated windows in order, and how many of them are visible (for tests).
        const std::vector<CEGUI::Window*>& Windows() const { return m_windows; }
        bool Loaded() const { return m_loaded; }

    private:
        unsigned int m_frame = 0;
        unsigned int m_next = 0;
        CEGUI::Window* m_root = nullptr;
        std::vector<CEGUI::Window*> m_windows;
        bool m_loaded = false;
    };
}
