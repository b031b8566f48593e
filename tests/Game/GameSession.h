#pragma once
// One run of the real game for a whole-game test or the soak: a private X server, the game's
// process on it, the hands and eyes on its window, the test pad, the clock reader, and the
// screens' places and pictures as the layouts and the picture list give them.
//
// Every wait polls and ends as soon as its condition holds; the limits are generous because a
// sanitizer build on a busy machine may draw only a few frames a second.

#include "ClockReader.h"
#include "Frame.h"
#include "GameProcess.h"
#include "Pictures.h"
#include "ScreenDriver.h"
#include "VirtualDisplay.h"

#include "support/TempFolder.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameTest
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    constexpr auto kStartLimit = 120s; // process start to the first logo frame
    constexpr auto kStepLimit = 60s;   // one screen to the next, a level load included
    constexpr auto kActLimit = 20s;    // a key or click to what it does on the screen

    // What the game writes on a clean run: only the quiet sound driver's notice.
    extern const char* const kNoSoundDevice;


    // The frame windows the GUI opens over a screen: each shows the scheme's dark blue client area.
    enum class Dialog { PauseMenu, Popup, Settings };

    // SDL's game-controller button numbers for the pad's lines.
    enum class PadKey { A = 0, B = 1, Back = 4, Start = 6, DpadUp = 11, DpadDown = 12 };
    enum class PadStick { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3 };

    // A step of a pad script: the left stick (SDL's values, y pointing down) and A, held for frames.
    struct PadStep
    {
        int frames = 1;
        int x = 0, y = 0;
        bool a = false;
    };

    struct SessionOptions
    {
        bool pad = false;                    // lend the game the test pad
        // Lend the game the frame clock (clock/FrameClock.cpp): every frame lasts 1/60 s of the
        // game's time however long it takes, as in the logic tests, and the pacer never sleeps.
        bool frameClock = false;
        // With the frame clock and the pad: the clock starts on real time, and FrameClock()
        // switches it to frames for a scripted run and back.
        bool realTimeFirst = false;
        // The desktop, and whether the game asks for a plain window on it (1280 x 720 on the usual
        // desktop) or starts in full screen, as players do. In full screen the game draws at the
        // desktop's size up to 1280 x 720, so a small desktop draws fast.
        int desktopWidth = 1920, desktopHeight = 1080;
        bool windowed = true;
        std::vector<std::string> environment; // more "NAME=value" entries for the game
    };

    class GameSession
    {
    public:
        explicit GameSession(const SessionOptions& options = {});
        ~GameSession();
        GameSession(const GameSession&) = delete;
        GameSession& operator=(const GameSession&) = delete;

        // The window was shown and everything around it works; Error() tells otherwise.
        bool Ready() const { return m_error.empty(); }
        const std::string& Error() const { return m_error; }

        GameProcess& Game() { return *m_game; }
        ScreenDriver& Screen() { return *m_screen; }

        // Polls the condition until it holds; false when the limit passes or the game ends first.
        bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit);
        Frame Shot();

        int Width() const { return m_screen->WindowRect().width; }
        int Height() const { return m_screen->WindowRect().height; }
        Rect Area(float left, float top, float right, float bottom) const
        {
            return Fraction(Width(), Height(), left, top, right, bottom);
        }
        void ClickAt(float x, float y);
        void PointAt(float x, float y);

        // The full-screen picture on show, judged by strips along its top and bottom edges.
        bool Shows(const Frame& frame, Picture picture) const;
        bool ShowsNow(Picture picture) { return Shows(Shot(), picture); }
        // The colours of the strips the pictures are told by, for messages.
        std::string TopColour(const Frame& frame) const;
        // Whether the frame window stands open: a strip of its client area, where none of its
        // buttons or text lie, shows the scheme's dark blue.
        bool Shows(const Frame& frame, Dialog dialog) const;
        bool ShowsNow(Dialog dialog) { return Shows(Shot(), dialog); }

        // Whether the rectangle changes within the limit, measured against a frame taken now.
        bool Changes(const Rect& rect, std::chrono::milliseconds limit);
        // Waits until more than the share of the rectangle differs from the frame given.
        bool DiffersFrom(const Frame& before, const Rect& rect, float share, std::chrono::milliseconds limit);
        // During play: waits until the rectangle keeps its pixels over five new frames and half a
        // second (the time text tells new frames from a slow machine's old one).
        bool Settles(const Rect& rect, std::chrono::milliseconds limit);

        // A key held until the condition holds (the keyboard is read once per frame).
        bool HoldKeyUntil(const std::string& key, const std::function<bool()>& condition, std::chrono::milliseconds limit);

        // The places the layouts give.
        Rect TimeText() const { return Area(0.791f, 0.0176f, 0.979f, 0.111f); }
        // Inside the time text's frame.
        Rect TimeDigits() const
        {
            const Rect box = TimeText();
            return {box.x + 5, box.y + 5, box.width - 10, box.height - 10};
        }
        Rect PauseMenu() const { return Area(0.35f, 0.2f, 0.65f, 0.8f); }
        Rect Popup() const { return Area(0.3f, 0.35f, 0.7f, 0.65f); } // confirmations, lost controller
        Rect LeftEdge() const { return Area(0.0f, 0.0f, 0.15f, 1.0f); }

        // The time left on the game screen's clock; nothing when it cannot be read.
        std::optional<float> TimeLeft() { return TimeLeftIn(Shot()); }
        std::optional<float> TimeLeftIn(const Frame& frame) const;
        std::string TimeTextRead();

        // The test pad (SessionOptions::pad).
        bool PadPlug();
        bool PadUnplug();
        bool PadButton(PadKey key, bool down);
        bool PadAxis(PadStick stick, int value);
        // Plays the steps one game frame after another from the first frame of play after they
        // arrive (Start on the main menu, a restart, a return to play), the first on hands let go.
        bool PadScript(const std::vector<PadStep>& steps);
        // Once the script has run out: the frames it took.
        std::optional<long> PadScriptDone() const;
        // The frame clock on frames (true) or real time, from the game's next frame on.
        bool FrameClock(bool frames) { return SendPad(frames ? "clock frames" : "clock real"); }

        // Start-up to the main menu, a key skipping the logos.
        bool SkipTheLogos(std::string& why);
        // Start on the main menu: the time text runs and the scene comes to rest.
        bool StartPlaying(std::string& why);

        // Waits for the end; the reasons it was not clean, empty when it was.
        std::string CleanEnd();

    private:
        bool SendPad(const std::string& line);

        std::unique_ptr<Pictures> m_pictures;
        TestSupport::TempFolder m_folder;
        std::string m_padPipe;
        int m_padFd = -1;
        std::unique_ptr<ClockReader> m_clock;
        // Declared in the order they start: the game goes before its display.
        std::unique_ptr<VirtualDisplay> m_display;
        std::unique_ptr<GameProcess> m_game;
        std::unique_ptr<ScreenDriver> m_screen;
        std::string m_error;
    };
}
