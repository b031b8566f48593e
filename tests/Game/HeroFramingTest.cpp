// The hero as the follow camera frames it in the real game: started from the menu and standing on
// the start street at the camera's default pitch, the whole figure is in the picture, feet
// included, and stands about a third of the window's height. Judged by the suit's pixels: the
// figure is the only thing of that blue in the middle of the picture.

#include "Frame.h"
#include "GameProcess.h"
#include "ScreenDriver.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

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
    GameTest::VirtualDisplay display(1920, 1080); // the game's plain window: 1280 x 720
    ASSERT_FALSE(display.Name().empty()) << display.Error();
    GameTest::GameProcess game(THISTLEWICK_GAME_EXE, {"DISPLAY=" + display.Name(), "THISTLEWICK_HEADLESS=1", "THISTLEWICK_WINDOWED=1",
                                                      "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(game.Started());
    GameTest::ScreenDriver screen(display.Name());
    ASSERT_TRUE(screen.Ready()) << screen.Error();

    // Polls until the condition holds; the limits are generous for a sanitizer build on a busy machine.
    auto until = [&](const std::function<bool()>& condition, std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end && game.Running();
             std::this_thread::sleep_for(100ms))
            if (condition())
                return true;
        return false;
    };
    auto shot = [&] {
        GameTest::Frame frame;
        return screen.Capture(frame) ? frame : GameTest::Frame();
    };
    ASSERT_TRUE(until([&] { return screen.FindWindow("Thistlewick"); }, 120s)) << game.Output();
    const int width = screen.WindowRect().width, height = screen.WindowRect().height;

    // Keys skip the logos to the main menu; its Start button ("Root/Start", at 0.5, 0.435 of the
    // window) plays the level, and then the time text (made in code at 0.791, 0.0176 of the
    // window, 0.188 x 0.0934 big) runs. The pointer goes back to the middle, where play keeps it,
    // so that it does not turn the camera.
    const GameTest::Rect timeText = GameTest::Fraction(width, height, 0.791f, 0.0176f, 0.979f, 0.111f);
    GameTest::Frame before = shot();
    int running = 0; // checks in a row that saw the time run
    ASSERT_TRUE(until([&] {
        if (running == 0)
        {
            screen.TapKey("Return");
            screen.Click(width / 2, int(0.435f * float(height)));
            screen.MovePointer(width / 2, height / 2);
        }
        std::this_thread::sleep_for(500ms);
        GameTest::Frame now = shot();
        const bool runs = !now.Empty() && !before.Empty() && now.CountDifferent(before, timeText) > 0 &&
                          now.Mean(timeText).r < 60; // the text's black box, not a menu picture
        running = runs ? running + 1 : 0;
        before = std::move(now);
        return running >= 3;
    }, 240s)) << "the level never started\n" << game.Output();

    int top = -1, bottom = -1;
    // The hero falls onto the street first: wait until its rows hold still over a few shots
    // (within a hundredth of the height: the idle clip breathes).
    int steady = 0, lastTop = top, lastBottom = bottom;
    const int still = height / 100;
    ASSERT_TRUE(until([&] {
        FigureRows(shot(), top, bottom);
        steady = (top >= 0 && std::abs(top - lastTop) <= still && std::abs(bottom - lastBottom) <= still) ? steady + 1 : 0;
        lastTop = top;
        lastBottom = bottom;
        return steady >= 5;
    }, 120s)) << "the hero did not come to rest: rows " << top << " to " << bottom;

    const float span = float(bottom - top + 1) / float(height);
    EXPECT_GT(span, 0.25f) << "rows " << top << " to " << bottom;
    EXPECT_LT(span, 0.45f) << "rows " << top << " to " << bottom;
    EXPECT_LT(bottom, height - height / 20) << "the feet reach the bottom edge";
    EXPECT_GT(top, height / 10) << "the head reaches the top edge";

    screen.RequestClose();
    EXPECT_TRUE(game.WaitForExit(60000ms)) << game.Output();
}
