/*
 * Runs Engine::RunFrame on systems that do nothing but log their name and time step, then compares
 * the log with the expected order. The fixture installs a counter of 1000 ticks a second that
 * moves when a test changes it, so steps are exact. Parts gathers pointers to the fixture's
 * systems and the test's timer, which must outlive the frame. A resumed timer leads to the full
 * update list, a stopped one to the separate paused set.
 */
#include "Engine/Communications.h"
#include "Engine/FrameLoop.h"
#include "Engine/System.h"
#include "Engine/Timer.h"

#include "Platform/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Shared by the whole file, so SetUp empties it; tests that look at a later frame alone clear
    // it again first.
    std::vector<std::string> g_calls;

    class RecordingSystem : public Engine::ISystem
    {
    public:
        explicit RecordingSystem(std::string name) : m_name(std::move(name)) {}
        // std::to_string writes six decimals, so 0.02f becomes "0.020000" and steps are compared
        // as text, without the last float digits.
        void Update(float dt) override { g_calls.push_back(m_name + " " + std::to_string(dt)); }
        bool AddComponent(Engine::IComponent*) override { return true; }
        void RemoveComponent(Engine::IComponent*) override {}

    private:
        std::string m_name;
    };

    struct FrameLoopTest : ::testing::Test
    {
        int64_t now = 1000;
        // Declared ahead of the list below, which holds their addresses in the order a running
        // frame must follow.
        RecordingSystem window{"window"}, editor{"editor"}, input{"input"}, physics{"physics"}, audio{"audio"},
            logic{"logic"}, particles{"particles"}, camera{"camera"}, renderer{"renderer"}, ui{"ui"};
        std::vector<Engine::ISystem*> list{&window, &editor, &input, &physics, &audio, &logic, &particles, &camera, &renderer, &ui};

        void SetUp() override
        {
            g_calls.clear();
            Platform::SetCounterSource({[this] { return now; }, [] { return int64_t{1000}; }});
        }
        // The installed source captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        void TearDown() override { Platform::SetCounterSource({}); }

        Engine::FrameParts Parts(Timer& timer)
        {
            Engine::FrameParts parts;
            parts.timer = &timer;
            parts.window = &window;
            parts.events = Engine::EventManager::get();
            parts.factoryUpdate = [] { g_calls.push_back("factory"); };
            parts.updateList = &list;
            // The order here is that of the struct's members, not of the update list. Physics and
            // logic have no place in it, which is how a pause leaves them out.
            parts.paused = {&input, &editor, &camera, &particles, &audio, &renderer, &ui};
            return parts;
        }
    };

    std::string Call(const char* name, float dt) { return std::string(name) + " " + std::to_string(dt); }
}

TEST_F(FrameLoopTest, RunningFrameUpdatesTheWholeListInOrder)
{
    Timer timer;
    // A new timer is stopped; without this the frame would take the paused path.
    timer.Resume();
    now += 20;
    Engine::RunFrame(Parts(timer));
    const float dt = 0.02f;
    // The window appears twice: once with step 0 before the factory runs, then as the first entry
    // of the list with the real step of 20 / 1000 = 0.02.
    const std::vector<std::string> expected{
        Call("window", 0), "factory",
        Call("window", dt), Call("editor", dt), Call("input", dt), Call("physics", dt), Call("audio", dt),
        Call("logic", dt), Call("particles", dt), Call("camera", dt), Call("renderer", dt), Call("ui", dt)};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(FrameLoopTest, PausedFramesSkipPhysicsAndLogic)
{
    Timer timer;
    timer.Resume();
    now += 20;
    timer.Stop();
    Engine::RunFrame(Parts(timer)); // first paused frame: dt 0
    // The camera gets 0.03 although the frame's step is 0, so it can still move during a pause.
    const std::vector<std::string> first{
        Call("window", 0), "factory", Call("input", 0), Call("editor", 0), Call("camera", 0.03f),
        Call("particles", 0), Call("audio", 0), Call("renderer", 0), Call("ui", 0)};
    EXPECT_EQ(g_calls, first);

    // The stop time was pushed on by a tenth of a second: the next paused frame reports 0.1.
    g_calls.clear();
    // Almost a second of real time passes, yet the step below is 0.1: a stopped timer does not
    // follow the counter.
    now += 999;
    Engine::RunFrame(Parts(timer));
    EXPECT_EQ(g_calls.back(), Call("ui", 0.1f));
    for (const auto& call : g_calls)
    {
        EXPECT_EQ(call.find("physics"), std::string::npos);
        EXPECT_EQ(call.find("logic"), std::string::npos);
    }
}

TEST_F(FrameLoopTest, MissingSystemsAreSkippedWhilePaused)
{
    Timer timer;
    // The timer was never resumed, so this frame is a paused one with step 0.
    Engine::FrameParts parts = Parts(timer);
    parts.window = nullptr;
    parts.factoryUpdate = nullptr;
    parts.paused = {&input, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    Engine::RunFrame(parts);
    // A single entry also proves that the null window and the empty factory callback were passed
    // over.
    EXPECT_EQ(g_calls, std::vector<std::string>{Call("input", 0)});
}

TEST_F(FrameLoopTest, AResumeInAPausedFramesInputStepGivesTheNextFramesTheirTime)
{
    // The input step resumes the clock (a pause request answered by a screen), as events do.
    struct Resumer : Engine::ISystem
    {
        Timer* timer = nullptr;
        void Update(float) override { timer->Resume(); }
        bool AddComponent(Engine::IComponent*) override { return true; }
        void RemoveComponent(Engine::IComponent*) override {}
    };
    Timer timer;
    Resumer resumer;
    resumer.timer = &timer;
    Engine::FrameParts parts = Parts(timer);
    // Replaces input in the paused set alone. The update list keeps the recording one, so running
    // frames do not call Resume again.
    parts.paused.input = &resumer;
    Engine::RunFrame(parts);
    ASSERT_FALSE(timer.IsStopped());

    // Several frames are run because time left over from the pause could spoil the first one or
    // those after it; 16 ticks must give 0.016 throughout.
    for (int frame = 0; frame < 3; ++frame)
    {
        g_calls.clear();
        now += 16;
        Engine::RunFrame(parts);
        EXPECT_EQ(g_calls.back(), Call("ui", 0.016f)) << "running frame " << frame;
    }
}
