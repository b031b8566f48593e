/*
 * Starts the game on its own virtual display, drives it with keys, clicks and pad lines, and
 * judges it by captured frames and by how it ends. The constructor builds the helpers one after
 * another and stops at the first failure with the reason in m_error, so Ready() has to be checked
 * before the game or the screen is used. Waits on the picture go through Until, whose conditions
 * take fresh frames with Shot() and compare them. Pad commands travel as text lines through a
 * named pipe, and a script's result comes back in a file beside it. A usual test calls
 * SkipTheLogos, StartPlaying and, once the game has been asked to quit, CleanEnd.
 */
#include "GameSession.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GameTest
{
    // CleanEnd compares the whole of standard output with this, so the space before the line break
    // counts too.
    const char* const kNoSoundDevice = "The user has no sound drivers! \n";

    namespace
    {
        // A path without a slash comes back whole, since rfind then gives npos.
        std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }
    }

    // An early return leaves the later members null, and Game(), Screen() and Width() dereference
    // them unchecked.
    GameSession::GameSession(const SessionOptions& options)
    {
        const char* source = std::getenv("THISTLEWICK_SOURCE_DIR");
        if (!source)
        {
            m_error = "THISTLEWICK_SOURCE_DIR is not set";
            return;
        }
        m_pictures = std::make_unique<Pictures>(source);
        if (!m_pictures->Error().empty())
        {
            m_error = m_pictures->Error();
            return;
        }
        m_clock = std::make_unique<ClockReader>(Folder(THISTLEWICK_GAME_EXE) + "/Resources/Level/Resources/datafiles/fonts/DejaVuSans.ttf", 12);
        if (!m_clock->Ready())
        {
            m_error = m_clock->Error();
            return;
        }

        // The default 16:9 desktop gives a plain window of 1280 x 720 at (480, 270), wholly on the screen.
        m_display = std::make_unique<VirtualDisplay>(options.desktopWidth, options.desktopHeight);
        if (m_display->Name().empty())
        {
            m_error = m_display->Error();
            return;
        }
        // llvmpipe would start a drawing thread per processor for every game running side by side.
        std::vector<std::string> environment = {"DISPLAY=" + m_display->Name(), "THISTLEWICK_HEADLESS=1",
                                                "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=2"};
        if (options.windowed)
            environment.push_back("THISTLEWICK_WINDOWED=1"); // the game starts full screen otherwise
        std::string preload;
        if (options.pad)
        {
            m_padPipe = m_folder.File("pad");
            if (m_folder.Path().empty() || mkfifo(m_padPipe.c_str(), 0600) != 0)
            {
                m_error = "cannot make the pad's pipe";
                return;
            }
            // Opening for both reading and writing keeps open() from waiting for the game, which
            // has not started yet, and lets lines queue up until it reads. O_NONBLOCK makes a
            // write to a full pipe fail at once, which SendPad's retries rely on, and O_CLOEXEC
            // keeps this descriptor out of the game's process.
            m_padFd = open(m_padPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            preload = THISTLEWICK_PAD_SHIM;
            environment.push_back("GAMETEST_PAD_PIPE=" + m_padPipe);
        }
        if (options.frameClock)
        {
            // The loader takes a colon-separated list: with the pad as well this gives
            // "padshim:frameclock", without it the clock's path alone.
            preload += (preload.empty() ? "" : ":") + std::string(THISTLEWICK_FRAME_CLOCK);
            if (options.realTimeFirst)
                environment.push_back("GAMETEST_CLOCK=real");
        }
        if (!preload.empty())
        {
            // The libraries go in after the sanitizer runtime, which must come first.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // The tester's own sanitizer options are kept and this one is appended after a colon.
            // It turns off the start-up check that would stop the game because preloaded libraries
            // stand ahead of the sanitizer runtime.
            environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                                  "verify_asan_link_order=0");
            environment.push_back("LD_PRELOAD=" + preload);
        }
        environment.insert(environment.end(), options.environment.begin(), options.environment.end());
        m_game = std::make_unique<GameProcess>(THISTLEWICK_GAME_EXE, environment);
        if (!m_game->Started())
        {
            m_error = "the game did not start";
            return;
        }
        m_screen = std::make_unique<ScreenDriver>(m_display->Name());
        if (!m_screen->Ready())
        {
            m_error = m_screen->Error();
            return;
        }
        // Until also asks whether the game still runs, so m_game must exist by now, and a game
        // that dies during start-up ends this wait early.
        if (!Until([&] { return m_screen->FindWindow("Thistlewick"); }, kStartLimit))
            m_error = "no window \"Thistlewick\" was shown\n" + m_game->Output();
    }

    // The members go after this body in reverse order of declaration: screen, game, display, and
    // later the folder that holds the pipe.
    GameSession::~GameSession()
    {
        if (m_padFd >= 0)
            close(m_padFd);
    }

    bool GameSession::Until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        // The condition is tested before the process, so a condition that holds counts even if the
        // game has just ended. The limit is looked at between polls: a slow condition can overrun
        // it, and a limit of zero returns false without testing the condition at all.
        const auto end = Clock::now() + limit;
        while (Clock::now() < end)
        {
            if (condition())
                return true;
            if (!m_game->Running())
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    Frame GameSession::Shot()
    {
        Frame frame;
        // A failed capture becomes an empty frame, which callers test with Empty() before they
        // compare pixels.
        if (!m_screen->Capture(frame))
            return Frame();
        return frame;
    }

    // The window's place and size are looked up again before the pointer goes there: the window can
    // be found while it still has the size it was made with, before it goes full screen, and a
    // click placed by that size lands beside the button.
    void GameSession::ClickAt(float x, float y)
    {
        m_screen->FindWindow("Thistlewick");
        // Fractions become whole pixels by truncation: (0.5, 0.435) in a 1280 x 720 window is
        // (640, 313).
        m_screen->Click(static_cast<int>(x * static_cast<float>(Width())), static_cast<int>(y * static_cast<float>(Height())));
    }

    void GameSession::PointAt(float x, float y)
    {
        m_screen->FindWindow("Thistlewick");
        m_screen->MovePointer(static_cast<int>(x * static_cast<float>(Width())),
                              static_cast<int>(y * static_cast<float>(Height())));
    }

    bool GameSession::Shows(const Frame& frame, Picture picture) const { return m_pictures->Shows(frame, picture); }

    std::string GameSession::TopColour(const Frame& frame) const { return m_pictures->EdgeColours(frame); }

    bool GameSession::Shows(const Frame& frame, Dialog dialog) const
    {
        static const Colour kClient{20, 27, 56}; // TaharezLook's frame window client area
        Rect strip;
        switch (dialog)
        {
        case Dialog::PauseMenu: strip = Area(0.356f, 0.3f, 0.39f, 0.75f); break;  // left of its buttons
        case Dialog::Popup: strip = Area(0.307f, 0.42f, 0.318f, 0.62f); break;    // left of its text
        case Dialog::Settings: strip = Area(0.206f, 0.3f, 0.218f, 0.75f); break;  // left of its tabs
        }
        // Flat alone would accept a strip of any single colour, so one pixel of it is also held
        // against the client colour. The empty test comes first because there is no pixel to read
        // in an empty frame.
        return !frame.Empty() && frame.Flat(strip, 6) && Near(frame.At(strip.x, strip.y), kClient, 6);
    }

    bool GameSession::Changes(const Rect& rect, std::chrono::milliseconds limit)
    {
        const Frame before = Shot();
        // If the first capture fails there is nothing to compare with, and the answer is false
        // without waiting.
        return !before.Empty() && Until([&] {
                   const Frame now = Shot();
                   return !now.Empty() && now.CountDifferent(before, rect) > 0;
               }, limit);
    }

    // The caller supplies the earlier frame, so a change made before this call counts, unlike in
    // Changes. The share must be exceeded: 0.5 of a 200 x 100 rectangle needs 10001 differing
    // pixels.
    bool GameSession::DiffersFrom(const Frame& before, const Rect& rect, float share, std::chrono::milliseconds limit)
    {
        return Until([&] {
            const Frame now = Shot();
            return !now.Empty() &&
                   static_cast<float>(now.CountDifferent(before, rect)) > share * static_cast<float>(rect.Area());
        }, limit);
    }

    bool GameSession::Settles(const Rect& rect, std::chrono::milliseconds limit)
    {
        // base is the frame that began the still spell, and last is the one from the previous
        // poll. Comparing the rectangle with base catches a slow drift that neighbouring frames
        // might hide; last serves to notice new frames by the time text. A stopped time text
        // therefore lets the wait run out.
        Frame base = Shot(), last = base;
        auto since = Clock::now();
        int frames = 0;
        return Until([&] {
            Frame now = Shot();
            if (now.Empty() || base.Empty() || now.CountDifferent(base, rect) != 0)
            {
                // Any movement or failed capture starts the spell again from this frame, with both
                // the count and the time reset.
                base = last = std::move(now);
                since = Clock::now();
                frames = 0;
                return false;
            }
            if (now.CountDifferent(last, TimeText()) != 0)
                ++frames;
            last = std::move(now);
            // Both conditions are needed. With polls 50 ms apart, five new frames can pass in
            // about 250 ms, so the half second decides; at two frames a second the five frames
            // take about 2.5 s and decide instead.
            return frames >= 5 && Clock::now() - since >= 500ms;
        }, limit);
    }

    bool GameSession::HoldKeyUntil(const std::string& key, const std::function<bool()>& condition,
                                   std::chrono::milliseconds limit)
    {
        m_screen->KeyDown(key);
        const bool held = Until(condition, limit);
        // The key is released whether or not the condition held, so that it does not stay down for
        // the steps that follow.
        m_screen->KeyUp(key);
        return held;
    }

    std::optional<float> GameSession::TimeLeftIn(const Frame& frame) const { return m_clock->Seconds(frame, TimeDigits()); }
    std::string GameSession::TimeTextRead() { return m_clock->Text(Shot(), TimeDigits()); }

    bool GameSession::SendPad(const std::string& line)
    {
        if (m_padFd < 0)
            return false;
        const std::string text = line + "\n";
        // The pipe holds 64 kB: a long script waits for the game to read.
        size_t sent = 0;
        // A write may take part of the text, so the next one goes on from sent. Each failed try
        // sleeps 5 ms, so a pipe that stays full is given up after about 10 s.
        for (int tries = 0; sent < text.size() && tries < 2000; ++tries)
        {
            const ssize_t n = write(m_padFd, text.data() + sent, text.size() - sent);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(5ms);
        }
        return sent == text.size();
    }

    bool GameSession::PadScript(const std::vector<PadStep>& steps)
    {
        // The previous script's result must go before the new lines are sent, or PadScriptDone
        // would report the old run as this one's.
        std::remove((m_padPipe + ".done").c_str());
        std::string lines;
        // A step of 30 frames with the stick at (0, -32768) and A held becomes "hold 30 0 -32768
        // 1".
        for (const PadStep& step : steps)
            lines += "hold " + std::to_string(step.frames) + " " + std::to_string(step.x) + " " + std::to_string(step.y) +
                     (step.a ? " 1\n" : " 0\n");
        if (lines.empty())
            return true;
        // SendPad adds the final line break itself, so the last one here is dropped to avoid
        // sending an empty line.
        lines.pop_back();
        return SendPad(lines);
    }

    std::optional<long> GameSession::PadScriptDone() const
    {
        // No file, or one without a number yet, gives nothing rather than an error, so this can be
        // polled while the script plays.
        std::ifstream in(m_padPipe + ".done");
        long frames = 0;
        if (m_padPipe.empty() || !(in >> frames))
            return std::nullopt;
        return frames;
    }

    bool GameSession::PadPlug() { return SendPad("plug"); }
    bool GameSession::PadUnplug() { return SendPad("unplug"); }
    bool GameSession::PadButton(PadKey key, bool down)
    {
        // The enum's value is what goes down the pipe: Start pressed is "button 6 1".
        return SendPad("button " + std::to_string(static_cast<int>(key)) + (down ? " 1" : " 0"));
    }
    bool GameSession::PadAxis(PadStick stick, int value)
    {
        return SendPad("axis " + std::to_string(static_cast<int>(stick)) + " " + std::to_string(value));
    }

    bool GameSession::SkipTheLogos(std::string& why)
    {
        if (!Until([&] { return ShowsNow(Picture::SchoolLogo); }, kStartLimit))
        {
            why = "the school logo was not shown; top colour " + TopColour(Shot()) + "\n" + m_game->Output();
            return false;
        }
        // The key is sent once the logo has been seen, so that the game is already drawing when it
        // arrives.
        m_screen->TapKey("Return");
        if (!Until([&] { return ShowsNow(Picture::Menu); }, kStepLimit))
        {
            why = "a key on the school logo did not lead to the main menu\n" + m_game->Output();
            return false;
        }
        return true;
    }

    // "Root/Start" of MainMenu.layout. The player falls onto the floor first; the world around it settles.
    bool GameSession::StartPlaying(std::string& why)
    {
        // The order of the checks matters: Settles counts frames by the time text, so the text has
        // to be running before the scene can be judged at rest.
        ClickAt(0.5f, 0.435f);
        if (!Until([&] { return !ShowsNow(Picture::Menu); }, kActLimit))
            why = "Start did not leave the menu";
        else if (!Changes(TimeText(), kActLimit))
            why = "the time text does not run\n" + m_game->Output();
        else if (!Settles(LeftEdge(), kStepLimit))
            why = "the scene does not come to rest";
        // Success is read from the string itself, so the caller must pass it in empty.
        return why.empty();
    }

    std::string GameSession::CleanEnd()
    {
        if (!m_game->WaitForExit(kStepLimit))
            return "the game did not end\n" + m_game->Output();
        const int status = m_game->Status();
        // The exit code has a meaning only for a process that exited by itself, so an end by
        // signal is reported first.
        if (!WIFEXITED(status))
            return "ended by signal " + std::to_string(WTERMSIG(status)) + "\n" + m_game->Output();
        std::string why;
        if (WEXITSTATUS(status) != 0)
            why += "exit code " + std::to_string(WEXITSTATUS(status)) + "\n";
        // Output must match exactly: a missing sound notice counts as unexpected just as an extra
        // line does.
        if (!m_game->Stderr().empty() || m_game->Stdout() != kNoSoundDevice)
            why += "unexpected output\n";
        return why.empty() ? why : why + m_game->Output();
    }
}
