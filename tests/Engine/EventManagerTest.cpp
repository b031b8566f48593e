/*
 * Events are triggered or queued on the manager here, and the outcome is read from what the
 * listeners write down. A Recorder appends its name and the event's type to a vector owned by the
 * test, so comparing that vector shows both who ran and in which order. Listeners are registered
 * before the event is sent, except where a test adds one during delivery. Each test ends by
 * destroying the manager, so listeners that point at one test's locals cannot be reached from the
 * next.
 */
#include "Engine/Communications.h"
#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Each test gets a fresh manager.
    struct EventManagerTest : ::testing::Test
    {
        // The recorders are locals of the test body and are already gone when this runs, so
        // destroying the manager must not deliver events to them.
        void TearDown() override { Engine::EventManager::Destroy(); }
        Engine::EventManager& Manager() { return *Engine::EventManager::get(); }
    };

    class Recorder
    {
    public:
        // The log is held by reference and has to outlive the recorder, which is why the tests
        // declare it first.
        Recorder(std::vector<std::string>& log, std::string name, bool answer) : m_log(log), m_name(std::move(name)), m_answer(answer) {}
        bool Handle(Engine::BaseEvent* event)
        {
            m_log.push_back(m_name + ":" + event->GetType().GetText());
            return m_answer;
        }

    private:
        std::vector<std::string>& m_log;
        std::string m_name;
        bool m_answer;
    };

    // Returned as a base pointer because Trigger and Queue are given the address of a BaseEvent
    // pointer, and the address of a QuitEvent pointer would not convert.
    Engine::BaseEvent* Quit() { return new Engine::QuitEvent(); }
}

