// The soak: the real executable played for a number of minutes through its own input, with a
// test pad, choosing what to do next at random from a fixed seed: menus, play, pause, restarts,
// runs into whatever the course holds, losses by time, settings changed and applied, the pad
// unplugged and plugged back; and two scripted runs through the pad, each from a restart: into the
// acid after roof A's checkpoint, which sends the player back to it, and the whole course to the
// goal, which wins.
//
// The game runs on real time, as a player's does, and on the frame clock for the scripted runs
// (clock/FrameClock.cpp, switched through the test pad): their hands are timed frame by frame, and
// only there does each frame give the game the 1/60 s the scripts were recorded with, however
// slowly a sanitizer build draws. The run to the goal takes some 4,700 frames, minutes at such a
// build's frame rate, so it is tried at most every few minutes and only when the soak has the time
// left for it.
//
// All along it watches the game and fails on
//   - the game ending or dying (a crash), anything on its standard error (sanitizer reports and
//     assertion text land there);
//   - a stuck screen: no picture change for 20 s while input goes in;
//   - the clock growing, except by a collectible's five seconds, after a restart, or by a
//     respawn back to no more time than was read since the last restart; after the scripted
//     respawn, to more than the time left when the checkpoint was reached (or much less);
//   - a scripted run that does not end where it should;
//   - resident memory growing by more than 5% after the second minute: the median of the last
//     minute's samples against the median of the third minute's.
// It begins, before the baseline, with the screens that make something once and keep it (the
// credits' font above all), so that a one-off load does not pass for growth.
// It writes a memory sample every 10 s to samples.csv in the output folder, its log to soak.log,
// and the last picture to last.png (and the last scripted respawn's and win's to respawn.png and
// win.png).
//
// Usage: GameSoak MINUTES OUTPUT_FOLDER [SEED]
//
// To tell which action holds on to memory: GameSoak repeat ACTION COUNT OUTPUT_FOLDER starts play
// and does the one action COUNT times, writing the resident memory after each to repeat.csv
// (ACTION: restart, apply, pad, credits, respawn, win; menu-apply, done on the main menu before any
// play).

#include "CourseRun.h"
#include "GameSession.h"

