// Game-pad controls over four fake XInput slots: claiming, buttons, sticks, loss.

#include "FakeDevices.h"
#include "InputFixture.h"

#include "Input/Action.h"
#include "Input/XIControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Platform;
using Engine::nInput::XIControl;

namespace
{
    // Puts four fake pad slots behind the XInput calls and logs engine events. A test changes
    // pads.slots, calls Update on a control and then checks what the control or the event log
    // reports.
    struct PadTest : ::testing::Test
    {
        void SetUp() override
        {
            // The former source is kept for TearDown to restore. The fakes die with the fixture,
            // so the global source must not go on pointing at them.
            previous = SetPadSource(&pads);
            events.ListenToAll();
        }
        void TearDown() override
        {
            // Runs before the fixture's members are destroyed, so the event manager goes while the
            // log that listened to it still exists.
            Engine::EventManager::Destroy();
            SetPadSource(previous);
        }

        std::unique_ptr<XIControl> Make() { return std::make_unique<XIControl>(); }

        // A pad control on slot 0 that has read these two states (previous and current). Only one
        // such control may live at a time: the next one must find index 0 free.
        std::unique_ptr<XIControl> PadReading(const XINPUT_GAMEPAD& before, const XINPUT_GAMEPAD& now)
        {
            pads.Plug(0);
            auto pad = Make();
            pads.slots[0].pad = before;
            // Each Update reads the slot once. This one makes the first state current; the second
            // Update moves it to previous and reads the new one, which gives the pair that
            // triggered and released are judged by.
            pad->Update(0.0f);
            pads.slots[0].pad = now;
            pad->Update(0.0f);
            return pad;
        }

        TestSupport::FakePads pads;
        PadSource* previous = nullptr;
        TestSupport::EventLog events;
    };

    XINPUT_GAMEPAD Buttons(uint16_t bits)
    {
        XINPUT_GAMEPAD g;
        g.wButtons = bits;
        return g;
    }

    XINPUT_GAMEPAD Sticks(int16_t lx, int16_t ly, int16_t rx = 0, int16_t ry = 0)
    {
        XINPUT_GAMEPAD g;
        g.sThumbLX = lx, g.sThumbLY = ly, g.sThumbRX = rx, g.sThumbRY = ry;
        return g;
    }
}

TEST_F(PadTest, PadsAreClaimedInTurnAndNamedByTheirIndex)
{
    pads.Plug(0);
    pads.Plug(1);
    // Creation order decides the index: the first control takes 0, the second 1. Names count from
    // one, so index 0 is Controller 1.
    auto first = Make();
    auto second = Make();
    EXPECT_EQ(first->m_padIndex, 0);
    EXPECT_EQ(second->m_padIndex, 1);
    EXPECT_EQ(first->m_controlName, "XBOX360 Controller 1");
    EXPECT_EQ(second->m_controlName, "XBOX360 Controller 2");
    EXPECT_TRUE(first->m_isValid);
    EXPECT_EQ(first->m_controlType, Engine::nInput::PadControl);
    EXPECT_EQ(XIControl::ClaimedPadCount(), 2);

    // No third pad: the probe claims nothing, is invalid, and leaves the count alone.
    auto probe = Make();
    EXPECT_FALSE(probe->m_isValid);
    EXPECT_EQ(probe->m_padIndex, -1);
    // An invalid control has no claim to give back, so its end must leave the count at 2.
    probe.reset();
    EXPECT_EQ(XIControl::ClaimedPadCount(), 2);

    // A valid control gives back one claim when it is destroyed: 2, then 1, then 0.
    second.reset();
    EXPECT_EQ(XIControl::ClaimedPadCount(), 1);
    first.reset();
    EXPECT_EQ(XIControl::ClaimedPadCount(), 0);
}

TEST_F(PadTest, ALonePadAtIndexOneIsNotClaimed)
{
    pads.Plug(1);
    // Index 0 is empty and nothing is claimed yet. The control does not search on to the pad at
    // index 1, so it stays invalid.
    auto pad = Make();
    EXPECT_FALSE(pad->m_isValid);
    pad.reset();
    EXPECT_EQ(XIControl::ClaimedPadCount(), 0);
}

