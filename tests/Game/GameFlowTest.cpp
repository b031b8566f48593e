// The whole game played as a player plays it: the real executable with its Resources on a private
// X server, driven by synthetic keys and clicks, judged by the pixels of its window and by what it
// writes. A clean run writes nothing to standard error (a dropped object, a failed model or
// texture, an assertion or a sanitizer report would all land there) and only the quiet sound
// driver's notice to standard output (every failed sound call would print "FMOD error!" there).
//
// Positions on the screen come from the layouts in content/GUI/layouts, as fractions of the window.

#include "GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace
{
    using namespace GameTest;

    class GameFlow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            session = std::make_unique<GameSession>();
            ASSERT_TRUE(session->Ready()) << session->Error();
        }

        GameProcess& Game() { return session->Game(); }
        ScreenDriver& Screen() { return session->Screen(); }
        Frame Shot() { return session->Shot(); }
        bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
        {
            return session->Until(condition, limit);
        }
        bool ShowsNow(Picture picture) { return session->ShowsNow(picture); }

        // While the GUI shows its pointer (menus, pause): moves it to a spot on the left edge and
        // waits until a frame shows it there, which proves that the game draws new frames.
        bool PointerDrawnAt(float x, float y)
        {
            const Frame before = Shot();
            session->PointAt(x, y);
            return !before.Empty() && Until([&] {
                       const Frame now = Shot();
                       return !now.Empty() && now.CountDifferent(before, session->LeftEdge()) > 0;
                   }, kActLimit);
        }

        void SkipTheLogos()
        {
            std::string why;
            ASSERT_TRUE(session->SkipTheLogos(why)) << why;
        }

        void StartPlaying()
        {
            std::string why;
            ASSERT_TRUE(session->StartPlaying(why)) << why;
        }

        // A clean end: exit code 0, nothing on standard error, only the quiet sound driver's notice.
        void ExpectCleanEnd() { EXPECT_EQ(session->CleanEnd(), ""); }

        void CloseTheWindow()
        {
            Screen().RequestClose();
            ExpectCleanEnd();
        }

        std::unique_ptr<GameSession> session;
    };
}

// Start-up in real time: the school logo, after ten seconds the team logo, a key on it leads on
// through the level load to the main menu; Exit and Yes there end the game.
TEST_F(GameFlow, LogosByTimeAndKeyThenTheMenuQuits)
{
    EXPECT_EQ(Screen().WindowRect().x, 480);
    EXPECT_EQ(Screen().WindowRect().y, 270);
    ASSERT_EQ(session->Width(), 1280);
    ASSERT_EQ(session->Height(), 720);

    ASSERT_TRUE(Until([&] { return ShowsNow(Picture::SchoolLogo); }, kStartLimit)) << Game().Output();
    const auto schoolLogo = Clock::now();
    ASSERT_TRUE(Until([&] { return ShowsNow(Picture::TeamLogo); }, kStepLimit)) << "no team logo\n" << Game().Output();
    // Ten seconds from the logo screen's Load; the first frames after start-up may take a while.
    EXPECT_GT(Clock::now() - schoolLogo, 2s) << "the school logo left before its time";

    Screen().TapKey("space");
    ASSERT_TRUE(Until([&] { return ShowsNow(Picture::Menu); }, kStepLimit)) << Game().Output();

    // "Root/Exit", then "Yes" of the confirmation that opens over the buttons.
    const Frame menu = Shot();
    const Rect confirm = session->Popup();
    session->ClickAt(0.5f, 0.795f);
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(menu, confirm) > confirm.Area() / 2; }, kActLimit))
        << "no exit confirmation";
    session->ClickAt(0.41f, 0.585f);
    ExpectCleanEnd();
}

// Start plays the level and its time runs; Escape opens the pause menu and the whole picture
// stands still; Resume closes it and the time runs again; closing the window ends the game.
TEST_F(GameFlow, EscapePausesTheWorldAndResumeRunsIt)
{
    ASSERT_NO_FATAL_FAILURE(SkipTheLogos());
    ASSERT_NO_FATAL_FAILURE(StartPlaying());

    const Rect pauseMenu = session->PauseMenu();
    const Frame playing = Shot();
    const bool paused = session->HoldKeyUntil("Escape", [&] {
        return Shot().CountDifferent(playing, pauseMenu) > pauseMenu.Area() * 6 / 10;
    }, kActLimit);
    ASSERT_TRUE(paused) << "Escape did not open the pause menu";

    // The world stands still, yet the game goes on drawing: the GUI's pointer, moved along the
    // left edge, shows up in new frames, and the rest of the picture keeps every pixel. The first
    // frame taken comes after the one that opened the menu.
    ASSERT_TRUE(PointerDrawnAt(0.05f, 0.5f)) << "no frame drawn while paused";
    const Frame pausedFirst = Shot();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(PointerDrawnAt(0.05f, 0.7f)) << "no frame drawn while paused";
    ASSERT_TRUE(PointerDrawnAt(0.05f, 0.5f)) << "no frame drawn while paused";
    const Frame pausedLater = Shot();
    const Rect rightOfThePointer = session->Area(0.2f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(pausedLater.CountDifferent(pausedFirst, rightOfThePointer), 0) << "the world moved while paused";

    session->ClickAt(0.5f, 0.31f); // "Root/Pause/Resume"
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(pausedLater, pauseMenu) > pauseMenu.Area() * 6 / 10; },
                      kActLimit))
        << "Resume did not close the pause menu";
    EXPECT_TRUE(session->Changes(session->TimeText(), kActLimit)) << "the time does not run after Resume";

    CloseTheWindow();
}

// Space jumps: the camera rises with the player, so the picture moves down, and comes back on
// landing. W runs the player forward: the scene slides past the left edge.
TEST_F(GameFlow, SpaceJumpsAndWRuns)
{
    ASSERT_NO_FATAL_FAILURE(SkipTheLogos());
    ASSERT_NO_FATAL_FAILURE(StartPlaying());

    constexpr int kMaxShift = 40;
    const Rect leftEdge = session->LeftEdge();
    const Frame rest = Shot();
    int highest = 0;
    const bool rose = session->HoldKeyUntil("space", [&] {
        const Frame now = Shot();
        highest = std::max(highest, now.Empty() ? 0 : now.VerticalShiftFrom(rest, leftEdge, kMaxShift));
        return highest >= 4;
    }, kActLimit);
    ASSERT_TRUE(rose) << "Space did not lift the camera (picture moved by " << highest << " rows at most)";
    ASSERT_TRUE(session->Settles(leftEdge, kStepLimit)) << "the player did not land";
    const Frame landed = Shot();
    EXPECT_EQ(landed.VerticalShiftFrom(rest, leftEdge, kMaxShift), 0) << "back where it jumped from";

    const bool ran = session->HoldKeyUntil("w", [&] { return Shot().CountDifferent(landed, leftEdge) > leftEdge.Area() / 5; },
                                           kActLimit);
    EXPECT_TRUE(ran) << "W did not move the player";

    CloseTheWindow();
}
