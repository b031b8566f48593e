// The lose screen, reached as a player reaches it: the level's whole time played out.

#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GameTest;

// The time runs out: the lose screen over a stopped world, with its two buttons. Play again
// starts the level afresh with a full clock; Main menu leads to the menu, where Start plays.
class TimeRunsOut : public Walk, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TimeRunsOut, LoseScreenThen)
{
    const bool playAgain = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(Play());
    const float left = ReadClock();
    ASSERT_GT(left, 0.0f);

    // The world's time runs at the frame rate: give a slow machine four times the time left.
    const auto limit = std::chrono::milliseconds(static_cast<long>(left * 4000.0f)) + kStepLimit;
    ASSERT_TRUE(session->Until([&] { return session->ShowsNow(Picture::Lose); }, limit))
        << "no lose screen when the time ran out; the clock reads " << session->TimeTextRead();
    const Frame lose = Keep("lose");
    ExpectDrawn(lose, session->Area(0.21f, 0.83f, 0.44f, 0.89f), "Main menu");
    ExpectDrawn(lose, session->Area(0.56f, 0.83f, 0.79f, 0.89f), "Play again");

    if (playAgain)
    {
        session->ClickAt(0.675f, 0.86f);
        ASSERT_TRUE(session->Until([&] { return !session->ShowsNow(Picture::Lose); }, kActLimit)) << "Play again did nothing";
        float again = 0.0f;
        ASSERT_TRUE(session->Until([&] { return (again = session->TimeLeft().value_or(0.0f)) > left - 10.0f; }, kActLimit))
            << "Play again did not fill the clock: " << session->TimeTextRead();
        Keep("play-again");
        std::this_thread::sleep_for(2s);
        EXPECT_LT(ReadClock(), again) << "the clock does not run after Play again";
    }
    else
    {
        session->ClickAt(0.325f, 0.86f);
        ASSERT_TRUE(Shows(Picture::Menu)) << "Main menu did not lead to the main menu";
        const Frame menu = Keep("main-menu-after-losing");
        ExpectMenuButtons(menu);
        std::string why;
        ASSERT_TRUE(session->StartPlaying(why)) << why;
        EXPECT_GT(ReadClock(), left - 10.0f) << "Start after losing did not fill the clock";
        Keep("start-after-losing");
    }
    session->Screen().RequestClose();
    ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Walk, TimeRunsOut, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PlayAgain" : "MainMenu"; });
