// Pads through the XInput stand-in over SDL, plugged in as SDL virtual game controllers.

#include "InputFixture.h"

#include "Input/Action.h"
#include "Input/Control.h"

#include "Platform/Desktop.h"
#include "Platform/VirtualPad.h"
#include "Platform/XInput.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

// The sanitizer's own count of the bytes in use, when it stands in for malloc.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace Platform;

namespace
{
    // Runs the XInput calls against SDL itself, with virtual controllers in place of hardware. No
    // engine control is involved: the tests look at the raw pad state.
    struct SdlPadsTest : ::testing::Test
    {
        // A null source removes any fake, so XInput calls reach SDL; the former source comes back
        // in TearDown.
        void SetUp() override { previous = SetPadSource(nullptr); }
        void TearDown() override
        {
            SetPadSource(previous);
            EndVideo();
        }

        static bool Connected(DWORD index)
        {
            XINPUT_CAPABILITIES caps;
            return XInputGetCapabilities(index, XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS;
        }

        // Every call counts as a read of the pad, and a tap waiting to be reported is used up by
        // it. Tests that look for taps must therefore mind how often they call this.
        static XINPUT_GAMEPAD Read(DWORD index)
        {
            XINPUT_STATE state;
            EXPECT_EQ(XInputGetState(index, &state), ERROR_SUCCESS);
            return state.Gamepad;
        }

        PadSource* previous = nullptr;
    };

    size_t HeapInUse()
    {
        return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : mallinfo2().uordblks;
    }

    // The same virtual controllers, but with the engine's input on top, so a test can follow a
    // button from SDL to a control and an event.
    struct InputOnSdlPads : TestSupport::InputFixture
    {
        void SetUp() override
        {
            InputFixture::SetUp();
            // Comes after the base SetUp, so that SDL is the source whatever the base has chosen.
            SetPadSource(nullptr);
        }
        void TearDown() override
        {
            // The engine's input is taken down while SDL still runs; video ends last.
            InputFixture::TearDown();
            EndVideo();
        }
    };
}

TEST_F(SdlPadsTest, ValuesArriveConvertedAtTheNextUpdate)
{
    EXPECT_FALSE(Connected(0));
    XINPUT_STATE state;
    // An empty slot within range is reported as not connected; index 4, past the four slots, is a
    // bad argument instead, as the end of this test shows.
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);

    VirtualPad pad;
    ASSERT_TRUE(pad.Plugged());
    EXPECT_TRUE(Connected(0));
    EXPECT_FALSE(Connected(1));

    pad.SetButton(PadButton::A, true);
    pad.SetButton(PadButton::Start, true);
    pad.SetButton(PadButton::DpadLeft, true);
    pad.SetAxis(PadAxis::LeftX, -32768);
    pad.SetAxis(PadAxis::LeftY, -32768);  // SDL: up
    pad.SetAxis(PadAxis::RightX, 12000);
    pad.SetAxis(PadAxis::RightY, 20000);  // SDL: down
    pad.SetAxis(PadAxis::TriggerRight, 32767);
    EXPECT_EQ(Read(0).wButtons, 0); // not before SDL's next joystick update
    // Runs SDL's joystick update, which makes the values set above visible to XInput.
    PumpEvents();

    XINPUT_STATE first;
    ASSERT_EQ(XInputGetState(0, &first), ERROR_SUCCESS);
    const XINPUT_GAMEPAD g = first.Gamepad;
    EXPECT_EQ(g.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_LEFT);
    EXPECT_EQ(g.sThumbLX, -32768);
    EXPECT_EQ(g.sThumbLY, 32767);  // up is positive, and -(-32768) saturates
    EXPECT_EQ(g.sThumbRX, 12000);
    // SDL counts down as positive and XInput counts up, so the vertical axes change sign and the
    // horizontal ones do not: 20000 becomes -20000, while 12000 stays.
    EXPECT_EQ(g.sThumbRY, -20000);
    // A full pull of 32767 becomes 255, the top of the byte XInput uses for triggers.
    EXPECT_EQ(g.bRightTrigger, 255);
    EXPECT_EQ(g.bLeftTrigger, 0);

    // The packet number moves only when the state does.
    XINPUT_STATE again;
    // Nothing was pumped since the last read, so the state and its number must both be the same.
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    EXPECT_EQ(again.dwPacketNumber, first.dwPacketNumber);
    pad.SetButton(PadButton::A, false);
    PumpEvents();
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    EXPECT_NE(again.dwPacketNumber, first.dwPacketNumber);

    // Disabled, a pad reads idle but stays connected.
    XInputEnable(false);
    EXPECT_EQ(Read(0).wButtons, 0);
    EXPECT_TRUE(Connected(0));
    XInputEnable(true);
    // Start and the left direction were held throughout, so they show again with no new event from
    // the pad.
    EXPECT_NE(Read(0).wButtons, 0);