TEST_F(EventManagerTest, UnregisteredTypeAssertsDeliversNothingAndReturnsFalse)
{
    TestSupport::RecordingAsserts asserts;
    Engine::BaseEvent* event = Quit();
    EXPECT_FALSE(Manager().Trigger(&event));
    EXPECT_EQ(event, nullptr);
    EXPECT_TRUE(asserts.Saw("Failed To Validate Event"));
    EXPECT_EQ(asserts.Reports()[0].file, "Communications");
    // The report's position is compared exactly, so this number has to follow the assertion when
    // it moves.
    EXPECT_EQ(asserts.Reports()[0].line, 279);

    // An empty type is invalid without an assertion.
    asserts.Clear();
    EXPECT_FALSE(Manager().Validate(Engine::HashString("")));
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(EventManagerTest, AllListenersRunAllEventsFirstAndResultsAreOred)
{
    std::vector<std::string> log;
    // Only b answers true, and it sits between two that answer false. A true result therefore
    // shows the answers are combined, and c in the log shows that b's true did not stop the
    // delivery.
    Recorder all(log, "all", false), a(log, "a", false), b(log, "b", true), c(log, "c", false);
    Engine::Listen(&a, &Recorder::Handle, Engine::QuitEvent::Type);
    // Registered second but expected first in the log, so it is the AllEvents type that puts it
    // ahead, not the order of registration.
    Engine::Listen(&all, &Recorder::Handle, Engine::AllEvents);
    Engine::Listen(&b, &Recorder::Handle, Engine::QuitEvent::Type);
    Engine::Listen(&c, &Recorder::Handle, Engine::QuitEvent::Type);

    Engine::BaseEvent* event = Quit();
    EXPECT_TRUE(Manager().Trigger(&event));
    EXPECT_EQ(log, (std::vector<std::string>{"all:Quit_Event", "a:Quit_Event", "b:Quit_Event", "c:Quit_Event"}));
}

TEST_F(EventManagerTest, RegistrationRules)
{
    TestSupport::RecordingAsserts asserts;
    std::vector<std::string> log;
    Recorder r(log, "r", true);
    auto* listener = new Engine::IEventListener<Recorder>(&r, &Recorder::Handle);
    EXPECT_TRUE(Manager().AddListener(listener, Engine::QuitEvent::Type));
    // The same listener again for the same type: refused, still filed once.
    EXPECT_FALSE(Manager().AddListener(listener, Engine::QuitEvent::Type));
    // Under another type it would be deleted twice: refused with an assertion.
    EXPECT_FALSE(Manager().AddListener(listener, Engine::TimerEvent::Type));
    // One report for two refusals: the repeat under the same type is silent, the attempt under a
    // second type asserts.
    EXPECT_EQ(asserts.Reports().size(), 1u);

    Engine::BaseEvent* event = Quit();
    Manager().Trigger(&event);
    EXPECT_EQ(log.size(), 1u);

    // All listeners removed: nothing runs, false, no assertion.
    EXPECT_TRUE(Manager().RemoveListener(listener, Engine::QuitEvent::Type));
    event = Quit();
    // A type whose listeners have all gone is treated differently from one never registered: both
    // give false, but the report count stays at 1 here.
    EXPECT_FALSE(Manager().Trigger(&event));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(asserts.Reports().size(), 1u);
}

TEST_F(EventManagerTest, ListenerAppendedDuringDeliveryRunsInTheSameDelivery)
{
    std::vector<std::string> log;
    Recorder late(log, "late", false);
    struct Appender
    {
        Recorder* late;
        bool Handle(Engine::BaseEvent*)
        {
            // This adds to the listeners of the very type being delivered, so the manager's walk
            // has to cope with a list that grows under it.
            Engine::Listen(late, &Recorder::Handle, Engine::QuitEvent::Type);
            return false;
        }
    } appender{&late};
    Engine::Listen(&appender, &Appender::Handle, Engine::QuitEvent::Type);
    Engine::BaseEvent* event = Quit();
    Manager().Trigger(&event);
    EXPECT_EQ(log, std::vector<std::string>{"late:Quit_Event"});
}

TEST_F(EventManagerTest, QueueTimelineAndAbort)
{
    std::vector<std::string> log;
    Recorder r(log, "r", false);
    Engine::Listen(&r, &Recorder::Handle, Engine::QuitEvent::Type);
    Engine::Listen(&r, &Recorder::Handle, Engine::TimerEvent::Type);

    // Delay 0 is due at the next update whatever its dt.
    Engine::BaseEvent* now = Quit();
    EXPECT_TRUE(Manager().Queue(&now, 0.0f));
    Manager().Update(0.0f);
    EXPECT_EQ(log.size(), 1u);

    // 0.25 with 0.1 per frame: left queued twice, delivered by the third update.
    log.clear();
    Engine::BaseEvent* later = new Engine::TimerEvent();
    Manager().Queue(&later, 0.25f);
    Manager().Update(0.1f);
    Manager().Update(0.1f);
    EXPECT_TRUE(log.empty());
    // The frames add up to 0.1, then 0.2, both short of 0.25; the third brings about 0.3 and
    // passes it.
    Manager().Update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"r:Timer_Event"});

    // Abort without all removes only the oldest entry of the type.
    log.clear();
    for (int i = 0; i < 2; ++i)
    {
        Engine::BaseEvent* e = Quit();
        Manager().Queue(&e, 1.0f);
    }
    EXPECT_TRUE(Manager().Abort(Engine::QuitEvent::Type, false));
    // Two seconds is past the delay of both entries, so the single log line means that one of the
    // two was really taken out and the other survived.
    Manager().Update(2.0f);
    EXPECT_EQ(log.size(), 1u);
    // The survivor has just been delivered. Nothing of the type is queued any more, and Abort
    // reports that with false.
    EXPECT_FALSE(Manager().Abort(Engine::QuitEvent::Type, true));
}

TEST_F(EventManagerTest, SendBuildsAndDeliversTheEvent)
{
    struct Sink
    {
        int state = -1;
        bool Handle(Engine::BaseEvent* e)
        {
            // The sink listens for LevelState alone, so the cast finds the type it expects.
            state = dynamic_cast<Engine::LevelState*>(e)->m_state;
            return true;
        }
    } sink;
    Engine::Listen(&sink, &Sink::Handle, Engine::LevelState::Type);
    // The argument goes to the event's constructor and arrives as m_state; the result is the
    // sink's own true.
    EXPECT_TRUE(Engine::Send<Engine::LevelState>(2));
    EXPECT_EQ(sink.state, 2);
}
