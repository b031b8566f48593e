// The window system on a real SDL window under the virtual display.

#include "Engine/ActivationSink.h"
#include "Engine/Communications.h"
#include "Engine/Globals.h"
#include "Engine/GuiInput.h"
#include "Engine/Window.h"
#include "Engine/WindowPlacement.h"

#include "Platform/Desktop.h"
#include "Platform/NativeWindow.h"
#include "Platform/SplashWindow.h"
#include "Platform/SyntheticEvents.h"

#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // SDL's scan codes are the USB keyboard usage numbers.
    constexpr int kScancodeA = 4;
    constexpr int kScancodeUp = 82;

    // Supplies the system half of the two stubs below, so that they can stand in the engine's
    // globals. Its methods do nothing.
    struct StubSystem : Engine::ISystem
    {
        void Update(float) override {}
        bool AddComponent(Engine::IComponent*) override { return true; }
        void RemoveComponent(Engine::IComponent*) override {}
    };

    // Both a system and a receiver of GUI input, so one object can be put in g_userInterface and
    // be sent the messages. Each call is logged as text in order of arrival, so a single
    // comparison checks the values and their sequence together.
    struct StubGui : StubSystem, Engine::IGuiInput
    {
        std::vector<std::string> log;
        void InjectKeyDown(uint32_t k) override { log.push_back("down " + std::to_string(k)); }
        void InjectKeyUp(uint32_t k) override { log.push_back("up " + std::to_string(k)); }
        void InjectChar(uint32_t c) override { log.push_back("char " + std::to_string(c)); }
        void InjectMousePosition(float x, float y) override
        {
            log.push_back("pos " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        }
        void InjectMouseButtonDown(Engine::GuiMouseButton b) override { log.push_back("bdown " + std::to_string(int(b))); }
        void InjectMouseButtonUp(Engine::GuiMouseButton b) override { log.push_back("bup " + std::to_string(int(b))); }
        void InjectMouseWheelChange(float n) override { log.push_back("wheel " + std::to_string(n)); }
        void GetMouseCursor(float& x, float& y) const override { x = y = 0; }
    };

    struct StubInput : StubSystem, Engine::IActivationSink
    {
        std::vector<bool> activations;
        void OnActivation(bool active) override { activations.push_back(active); }
    };

    struct QuitCounter
    {
        int count = 0;
        bool OnQuit(Engine::BaseEvent*) { ++count; return false; }
    };

    struct WindowTest : ::testing::Test
    {
        // Create comes first, and its failure skips the test body, though TearDown still runs. The
        // listener is added before any event is pumped, so the count misses none.
        void SetUp() override
        {
            ASSERT_TRUE(window.Create());
            Engine::g_window = &window;
            Engine::Listen(&quits, &QuitCounter::OnQuit, Engine::QuitEvent::Type);
        }
        // The stubs are locals of the test bodies and are gone by now, so the globals are cleared
        // before the window member is destroyed. Destroying the event manager drops the listener
        // on quits while that member still exists.
        void TearDown() override
        {
            Engine::g_window = nullptr;
            Engine::g_userInterface = nullptr;
            Engine::g_input = nullptr;
            Engine::EventManager::Destroy();
        }
        // Video ends once, after the last test of the suite, when every fixture's window has been
        // destroyed.
        static void TearDownTestSuite() { Platform::EndVideo(); }

        Platform::NativeWindow& Main() { return *window.GetMainWindow(); }

        // Declared before the window and so destroyed after it: an assertion raised while the
        // window closes is still recorded.
        TestSupport::RecordingAsserts asserts;
        Engine::Window window;
        QuitCounter quits;
    };
}

