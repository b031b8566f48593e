// The keyboard and mouse stand-ins over SDL, fed through SDL's event queue.

#include "Platform/Desktop.h"
#include "Platform/DirectInput.h"
#include "Platform/KeyCodes.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>

using namespace Platform;

namespace
{
    // Opens the SDL-backed keyboard and mouse through the DirectInput calls. Key and Button put
    // hand-made events on SDL's queue, and Keys and Buttons read the devices back the way a caller
    // would.
    struct SdlKeyboardMouseTest : ::testing::Test
    {
        // These start as null because TearDown also runs when an assertion stops SetUp halfway; it
        // releases only what was created.
        IDirectInput8* input = nullptr;
        IDirectInputDevice8* keyboard = nullptr;
        IDirectInputDevice8* mouse = nullptr;

        void SetUp() override
        {
            // An empty maker takes away any replacement, so the devices created below are the SDL
            // ones.
            SetDirectInputMaker({});
            ASSERT_TRUE(StartVideo()) << LastVideoError();
            ASSERT_EQ(DirectInput8Create(DIRECTINPUT_VERSION, &input), DI_OK);
            ASSERT_EQ(input->CreateDevice(SystemDevice::Keyboard, &keyboard), DI_OK);
            ASSERT_EQ(input->CreateDevice(SystemDevice::Mouse, &mouse), DI_OK);
            ASSERT_EQ(keyboard->SetDataFormat(DataFormat::Keyboard), DI_OK);
            ASSERT_EQ(mouse->SetDataFormat(DataFormat::Mouse), DI_OK);
            for (IDirectInputDevice8* device : {keyboard, mouse})
            {
                // Background access lets the devices report without a focused window; none is
                // passed here.
                ASSERT_EQ(device->SetCooperativeLevel(nullptr, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
                ASSERT_EQ(device->Acquire(), DI_OK);
            }
            PumpEvents();
            // Drops the events that start-up left on the queue, so a test sees only what it
            // pushes.
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        void TearDown() override
        {
            // Devices go before the interface that made them, and both before SDL's video ends.
            for (IDirectInputDevice8* device : {keyboard, mouse})
                if (device)
                    device->Release();
            if (input)
                input->Release();
            EndVideo();
        }

        static void Key(SDL_Scancode scancode, bool down, bool repeat = false)
        {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.repeat = repeat;
            e.key.keysym.scancode = scancode;
            // SDL copies the event, so a local one will do. Pushing it does not change SDL's own
            // table of held keys: the devices can learn of such a press only from the event.
            SDL_PushEvent(&e);
        }
        static void Button(Uint8 button, bool down)
        {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = button;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }

        std::array<uint8_t, kKeyboardStateSize> Keys()
        {
            std::array<uint8_t, kKeyboardStateSize> keys{};
            // A helper that returns a value cannot use ASSERT, so a failed read is recorded and
            // the zeroed array is returned.
            EXPECT_EQ(keyboard->GetDeviceState(kKeyboardStateSize, keys.data()), DI_OK);
            return keys;
        }
        std::array<uint8_t, 4> Buttons()
        {
            DIMOUSESTATE state;
            EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
            return {state.rgbButtons[0], state.rgbButtons[1], state.rgbButtons[2], state.rgbButtons[3]};
        }
    };
}

TEST_F(SdlKeyboardMouseTest, AKeyTappedBetweenTwoReadsIsHeldInTheNextReadOnly)
{
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_SPACE, false);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    PumpEvents();
    auto keys = Keys();
    EXPECT_EQ(keys[DIK_SPACE], 0x80);
    EXPECT_EQ(keys[DIK_A], 0x80);
    // With the two tapped keys cleared, comparing the whole array proves that no other key was
    // reported.
    keys[DIK_SPACE] = keys[DIK_A] = 0;
    EXPECT_EQ(keys, (std::array<uint8_t, kKeyboardStateSize>{}));
    EXPECT_EQ(Keys()[DIK_SPACE], 0); // seen once

    // A key's auto-repeat is not a new press; a press from before the acquisition is not this device's.
    Key(SDL_SCANCODE_SPACE, true, true);
    EXPECT_EQ(Keys()[DIK_SPACE], 0);
    Key(SDL_SCANCODE_SPACE, true);
    // The press is still unread here, and acquiring again must discard it.
    keyboard->Unacquire();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(Keys()[DIK_SPACE], 0);
}

TEST_F(SdlKeyboardMouseTest, AMouseButtonTappedBetweenTwoReadsIsHeldInTheNextReadOnly)
{
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_RIGHT, false);
    Button(SDL_BUTTON_X1, true);
    Button(SDL_BUTTON_X1, false);
    PumpEvents();
    // The right button is entry 1 and X1 is entry 3; a held entry reads 0x80. The second read must
    // be all zero, since each tap is reported once.
    EXPECT_EQ(Buttons(), (std::array<uint8_t, 4>{0, 0x80, 0, 0x80}));
    EXPECT_EQ(Buttons(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}