TEST_F(PadTest, AProbeThatClaimedNothingDoesNotStopTheNextPadBeingClaimed)
{
    pads.Plug(0);
    auto first = Make();
    pads.Plug(2); // index 1 is free: a control made for index 2 claims nothing
    // The temporary control is destroyed at once. If its end lowered the count, the claim of the
    // first pad would be lost and the next control would get the wrong index.
    Make().reset();
    EXPECT_EQ(XIControl::ClaimedPadCount(), 1);

    pads.Plug(1);
    auto second = Make();
    EXPECT_TRUE(second->m_isValid);
    EXPECT_EQ(second->m_padIndex, 1);
}

TEST_F(PadTest, TheFourthPadIsNumberFour)
{
    // The array keeps the earlier controls alive, so their indices stay claimed and each new
    // control moves on to the next one.
    std::unique_ptr<XIControl> controls[4];
    for (int i = 0; i < 4; ++i)
    {
        pads.Plug(i);
        controls[i] = Make();
    }
    EXPECT_EQ(controls[3]->m_padIndex, 3);
    EXPECT_EQ(controls[3]->m_controlName, "XBOX360 Controller 4");
    EXPECT_EQ(XIControl::ClaimedPadCount(), 4);
}

TEST_F(PadTest, ButtonsAnswerDownAndReleasedButOnlyJumpBackAndStartTrigger)
{
    const std::pair<int, uint16_t> bindings[] = {
        {Engine::nInput::Jump, XINPUT_GAMEPAD_A},       {Engine::nInput::Button1, XINPUT_GAMEPAD_Y},
        {Engine::nInput::Button2, XINPUT_GAMEPAD_X},    {Engine::nInput::Button3, XINPUT_GAMEPAD_BACK},
        {Engine::nInput::Pause, XINPUT_GAMEPAD_START},
    };
    for (const auto& [action, bit] : bindings)
    {
        // Y and X, bound to Button1 and Button2, answer only down and released; a press of them
        // must not count as a trigger.
        const bool triggers = action == Engine::nInput::Jump || action == Engine::nInput::Button3 ||
                              action == Engine::nInput::Pause;
        // The button is up in the previous state and down in the current one: a fresh press.
        auto pressed = PadReading(Buttons(0), Buttons(bit));
        EXPECT_NE(pressed->IsDown(action), 0) << action;
        EXPECT_EQ(pressed->IsTriggered(action), triggers) << action;
        EXPECT_FALSE(pressed->IsReleased(action)) << action;
        pressed.reset(); // frees index 0 for the next reading

        // The same pair the other way round is a release. This control ends with the loop body, so
        // the next reading finds index 0 free.
        auto released = PadReading(Buttons(bit), Buttons(0));
        EXPECT_EQ(released->IsDown(action), 0) << action;
        EXPECT_FALSE(released->IsTriggered(action)) << action;
        EXPECT_TRUE(released->IsReleased(action)) << action;
    }
    // B and the shoulders are bound to nothing.
    auto other = PadReading(Buttons(0), Buttons(XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_LEFT_SHOULDER));
    for (int action = 0; action <= 8; ++action)
        EXPECT_EQ(other->IsDown(action), 0) << action;
}