#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace
{
    using namespace GameTest;

    constexpr auto kStuckLimit = 20s;
    constexpr auto kSampleEvery = 10s;
    constexpr auto kMemoryBaseline = 120s;
    constexpr double kMemoryGrowth = 1.05;
    constexpr float kCollectible = 5.0f;
    constexpr size_t kSamplesPerMinute = 6;
    // The runs to the goal: the first at the first start of play, then at most one in this long
    // from the end of the last; none that the soak's time left could not hold (the length of the
    // last one, or a guess before the first). At 8 frames a second a run takes ten minutes.
    constexpr auto kFirstWin = 0s;
    constexpr auto kWinEvery = 120s;
    constexpr auto kWinGuess = 360s;
    // Scripted respawns: the first as soon as the soak has the time for one, then at random, at
    // most this often, and none that the soak's time left could not hold.
    constexpr auto kRespawnEvery = 240s;
    constexpr auto kRespawnGuess = 180s;
    // A loss by time at least this often, when the soak's time left holds the level's time.
    constexpr auto kLossEvery = 600s;
    constexpr auto kLevelTime = 150s;
    // The scripted respawn's clock, read a few frames after the respawn, against the recorder's.
    constexpr float kRespawnReadLate = 1.5f;

    long Median(std::vector<long> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1 : values[values.size() / 2];
    }

    long ResidentKb(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::strtol(line.c_str() + 6, nullptr, 10);
        return -1;
    }

    // The scripted runs, recorded once through physics and game logic.
    struct Scripts
    {
        std::vector<PadStep> goal;
        float atTheGoal = 0.0f; // the time left there
        LethalRun lethal;
    };

    class Soak
    {
    public:
        Soak(GameSession& session, const Scripts& scripts, std::chrono::seconds length, const std::string& folder)
            : m_session(session), m_scripts(scripts), m_start(Clock::now()), m_end(m_start + length), m_folder(folder),
              m_log(folder + "/soak.log"), m_samples(folder + "/samples.csv")
        {
            m_samples << "seconds,resident_kb,screen\n";
            m_lastChange = m_lastSample = m_lastNudge = m_start;
        }

        int Run();
        int Repeat(const std::string& action, int count);

    private:
        enum class Where { Menu, Playing, Paused, Ended };

        // The soak's time is up: the long actions end there.
        bool Over() const { return Clock::now() >= m_end; }
        double Seconds() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }
        void Log(const std::string& text)
        {
            m_log << static_cast<long>(Seconds()) << "s " << text << std::endl;
        }
        bool Fail(const std::string& why)
        {
            if (m_failure.empty())
            {
                m_failure = why;
                Log("FAIL: " + why);
            }
            return false;
        }
        bool Failed() const { return !m_failure.empty(); }
        int Pick(int choices) { return Platform::Rand() % choices; }

        // One look at the game: every check that runs all the time. False once something failed.
        bool Watch();
        void WatchClock(const Frame& frame);
        // Waits, watching, until the condition holds; false when the limit passes (not a failure).
        bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
        void Wait(std::chrono::milliseconds time) { WaitFor([] { return false; }, time); }
        // A step that must happen: its failure fails the soak.
        bool Expect(const std::function<bool()>& condition, const std::string& what)
        {
            return WaitFor(condition, kStepLimit) || Fail(what);
        }
        bool Showing(Picture picture) { return m_session.Shows(m_frame, picture); }

        // A restart fills the clock at the factory's next update: until a reading above the last
        // one shows it (or a while has passed), the clock may grow.
        void ExpectRestart()
        {
            m_restartAt = Clock::now();
            m_restarting = true;
            m_beforeRestart = m_lastClock.value_or(0.0f);
        }

        void WarmUp();
        // The menu's rounds, each from the main menu; false when it went wrong (the failure noted).
        bool SettingsRound(bool apply);
        bool ControlsRound(std::chrono::milliseconds look);
        void CreditsIntoPlay(std::chrono::milliseconds look);
        // The actions, by where the game stands.
        void OnMenu();
        void OnPlaying();
        void OnEnded();
        bool OpenPause();
        bool ClosePause(float buttonY);
        void Settings(bool fromPause, bool apply = false);
        void Respawn();
        void ToTheGoal();
        bool Scripted(const std::vector<PadStep>& script, const std::function<bool()>& arrived, std::string& why);
        void Unplug();
        bool WinDue() const;
        bool RespawnFits() const;
        bool LossDue() const;
        void Run(std::chrono::milliseconds time);
        void PadPlay();
        void TimeRunsOut();

        GameSession& m_session;
        const Scripts& m_scripts;
        const Clock::time_point m_start, m_end;
        std::string m_folder;
        std::ofstream m_log, m_samples;
        std::string m_failure;
        Where m_where = Where::Menu;

        Frame m_frame, m_previous;
        Clock::time_point m_lastChange, m_lastSample, m_lastNudge;
        long m_baselineKb = -1, m_peakKb = 0;
        std::vector<long> m_recentKb;
        int m_nudge = 0;
        bool m_pointerStill = false; // during play the pointer turns the camera; held keys are input enough

        std::optional<float> m_lastClock;
        std::optional<float> m_suspect; // a growth seen once, waiting for a second reading
        bool m_restarting = false;
        float m_beforeRestart = 0.0f;
        Clock::time_point m_restartAt;
        float m_highest = 0.0f; // the most time left read since the last restart
        float m_respawnedTo = 0.0f; // the time left read after the last respawn
        int m_losses = 0, m_wins = 0, m_restarts = 0, m_padCycles = 0, m_applies = 0, m_respawns = 0;
        int m_scriptedRespawns = 0, m_winsTried = 0, m_missed = 0;
        std::optional<Clock::time_point> m_lastRespawnRun, m_lastWinEnd, m_lastLoss;
        std::optional<std::chrono::seconds> m_winLength, m_respawnLength;
    };

    bool Soak::Watch()
    {
        if (Failed())
            return false;
        if (!m_session.Game().Running())
            return Fail("the game ended\n" + m_session.Game().Output());
        const std::string errors = m_session.Game().Stderr();
        if (!errors.empty())
            return Fail("the game wrote to standard error:\n" + errors.substr(0, 4000));

        const auto now = Clock::now();
        m_frame = m_session.Shot();
        if (!m_frame.Empty())
        {
            if (m_previous.Empty() || m_frame.CountDifferent(m_previous, m_frame.Whole()) > 0)
                m_lastChange = now;
            m_previous = m_frame;
            WatchClock(m_frame);
        }
        if (now - m_lastChange > kStuckLimit)
        {
            m_frame.WritePng(m_folder + "/stuck.png");
            return Fail("the picture has not changed for 20 s");
        }
        // Input goes in all the time: the GUI's pointer wanders by a pixel or two.
        if (now - m_lastNudge > 2s && !m_pointerStill)
        {
            m_lastNudge = now;
            m_nudge = (m_nudge + 1) % 4;
            m_session.Screen().MovePointer(20 + m_nudge, 20 + m_nudge);
        }
        if (now - m_lastSample >= kSampleEvery)
        {
            m_lastSample = now;
            const long kb = ResidentKb(m_session.Game().Pid());
            const char* where[] = {"menu", "playing", "paused", "ended"};
            m_samples << static_cast<long>(Seconds()) << "," << kb << "," << where[static_cast<int>(m_where)] << std::endl;
            // Resident memory swings by a few per cent from sample to sample (the sanitizer's
            // allocator, the driver's buffers): growth is judged on the median of the last minute's
            // samples against the median of the third minute's.
            if (now - m_start >= kMemoryBaseline)
            {
                m_peakKb = std::max(m_peakKb, kb);
                m_recentKb.push_back(kb);
                if (m_recentKb.size() > kSamplesPerMinute)
                    m_recentKb.erase(m_recentKb.begin());
                if (m_baselineKb < 0 && m_recentKb.size() == kSamplesPerMinute)
                {
                    m_baselineKb = Median(m_recentKb);
                    Log("memory baseline " + std::to_string(m_baselineKb) + " kB");
                }
                const long recent = Median(m_recentKb);
                if (m_baselineKb > 0 && static_cast<double>(recent) > static_cast<double>(m_baselineKb) * kMemoryGrowth)
                    return Fail("resident memory grew from " + std::to_string(m_baselineKb) + " kB to " +
                                std::to_string(recent) + " kB (medians of a minute's samples)");
            }
        }
        return true;
    }

    // The time left never grows, except by a collectible's five seconds, a restart, or a respawn,
    // which gives back the time left when the checkpoint was reached: never more than the most
    // read since the last restart. A reading is taken only while the time text is readable (the
    // game screen, the pause menu over it); a growth is believed only when the next reading
    // confirms it.
    void Soak::WatchClock(const Frame& frame)
    {
        const std::optional<float> now = m_session.TimeLeftIn(frame);
        if (!now)
            return;
        if (m_restarting)
        {
            if (*now > m_beforeRestart + 0.01f || Clock::now() - m_restartAt > 15s)
                m_restarting = false;
            m_lastClock = now;
            m_highest = *now;
            m_suspect.reset();
            return;
        }
        if (m_lastClock && *now > *m_lastClock + 0.01f)
        {
            if (*now <= *m_lastClock + kCollectible + 0.01f)
            {
                Log("clock up by " + std::to_string(*now - *m_lastClock) + " s: a collectible or a respawn");
                m_lastClock = now;
                m_highest = std::max(m_highest, *now);
                return;
            }
            if (!m_suspect || std::fabs(*m_suspect - *now) > 2.0f)
            {
                m_suspect = now;
                return;
            }
            if (*now <= m_highest + 0.01f)
            {
                Log("respawn: the clock went back from " + std::to_string(*m_lastClock) + " to " + std::to_string(*now) + " s");
                ++m_respawns;
                m_respawnedTo = *now;
                m_suspect.reset();
                m_lastClock = now;
                return;
            }
            frame.WritePng(m_folder + "/clock.png");
            Fail("the clock grew from " + std::to_string(*m_lastClock) + " to " + std::to_string(*now) + " s");
            return;
        }
        m_suspect.reset();
        m_lastClock = now;
        m_highest = std::max(m_highest, *now);
    }

    bool Soak::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Watch())
        {
            if (condition())
                return true;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    int Soak::Run()
    {
        std::string why;
        if (!m_session.SkipTheLogos(why))
        {
            Fail(why);
            return 1;
        }
        {
            std::ostringstream line;
            line << "recorded: the course to the goal in " << ScriptFrames(m_scripts.goal) << " frames, "
                 << m_scripts.atTheGoal << " s left there; into the acid in " << ScriptFrames(m_scripts.lethal.script)
                 << " frames, " << m_scripts.lethal.afterRespawn << " s left after the respawn";
            Log(line.str());
        }
        Log("main menu");
        WarmUp();
        while (!Failed() && !Over())
        {
            Watch();
            if (Showing(Picture::Win) || Showing(Picture::Lose))
                m_where = Where::Ended;
            switch (m_where)
            {
            case Where::Menu: OnMenu(); break;
            case Where::Playing: OnPlaying(); break;
            case Where::Paused:
                ClosePause(0.3125f);
                break;
            case Where::Ended: OnEnded(); break;
            }
        }
        m_frame.WritePng(m_folder + "/last.png");
        std::ostringstream summary;
        summary << "restarts " << m_restarts << ", losses " << m_losses << ", wins " << m_wins << " (of " << m_winsTried
                << " runs to the goal), pad cycles " << m_padCycles << ", respawns " << m_respawns << " (" << m_scriptedRespawns
                << " scripted), scripted runs missed " << m_missed << ", settings applied " << m_applies << ", memory baseline " << m_baselineKb << " kB, peak "
                << m_peakKb << " kB, last minute " << Median(m_recentKb) << " kB";
        Log(summary.str());
        if (Failed())
        {
            std::cerr << "soak failed: " << m_failure << "\n" << summary.str() << "\n";
            return 1;
        }
        // The end of the run: the game still quits cleanly.
        m_session.Screen().RequestClose();
        const std::string end = m_session.CleanEnd();
        if (!end.empty())
        {
            std::cerr << "soak failed at the end: " << end << "\n";
            return 1;
        }
        std::cout << "soak passed: " << summary.str() << "\n";
        return 0;
    }

    int Soak::Repeat(const std::string& action, int count)
    {
        std::string why;
        if (!m_session.SkipTheLogos(why))
        {
            std::cerr << "repeat: " << why << "\n";
            return 1;
        }
        // The actions on the main menu repeat there, before any play.
        const bool onTheMenu = action.rfind("menu-", 0) == 0;
        if (!onTheMenu)
        {
            ExpectRestart();
            m_session.ClickAt(0.5f, 0.435f);
            if (!Expect([&] { return m_lastClock.has_value(); }, "Start did not lead to play"))
            {
                std::cerr << "repeat failed: " << m_failure << "\n";
                return 1;
            }
            m_where = Where::Playing;
        }
        const std::map<std::string, std::function<void()>> actions = {
            {"menu-apply", [&] {
                 m_session.ClickAt(0.5f, 0.705f);
                 if (!Expect([&] { return m_session.Shows(m_frame, Dialog::Settings); }, "Settings did not open"))
                     return;
                 Settings(false, true);
                 Expect([&] { return Showing(Picture::Menu); }, "the settings did not lead back to the menu");
             }},
            {"restart", [&] {
                 if (OpenPause())
                 {
                     ExpectRestart();
                     ClosePause(0.392f);
                 }
             }},
            {"apply", [&] {
                 if (!OpenPause())
                     return;
                 m_session.ClickAt(0.5f, 0.469f);
                 if (!Expect([&] { return m_session.Shows(m_frame, Dialog::Settings); }, "Options did not open"))
                     return;
                 Settings(true, true);
                 Expect([&] { return m_session.Shows(m_frame, Dialog::PauseMenu); }, "no pause menu after the settings");
                 ClosePause(0.3125f);
             }},
            {"pad", [&] { PadPlay(); }},
            {"credits", [&] {
                 if (!OpenPause())
                     return;
                 m_session.ClickAt(0.5f, 0.639f);
                 Wait(5s);
                 m_session.ClickAt(0.91f, 0.93f);
                 Wait(1s);
                 ClosePause(0.3125f);
             }},
            {"respawn", [&] { Respawn(); }},
            {"win", [&] {
                 ToTheGoal();
                 Wait(2s);
                 if (Showing(Picture::Win))
                 {
                     ExpectRestart();
                     m_session.ClickAt(0.675f, 0.86f); // Play again
                     Expect([&] { return !Showing(Picture::Win); }, "Play again did nothing");
                     m_where = Where::Playing;
                 }
             }},
        };
        if (!actions.count(action))
        {
            std::cerr << "repeat: no action " << action << "\n";
            return 2;
        }
        std::ofstream out(m_folder + "/repeat.csv");
        out << "count,seconds,resident_kb\n";
        out << "0," << static_cast<long>(Seconds()) << "," << ResidentKb(m_session.Game().Pid()) << std::endl;
        for (int i = 1; i <= count && !Failed(); ++i)
        {
            actions.at(action)();
            Wait(2s);
            out << i << "," << static_cast<long>(Seconds()) << "," << ResidentKb(m_session.Game().Pid()) << std::endl;
        }
        if (Failed())
        {
            std::cerr << "repeat failed: " << m_failure << "\n";
            return 1;
        }
        // A clean end, so that a heap profiler attached to the game sees everything freed.
        m_session.Screen().RequestClose();
        const std::string end = m_session.CleanEnd();
        if (!end.empty())
        {
            std::cerr << "repeat failed at the end: " << end << "\n";
            return 1;
        }
        return 0;
    }

    // The hands on the test pad from a restart on, on the frame clock: from the pause menu, the pad
    // plugged in, the script handed over, Restart. Waits (watching) until `arrived` holds.
    bool Soak::Scripted(const std::vector<PadStep>& script, const std::function<bool()>& arrived, std::string& why)
    {
        // The pointer turns the camera, and the pad's stick goes the camera's way.
        m_pointerStill = true;
        m_session.FrameClock(true);
        const auto began = Clock::now();
        const bool done = PlayScript(
            m_session, script,
            [&] {
                ExpectRestart();
                ++m_restarts;
                m_session.ClickAt(0.5f, 0.392f); // Restart
                m_where = Where::Playing;
            },
            arrived, why, [this](const std::function<bool()>& condition, std::chrono::milliseconds limit) { return WaitFor(condition, limit); });
        m_session.FrameClock(false);
        m_pointerStill = false;
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        std::ostringstream line;
        line << "scripted run of " << ScriptFrames(script) << " frames: " << static_cast<long>(seconds) << " s, "
             << std::fixed << std::setprecision(1) << static_cast<double>(ScriptFrames(script)) / seconds << " frames a second";
        Log(line.str());
        return done;
    }

    // The pad unplugged during play shows the lost-controller popup, and Ok gives play back to the
    // keyboard; elsewhere (the win screen) it is only unplugged.
    void Soak::Unplug()
    {
        Log("pad: unplug");
        m_session.PadUnplug();
        if (Showing(Picture::Win) || Showing(Picture::Lose))
            return;
        if (!Expect([&] { return m_session.Shows(m_frame, Dialog::Popup); }, "no lost-controller popup"))
            return;
        Wait(500ms);
        m_session.ClickAt(0.5f, 0.58f);
        Expect([&] { return !m_session.Shows(m_frame, Dialog::Popup); }, "Ok did not close the lost-controller popup");
        ++m_padCycles;
    }

    // From a restart, up onto roof A past its checkpoint, a wait, then down into the acid: the
    // player comes back on roof A with the time left it had at the checkpoint, no more.
    void Soak::Respawn()
    {
        if (!OpenPause())
            return;
        Log("play: restart, run past roof A's checkpoint into the acid (scripted)");
        const auto began = Clock::now();
        const LethalRun& lethal = m_scripts.lethal;
        const int respawns = m_respawns;
        std::string why;
        const bool back = Scripted(lethal.script, [&] { return m_respawns > respawns && m_session.PadScriptDone(); }, why);
        m_lastRespawnRun = Clock::now();
        m_respawnLength = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began);
        if (Failed())
            return;
        if (!back)
        {
            // Told and shown, not failed: the clock rules still hold whatever the run met.
            ++m_missed;
            Log("MISSED: the scripted run into the acid: no respawn seen: " + why);
            m_frame.WritePng(m_folder + "/missed-respawn.png");
            Unplug();
            return;
        }
        ++m_scriptedRespawns;
        m_frame.WritePng(m_folder + "/respawn.png");
        std::ostringstream line;
        line << std::fixed << std::setprecision(2) << "respawn on roof A: " << m_respawnedTo << " s left read, "
             << lethal.afterRespawn << " s at the checkpoint by the recording (" << lethal.beforeDeath << " s before the fall)";
        Log(line.str());
        if (m_respawnedTo > lethal.afterRespawn + 0.15f || m_respawnedTo < lethal.afterRespawn - kRespawnReadLate)
        {
            Fail("after the respawn on roof A the clock read " + std::to_string(m_respawnedTo) + " s, the checkpoint's time is " +
                 std::to_string(lethal.afterRespawn) + " s");
            return;
        }
        Unplug();
    }

    // From a restart the course run to the goal through the pad: the win screen.
    void Soak::ToTheGoal()
    {
        if (!OpenPause())
            return;
        Log("play: restart, run the course to the goal (scripted)");
        ++m_winsTried;
        const auto began = Clock::now();
        std::string why;
        const bool won = Scripted(m_scripts.goal, [&] { return Showing(Picture::Win); }, why);
        m_lastWinEnd = Clock::now();
        m_winLength = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began);
        if (Failed())
            return;
        if (!won)
        {
            ++m_missed;
            Log("MISSED: the scripted run to the goal: " + why);
            m_frame.WritePng(m_folder + "/no-win.png");
            Unplug();
            return;
        }
        m_frame.WritePng(m_folder + "/win.png");
        m_where = Where::Ended;
        Unplug();
    }

    bool Soak::WinDue() const
    {
        const auto now = Clock::now();
        if (now - m_start < kFirstWin || (m_lastWinEnd && now - *m_lastWinEnd < kWinEvery))
            return false;
        return m_end - now > m_winLength.value_or(kWinGuess) + 30s;
    }

    bool Soak::LossDue() const
    {
        const auto now = Clock::now();
        return now - m_lastLoss.value_or(m_start) > kLossEvery && m_end - now > kLevelTime + 30s;
    }

    bool Soak::RespawnFits() const
    {
        const auto now = Clock::now();
        return (!m_lastRespawnRun || now - *m_lastRespawnRun > kRespawnEvery) &&
               m_end - now > m_respawnLength.value_or(kRespawnGuess) + 10s;
    }

    // Before the memory baseline, each screen that makes something the first time it shows and
    // keeps it: the credits' font, whose file (some 14 MB) is read whole when the credits first
    // show and kept for the next time, would otherwise be a step of that size at a random moment
    // of the soak. Also a settings round with Apply and the controls. Then the credits lead into
    // play.
    void Soak::WarmUp()
    {
        Log("warm-up: settings with Apply, controls, credits into play");
        if (SettingsRound(true) && ControlsRound(1s))
            CreditsIntoPlay(3s);
    }

    bool Soak::SettingsRound(bool apply)
    {
        m_session.ClickAt(0.5f, 0.705f);
        if (!Expect([&] { return m_session.Shows(m_frame, Dialog::Settings); }, "Settings did not open"))
            return false;
        Settings(false, apply);
        return Expect([&] { return Showing(Picture::Menu); }, "the settings did not lead back to the menu");
    }

    bool Soak::ControlsRound(std::chrono::milliseconds look)
    {
        m_session.ClickAt(0.5f, 0.525f);
        if (!Expect([&] { return Showing(Picture::Controls); }, "no controls picture"))
            return false;
        Wait(look);
        m_session.ClickAt(0.5f, 0.915f);
        return Expect([&] { return Showing(Picture::Menu); }, "the controls did not lead back to the menu");
    }

    void Soak::CreditsIntoPlay(std::chrono::milliseconds look)
    {
        m_session.ClickAt(0.5f, 0.615f);
        if (!Expect([&] { return !Showing(Picture::Menu); }, "no credits"))
            return;
        Wait(look);
        ExpectRestart();
        m_session.ClickAt(0.91f, 0.93f);
        m_where = Where::Playing;
    }

    void Soak::OnMenu()
    {
        if (!Expect([&] { return Showing(Picture::Menu); }, "no main menu"))
            return;
        const int choice = Pick(10);
        if (choice < 5)
        {
            Log("menu: Start");
            ExpectRestart();
            m_session.ClickAt(0.5f, 0.435f);
            if (Expect([&] { return !Showing(Picture::Menu); }, "Start did not leave the menu"))
                m_where = Where::Playing;
            ++m_restarts;
        }
        else if (choice < 7)
        {
            Log("menu: Settings");
            SettingsRound(false);
        }
        else if (choice < 9)
        {
            Log("menu: Controls");
            ControlsRound(std::chrono::milliseconds(500 + Pick(2000)));
        }
        else
        {
            Log("menu: Credits into play");
            CreditsIntoPlay(std::chrono::milliseconds(1000 + Pick(5000)));
        }
    }

    void Soak::OnPlaying()
    {
        if (WinDue())
        {
            ToTheGoal();
            return;
        }
        if (LossDue())
        {
            TimeRunsOut();
            return;
        }
        if (m_scriptedRespawns == 0 && !m_lastRespawnRun && RespawnFits())
        {
            Respawn();
            return;
        }
        const int choice = Pick(42);
        if (choice < 16)
            Run(std::chrono::milliseconds(500 + Pick(4000)));
        else if (choice < 20)
        {
            Log("play: jump");
            m_session.Screen().KeyDown("space");
            Wait(200ms);
            m_session.Screen().KeyUp("space");
            Wait(1s);
        }
        else if (choice < 23)
        {
            Log("play: look around");
            for (int i = 0; i < 5; ++i)
            {
                m_session.PointAt(0.3f + 0.1f * static_cast<float>(Pick(5)), 0.5f);
                Wait(200ms);
            }
        }
        else if (choice < 26)
        {
            Log("play: pause and resume");
            if (OpenPause())
                ClosePause(0.3125f);
        }
        else if (choice < 28)
        {
            Log("play: pause and restart");
            if (OpenPause())
            {
                ExpectRestart();
                ClosePause(0.392f);
                ++m_restarts;
            }
        }
        else if (choice < 30)
        {
            Log("play: pause, options");
            if (OpenPause())
            {
                m_session.ClickAt(0.5f, 0.469f);
                if (!Expect([&] { return m_session.Shows(m_frame, Dialog::Settings); }, "Options did not open the settings"))
                    return;
                Settings(true);
                Expect([&] { return m_session.Shows(m_frame, Dialog::PauseMenu); },
                       "the settings did not lead back to the pause menu");
                ClosePause(0.3125f);
            }
        }
        else if (choice < 32)
        {
            Log("play: pause, controls");
            if (OpenPause())
            {
                m_session.ClickAt(0.5f, 0.554f);
                if (!Expect([&] { return Showing(Picture::Controls); }, "no controls picture from the pause menu"))
                    return;
                Wait(1s);
                m_session.ClickAt(0.5f, 0.915f);
                Wait(1s);
                ClosePause(0.3125f);
            }
        }
        else if (choice < 34)
        {
            Log("play: pause, credits");
            if (OpenPause())
            {
                m_session.ClickAt(0.5f, 0.639f);
                Wait(std::chrono::milliseconds(1000 + Pick(4000)));
                m_session.ClickAt(0.91f, 0.93f);
                Wait(1s);
                ClosePause(0.3125f);
            }
        }
        else if (choice < 37)
            PadPlay();
        else if (choice < 38)
            TimeRunsOut();
        else if (choice >= 40 && RespawnFits())
            Respawn();
        else if (choice >= 40)
            Run(std::chrono::milliseconds(500 + Pick(4000)));
        else
        {
            Log("play: pause, quit, no");
            if (OpenPause())
            {
                m_session.ClickAt(0.5f, 0.722f);
                Wait(1s);
                m_session.ClickAt(0.59f, 0.585f);
                Wait(1s);
                ClosePause(0.3125f);
            }
        }
    }

    void Soak::OnEnded()
    {
        if (!Expect([&] { return Showing(Picture::Win) || Showing(Picture::Lose); }, "neither the win nor the lose screen"))
            return;
        const bool won = Showing(Picture::Win);
        Log(won ? "won" : "lost");
        ++(won ? m_wins : m_losses);
        if (!won)
            m_lastLoss = Clock::now();
        Wait(1s);
        if (Pick(2) == 0)
        {
            Log("ended: Play again");
            ExpectRestart();
            m_session.ClickAt(0.675f, 0.86f);
            if (Expect([&] { return !Showing(Picture::Win) && !Showing(Picture::Lose); }, "Play again did nothing"))
                m_where = Where::Playing;
            ++m_restarts;
        }
        else
        {
            Log("ended: Main menu");
            m_session.ClickAt(0.325f, 0.86f);
            if (Expect([&] { return Showing(Picture::Menu); }, "Main menu did not lead to the menu"))
                m_where = Where::Menu;
        }
    }

    bool Soak::OpenPause()
    {
        m_session.Screen().KeyDown("Escape");
        const bool open = WaitFor([&] { return m_session.Shows(m_frame, Dialog::PauseMenu); }, kActLimit);
        m_session.Screen().KeyUp("Escape");
        if (open)
            m_where = Where::Paused;
        else if (!Showing(Picture::Win) && !Showing(Picture::Lose))
            Fail("Escape did not open the pause menu");
        Wait(300ms);
        return open;
    }

    bool Soak::ClosePause(float buttonY)
    {
        m_session.ClickAt(0.5f, buttonY);
        const bool closed = Expect([&] { return !m_session.Shows(m_frame, Dialog::PauseMenu); }, "the pause menu did not close");
        if (closed)
            m_where = Where::Playing;
        return closed;
    }

    // The settings: a volume up or down, a tab or two, sometimes Apply; then Return.
    void Soak::Settings(bool fromPause, bool apply)
    {
        const float bars[] = {0.382f, 0.49f, 0.597f};
        const float bar = bars[Pick(3)];
        m_session.ClickAt(Pick(2) ? 0.664f : 0.725f, bar);
        Wait(500ms);
        m_session.ClickAt(Pick(2) ? 0.298f : 0.357f, 0.278f);
        Wait(500ms);
        if (apply || Pick(2) == 0)
        {
            Log(std::string("settings: Apply") + (fromPause ? " (from the pause menu)" : ""));
            m_session.ClickAt(0.648f, 0.785f);
            ++m_applies;
            Wait(1s);
            // Apply may change the window: look for it again.
            m_session.Until([&] { return m_session.Screen().FindWindow("Thistlewick"); }, kActLimit);
        }
        m_session.ClickAt(0.246f, 0.278f);
        Wait(300ms);
        m_session.ClickAt(0.352f, 0.785f);
        Wait(1s);
    }

    // Runs about with the keyboard: a direction or two held, now and then a jump.
    void Soak::Run(std::chrono::milliseconds time)
    {
        const char* keys[] = {"w", "w", "w", "a", "d", "s"};
        const std::string key = keys[Pick(6)];
        Log("play: run " + key + " for " + std::to_string(time.count()) + " ms");
        m_session.Screen().KeyDown(key);
        const bool jump = Pick(3) == 0;
        if (jump)
            m_session.Screen().KeyDown("space");
        Wait(time);
        if (jump)
            m_session.Screen().KeyUp("space");
        m_session.Screen().KeyUp(key);
    }

    // The pad plugged in takes over from the keyboard; the pad runs and jumps; unplugged, the
    // game shows the lost-controller popup, and Ok gives play back to the keyboard.
    void Soak::PadPlay()
    {
        Log("pad: plug in and play");
        m_session.PadPlug();
        Wait(1s);
        m_session.PadAxis(PadStick::LeftY, -32767);
        m_session.PadButton(PadKey::A, true);
        Wait(std::chrono::milliseconds(500 + Pick(2500)));
        m_session.PadButton(PadKey::A, false);
        m_session.PadAxis(PadStick::LeftY, 0);
        Wait(300ms);
        Unplug();
    }

    // Plays on without restarting until the time runs out.
    void Soak::TimeRunsOut()
    {
        Log("play: let the time run out");
        const bool lost = WaitFor([&] {
            if (Showing(Picture::Lose) || Showing(Picture::Win) || Over())
                return true;
            m_session.Screen().TapKey("space");
            return false;
        }, 400s);
        if (!lost)
            Fail("the time did not run out");
    }
}

