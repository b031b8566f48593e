// The whole game played as a player plays it: the real executable with its Resources on a private
// X server, driven by synthetic keys and clicks, judged by the pixels of its window and by what it
// writes. A clean run writes nothing to standard error (a dropped object, a failed model or
// texture, an assertion or a sanitizer report would all land there) and only the quiet sound
// driver's notice to standard output (every failed sound call would print "FMOD error!" there).
//
// Every wait polls and ends as soon as its condition holds; the limits are generous because a
// sanitizer build on a busy machine may draw only a few frames a second. Positions on the screen
// come from the layouts in content/GUI/layouts, as fractions of the window.

#include "Frame.h"
#include "GameProcess.h"
#include "ScreenDriver.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <thread>

namespace
{
    using namespace std::chrono_literals;
    using GameTest::Colour;
    using GameTest::Fraction;
    using GameTest::Frame;
    using GameTest::Rect;
    using Clock = std::chrono::steady_clock;

    // A 16:9 desktop gives the game a 1280 x 720 window at (480, 270) when it starts in a window.
    constexpr int kDesktopWidth = 1920;
    constexpr int kDesktopHeight = 1080;

    constexpr auto kStartLimit = 120s; // process start to the first logo frame
    constexpr auto kStepLimit = 60s;   // one screen to the next, a level load included
    constexpr auto kActLimit = 20s;    // a key or click to what it does on the screen

    const char* const kNoSoundDevice = "The user has no sound drivers! \n";

    // Top-edge colours of the GUI's full-screen pictures, as the builder paints them, by file name.
    std::map<std::string, Colour> PictureTops()
    {
        std::map<std::string, Colour> tops;
        const char* source = std::getenv("THISTLEWICK_SOURCE_DIR");
        if (!source)
            return tops;
        std::ifstream in(std::string(source) + "/content/GUI/pictures.json");
        const nlohmann::json pictures = nlohmann::json::parse(in, nullptr, false);
        if (pictures.is_discarded() || !pictures.contains("pictures"))
            return tops;
        for (const nlohmann::json& picture : pictures["pictures"])
            if (picture.contains("file") && picture.contains("top"))
                tops[picture["file"].get<std::string>()] = {picture["top"][0].get<int>(), picture["top"][1].get<int>(),
                                                            picture["top"][2].get<int>()};
        return tops;
    }

