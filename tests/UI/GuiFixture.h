#pragma once
// The user interface on the real GUI library, over a hidden 800 x 600 GL window and the game's own
// GUI data (built from content/GUI into a temporary program folder once per test program).
//
// Each test gets a fresh screen manager with recording services, a hand-driven clock (Tick and
// GetTime follow Advance), a stopped frame timer that Engine::TimerEvent toggles as the engine
// object does, and a record of the events the screens send.

#include "FakeServices.h"

#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace CEGUI
{
    class Window;
}

class Timer;

namespace Platform
{
    class HiddenGLWindow;
}

namespace UITest
{
    // The program folder whose Resources hold the GUI data ("" until the environment is set up).
    const std::string& ProgramFolder();
    // The hidden 800 x 600 window whose framebuffer the GUI draws into.
    Platform::HiddenGLWindow* TestWindow();

    struct EventLog
    {
        int timerEvents = 0;
        int quitEvents = 0;
        int pauseEvents = 0;
        int notPauseEvents = 0;
        int levelStates = 0;
        std::vector<std::pair<std::string, int>> cleans; // level name, mode
        std::vector<Engine::ResizeEvent> resizes;

        bool OnTimer(Engine::BaseEvent*);
        bool OnQuit(Engine::BaseEvent*) { ++quitEvents; return true; }
        bool OnPause(Engine::BaseEvent*) { ++pauseEvents; return true; }
        bool OnNotPause(Engine::BaseEvent*) { ++notPauseEvents; return true; }
        bool OnLevelState(Engine::BaseEvent*) { ++levelStates; return true; }
        bool OnClean(Engine::BaseEvent* event);
        bool OnResize(Engine::BaseEvent* event);
    };

    class GuiTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // Makes the manager (the GUI library starts); Initialize builds the screens and shows the first.
        void MakeManager();
        void Start();
        // From a fresh start straight to the main menu: skip the first logo, let the level load.
        void StartAtMainMenu();
        // From the main menu into play.
        void StartPlaying();

        // One manager update after the clock moved on by dt.
        void Frame(float dt = 1.0f / 60.0f);
        void Advance(double seconds);

        GUI::UIScreen* Screen(GUI::ScreenId id) const { return manager->Screen(id); }
        bool Showing(GUI::ScreenId id) const { return manager->Current() == Screen(id); }

        // Windows of the sheet on show, by full name ("Root/Pause/Resume").
        CEGUI::Window* Find(const std::string& fullName) const;
        bool Visible(const std::string& fullName) const;
        bool Enabled(const std::string& fullName) const;
        void MoveMouseTo(const std::string& fullName);
        // Mouse button down and up over the window.
        void Click(const std::string& fullName);
        // Only the mouse button going down over the window (then up somewhere else).
        void PressOnly(const std::string& fullName);

        bool WorldRunning() const;

        std::unique_ptr<GUI::UIManager> manager;
        FakeServices* services = nullptr;
        EventLog events;
        int64_t now = 0; // milliseconds
    };
}
