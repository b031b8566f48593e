#include "CourseRun.h"

#include "CourseRunner.h"

#include "Input/XIControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

namespace GameTest
{
    namespace
    {
        // SDL's stick numbers for a direction, and the direction the game makes of them again: the
        // pad stand-in turns SDL's y (pointing down) up, the pad control takes out the length.
        struct Stick
        {
            int x = 0, y = 0;
            D3DXVECTOR2 Direction() const
            {
                return Engine::nInput::ThumbDirection(static_cast<float>(x), static_cast<float>(y == -32768 ? 32767 : -y),
                                                      Platform::XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE);
            }
        };
        Stick ToPad(const D3DXVECTOR2& move)
        {
            return {static_cast<int>(std::lround(move.x * 32767.0f)), static_cast<int>(std::lround(-move.y * 32767.0f))};
        }

        // The course runner with its hands written down frame by frame, and the clock each frame
        // leaves. It is a test fixture run by hand: inside a test its failures are the test's,
        // elsewhere they only print.
        class Recorder : public LogicTest::CourseRunner
        {
        public:
            std::vector<PadStep> Record(std::string& why)
            {
                SetUp();
                LoadPrototype();
                if (!Player())
                    failure = "the Prototype level has no player";
                else
                {
                    runner = &PlayerObject();
                    Stand(60);
                    Route();
                }
                TearDown();
                why = failure;
                return failure.empty() ? steps : std::vector<PadStep>();
            }

            float TimeLeft() const { return timeLeft; }

        protected:
            // Runs the recorder's way from a second standing on the start street; sets `failure`
            // when it goes otherwise.
            virtual void Route() = 0;

            struct Rise
            {
                long frame = 0;
                float from = 0.0f, to = 0.0f;
            };
            std::vector<Rise> rises; // the frames in which the time left went up
            float timeLeft = 0.0f;   // after the last frame

        private:
            void TestBody() override {}

            void PlayFrame() override
            {
                const Stick stick = ToPad(fakes.input.move);
                fakes.input.move = stick.Direction();
                const bool a = fakes.input.jump;
                // A press lasts one frame, as the runner's does.
                if (!steps.empty() && steps.back().x == stick.x && steps.back().y == stick.y && !steps.back().a && !a)
                    ++steps.back().frames;
                else
                    steps.push_back(PadStep{1, stick.x, stick.y, a});
                const float before = Player()->GetTimeLeft();
                Frames(1);
                ++frames;
                timeLeft = Player() ? Player()->GetTimeLeft() : 0.0f;
                if (timeLeft > before)
                    rises.push_back({frames, before, timeLeft});
            }

            std::vector<PadStep> steps;
            long frames = 0;
        };

        class ToTheGoal : public Recorder
        {
            void Route() override
            {
                if (!RunTheRoute())
                    failure = "the course runner does not reach the goal: " + failure;
                else if (fakes.screens.changes != std::vector<Logic::ScreenId>{Logic::ScreenId::Win})
                    failure = "the course runner's run did not end on the win screen alone";
            }
        };

        class IntoTheAcid : public Recorder
        {
        public:
            LethalRun run;

        private:
            void Route() override
            {
                // Up the start street and over the crossing as the course goes (RunTheRoute), but off
                // its middle line, clear of the coins on it (a coin's five seconds would hide how much
                // the respawn gives back), then up the ramp onto roof A, into its checkpoint's trigger.
                if (!(RunTo(kAside, 120) && RunTo(kAside, -375) && WaitForGap({"Car_1", "Car_2", "Car_3", "Car_4"}, 2.2f, 80.0f) &&
                      RunTo(kAside, -620) && RunTo(kAside, -1300)))
                {
                    failure = "the way onto roof A: " + failure;
                    return;
                }
                // Long enough on the roof that the time given back is more than a collectible's.
                Stand(kOnTheRoof);
                // Off the roof's end, clear of the coin on its middle line, down into the acid; back
                // on roof A.
                float lowest = Y();
                const bool back = RunTo(50, -1330) && RunTo(50, -1700, 600, nullptr, 0, [&] {
                    lowest = std::min(lowest, Y());
                    return lowest < kRoofA - 40.0f && Z() > -1320.0f;
                });
                if (!back)
                {
                    failure = "off roof A's end: no respawn on roof A: " + failure;
                    return;
                }
                Stand(kAfterRespawn);
                if (rises.size() != 1 || rises[0].to - rises[0].from < kMoreThanACoin)
                {
                    failure = "the clock did not rise once, by more than a collectible's 5 s, at the respawn:";
                    for (const Rise& rise : rises)
                        failure += " frame " + std::to_string(rise.frame) + " " + std::to_string(rise.from) + " to " + std::to_string(rise.to);
                    return;
                }
                run.beforeDeath = rises[0].from;
                run.afterRespawn = rises[0].to;
                run.atTheEnd = timeLeft;
            }

            static constexpr float kAside = 30.0f;
            static constexpr int kOnTheRoof = 420;
            static constexpr int kAfterRespawn = 120;
            static constexpr float kRoofA = 100.0f;
            static constexpr float kMoreThanACoin = 6.0f;
        };
    }

    std::vector<PadStep> CourseScript(std::string& why, float* timeLeft)
    {
        why.clear();
        ToTheGoal recorder;
        std::vector<PadStep> script = recorder.Record(why);
        if (timeLeft)
            *timeLeft = recorder.TimeLeft();
        return script;
    }

    LethalRun LethalScript(std::string& why)
    {
        why.clear();
        IntoTheAcid recorder;
        std::vector<PadStep> script = recorder.Record(why);
        LethalRun run = recorder.run;
        run.script = std::move(script);
        return run;
    }

    long ScriptFrames(const std::vector<PadStep>& script)
    {
        long frames = 0;
        for (const PadStep& step : script)
            frames += step.frames;
        return frames;
    }

    bool PlayScript(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                    const std::function<bool()>& arrived, std::string& why, const Waiter& until)
    {
        const Waiter wait = until ? until : Waiter([&](const std::function<bool()>& condition, std::chrono::milliseconds limit) {
            return session.Until(condition, limit);
        });
        why.clear();
        if (script.empty())
            why = "there is no script";
        else if (!session.PadPlug())
            why = "the pad cannot be plugged in";
        if (!why.empty())
            return false;
        // A pad scan every quarter second of the game's frames: at 4 frames a second and more
        // the pad is found in time.
        wait([] { return false; }, 4s);
        if (!session.PadScript(script))
        {
            why = "the script did not reach the pad";
            return false;
        }
        start();
        // However slowly the game draws, the run is over a little after the script.
        const auto limit = std::chrono::milliseconds(ScriptFrames(script) * 1000 / 5) + kStepLimit;
        std::optional<Clock::time_point> ranOut;
        if (wait([&] {
                if (!ranOut && session.PadScriptDone())
                    ranOut = Clock::now();
                return arrived() || (ranOut && Clock::now() - *ranOut > kActLimit);
            }, limit) && arrived())
            return true;
        why = "the scripted run of " + std::to_string(ScriptFrames(script)) + " frames did not get there; the script " +
              (session.PadScriptDone() ? "ran out" : "was still running") + ", the clock reads " + session.TimeTextRead();
        return false;
    }

    bool PlayToTheGoal(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                       std::string& why, const Waiter& until)
    {
        return PlayScript(session, script, start, [&] { return session.ShowsNow(Picture::Win); }, why, until);
    }
}