int main(int argc, char** argv)
{
    const bool repeat = argc > 1 && std::string(argv[1]) == "repeat";
    if (argc < 3 || (repeat && argc < 5))
    {
        std::cerr << "usage: GameSoak MINUTES OUTPUT_FOLDER [SEED]\n"
                     "       GameSoak repeat ACTION COUNT OUTPUT_FOLDER\n";
        return 2;
    }
    // The scripted runs, recorded before the game starts.
    Scripts scripts;
    std::string why;
    scripts.goal = CourseScript(why, &scripts.atTheGoal);
    if (scripts.goal.empty())
    {
        std::cerr << "soak failed: no script to the goal: " << why << "\n";
        return 1;
    }
    scripts.lethal = LethalScript(why);
    if (scripts.lethal.script.empty())
    {
        std::cerr << "soak failed: no script into the acid: " << why << "\n";
        return 1;
    }
    SessionOptions options;
    options.pad = true;
    options.frameClock = true;
    options.realTimeFirst = true;

    if (repeat)
    {
        const std::string folder = argv[4];
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        Platform::SeedRand(1u);
        GameSession session(options);
        if (!session.Ready())
        {
            std::cerr << "repeat failed: " << session.Error() << "\n";
            return 1;
        }
        Soak soak(session, scripts, std::chrono::hours(24), folder);
        return soak.Repeat(argv[2], std::atoi(argv[3]));
    }
    const double minutes = std::strtod(argv[1], nullptr);
    const std::string folder = argv[2];
    const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1u;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    Platform::SeedRand(seed);

    GameSession session(options);
    if (!session.Ready())
    {
        std::cerr << "soak failed: " << session.Error() << "\n";
        return 1;
    }
    Soak soak(session, scripts, std::chrono::seconds(static_cast<long>(minutes * 60.0)), folder);
    return soak.Run();
}
