// The keyboard control: actions, sticks and camera keys over a fake DirectInput keyboard.

#include "FakeDevices.h"
#include "InputFixture.h"

#include "Input/Action.h"
#include "Input/Keyboard.h"

#include "Platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace Platform;
using Engine::nInput::Keyboard;

namespace
{
    // Drives one Keyboard directly, without the input system around it. Each Read is one Update,
    // and the pressed and released answers compare that reading with the one before, so the tests
    // are written as sequences of readings.
    struct KeyboardTest : ::testing::Test
    {
        void SetUp() override { events.ListenToAll(); }
        // Drops the listeners bound to this test's log before the log itself is destroyed.
        void TearDown() override { Engine::EventManager::Destroy(); }

        // One reading with exactly these keys held.
        void Read(const std::vector<uint8_t>& held)
        {
            // Clearing first makes held the complete state, with no key left over from the
            // previous Read. Without the focus the world still changes, but the device does not
            // deliver it.
            world.ReleaseAll();
            for (uint8_t key : held)
                world.Press(key);
            keyboard.Update(0.0f);
        }

        TestSupport::InputWorld world;
        // A raw pointer because the object deletes itself in Release; an owning smart pointer
        // would free it a second time. It is declared after world and before keyboard, since each
        // is built from the one above.
        TestSupport::FakeDirectInput* directInput = new TestSupport::FakeDirectInput(world);
        Keyboard keyboard{directInput, nullptr};
        TestSupport::EventLog events;

        // This body runs before the members are destroyed, so the maker goes before the keyboard.
        // The keyboard's fake device refers to world and not to the maker, and world is destroyed
        // after the keyboard.
        ~KeyboardTest() override { directInput->Release(); }
    };

    // The answers expected from the three button queries after one reading.
    struct Expect
    {
        bool down, triggered, released;
    };

    void Check(Keyboard& k, int action, Expect e, const char* step)
    {
        SCOPED_TRACE(testing::Message() << "action " << action << ", " << step);
        // IsDown gives a number, and any nonzero value counts as down.
        EXPECT_EQ(k.IsDown(action) != 0, e.down);
        EXPECT_EQ(k.IsTriggered(action), e.triggered);
        EXPECT_EQ(k.IsReleased(action), e.released);
    }
}

TEST_F(KeyboardTest, IsNamedAfterItsDeviceAndStartsNotReady)
{
    EXPECT_TRUE(keyboard.m_isValid);
    EXPECT_FALSE(keyboard.m_isReady);
    EXPECT_EQ(keyboard.m_controlName, "Keyboard");
    EXPECT_EQ(keyboard.m_controlType, Engine::nInput::KeyboardControl);
    EXPECT_TRUE(keyboard.IsConnected());
    // A made device is enough for m_isValid, but m_isReady stays false until a later step, here
    // Reset.
    keyboard.Reset();
    EXPECT_TRUE(keyboard.m_isReady);
}

TEST(KeyboardCreation, AFailedDeviceMakesAnInvalidControl)
{
    TestSupport::InputWorld world;
    world.keyboardFails = true;
    auto* directInput = new TestSupport::FakeDirectInput(world);
    Keyboard keyboard(directInput, nullptr);
    EXPECT_FALSE(keyboard.m_isValid);
    EXPECT_EQ(keyboard.m_keyboardDevice, nullptr);
    keyboard.Update(0.0f); // no device: reads nothing and does not crash
    EXPECT_EQ(keyboard.IsDown(Engine::nInput::Jump), 0);
    directInput->Release();

    // No DirectInput object at all must end the same way as a device that cannot be created: an
    // invalid control and no crash.
    Keyboard withoutDirectInput(nullptr, nullptr);
    EXPECT_FALSE(withoutDirectInput.m_isValid);
}

TEST_F(KeyboardTest, ButtonActionsPressHoldAndRelease)
{
    const std::pair<int, uint8_t> bindings[] = {
        {Engine::nInput::Jump, DIK_SPACE}, {Engine::nInput::Button1, DIK_F}, {Engine::nInput::Button2, DIK_R},
        {Engine::nInput::Button3, DIK_G},  {Engine::nInput::Pause, DIK_ESCAPE},
    };
    // Five readings per binding show that a press triggers in its first reading alone and that a
    // release is likewise reported once. The empty reading at the start keeps one binding's key
    // from affecting the next.
    for (const auto& [action, key] : bindings)
    {
        Read({});
        Check(keyboard, action, {false, false, false}, "idle");
        Read({key});
        Check(keyboard, action, {true, true, false}, "pressed");
        Read({key});
        Check(keyboard, action, {true, false, false}, "held");
        Read({});
        Check(keyboard, action, {false, false, true}, "released");
        Read({});
        Check(keyboard, action, {false, false, false}, "idle again");
    }
}

