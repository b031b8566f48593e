// The input system on fake devices: the current control through pads coming and going, the pause
// and editor events and their order, the cursor modes, the pad cursor, and the input component.

#include "InputFixture.h"

#include "Input/Action.h"
#include "Input/Control.h"
#include "Input/InputComponent.h"
#include "Input/Mouse.h"
#include "Input/XIControl.h"

#include "Engine/ComponentContainer.h"
#include "Engine/Object.h"

#include "Graphics/CameraMan.h"

#include "Platform/KeyCodes.h"

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::InputFixture;
using Strings = std::vector<std::string>;

TEST_F(InputFixture, StartsWithTheKeyboardCurrentEvenWithAPadConnected)
{
    pads.Plug(0);
    StartInput();
    EXPECT_EQ(Current(), "Keyboard");
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 1"), 1u);
    EXPECT_TRUE(pads.enabled);
    EXPECT_TRUE(input->m_cursorFree);
    EXPECT_FALSE(input->m_recentre);
    EXPECT_FALSE(input->m_invertLook);
    EXPECT_FALSE(input->m_editorMode);
    ASSERT_NE(input->m_mouse, nullptr);

    Frame();
    EXPECT_TRUE(input->m_currentControl->m_isReady);
    EXPECT_TRUE(input->m_mouse->m_setUp);
}