TEST_F(WindowTest, OpensHiddenWithTheSplashAndQuitsOnClose)
{
    ASSERT_NE(window.GetMainWindow(), nullptr);
    EXPECT_NE(Main().SdlWindow(), nullptr);
    EXPECT_NE(Main().GlContext(), nullptr);
    EXPECT_FALSE(Main().IsShown());
    EXPECT_TRUE(window.HasSplash());

    int dw = 0, dh = 0;
    ASSERT_TRUE(Platform::GetDesktopSize(dw, dh));
    // The expected size comes from the actual desktop through the engine's own placement function,
    // so the check holds for whatever size the display has.
    const Engine::WindowPlacement expected = Engine::ChooseWindowPlacement(dw, dh);
    int w = 0, h = 0;
    window.GetClientSize(w, h);
    EXPECT_EQ(w, expected.width);
    EXPECT_EQ(h, expected.height);

    window.Update(0.0f);
    EXPECT_EQ(quits.count, 0);

    window.EndSplash();
    window.ShowMainWindow();
    EXPECT_FALSE(window.HasSplash());
    EXPECT_TRUE(Main().IsShown());

    // Closing the main window and the general quit message must both arrive as a QuitEvent. The
    // count is never reset, hence 1 and then 2.
    Platform::Synthetic::PushClose(Main());
    window.Update(0.0f);
    EXPECT_EQ(quits.count, 1);

    Platform::Synthetic::PushQuit();
    window.Update(0.0f);
    EXPECT_EQ(quits.count, 2);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(WindowTest, KeysTextAndMouseReachTheUserInterfaceOnlyWhenItExists)
{
    // Without a user interface the messages are simply consumed.
    Platform::Synthetic::PushKey(Main(), kScancodeA, true);
    Platform::Synthetic::PushWheel(Main(), 1);
    window.Update(0.0f);

    // Set only after the first Update has emptied the queue. The log compared below starts with
    // the Up key, which shows that the earlier key and wheel messages were not kept for later
    // delivery.
    StubGui gui;
    Engine::g_userInterface = &gui;
    Platform::Synthetic::PushKey(Main(), kScancodeUp, true);
    Platform::Synthetic::PushKey(Main(), kScancodeUp, false);
    // Four characters of one, two, three and four UTF-8 bytes. The pair C3 A9, for example, gives
    // 3 * 64 + 41 = 233. Ten bytes must therefore arrive as four characters.
    Platform::Synthetic::PushText(Main(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    Platform::Synthetic::PushMouseMove(Main(), 300, 200);
    // The presses and releases are not paired: each message has to be passed on by itself, without
    // regard to the button's earlier state.
    Platform::Synthetic::PushButton(Main(), Platform::MouseButton::Left, true);
    Platform::Synthetic::PushButton(Main(), Platform::MouseButton::Right, false);
    Platform::Synthetic::PushButton(Main(), Platform::MouseButton::Middle, true);
    Platform::Synthetic::PushWheel(Main(), 1);
    Platform::Synthetic::PushWheel(Main(), -2);
    window.Update(0.0f);

    const std::vector<std::string> expected = {
        "down 200", "up 200",                                                // Up is the extended code 0xC8
        "char 97", "char 233", "char 8364", "char 128512",                   // one per code point
        "pos 300,200", "bdown 0", "bup 1", "bdown 2",
        "wheel 1.000000", "wheel -2.000000",                                 // notches, as delta / 120
    };
    EXPECT_EQ(gui.log, expected);
}

TEST_F(WindowTest, FocusTellsTheInputSystemAndMinimisesOnlyInFullScreen)
{
    window.EndSplash();
    window.ShowMainWindow();

    // Without an input system nothing is told.
    Platform::Synthetic::PushFocus(Main(), true);
    window.Update(0.0f);

    StubInput input;
    Engine::g_input = &input;
    // Loss first, then gain, so the two recorded values differ and their order can be checked.
    Platform::Synthetic::PushFocus(Main(), false);
    Platform::Synthetic::PushFocus(Main(), true);
    window.Update(0.0f);
    // Ours come first; the display may add real focus changes of its own after them.
    ASSERT_GE(input.activations.size(), 2u);
    EXPECT_FALSE(input.activations[0]);
    EXPECT_TRUE(input.activations[1]);
    EXPECT_FALSE(Main().IsMinimised()); // windowed: losing the focus leaves it as it is
    EXPECT_TRUE(Main().IsShown());
}

// The splash repaints whenever the window system asks for it while the engine starts: the
// engine's start-up pumps between its steps.
TEST_F(WindowTest, TheSplashRepaintsWhenAskedWhileItShows)
{
    ASSERT_NE(window.Splash(), nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window.Splash()->SdlWindow());
    ASSERT_NE(surface, nullptr);
    auto middle = [&] {
        SDL_LockSurface(surface);
        // The pitch is the length of a row in bytes and may exceed the width times the pixel size,
        // so the row is found through it and only the column through BytesPerPixel.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + (surface->h / 2) * surface->pitch;
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + (surface->w / 2) * surface->format->BytesPerPixel, sizeof pixel);
        SDL_UnlockSurface(surface);
        // Keeps the low 24 bits, so a fourth byte that differs between painting and filling does
        // not count.
        return pixel & 0xFFFFFFu;
    };
    const uint32_t painted = middle();
    // The test tells a painted splash from a wiped one by this pixel. Were it black to begin with,
    // the wipe below would change nothing and the repaint could not be seen.
    ASSERT_NE(painted, 0u) << "the splash picture is not black in its middle";

    SDL_FillRect(surface, nullptr, 0); // what a window laid over it leaves behind
    ASSERT_EQ(middle(), 0u);
    // The request is addressed to the splash by its window id and is acted on in PumpSplash. The
    // repaint is then read from the same surface that was wiped.
    Platform::Synthetic::PushExpose(window.Splash()->Id());
    window.PumpSplash();
    EXPECT_EQ(middle(), painted);

    // The surface belongs to the splash window, so the middle pixel must not be read from here on.
    window.EndSplash();
    window.PumpSplash(); // nothing left to pump for
    EXPECT_FALSE(window.HasSplash());
}

// Does without the fixture, whose SetUp would set g_window. It relies on the pointer being null,
// as the fixture's TearDown leaves it.
TEST(WindowAccessor, AssertsWithoutAWindow)
{
    TestSupport::RecordingAsserts asserts;
    EXPECT_EQ(Engine::GetWindow(), nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "0 && \"window engine is currently not available\"");
    EXPECT_EQ(asserts.Reports()[0].line, 365);
}