    XINPUT_VIBRATION stop;
    EXPECT_EQ(XInputSetState(0, &stop), ERROR_SUCCESS);
    EXPECT_EQ(XInputSetState(1, &stop), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(XInputGetState(4, &again), ERROR_BAD_ARGUMENTS);
}

TEST_F(SdlPadsTest, PadsKeepTheirSlotsWhenOthersGo)
{
    auto a = std::make_unique<VirtualPad>();
    auto b = std::make_unique<VirtualPad>();
    ASSERT_TRUE(a->Plugged() && b->Plugged());
    EXPECT_TRUE(Connected(0));
    EXPECT_TRUE(Connected(1));
    // Y marks the second pad. Finding it in slot 1 after the first pad has gone proves that the
    // slot still reads the same controller.
    b->SetButton(PadButton::Y, true);
    PumpEvents();
    EXPECT_EQ(Read(1).wButtons, XINPUT_GAMEPAD_Y);

    // The first goes: SDL's device indices shift, the slots do not.
    a.reset();
    // The removal reaches the slots with this pump.
    PumpEvents();
    EXPECT_FALSE(Connected(0));
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ(Read(1).wButtons, XINPUT_GAMEPAD_Y);

    // A new pad takes the free slot.
    VirtualPad c;
    c.SetButton(PadButton::X, true);
    PumpEvents();
    EXPECT_TRUE(Connected(0));
    EXPECT_EQ(Read(0).wButtons, XINPUT_GAMEPAD_X);
    EXPECT_EQ(Read(1).wButtons, XINPUT_GAMEPAD_Y);
}

TEST_F(SdlPadsTest, APressThatEndsBetweenTwoReadsIsSeenOnceInTheNextRead)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Plugged());
    ASSERT_TRUE(Connected(0));
    EXPECT_EQ(Read(0).wButtons, 0);

    // Tapped within one frame: down and up reach SDL in two joystick updates, with no read between.
    pad.SetButton(PadButton::A, true);
    // The pump between down and up matters: SDL compares button values at each update, so setting
    // both before a single update would leave no press to see.
    PumpEvents();
    pad.SetButton(PadButton::A, false);
    PumpEvents();
    XINPUT_STATE tapped;
    ASSERT_EQ(XInputGetState(0, &tapped), ERROR_SUCCESS);
    EXPECT_EQ(tapped.Gamepad.wButtons, XINPUT_GAMEPAD_A);
    // Once: the read after shows the button as it stands, and the packet number moves both times.
    XINPUT_STATE after;
    // The second read differs from the first without any new event, because the tap has been used
    // up. The packet number has to show that change, or a caller comparing numbers would miss the
    // release.
    ASSERT_EQ(XInputGetState(0, &after), ERROR_SUCCESS);
    EXPECT_EQ(after.Gamepad.wButtons, 0);
    EXPECT_NE(after.dwPacketNumber, tapped.dwPacketNumber);

    // A held button is unaffected, and a tap of another one joins it.
    pad.SetButton(PadButton::B, true);
    PumpEvents();
    pad.SetButton(PadButton::Start, true);
    PumpEvents();
    pad.SetButton(PadButton::Start, false);
    PumpEvents();
    // The first read combines the held B with the finished tap of Start; the second shows B alone.
    EXPECT_EQ(Read(0).wButtons, XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_START);
    EXPECT_EQ(Read(0).wButtons, XINPUT_GAMEPAD_B);

    // While pads are disabled a tap is dropped, not kept for later.
    XInputEnable(false);
    pad.SetButton(PadButton::X, true);
    PumpEvents();
    pad.SetButton(PadButton::X, false);
    PumpEvents();
    // X was tapped while pads were off, so it shows neither in this read nor after enabling. B is
    // still held and returns at once.
    EXPECT_EQ(Read(0).wButtons, 0);
    XInputEnable(true);
    EXPECT_EQ(Read(0).wButtons, XINPUT_GAMEPAD_B);
}

TEST_F(InputOnSdlPads, AVirtualPadTakesOverPausesAndIsLost)
{
    StartInput();
    Frame();
    // With no pad plugged in, the keyboard is the control in use.
    ASSERT_EQ(Current(), "Keyboard");

    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Plugged());
    // New pads are looked for only now and then, so enough frames must pass for a scan to find
    // this one.
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");

    pad->SetAxis(PadAxis::LeftY, -30000); // pushed up
    pad->SetButton(PadButton::Start, true);
    PumpEvents();
    Frame();
    EXPECT_EQ(events.Take(), std::vector<std::string>{"pause"});
    D3DXVECTOR2 axis;
    // SDL's -30000 is up, which XInput gives as 30000. That is well outside the neutral zone, so
    // the axis becomes the unit vector (0, 1).
    input->GetAxis(&axis, Engine::nInput::MoveStick);
    EXPECT_NEAR(axis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.y, 1.0f, 0.005f);

    pad.reset();
    PumpEvents();
    // One frame is enough here: losing a pad is noticed when its state is read, without waiting
    // for a scan, and the keyboard takes over in that same frame.
    Frame();
    EXPECT_EQ(events.Take(), std::vector<std::string>{"lost"});
    EXPECT_EQ(Current(), "Keyboard");
}