TEST_F(InputFixture, ANewPadTakesOverFromTheKeyboardButNotFromAnotherPad)
{
    pads.Plug(0);
    StartInput();

    // Found only at the quarter-second scan.
    pads.Plug(1);
    Frame();
    EXPECT_EQ(input->m_controlsByName.size(), 2u);
    FramesPastPadScan();
    EXPECT_EQ(Current(), "XBOX360 Controller 2");

    pads.Plug(2);
    FramesPastPadScan();
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 3"), 1u);
    EXPECT_EQ(Current(), "XBOX360 Controller 2");
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(InputFixture, LosingAPadThatIsNotCurrentHandsBackToTheKeyboardWithoutAPause)
{
    StartInput();
    pads.Plug(0);
    FramesPastPadScan();
    pads.Plug(1);
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");

    pads.Unplug(1);
    Frame();
    EXPECT_EQ(Current(), "Keyboard");
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 2"), 0u);
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 1"), 1u);
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(InputFixture, LosingTheCurrentPadSendsControllerLostAndDropsItInTheSameFrame)
{
    StartInput();
    pads.Plug(0);
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");

    pads.Unplug(0);
    Frame();
    EXPECT_EQ(events.Take(), Strings{"lost"});
    EXPECT_EQ(Current(), "Keyboard");
    EXPECT_EQ(input->m_controlsByName.size(), 1u);
    EXPECT_TRUE(input->m_removedControls.empty());
    EXPECT_EQ(Engine::nInput::XIControl::ClaimedPadCount(), 0);

    // Plugged back in: it takes over again.
    pads.Plug(0);
    FramesPastPadScan();
    EXPECT_EQ(Current(), "XBOX360 Controller 1");
}

TEST_F(InputFixture, RescansWhileTheFirstOfTwoPadsIsGoneLeaveTheSecondAlone)
{
    StartInput();
    pads.Plug(0);
    pads.Plug(1);
    FramesPastPadScan();
    ASSERT_EQ(input->m_controlsByName.size(), 3u);
    pads.Unplug(0);
    for (int scan = 0; scan < 4; ++scan)
        FramesPastPadScan();
    EXPECT_EQ(pads.slots[1].setStates, 0) << "no control was made for the held slot and thrown away";
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 2"), 1u);
    EXPECT_EQ(Engine::nInput::XIControl::ClaimedPadCount(), 1);

    pads.Plug(0);
    FramesPastPadScan();
    EXPECT_EQ(input->m_controlsByName.count("XBOX360 Controller 1"), 1u) << "plugged back in below the held slot";
    EXPECT_EQ(Engine::nInput::XIControl::ClaimedPadCount(), 2);
}

TEST_F(InputFixture, WithoutAKeyboardLosingTheCurrentPadPausesAndLeavesNoCurrentControl)
{
    world.keyboardFails = true;
    StartInput();
    EXPECT_EQ(Current(), "(none)");

    // No current control: every query is safe, and the sticks read (0, 0).
    Frame();
    D3DXVECTOR2 axis(5, 5);
    EXPECT_EQ(input->GetAxis(&axis, Engine::nInput::MoveStick), &axis);
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);

    // A pad found now becomes current, there being no control to take over from.
    pads.Plug(0);
    FramesPastPadScan();
    EXPECT_EQ(Current(), "XBOX360 Controller 1");

    input->m_cursorFree = false;
    pads.Unplug(0);
    Frame();
    EXPECT_EQ(events.Take(), (Strings{"lost", "pause"}));
    EXPECT_EQ(Current(), "(none)");
    EXPECT_TRUE(input->m_cursorFree);
}

TEST_F(InputFixture, WithoutDirectInputThereIsNoKeyboardAndNoMouse)
{
    Platform::SetDirectInputMaker([] { return nullptr; });
    StartInput();
    EXPECT_EQ(input->m_directInput, nullptr);
    EXPECT_EQ(input->m_mouse, nullptr);
    EXPECT_EQ(Current(), "(none)");
    Frame();
    FramesPastPadScan();
}

TEST_F(InputFixture, PauseAndEditorInOneFrameSendPauseFirst)
{
    StartInput();
    Frame();
    world.Press(DIK_ESCAPE);
    world.Press(DIK_LCONTROL);
    world.Press(DIK_F5);
    world.Press(DIK_Q); // a camera key, read in the frame that enters the editor
    Frame();
    EXPECT_EQ(events.Take(), (Strings{"pause", "editor on", "camera A"}));
    EXPECT_TRUE(input->m_editorMode);
    EXPECT_TRUE(input->m_cursorFree);
    EXPECT_FALSE(input->m_recentre);
    EXPECT_TRUE(asserts.Saw("Camera man isn't on the set")); // no camera system in this test

    // Held on, nothing new but the camera key; released, nothing at all.
    Frame();
    EXPECT_EQ(events.Take(), Strings{"camera A"});
    world.ReleaseAll();
    Frame();
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(InputFixture, LeavingTheEditorSendsEditorOffThenPause)
{
    CameraMan cameras;
    Engine::g_cameraMan = &cameras;
    StartInput();
    Frame();
    world.Press(DIK_RCONTROL);
    world.Press(DIK_F5);
    Frame();
    EXPECT_EQ(events.Take(), Strings{"editor on"});
    EXPECT_TRUE(asserts.Reports().empty());

    // Ctrl let go while F5 stays down: still in the editor.
    world.Release(DIK_RCONTROL);
    Frame();
    world.Release(DIK_F5);
    Frame();
    EXPECT_TRUE(input->m_editorMode);
    EXPECT_TRUE(events.Take().empty());

    // F5 alone: out, and the camera keys are read once more in that frame.
    input->m_cursorFree = false;
    input->m_recentre = true;
    world.Press(DIK_F5);
    world.Press(DIK_1);
    Frame();
    EXPECT_EQ(events.Take(), (Strings{"editor off", "pause", "camera 1"}));
    EXPECT_FALSE(input->m_editorMode);
    EXPECT_TRUE(input->m_cursorFree);
    EXPECT_FALSE(input->m_recentre);

    Frame();
    EXPECT_TRUE(events.Take().empty()); // no camera keys outside the editor
}

TEST_F(InputFixture, PlayModeHoldsThePointerAndMenuModeRecentresOnce)
{
    StartInput();
    Frame();
    EXPECT_FALSE(relativeMode);
    EXPECT_TRUE(warps.empty());

    // Play mode: the pointer is held in relative mode, never warped.
    input->m_cursorFree = false;
    input->m_recentre = true;
    Frame();
    Frame();
    EXPECT_TRUE(relativeMode);
    EXPECT_TRUE(warps.empty());
    EXPECT_TRUE(input->m_recentre);

    // Deactivated: released.
    input->OnActivation(false);
    Frame();
    EXPECT_FALSE(relativeMode);

    // Menu mode and activated: one warp to the desktop's centre, and the flag is gone.
    input->m_cursorFree = true;
    input->OnActivation(true);
    Frame();
    Frame();
    EXPECT_EQ(warps, Strings{"960,540"});
    EXPECT_FALSE(input->m_recentre);
    EXPECT_FALSE(relativeMode);
}

TEST_F(InputFixture, TheMouseReportsNoMotionWhileTheWindowIsInTheBackground)
{
    StartInput();
    Frame();
    world.Move(30, -4);
    Frame();
    EXPECT_EQ(input->m_mouse->m_mouseState.lX, 25);
    EXPECT_EQ(input->m_mouse->m_mouseState.lY, 0);

    world.focused = false;
    world.Move(12, 12);
    Frame();
    EXPECT_EQ(input->m_mouse->m_mouseState.lX, 0);
    EXPECT_EQ(input->m_mouse->m_mouseState.lY, 0);
}

TEST_F(InputFixture, ACurrentPadDrivesTheGuiCursorAndClicksWithA)
{
    TestSupport::StubGui gui;
    Engine::g_userInterface = &gui;
    StartInput();
    Frame();
    EXPECT_TRUE(gui.log.empty()); // the keyboard drives no GUI cursor

    pads.Plug(0);
    FramesPastPadScan();
    ASSERT_EQ(Current(), "XBOX360 Controller 1");
    gui.log.clear();

    pads.slots[0].pad.wButtons = XINPUT_GAMEPAD_A;
    pads.slots[0].pad.sThumbLX = 20000;
    pads.slots[0].pad.sThumbLY = 20000;
    Frame();
    // The cursor recorded from the GUI (100, 50), moved 10 pixels along the stick, y up.
    EXPECT_EQ(gui.log, (Strings{"down", "up", "pos 107,42"}));

    gui.log.clear();
    pads.slots[0].pad = XINPUT_GAMEPAD{};
    Frame();
    EXPECT_EQ(gui.log, Strings{"pos 100,50"});
}

TEST_F(InputFixture, TheInputComponentMarksItsOwner)
{
    StartInput();
    Engine::IComponentCreator* creator = factory->GetCreator(Engine::InputComponent::CreatorName.GetHash());
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->GetSystem(), input.get());
    EXPECT_NE(factory->GetContainer(Engine::InputComponent::ContainerName.GetHash()), nullptr);
    EXPECT_EQ(input->GetContainer(), &input->m_components);
    EXPECT_NE(input->m_components, nullptr);

    Engine::Object object("Player");
    Engine::IComponent* component = creator->Create(&object);
    EXPECT_EQ(component->GetType(), Engine::HashString("Input::Component").GetHash());
    EXPECT_FALSE(object.m_hasInput);
    component->Initialize();
    EXPECT_TRUE(object.m_hasInput);
    EXPECT_TRUE(creator->Register(component));
    delete component;
}

TEST_F(InputFixture, WithoutAFactoryTheCreatorIsNotFiled)
{
    Engine::g_factory = nullptr;
    StartInput();
    EXPECT_EQ(input->m_components, nullptr);
    EXPECT_TRUE(asserts.Saw("Factory engine is currently not available"));
}
