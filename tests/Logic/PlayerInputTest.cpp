/*
 * Checks that reading player input gathers the current control's type, jump, move and look, the
 * mouse movement and the look inversion setting into one struct. The fixture publishes its own
 * input object through the global pointer, and each test sets that object's fields before it
 * reads.
 */
#include "Logic/PlayerInput.h"

#include "Input/Control.h"
#include "Input/Input.h"
#include "Input/Mouse.h"

#include "support/RecordingAsserts.h"

#include "Engine/Globals.h"

#include <gtest/gtest.h>

namespace
{
    // A control answering what the test sets.
    class ScriptedControl : public Engine::nInput::Control
    {
    public:
        explicit ScriptedControl(int type) { m_controlType = type; }
        void Reset() override { m_isReady = true; }
        void Update(float) override {}
        int IsDown(int) override { return 0; }
        bool IsTriggered(int action) override { return action == 0 && jump; }
        bool IsReleased(int) override { return false; }
        // Stick 4 answers with move and stick 5 with look; another index gives a default vector,
        // so a read from the wrong stick shows up as a mismatch.
        void GetAxis(D3DXVECTOR2* out, int stick) override { *out = stick == 4 ? move : stick == 5 ? look : D3DXVECTOR2(); }
        bool IsConnected() override { return true; }

        bool jump = false;
        D3DXVECTOR2 move;
        D3DXVECTOR2 look;
    };

    class PlayerInputTest : public ::testing::Test
    {
    protected:
        PlayerInputTest() : input(nullptr)
        {
            input.m_mouse = new Engine::nInput::Mouse(nullptr, nullptr);
            Engine::g_input = &input;
        }
        ~PlayerInputTest() override
        {
            // The current control is a local of the test body and is already gone here, while
            // input is destroyed only after this destructor's body, so the dangling pointer is
            // dropped first.
            input.m_currentControl = nullptr;
            Engine::g_input = nullptr;
        }

        // Declared before input, so it exists while input is constructed and outlives it.
        TestSupport::RecordingAsserts asserts; // no factory for the input component's creator
        Engine::nInput::Input input;
    };
}

TEST_F(PlayerInputTest, ReadsTheCurrentControlTheMouseAndTheSetting)
{
    ScriptedControl keyboard(0);
    keyboard.jump = true;
    keyboard.move = D3DXVECTOR2(-1, 1);
    input.m_currentControl = &keyboard;
    input.m_mouse->m_mouseState.lX = 12;
    input.m_mouse->m_mouseState.lY = -7;
    input.m_invertLook = true;

    Logic::PlayerInput read;
    ASSERT_TRUE(Logic::ReadPlayerInput(read));
    EXPECT_EQ(read.controlType, 0);
    EXPECT_TRUE(read.jump);
    EXPECT_EQ(read.move, D3DXVECTOR2(-1, 1));
    EXPECT_EQ(read.look, D3DXVECTOR2(0, 0));
    EXPECT_EQ(read.mouseX, 12);
    EXPECT_EQ(read.mouseY, -7);
    EXPECT_TRUE(read.invertLook);

    ScriptedControl pad(3);
    pad.look = D3DXVECTOR2(0.6f, -0.8f);
    input.m_currentControl = &pad;
    ASSERT_TRUE(Logic::ReadPlayerInput(read));
    EXPECT_EQ(read.controlType, 3);
    // The struct still held true from the keyboard read, so this shows that a second read
    // overwrites old values.
    EXPECT_FALSE(read.jump);
    EXPECT_EQ(read.look, D3DXVECTOR2(0.6f, -0.8f));
}

TEST_F(PlayerInputTest, NoCurrentControlOrNoInputSystemReadsNothing)
{
    Logic::PlayerInput read;
    // A marker value: a failed read must return false and leave the caller's struct as it was.
    read.mouseX = 99;
    EXPECT_FALSE(Logic::ReadPlayerInput(read));
    EXPECT_EQ(read.mouseX, 99);
    Engine::g_input = nullptr;
    EXPECT_FALSE(Logic::ReadPlayerInput(read));
}