TEST_F(KeyboardTest, StickAndEditorActionsAnswerNothingToTheButtonQueries)
{
    // Space is held as well, so an action wrongly answered from the Jump key would show up as
    // down.
    Read({DIK_W, DIK_F5, DIK_LCONTROL, DIK_SPACE});
    for (int action : {int(Engine::nInput::MoveStick), int(Engine::nInput::LookStick), int(Engine::nInput::EditorOn),
                       int(Engine::nInput::EditorOff), 9, -1})
    {
        EXPECT_EQ(keyboard.IsDown(action), 0) << action;
        EXPECT_FALSE(keyboard.IsReleased(action)) << action;
    }
    // IsTriggered is asked about the sticks alone, because F5 newly pressed with left Ctrl held
    // does trigger EditorOn.
    EXPECT_FALSE(keyboard.IsTriggered(Engine::nInput::MoveStick));
    EXPECT_FALSE(keyboard.IsTriggered(Engine::nInput::LookStick));
}

TEST_F(KeyboardTest, EditorKeysFollowTheF5PressAndTheCtrlKeysHeldThen)
{
    using Engine::nInput::EditorOff;
    using Engine::nInput::EditorOn;
    // A new F5 press answers on if either Ctrl key is held in that reading and off if neither is.
    // A reading without a new F5 press answers neither.
    struct Step
    {
        std::vector<uint8_t> held;
        bool on, off;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"F5 alone", {{{DIK_F5}, false, true}, {{DIK_F5}, false, false}}},
        {"left Ctrl then F5", {{{DIK_LCONTROL}, false, false}, {{DIK_LCONTROL, DIK_F5}, true, false}}},
        {"right Ctrl and F5 together", {{{DIK_RCONTROL, DIK_F5}, true, false}}},
        {"Ctrl held, F5 pressed twice",
         {{{DIK_LCONTROL, DIK_F5}, true, false}, {{DIK_LCONTROL}, false, false}, {{DIK_LCONTROL, DIK_F5}, true, false}}},
        // Letting go of Ctrl while F5 stays down is no new F5 press: the editor does not switch off.
        {"Ctrl released before F5", {{{DIK_LCONTROL, DIK_F5}, true, false}, {{DIK_F5}, false, false}, {{}, false, false}}},
        {"Ctrl pressed while F5 is held", {{{DIK_F5}, false, true}, {{DIK_F5, DIK_LCONTROL}, false, false}}},
    };
    for (const Case& c : cases)
    {
        // Ends the previous case's keys. The "right Ctrl and F5 together" case leaves F5 down, and
        // without this reading the F5 that opens the next case would count as held, not as
        // pressed.
        Read({});
        int n = 0;
        for (const Step& step : c.steps)
        {
            Read(step.held);
            SCOPED_TRACE(testing::Message() << c.name << ", step " << n++);
            EXPECT_EQ(keyboard.IsTriggered(EditorOn), step.on);
            EXPECT_EQ(keyboard.IsTriggered(EditorOff), step.off);
        }
    }
}

TEST_F(KeyboardTest, MovementStickFromArrowsAndLettersWithBackwardAndLeftWinning)
{
    struct Case
    {
        std::vector<uint8_t> held;
        float x, y;
    };
    // Opposite keys of one set cancel first: Left, Right and D give 1, because the arrows cancel
    // and D remains. Backward or left wins just where the two sets disagree, so Up with S gives
    // -1.
    const Case cases[] = {
        {{}, 0, 0},
        {{DIK_W}, 0, 1},
        {{DIK_UP}, 0, 1},
        {{DIK_S}, 0, -1},
        {{DIK_DOWN}, 0, -1},
        {{DIK_A}, -1, 0},
        {{DIK_LEFT}, -1, 0},
        {{DIK_D}, 1, 0},
        {{DIK_RIGHT}, 1, 0},
        {{DIK_W, DIK_RIGHT}, 1, 1},       // diagonals are not normalised
        {{DIK_UP, DIK_DOWN}, 0, 0},
        {{DIK_W, DIK_S}, 0, 0},
        {{DIK_UP, DIK_S}, 0, -1},         // arrows and letters disagree: backward wins
        {{DIK_W, DIK_DOWN}, 0, -1},
        {{DIK_RIGHT, DIK_A}, -1, 0},      // and left wins
        {{DIK_LEFT, DIK_D}, -1, 0},
        {{DIK_LEFT, DIK_RIGHT, DIK_D}, 1, 0},
        {{DIK_NUMPAD8, DIK_NUMPAD4}, 0, 0}, // the keypad's arrows are other keys
    };
    for (const Case& c : cases)
    {
        Read(c.held);
        // Starts at 9 so that a GetAxis that wrote nothing would fail even the cases that expect
        // 0.
        D3DXVECTOR2 axis(9, 9);
        keyboard.GetAxis(&axis, Engine::nInput::MoveStick);
        // The case number is the distance from the start of the table, which works because c is a
        // reference into it and not a copy.
        EXPECT_EQ(axis.x, c.x) << "case " << (&c - cases);
        EXPECT_EQ(axis.y, c.y) << "case " << (&c - cases);
        // The keyboard has no look stick to offer: it must read (0, 0) whatever keys are held,
        // overwriting the movement values left in axis.
        keyboard.GetAxis(&axis, Engine::nInput::LookStick);
        EXPECT_EQ(axis.x, 0.0f);
        EXPECT_EQ(axis.y, 0.0f);
    }
}