TEST_F(PadTest, SticksGiveADirectionOutsideTheirNeutralZones)
{
    // One stick reading and the result wanted from it; x and y are not checked when moves is
    // false. The zones are round, not square: 5550 on both axes has a length of about 7848.9, just
    // under 7849. In the corner at -32768 the squares add up to 2147483648, one more than a signed
    // 32-bit integer holds.
    struct Case
    {
        int stick;
        int16_t lx, ly, rx, ry;
        bool moves;
        float x, y; // the direction when it moves
    };
    // The fast length reads about 0.2 % short, so a stick counts as moved a little past the zone.
    const Case cases[] = {
        {Engine::nInput::MoveStick, 0, 0, 0, 0, false, 0, 0},
        {Engine::nInput::MoveStick, 7849, 0, 0, 0, false, 0, 0},
        {Engine::nInput::MoveStick, -7849, 0, 0, 0, false, 0, 0},
        {Engine::nInput::MoveStick, 0, 7849, 0, 0, false, 0, 0},
        {Engine::nInput::MoveStick, 0, -7849, 0, 0, false, 0, 0},
        {Engine::nInput::MoveStick, 5550, 5550, 0, 0, false, 0, 0},            // diagonal, just inside
        {Engine::nInput::MoveStick, 7900, 0, 0, 0, true, 1, 0},
        {Engine::nInput::MoveStick, -7900, 0, 0, 0, true, -1, 0},
        {Engine::nInput::MoveStick, 0, 7900, 0, 0, true, 0, 1},
        {Engine::nInput::MoveStick, 0, -7900, 0, 0, true, 0, -1},
        {Engine::nInput::MoveStick, 8000, 0, 32767, 32767, true, 1, 0},       // the right stick is not read
        {Engine::nInput::MoveStick, 32767, 32767, 0, 0, true, 0.7071f, 0.7071f}, // corners: no overflow
        {Engine::nInput::MoveStick, -32768, -32768, 0, 0, true, -0.7071f, -0.7071f},
        {Engine::nInput::MoveStick, 32767, -32768, 0, 0, true, 0.7071f, -0.7071f},
        {Engine::nInput::LookStick, 0, 0, 8689, 0, false, 0, 0},
        {Engine::nInput::LookStick, 0, 0, 0, -8689, false, 0, 0},
        {Engine::nInput::LookStick, 0, 0, 8750, 0, true, 1, 0},
        {Engine::nInput::LookStick, 0, 0, 0, -8750, true, 0, -1},
        {Engine::nInput::LookStick, 0, 0, 8000, 0, false, 0, 0},               // past the left zone, not the right
        {Engine::nInput::LookStick, 32767, 0, -32768, 32767, true, -0.7071f, 0.7071f},
    };
    for (const Case& c : cases)
    {
        // The control lives for one case only, which frees index 0 for the next.
        auto pad = PadReading(XINPUT_GAMEPAD{}, Sticks(c.lx, c.ly, c.rx, c.ry));
        // Starts from a value no case expects, so a GetAxis that left the vector untouched would
        // fail the idle cases too.
        D3DXVECTOR2 axis(9, 9);
        pad->GetAxis(&axis, c.stick);
        // Adds the row number to the failures below, since the rows have no name.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        if (!c.moves)
        {
            EXPECT_EQ(axis.x, 0.0f);
            EXPECT_EQ(axis.y, 0.0f);
            continue;
        }
        EXPECT_NEAR(axis.x, c.x, 0.01f);
        EXPECT_NEAR(axis.y, c.y, 0.01f);
        // The direction has unit length however far the stick is pushed: 7900 and 32767 both give
        // 1. The tolerance of 0.005 leaves room for the 0.2 % error of the fast length.
        EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y), 1.0f, 0.005f);
    }
}

TEST_F(PadTest, AnUnpluggedPadSendsControllerLostAndReadsIdle)
{
    auto pad = PadReading(XINPUT_GAMEPAD{}, Buttons(XINPUT_GAMEPAD_A));
    EXPECT_TRUE(pad->IsConnected());
    // Empties the log, so the next Take shows only what the unplugging caused.
    events.Take();

    pads.Unplug(0);
    EXPECT_FALSE(pad->IsConnected());
    // IsConnected already answers false, but the event is sent by the Update that finds the pad
    // gone. That Update also makes the current state idle while A stays in the previous one, so
    // Jump reads as released.
    pad->Update(0.0f);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"lost"});
    EXPECT_EQ(pad->IsDown(Engine::nInput::Jump), 0);
    EXPECT_TRUE(pad->IsReleased(Engine::nInput::Jump));
}

TEST_F(PadTest, GoingStopsTheMotors)
{
    pads.Plug(0);
    auto pad = Make();
    // The speeds are written straight into the slot after the control was made, so the zeros below
    // can only come from its destruction.
    pads.slots[0].vibration.wLeftMotorSpeed = 900;
    pads.slots[0].vibration.wRightMotorSpeed = 700;
    pad.reset();
    EXPECT_EQ(pads.slots[0].vibration.wLeftMotorSpeed, 0);
    EXPECT_EQ(pads.slots[0].vibration.wRightMotorSpeed, 0);
}
