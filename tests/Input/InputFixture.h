/*
 * Runs the whole input system without hardware or real time: fakes are put behind the platform's
 * hooks, and StartInput then builds the input system on top of them. From there a test changes
 * world or pads, calls Frame, and looks at the input object, the event log or the recorded cursor
 * calls. The hooks and engine globals are shared by the whole process, so TearDown undoes what
 * SetUp installed. StartInput has to come before Frame and Current, which both dereference input.
 */
#pragma once
// The input system on fake devices, a hand-driven clock, a factory, and a log of the events it sends.

#include "FakeDevices.h"

#include "Input/Control.h"
#include "Input/Input.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/GuiInput.h"
#include "Engine/System.h"

#include "Platform/System.h"

#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    // Records the input system's events, in order: "pause", "editor on", "editor off", "lost", "camera A".
    struct EventLog
    {
        std::vector<std::string> entries;

        // The listeners are bound to this object, so it must stay at its address until the event
        // manager is destroyed.
        void ListenToAll()
        {
            Engine::Listen(this, &EventLog::OnPause, Engine::PauseEvent::Type);
            Engine::Listen(this, &EventLog::OnEditor, Engine::EditorEvent::Type);
            Engine::Listen(this, &EventLog::OnCamera, Engine::CameraEvent::Type);
            Engine::Listen(this, &EventLog::OnLost, Engine::ControllerLost::Type);
        }
        bool OnPause(Engine::BaseEvent*) { entries.push_back("pause"); return false; }
        bool OnEditor(Engine::BaseEvent* e)
        {
            // The cast rests on ListenToAll, which registers this handler for EditorEvent::Type
            // alone.
            entries.push_back(static_cast<Engine::EditorEvent*>(e)->m_on ? "editor on" : "editor off");
            return false;
        }
        bool OnCamera(Engine::BaseEvent* e)
        {
            auto* c = static_cast<Engine::CameraEvent*>(e);
            // A nonzero m_value32 adds a "!", so such an event reads "camera A!" and does not
            // compare equal to a plain "camera A".
            entries.push_back(std::string("camera ") + c->m_key + (c->m_value32 ? "!" : ""));
            return false;
        }
        bool OnLost(Engine::BaseEvent*) { entries.push_back("lost"); return false; }
        // Hands the entries over and leaves the log empty, so each check sees just what was sent
        // since the last Take.
        std::vector<std::string> Take() { return std::exchange(entries, {}); }
    };

    // The GUI's input side, recording what it is given; its cursor is where the test puts it.
    struct StubGui : Engine::ISystem, Engine::IGuiInput
    {
        std::vector<std::string> log;
        float cursorX = 100, cursorY = 50;

        void Update(float) override {}
        bool AddComponent(Engine::IComponent*) override { return true; }
        void RemoveComponent(Engine::IComponent*) override {}
        void InjectKeyDown(uint32_t) override {}
        void InjectKeyUp(uint32_t) override {}
        void InjectChar(uint32_t) override {}
        void InjectMousePosition(float x, float y) override
        {
            // Coordinates are cut to whole pixels: (107.07, 42.93) is logged as "pos 107,42".
            log.push_back("pos " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        }
        void InjectMouseButtonDown(Engine::GuiMouseButton) override { log.push_back("down"); }
        void InjectMouseButtonUp(Engine::GuiMouseButton) override { log.push_back("up"); }
        void InjectMouseWheelChange(float) override {}
        // Injected positions do not feed back into this answer; the cursor stays at (100, 50)
        // until the test sets it elsewhere.
        void GetMouseCursor(float& x, float& y) const override { x = cursorX, y = cursorY; }
    };

    // A clock the test moves by hand: one tick is a microsecond.
    struct ManualClock
    {
        int64_t now = 1'000'000;
        void Install()
        {
            // The source captures this clock, so Remove must run before the clock is destroyed.
            Platform::SetCounterSource({[this] { return now; }, [] { return int64_t(1'000'000); }});
        }
        static void Remove() { Platform::SetCounterSource({}); }
        // Fractions of a tick are dropped: a sixtieth of a second adds 16,666 ticks.
        void Advance(double seconds) { now += static_cast<int64_t>(seconds * 1'000'000); }
    };

    class InputFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            clock.Install();
            // Every call makes a new object that its taker frees with Release. The lambda captures
            // the fixture, which is why TearDown replaces it.
            Platform::SetDirectInputMaker([this] { return new FakeDirectInput(world); });
            previousPads = Platform::SetPadSource(&pads);
            factory = std::make_unique<Engine::Factory>();
            Engine::g_factory = factory.get();
            events.ListenToAll();
        }

        void TearDown() override
        {
            // The input system goes first, while the factory, the event manager and the fake pads
            // still exist. The globals are cleared before the factory is freed, so none of them is
            // left pointing at a dead object.
            DestroyInput();
            Engine::g_userInterface = nullptr;
            Engine::g_cameraMan = nullptr;
            Engine::g_factory = nullptr;
            factory.reset();
            Engine::EventManager::Destroy();
            Platform::SetPadSource(previousPads);
            Platform::SetDirectInputMaker({});
            ManualClock::Remove();
        }

        // Makes and initialises the input system as the engine does, with recording cursor hooks.
        Engine::nInput::Input& StartInput()
        {
            input = std::make_unique<Engine::nInput::Input>(nullptr);
            Engine::g_input = input.get();
            // The hooks are set before Initialize, so cursor calls made from then on land in the
            // fixture. The fixed 1920 by 1080 desktop puts its centre at "960,540" in warps.
            input->m_cursorHooks.setRelativeMode = [this](bool on) { relativeMode = on; };
            input->m_cursorHooks.moveTo = [this](int x, int y) { warps.push_back(std::to_string(x) + "," + std::to_string(y)); };
            input->m_cursorHooks.desktopSize = [](int& w, int& h) { w = 1920, h = 1080; return true; };
            input->Initialize();
            return *input;
        }

        // Works without a StartInput or after an earlier call, since resetting an empty pointer
        // does nothing; TearDown relies on that.
        void DestroyInput()
        {
            Engine::g_input = nullptr;
            input.reset();
        }

        // One frame of the input system, a sixtieth of a second after the previous one.
        void Frame(float dt = 1.0f / 60.0f)
        {
            // The clock moves before Update, so code that reads the counter and code that uses dt
            // see the same frame.
            clock.Advance(dt);
            input->Update(dt);
        }

        // Enough frames for the quarter-second pad scan to run.
        void FramesPastPadScan()
        {
            // Sixteen frames come to about 0.267 s. Fifteen would not do: at 16,666 ticks each
            // they make 249,990, just short of the 250,000 in a quarter second.
            for (int i = 0; i < 16; ++i)
                Frame();
        }

        std::string Current() const
        {
            return input->m_currentControl ? input->m_currentControl->m_controlName : "(none)";
        }

        RecordingAsserts asserts;
        ManualClock clock;
        InputWorld world;
        FakePads pads;
        Platform::PadSource* previousPads = nullptr;
        std::unique_ptr<Engine::Factory> factory;
        EventLog events;
        std::unique_ptr<Engine::nInput::Input> input;
        // The last value passed to setRelativeMode.
        bool relativeMode = false;
        std::vector<std::string> warps;
    };
}
