#include "CourseRun.h"

#include "CourseRunner.h"

#include "Input/XIControl.h"

#include <gtest/gtest.h>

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

        // The course runner with its hands written down frame by frame. It is a test fixture run
        // by hand: inside a test its failures are the test's, elsewhere they only print.
        class Recorder : public LogicTest::CourseRunner
        {
        public:
            std::vector<PadStep> Record(std::string& why)
            {
                SetUp();
                Run();
                TearDown();
                why = failure;
                return failure.empty() ? steps : std::vector<PadStep>();
            }

        private:
            void TestBody() override {}

            void Run()
            {
                LoadPrototype();
                if (!Player())
                {
                    failure = "the Prototype level has no player";
                    return;
                }
                runner = &PlayerObject();
                Stand(60);
                if (!RunTheRoute())
                    failure = "the course runner does not reach the goal: " + failure;
                else if (fakes.screens.changes != std::vector<Logic::ScreenId>{Logic::ScreenId::Win})
                    failure = "the course runner's run did not end on the win screen alone";
            }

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
                Frames(1);
            }

            std::vector<PadStep> steps;
        };
    }

    std::vector<PadStep> CourseScript(std::string& why)
    {
        why.clear();
        Recorder recorder;
        return recorder.Record(why);
    }

    long ScriptFrames(const std::vector<PadStep>& script)
    {
        long frames = 0;
        for (const PadStep& step : script)
            frames += step.frames;
        return frames;
    }

    bool PlayToTheGoal(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                       std::string& why)
    {
        why.clear();
        if (script.empty())
            why = "there is no script";
        else if (!session.PadPlug())
            why = "the pad cannot be plugged in";
        if (!why.empty())
            return false;
        // A pad scan every quarter second of the game's frames: at 4 frames a second and more
        // the pad is found in time.
        std::this_thread::sleep_for(4s);
        if (!session.PadScript(script))
        {
            why = "the script did not reach the pad";
            return false;
        }
        start();
        // However slowly the game draws, the run is over a little after the script.
        const auto limit = std::chrono::milliseconds(ScriptFrames(script) * 1000 / 5) + kStepLimit;
        std::optional<Clock::time_point> ranOut;
        if (session.Until([&] {
                if (!ranOut && session.PadScriptDone())
                    ranOut = Clock::now();
                return session.ShowsNow(Picture::Win) || (ranOut && Clock::now() - *ranOut > kActLimit);
            }, limit) && session.ShowsNow(Picture::Win))
            return true;
        why = "the scripted run of " + std::to_string(ScriptFrames(script)) + " frames did not reach the goal; the script " +
              (session.PadScriptDone() ? "ran out" : "was still running") + ", the clock reads " + session.TimeTextRead();
        return false;
    }
}
