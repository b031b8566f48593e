// The game's own level through the engine object, played with a game pad: the player falls,
// lands, runs forward on the stick and jumps on A.

#include "Logic/AgentState.h"
#include "Logic/GameLogic.h"
#include "Logic/PlayerComponent.h"

#include "Input/Control.h"
#include "Input/Input.h"

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "Platform/VirtualPad.h"

#include "support/ContentGame.h"

#include <gtest/gtest.h>

TEST(PrototypePlayer, RunsAndJumpsOnAGamePad)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(TestSupport::BuildContent(folder));
    auto* engine = TestSupport::StartEngine(folder);
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    Logic::GameLogic* logic = Logic::GetGameLogic();
    ASSERT_NE(logic, nullptr);
    Logic::PlayerComponent* player = logic->m_playerComponent;
    ASSERT_NE(player, nullptr) << "the prototype's player is built with its player component";
    Engine::Object* object = player->GetOwner();
    auto* input = Engine::nInput::GetInput();
    ASSERT_NE(input, nullptr);

    Engine::Send<Engine::TimerEvent>(); // play
    Platform::VirtualPad pad;
    ASSERT_TRUE(pad.Plugged());

    // Fall and land; meanwhile the pad is found (a quarter-second scan) and takes over.
    int frames = 0;
    while ((player->m_groundContacts == 0 || !input->m_currentControl ||
            input->m_currentControl->m_controlType != Engine::nInput::PadControl) && frames < 2000)
    {
        engine->Frame();
        ++frames;
    }
    ASSERT_LT(frames, 2000) << "landed " << player->m_groundContacts << ", pad current "
                            << (input->m_currentControl ? input->m_currentControl->m_controlType : -1);
    const D3DXVECTOR3 landed = object->m_position;

    // Stick forward: forward is -z at the start heading.
    pad.SetAxis(Platform::PadAxis::LeftY, -32768); // SDL's stick y points down
    for (int i = 0; i < 120; ++i)
        engine->Frame();
    EXPECT_LT(object->m_position.z, landed.z - 20.0f);
    EXPECT_EQ(player->m_state, AgentState::Moving);

    pad.SetButton(Platform::PadButton::A, true);
    bool jumped = false;
    for (int i = 0; i < 10 && !jumped; ++i)
    {
        engine->Frame();
        jumped = player->m_jumping;
    }
    pad.SetButton(Platform::PadButton::A, false);
    EXPECT_TRUE(jumped);
    bool rose = false;
    for (int i = 0; i < 30; ++i)
    {
        engine->Frame();
        rose = rose || object->m_position.y > landed.y + 10.0f;
    }
    EXPECT_TRUE(rose);

    pad.Unplug();
    engine->Shutdown();
    delete engine;
}