    class GameFlow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            pictureTops = PictureTops();
            for (const char* picture : {"Corvane.jpg", "placeholder.jpg", "menu_bg.jpg"})
                ASSERT_TRUE(pictureTops.count(picture)) << picture << " is not in content/GUI/pictures.json";
            display = std::make_unique<GameTest::VirtualDisplay>(kDesktopWidth, kDesktopHeight);
            ASSERT_FALSE(display->Name().empty()) << display->Error();
            game = std::make_unique<GameTest::GameProcess>(
                THISTLEWICK_GAME_EXE, std::vector<std::string>{"DISPLAY=" + display->Name(), "THISTLEWICK_HEADLESS=1", "THISTLEWICK_WINDOWED=1",
                                                               "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"});
            ASSERT_TRUE(game->Started());
            screen = std::make_unique<GameTest::ScreenDriver>(display->Name());
            ASSERT_TRUE(screen->Ready()) << screen->Error();
            ASSERT_TRUE(Until([&] { return screen->FindWindow("Thistlewick"); }, kStartLimit))
                << "no window \"Thistlewick\" was shown\n" << game->Output();
        }

        // Polls the condition until it holds; false when the limit passes or the game ends first.
        bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
        {
            const auto end = Clock::now() + limit;
            while (Clock::now() < end)
            {
                if (condition())
                    return true;
                if (!game->Running())
                    return false;
                std::this_thread::sleep_for(50ms);
            }
            return false;
        }

        Frame Shot()
        {
            Frame frame;
            if (!screen->Capture(frame))
                return Frame();
            return frame;
        }

        // A strip along the top edge, left of the time text: every full-screen picture shows its
        // top colour there.
        Rect TopStrip() const { return Fraction(Width(), Height(), 0.05f, 0.003f, 0.3f, 0.015f); }
        bool Shows(const Frame& frame, const std::string& picture) const
        {
            return !frame.Empty() && GameTest::Near(frame.Mean(TopStrip()), pictureTops.at(picture), 10);
        }
        bool ShowsNow(const std::string& picture) { return Shows(Shot(), picture); }

        int Width() const { return screen->WindowRect().width; }
        int Height() const { return screen->WindowRect().height; }
        void ClickAt(float x, float y)
        {
            screen->Click(static_cast<int>(x * static_cast<float>(Width())), static_cast<int>(y * static_cast<float>(Height())));
        }

        // The game screen's time text, made in code at 0.791, 0.0176 of the window, 0.188 x 0.0934 big.
        Rect TimeText() const { return Fraction(Width(), Height(), 0.791f, 0.0176f, 0.979f, 0.111f); }
        // "Root/Pause" of PauseMenu.layout.
        Rect PauseMenu() const { return Fraction(Width(), Height(), 0.35f, 0.2f, 0.65f, 0.8f); }
        // The left edge of the game screen: the scene only, away from the player and the time text.
        Rect LeftEdge() const { return Fraction(Width(), Height(), 0.0f, 0.0f, 0.15f, 1.0f); }

        // Whether the rectangle changes within the limit, measured against a frame taken now.
        bool Changes(const Rect& rect, std::chrono::milliseconds limit)
        {
            const Frame before = Shot();
            return !before.Empty() && Until([&] {
                       const Frame now = Shot();
                       return !now.Empty() && now.CountDifferent(before, rect) > 0;
                   }, limit);
        }

        // During play: waits until the rectangle keeps its pixels over at least five new frames
        // and half a second. The time text changes with every frame drawn, so it tells new frames
        // from a slow machine's old one.
        bool Settles(const Rect& rect, std::chrono::milliseconds limit)
        {
            Frame base = Shot(), last = base;
            auto since = Clock::now();
            int frames = 0;
            return Until([&] {
                Frame now = Shot();
                if (now.Empty() || base.Empty() || now.CountDifferent(base, rect) != 0)
                {
                    base = last = std::move(now);
                    since = Clock::now();
                    frames = 0;
                    return false;
                }
                if (now.CountDifferent(last, TimeText()) != 0)
                    ++frames;
                last = std::move(now);
                return frames >= 5 && Clock::now() - since >= 500ms;
            }, limit);
        }

        // While the GUI shows its pointer (menus, pause): moves it to a spot on the left edge and
        // waits until a frame shows it there, which proves that the game draws new frames.
        bool PointerDrawnAt(float x, float y)
        {
            const Frame before = Shot();
            screen->MovePointer(static_cast<int>(x * static_cast<float>(Width())), static_cast<int>(y * static_cast<float>(Height())));
            return !before.Empty() && Until([&] {
                       const Frame now = Shot();
                       return !now.Empty() && now.CountDifferent(before, LeftEdge()) > 0;
                   }, kActLimit);
        }

        // A key on the school logo skips both logos; the loading screen then loads the level and
        // hands over to the main menu.
        void SkipTheLogos()
        {
            ASSERT_TRUE(Until([&] { return ShowsNow("Corvane.jpg"); }, kStartLimit))
                << "the school logo was not shown; top colour " << GameTest::ToString(Shot().Mean(TopStrip())) << "\n"
                << game->Output();
            screen->TapKey("Return");
            ASSERT_TRUE(Until([&] { return ShowsNow("menu_bg.jpg"); }, kStepLimit))
                << "a key on the school logo did not lead to the main menu\n" << game->Output();
        }

        // Start ("Root/Start" of MainMenu.layout) plays the level: the time text runs. The player
        // falls onto the floor first; the world around it settles.
        void StartPlaying()
        {
            ClickAt(0.5f, 0.435f);
            ASSERT_TRUE(Until([&] { return !ShowsNow("menu_bg.jpg"); }, kActLimit)) << "Start did not leave the menu";
            ASSERT_TRUE(Changes(TimeText(), kActLimit)) << "the time text does not run\n" << game->Output();
            ASSERT_TRUE(Settles(LeftEdge(), kStepLimit)) << "the scene does not come to rest";
        }

        // A clean end: exit code 0, nothing on standard error, only the quiet sound driver's notice.
        void ExpectCleanEnd()
        {
            ASSERT_TRUE(game->WaitForExit(kStepLimit)) << "the game did not end\n" << game->Output();
            ASSERT_TRUE(WIFEXITED(game->Status())) << "ended by signal " << WTERMSIG(game->Status()) << "\n" << game->Output();
            EXPECT_EQ(WEXITSTATUS(game->Status()), 0) << game->Output();
            EXPECT_EQ(game->Stderr(), "");
            EXPECT_EQ(game->Stdout(), kNoSoundDevice);
        }

        void CloseTheWindow()
        {
            screen->RequestClose();
            ExpectCleanEnd();
        }

        std::map<std::string, Colour> pictureTops;
        // Declared in the order they start: the game goes before its display.
        std::unique_ptr<GameTest::VirtualDisplay> display;
        std::unique_ptr<GameTest::GameProcess> game;
        std::unique_ptr<GameTest::ScreenDriver> screen;
    };
}