TEST_F(InputOnSdlPads, TheFirstOfTwoPadsPluggedBackInPlaysBesideTheSecond)
{
    StartInput();
    Frame();
    // Looks the control up afresh at each call and gives null for an unknown name. A control goes
    // away with its pad, so a pointer kept from before an unplugging could dangle.
    const auto control = [this](const char* name) -> Engine::nInput::Control* {
        const auto it = input->m_controlsByName.find(name);
        return it == input->m_controlsByName.end() ? nullptr : it->second;
    };
    auto first = std::make_unique<VirtualPad>();
    auto second = std::make_unique<VirtualPad>();
    ASSERT_TRUE(first->Plugged() && second->Plugged());
    FramesPastPadScan();
    ASSERT_NE(control("XBOX360 Controller 1"), nullptr);
    ASSERT_NE(control("XBOX360 Controller 2"), nullptr);

    first.reset();
    PumpEvents();
    FramesPastPadScan();
    EXPECT_EQ(control("XBOX360 Controller 1"), nullptr) << "the pad went";
    // Kept to compare addresses later: a control of the same name made anew would not pass as the
    // old one.
    Engine::nInput::Control* held = control("XBOX360 Controller 2");
    EXPECT_NE(held, nullptr);

    first = std::make_unique<VirtualPad>(); // into the free first slot
    ASSERT_TRUE(first->Plugged());
    FramesPastPadScan();
    FramesPastPadScan();
    ASSERT_NE(control("XBOX360 Controller 1"), nullptr) << "plugged back in, it is found again";
    EXPECT_EQ(control("XBOX360 Controller 2"), held) << "the second pad's control is kept";
    EXPECT_EQ(Current(), "XBOX360 Controller 1") << "it took over from the keyboard";

    // Both play: each control reads its own pad.
    first->SetButton(PadButton::A, true);
    second->SetButton(PadButton::Y, true);
    // One pump delivers the buttons of both pads. Each control is then updated directly, so the
    // result does not depend on which of them is current.
    PumpEvents();
    for (const char* name : {"XBOX360 Controller 1", "XBOX360 Controller 2"})
        control(name)->Update(0.0f);
    // A is Jump and Y is Button1. Checking both actions on both controls would expose swapped
    // slots as well as a control that reads both pads.
    EXPECT_TRUE(control("XBOX360 Controller 1")->IsDown(Engine::nInput::Jump));
    EXPECT_FALSE(control("XBOX360 Controller 1")->IsDown(Engine::nInput::Button1));
    EXPECT_TRUE(control("XBOX360 Controller 2")->IsDown(Engine::nInput::Button1));
    EXPECT_FALSE(control("XBOX360 Controller 2")->IsDown(Engine::nInput::Jump));
}

// The whole way from a pad to the game: Start pressed and let go between two frames still pauses.
TEST_F(InputOnSdlPads, AStartTapShorterThanAFramePauses)
{
    StartInput();
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Plugged());
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");
    // Clears whatever was logged up to the takeover, so only the tap can account for the next
    // events.
    events.Take();

    pad->SetButton(PadButton::Start, true);
    PumpEvents();
    pad->SetButton(PadButton::Start, false);
    PumpEvents();
    // This frame makes the first read after the tap and sees Start down; the next frame sees it up
    // again, so no second pause follows.
    Frame();
    EXPECT_EQ(events.Take(), std::vector<std::string>{"pause"});
    Frame();
    EXPECT_TRUE(events.Take().empty()) << "one tap, one pause";
}

// A pad kept plugged in through a long play: the input system's reads, each frame, hold on to no
// memory. (Asked whether a pad it has no mapping for is a game controller, SDL makes the pad a new
// mapping each time and keeps it: some 400 bytes a read, megabytes in a soak's scripted run.)
TEST_F(InputOnSdlPads, ReadingAPadEachFrameHoldsOnToNoMemory)
{
    StartInput();
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Plugged());
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");
    pad->SetAxis(PadAxis::LeftY, -30000);
    PumpEvents();
    Frame();

    const size_t before = HeapInUse();
    for (int i = 0; i < 3000; ++i)
    {
        PumpEvents();
        Frame();
    }
    const size_t after = HeapInUse();
    EXPECT_LT(after, before + 64 * 1024) << "3000 frames with a pad kept " << (after - before) << " bytes more";
    EXPECT_EQ(Current(), "XBOX360 Controller 1");
    D3DXVECTOR2 axis;
    input->GetAxis(&axis, Engine::nInput::MoveStick);
    EXPECT_GT(axis.y, 0.9f) << "the pad still reads";
}
