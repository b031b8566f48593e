// The hero as the follow camera frames it in the real game: started from the menu and standing on
// the start street at the camera's default pitch, the whole figure is in the picture, feet
// included, and stands about a third of the window's height. Judged by the suit's pixels: the
// figure is the only thing of that blue in the middle of the picture.
//
// Once play has begun the test neither clicks, nor presses keys, nor moves the pointer (the mouse
// turns the camera by its motion times the frame's time, so on a slow machine a small move turns
// it far), and it measures only once the scene has come to rest over new frames, told by the time
// text, not over shots of one old frame.

#include "GameSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The suit's blue (content/Models: 40, 190, 240), lit or in shade; the street, the sky and the
    // buildings behind the hero are grey, brown or pale.
    bool Suit(const GameTest::Colour& c) { return c.b > 110 && c.b > c.r + 70 && c.g > c.r + 30; }

    // Rows of the frame's middle third (by width) that hold a few suit pixels: the figure's top
    // and bottom rows, or -1 when none does.
    void FigureRows(const GameTest::Frame& frame, int& top, int& bottom)
    {
        top = bottom = -1;
        for (int y = 0; y < frame.height; ++y)
        {
            int count = 0;
            for (int x = frame.width / 3; x < frame.width * 2 / 3; ++x)
                count += Suit(frame.At(x, y)) ? 1 : 0;
            if (count >= 3)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
}

TEST(HeroFraming, TheWholeFigureStandsAThirdOfTheWindowHigh)
{
    using namespace std::chrono_literals;
    GameTest::GameSession session;
    ASSERT_TRUE(session.Ready()) << session.Error();
    std::string why;
    ASSERT_TRUE(session.SkipTheLogos(why)) << why;
    // One click on Start ("Root/Start" of MainMenu.layout); then the time text runs and the scene
    // (the hero fallen onto the street with it) comes to rest over new frames. The fall takes a
    // loaded machine's sanitizer build, a physics step a frame, a long while.
    session.ClickAt(0.5f, 0.435f);
    ASSERT_TRUE(session.Until([&] { return !session.ShowsNow(GameTest::Picture::Menu); }, GameTest::kActLimit))
        << "Start did not leave the menu";
    ASSERT_TRUE(session.Changes(session.TimeText(), GameTest::kStepLimit)) << "the time text does not run\n" << session.Game().Output();
    ASSERT_TRUE(session.Settles(session.LeftEdge(), 240s)) << "the scene does not come to rest";

    const int height = session.Height();
    int top = -1, bottom = -1;
    FigureRows(session.Shot(), top, bottom);
    ASSERT_GE(top, 0) << "no figure in the middle of the picture";
    const float span = float(bottom - top + 1) / float(height);
    EXPECT_GT(span, 0.25f) << "rows " << top << " to " << bottom;
    EXPECT_LT(span, 0.45f) << "rows " << top << " to " << bottom;
    EXPECT_LT(bottom, height - height / 20) << "the feet reach the bottom edge";
    EXPECT_GT(top, height / 10) << "the head reaches the top edge";

    session.Screen().RequestClose();
    EXPECT_EQ(session.CleanEnd(), "");
}
