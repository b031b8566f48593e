// The ways into play through the real engine object: a pause request (Escape) sent on a menu
// screen pauses the particle manager, and play entered from there runs it again.

#include "UI/UIManager.h"

#include "Particles/ParticleManager.h"

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Globals.h"
#include "Engine/GuiInput.h"
#include "Engine/LevelManager.h"
#include "Engine/Timer.h"

#include "builder/GuiData.h"
#include "support/ContentGame.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
    // The mouse button going down over a window of the sheet on show, by its full name.
    void PressButton(GUI::UIManager& ui, const std::string& fullName)
    {
        CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
        ASSERT_NE(root, nullptr);
        const std::string child = fullName.substr(fullName.find('/') + 1);
        ASSERT_TRUE(root->isChild(child)) << fullName;
        const CEGUI::Rectf area = root->getChild(child)->getUnclippedOuterRect().get();
        ui.InjectMousePosition(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
        ui.InjectMouseButtonDown(Engine::GuiMouseButton::Left);
        ui.InjectMouseButtonUp(Engine::GuiMouseButton::Left);
    }
}

TEST(PlayEntry, EscapeOnAMenuLeavesNoParticlePauseForTheNextPlay)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(TestSupport::BuildContent(folder));
    setenv("XDG_DATA_HOME", folder.File("userdata").c_str(), 1);
    Builder::BuildGuiData(TestSupport::ContentFolder() + "/GUI", "/usr/share/cegui-0.8.7",
                          folder.File("Resources/Level/Resources/datafiles"));
    auto* engine = TestSupport::StartEngine(folder);
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    auto* ui = dynamic_cast<GUI::UIManager*>(Engine::g_userInterface);
    ASSERT_NE(ui, nullptr);
    Particles::ParticleManager* particles = Engine::GetParticleManager();
    ASSERT_NE(particles, nullptr);

    const struct { GUI::ScreenId menu; const char* button; } entries[] = {
        {GUI::ScreenId::Lose, "Root/Reestart"}, {GUI::ScreenId::Win, "Root/Reestart"}, {GUI::ScreenId::MainMenu, "Root/Start"},
    };
    for (const auto& entry : entries)
    {
        ui->ChangeScreen(entry.menu);
        engine->Frame();
        Engine::Send<Engine::PauseEvent>(); // what the input system sends on Escape, on any screen
        engine->Frame();
        ASSERT_TRUE(particles->IsPaused()) << entry.button;

        PressButton(*ui, entry.button);
        for (int i = 0; i < 3; ++i)
            engine->Frame();
        ASSERT_EQ(ui->Current(), ui->Screen(GUI::ScreenId::Game)) << entry.button;
        EXPECT_FALSE(Engine::g_timer->IsStopped()) << entry.button << ": the world plays";
        EXPECT_FALSE(particles->IsPaused()) << entry.button << ": and so do its particles";
    }

    engine->Shutdown();
    delete engine;
}
