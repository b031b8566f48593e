// The course played to the goal through the real executable's input: the win screen and both of
// its buttons.
//
// The player's hands are the test pad, playing the logic tests' course runner frame by frame
// (course/CourseRun.h). The game runs on the frame clock (clock/FrameClock.cpp), which gives each
// frame 1/60 s of the game's time as the runner's fixed steps do: on the real clock a machine
// drawing 15 frames a second gives the logic four times a frame's time per physics step, and the
// traffic the runner slipped through is elsewhere when the player gets there. The clock is lent to
// the game's process alone; the game is not changed for it.
//
// A small full-screen desktop: the game then draws at its size (the GUI's fonts do not shrink, and
// the clock's digits still fit their box), a quarter of the pixels of the usual plain window.

#include "CourseRun.h"
#include "GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    using namespace GameTest;

    class CourseToTheGoal : public ::testing::TestWithParam<bool>
    {
    };

    // The win screen's buttons, as Win.layout places them.
    struct Button
    {
        const char* name;
        float left, top, right, bottom;
    };
    constexpr Button kMainMenu{"Main menu", 0.2f, 0.82f, 0.45f, 0.9f};
    constexpr Button kPlayAgain{"Play again", 0.55f, 0.82f, 0.8f, 0.9f};
}

// The pad plugged in on the main menu takes over from the keyboard; Start plays the level and the
// script starts with it. The win screen stops the world; Play again starts the level afresh with
// a full clock, Main menu leads to the menu.
TEST_P(CourseToTheGoal, WinScreenThen)
{
    const bool playAgain = GetParam();
    std::string why;
    const std::vector<PadStep> script = CourseScript(why);
    ASSERT_FALSE(script.empty()) << why;

    SessionOptions options;
    options.pad = true;
    options.frameClock = true;
    options.desktopWidth = 640;
    options.desktopHeight = 360;
    options.windowed = false;
    GameSession session(options);
    ASSERT_TRUE(session.Ready()) << session.Error();
    // On the frame clock the logos go by in a few seconds of frames, maybe before a look at them.
    ASSERT_TRUE(session.Until([&] { return session.ShowsNow(Picture::Menu); }, kStartLimit)) << "no main menu";
    const bool won = PlayToTheGoal(session, script, [&] { session.ClickAt(0.5f, 0.435f); }, why); // Start

    const Frame win = session.Shot();
    const std::string shots = std::string(THISTLEWICK_SHOT_DIR) + "/CourseToTheGoal-" + (playAgain ? "PlayAgain" : "MainMenu");
    std::error_code ignored;
    std::filesystem::create_directories(shots, ignored);
    win.WritePng(shots + "/01-" + (won ? "win" : "where-the-run-ended") + ".png");
    ASSERT_TRUE(won) << why;
    EXPECT_FALSE(win.Flat(win.Whole(), 8));
    for (const Button& button : {kMainMenu, kPlayAgain})
        EXPECT_FALSE(win.Flat(session.Area(button.left, button.top, button.right, button.bottom), 12))
            << button.name << " is not drawn";
    ASSERT_TRUE(session.PadUnplug());

    // Each button leads away from the win screen: the whole picture changes, the button with it.
    const Button& pressed = playAgain ? kPlayAgain : kMainMenu;
    session.ClickAt((pressed.left + pressed.right) / 2, (pressed.top + pressed.bottom) / 2);
    if (playAgain)
    {
        ASSERT_TRUE(session.Until([&] { return !session.ShowsNow(Picture::Win); }, kActLimit)) << "Play again did nothing";
        EXPECT_TRUE(session.Until([&] { return session.TimeLeft().value_or(0.0f) > 140.0f; }, kActLimit))
            << "Play again did not fill the clock: " << session.TimeTextRead();
    }
    else
    {
        ASSERT_TRUE(session.Until([&] { return session.ShowsNow(Picture::Menu); }, kStepLimit))
            << "Main menu did not lead to the menu";
    }
    const Frame after = session.Shot();
    after.WritePng(shots + (playAgain ? "/02-play-again.png" : "/02-main-menu.png"));
    EXPECT_GT(after.CountDifferent(win, after.Whole()), after.Whole().width * after.Whole().height / 2)
        << "the next screen looks like the win screen";
    const Rect button = session.Area(pressed.left, pressed.top, pressed.right, pressed.bottom);
    EXPECT_GT(after.CountDifferent(win, button), button.width * button.height / 4) << pressed.name << " still shows";

    session.Screen().RequestClose();
    const std::string end = session.CleanEnd();
    EXPECT_TRUE(end.empty()) << end;
}

INSTANTIATE_TEST_SUITE_P(Walk, CourseToTheGoal, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PlayAgain" : "MainMenu"; });