// Start-up in real time: the school logo, after ten seconds the team logo, a key on it leads on
// through the level load to the main menu; Exit and Yes there end the game.
TEST_F(GameFlow, LogosByTimeAndKeyThenTheMenuQuits)
{
    EXPECT_EQ(screen->WindowRect().x, 480);
    EXPECT_EQ(screen->WindowRect().y, 270);
    ASSERT_EQ(Width(), 1280);
    ASSERT_EQ(Height(), 720);

    ASSERT_TRUE(Until([&] { return ShowsNow("Corvane.jpg"); }, kStartLimit)) << game->Output();
    const auto schoolLogo = Clock::now();
    ASSERT_TRUE(Until([&] { return ShowsNow("placeholder.jpg"); }, kStepLimit)) << "no team logo\n" << game->Output();
    // Ten seconds from the logo screen's Load; the first frames after start-up may take a while.
    EXPECT_GT(Clock::now() - schoolLogo, 2s) << "the school logo left before its time";

    screen->TapKey("space");
    ASSERT_TRUE(Until([&] { return ShowsNow("menu_bg.jpg"); }, kStepLimit)) << game->Output();

    // "Root/Exit", then "Yes" of the confirmation that opens over the buttons.
    const Frame menu = Shot();
    const Rect confirm = Fraction(Width(), Height(), 0.3f, 0.35f, 0.7f, 0.65f);
    ClickAt(0.5f, 0.795f);
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(menu, confirm) > confirm.Area() / 2; }, kActLimit))
        << "no exit confirmation";
    ClickAt(0.41f, 0.585f);
    ExpectCleanEnd();
}

// Start plays the level and its time runs; Escape opens the pause menu and the whole picture
// stands still; Resume closes it and the time runs again; closing the window ends the game.
TEST_F(GameFlow, EscapePausesTheWorldAndResumeRunsIt)
{
    ASSERT_NO_FATAL_FAILURE(SkipTheLogos());
    ASSERT_NO_FATAL_FAILURE(StartPlaying());

    const Frame playing = Shot();
    screen->KeyDown("Escape"); // held until seen: the keyboard is read once per frame
    const bool paused = Until([&] { return Shot().CountDifferent(playing, PauseMenu()) > PauseMenu().Area() * 6 / 10; },
                              kActLimit);
    screen->KeyUp("Escape");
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
    const Rect rightOfThePointer = Fraction(Width(), Height(), 0.2f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(pausedLater.CountDifferent(pausedFirst, rightOfThePointer), 0) << "the world moved while paused";

    ClickAt(0.5f, 0.31f); // "Root/Pause/Resume"
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(pausedLater, PauseMenu()) > PauseMenu().Area() * 6 / 10; },
                      kActLimit))
        << "Resume did not close the pause menu";
    EXPECT_TRUE(Changes(TimeText(), kActLimit)) << "the time does not run after Resume";

    CloseTheWindow();
}

// Space jumps: the camera rises with the player, so the picture moves down, and comes back on
// landing. W runs the player forward: the scene slides past the left edge.
TEST_F(GameFlow, SpaceJumpsAndWRuns)
{
    ASSERT_NO_FATAL_FAILURE(SkipTheLogos());
    ASSERT_NO_FATAL_FAILURE(StartPlaying());

    constexpr int kMaxShift = 40;
    const Frame rest = Shot();
    int highest = 0;
    screen->KeyDown("space");
    const bool rose = Until([&] {
        const Frame now = Shot();
        highest = std::max(highest, now.Empty() ? 0 : now.VerticalShiftFrom(rest, LeftEdge(), kMaxShift));
        return highest >= 4;
    }, kActLimit);
    screen->KeyUp("space");
    ASSERT_TRUE(rose) << "Space did not lift the camera (picture moved by " << highest << " rows at most)";
    ASSERT_TRUE(Settles(LeftEdge(), kStepLimit)) << "the player did not land";
    const Frame landed = Shot();
    EXPECT_EQ(landed.VerticalShiftFrom(rest, LeftEdge(), kMaxShift), 0) << "back where it jumped from";

    screen->KeyDown("w");
    const bool ran = Until([&] { return Shot().CountDifferent(landed, LeftEdge()) > LeftEdge().Area() / 5; }, kActLimit);
    screen->KeyUp("w");
    EXPECT_TRUE(ran) << "W did not move the player";

    CloseTheWindow();
}