TEST_F(KeyboardTest, AReadWithoutTheFocusChangesNothingAndTriggersNothing)
{
    Read({DIK_SPACE});
    EXPECT_TRUE(keyboard.IsTriggered(Engine::nInput::Jump));

    // The window goes to the background with Space held: no new press, frame after frame.
    world.focused = false;
    // Jump was triggered in the reading before, so the first failed read already has to end that
    // press. It must also keep the key as held, since clearing it would look like a release.
    for (int i = 0; i < 3; ++i)
    {
        keyboard.Update(0.0f);
        EXPECT_FALSE(keyboard.IsTriggered(Engine::nInput::Jump)) << i;
        EXPECT_FALSE(keyboard.IsReleased(Engine::nInput::Jump)) << i;
    }
    // Back in front with Space still held: still the same press.
    world.focused = true;
    Read({DIK_SPACE});
    EXPECT_FALSE(keyboard.IsTriggered(Engine::nInput::Jump));
    EXPECT_NE(keyboard.IsDown(Engine::nInput::Jump), 0);
    // Released while in the background: seen once the window is back.
    world.focused = false;
    // Space goes up in the world, but this read fails and the keyboard still believes it held. The
    // next Read, with the focus back, is the first to deliver the change.
    Read({});
    world.focused = true;
    Read({});
    EXPECT_TRUE(keyboard.IsReleased(Engine::nInput::Jump));
}

TEST_F(KeyboardTest, CameraKeysSendOneEventPerPair)
{
    // The two readings come first, then which of the three camera functions to call and the exact
    // events it should send, in order.
    struct Case
    {
        std::vector<uint8_t> previous, held;
        int slot;
        std::vector<std::string> sent;
    };
    // The letter sent is not always the key pressed: Q sends "camera A" and A sends "camera Q",
    // while E sends "camera D" and D sends "camera E". Opposite keys such as Q with E, or W with
    // S, cancel and send nothing.
    const Case cases[] = {
        {{}, {DIK_Q}, 1, {"camera A"}},
        {{}, {DIK_E}, 1, {"camera D"}},
        {{}, {DIK_Q, DIK_E}, 1, {}},
        {{}, {DIK_1}, 3, {"camera 1"}},
        {{}, {DIK_2}, 3, {"camera 2"}},
        {{}, {DIK_1, DIK_2}, 3, {}},
        {{}, {DIK_D, DIK_W, DIK_R, DIK_J, DIK_I, DIK_Y}, 2,
         {"camera E", "camera W", "camera R", "camera J", "camera I", "camera Y"}},
        {{}, {DIK_A, DIK_S, DIK_F, DIK_L, DIK_K, DIK_H}, 2,
         {"camera Q", "camera S", "camera F", "camera L", "camera K", "camera H"}},
        {{}, {DIK_A, DIK_D, DIK_W, DIK_S}, 2, {}},
        // Z/X and N/M look at the other key of the pair in the previous reading.
        {{}, {DIK_Z, DIK_X}, 2, {"camera Z"}},
        {{DIK_X}, {DIK_Z, DIK_X}, 2, {"camera X"}},
        {{DIK_X, DIK_Z}, {DIK_Z, DIK_X}, 2, {}},
        {{}, {DIK_M}, 2, {"camera M"}},
        {{DIK_N}, {DIK_N, DIK_M}, 2, {"camera N"}},
        {{DIK_N, DIK_M}, {DIK_N, DIK_M}, 2, {}},
        {{}, {DIK_N, DIK_M}, 2, {"camera N"}},
    };
    for (const Case& c : cases)
    {
        // Two readings in a row set both the earlier and the current key state, so nothing carries
        // over from the case before.
        Read(c.previous);
        Read(c.held);
        // Empties the log so that the comparison covers just what the camera call below sends.
        events.Take();
        if (c.slot == 1)
            keyboard.CameraKeys1();
        else if (c.slot == 2)
            keyboard.CameraKeys2();
        else
            keyboard.CameraKeys3();
        EXPECT_EQ(events.Take(), c.sent) << "case " << (&c - cases);
    }
}
