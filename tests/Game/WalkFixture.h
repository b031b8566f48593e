// The whole-game walk's fixture: a session on the real executable, its pictures kept in the
// build tree (tests/GameShots/<test>/), and the steps every walk through the screens shares.
// Positions come from the layouts in content/GUI/layouts, as fractions of the window.
#pragma once

#include "GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

namespace GameTest
{
    // Buttons of MainMenu.layout.
    constexpr float kMenuX = 0.5f;
    constexpr float kMenuStart = 0.435f, kMenuControls = 0.525f, kMenuCredits = 0.615f, kMenuSettings = 0.705f,
                    kMenuExit = 0.795f;
    // Yes and No of both quit confirmations.
    constexpr float kYesX = 0.41f, kNoX = 0.59f, kConfirmY = 0.585f;
    // Buttons of PauseMenu.layout's "Root/Pause".
    constexpr float kPauseResume = 0.3125f, kPauseRestart = 0.392f, kPauseOptions = 0.469f, kPauseControls = 0.554f,
                    kPauseCredits = 0.639f, kPauseQuit = 0.722f;
    // Settings.layout: the tab headers, the master volume's bar and minus button, Return.
    constexpr float kTabY = 0.278f, kSoundTabX = 0.246f, kDisplayTabX = 0.298f, kControlsTabX = 0.357f;
    constexpr float kMasterMinusX = 0.664f, kMasterMinusY = 0.382f;
    constexpr float kSettingsReturnX = 0.352f, kSettingsReturnY = 0.785f;
    // The Return buttons of Controls.layout and Credits.layout.
    constexpr float kControlsReturnX = 0.5f, kControlsReturnY = 0.915f;
    constexpr float kCreditsReturnX = 0.91f, kCreditsReturnY = 0.93f;

    class Walk : public ::testing::Test
    {
    protected:
        void Begin(const SessionOptions& options = {})
        {
            session = std::make_unique<GameSession>(options);
            ASSERT_TRUE(session->Ready()) << session->Error();
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(test->test_suite_name()) + "." + test->name();
            std::replace(name.begin(), name.end(), '/', '-'); // parameterised tests
            shots = std::string(THISTLEWICK_SHOT_DIR) + "/" + name;
            std::error_code ignored;
            std::filesystem::remove_all(shots, ignored);
            std::filesystem::create_directories(shots, ignored);
        }

        void TearDown() override
        {
            if (HasFailure() && session && session->Ready())
                std::cout << "The game's output so far:\n" << session->Game().Output() << "\n";
        }

        // Takes the screen now, keeps it as the next numbered picture, and checks that it is a picture.
        Frame Keep(const std::string& name) { return Keep(name, session->Shot()); }
        Frame Keep(const std::string& name, Frame frame)
        {
            char number[16];
            std::snprintf(number, sizeof number, "%02d-", ++kept);
            EXPECT_TRUE(frame.WritePng(shots + "/" + number + name + ".png")) << name;
            EXPECT_FALSE(frame.Flat(frame.Whole(), 8)) << name << " is a flat screen";
            return frame;
        }

        // The rectangle holds a picture of its own (a button, a bar, a line of text), not one colour.
        void ExpectDrawn(const Frame& frame, const Rect& rect, const std::string& what)
        {
            EXPECT_FALSE(frame.Flat(rect, 12)) << what << " is not drawn";
        }

        bool Shows(Picture picture) { return session->Until([&] { return session->ShowsNow(picture); }, kStepLimit); }

        // Waits until the frame window is open, or closed.
        bool Opens(Dialog dialog) { return session->Until([&] { return session->ShowsNow(dialog); }, kActLimit); }
        bool Closes(Dialog dialog) { return session->Until([&] { return !session->ShowsNow(dialog); }, kActLimit); }

        // The rectangle is back to what the frame showed, but for the GUI's pointer.
        bool Restores(const Frame& earlier, const Rect& rect)
        {
            return session->Until([&] {
                const Frame now = session->Shot();
                return !now.Empty() && now.CountDifferent(earlier, rect) < rect.Area() / 50;
            }, kActLimit);
        }

        // The menu's five buttons stand where the layout puts them.
        void ExpectMenuButtons(const Frame& menu)
        {
            for (float y : {kMenuStart, kMenuControls, kMenuCredits, kMenuSettings, kMenuExit})
                ExpectDrawn(menu, session->Area(0.39f, y - 0.02f, 0.61f, y + 0.02f), "a main menu button");
        }

        void ToTheMenu()
        {
            std::string why;
            ASSERT_TRUE(session->SkipTheLogos(why)) << why;
        }
        void Play()
        {
            std::string why;
            ASSERT_TRUE(session->StartPlaying(why)) << why;
        }

        // The clock read until it gives a value.
        float ReadClock()
        {
            std::optional<float> seconds;
            session->Until([&] { return (seconds = session->TimeLeft()).has_value(); }, kActLimit);
            EXPECT_TRUE(seconds.has_value()) << "the clock cannot be read: \"" << session->TimeTextRead() << "\"";
            return seconds.value_or(-1.0f);
        }

        // Escape held until the pause menu stands over the picture.
        void Pause()
        {
            session->PointAt(0.05f, 0.05f);
            ASSERT_TRUE(session->HoldKeyUntil("Escape", [&] { return session->ShowsNow(Dialog::PauseMenu); }, kActLimit))
                << "Escape did not open the pause menu";
        }

        void ExpectPauseButtons(const Frame& paused)
        {
            for (float y : {kPauseResume, kPauseRestart, kPauseOptions, kPauseControls, kPauseCredits, kPauseQuit})
                ExpectDrawn(paused, session->Area(0.41f, y - 0.02f, 0.59f, y + 0.02f), "a pause menu button");
        }

        // The pause menu is shown again after a screen that the pause menu opened, over a world
        // that stands still.
        void ExpectBackOnThePauseMenu(const std::string& from)
        {
            session->PointAt(0.05f, 0.05f);
            ASSERT_TRUE(Opens(Dialog::PauseMenu)) << "no pause menu after " << from;
            const float before = ReadClock();
            std::this_thread::sleep_for(1s);
            EXPECT_EQ(ReadClock(), before) << "the clock runs behind the pause menu after " << from;
        }

        void ExpectCleanEnd()
        {
            const std::string why = session->CleanEnd();
            EXPECT_TRUE(why.empty()) << why;
        }

        std::unique_ptr<GameSession> session;
        std::string shots;
        int kept = 0;
    };
}
