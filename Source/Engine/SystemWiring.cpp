#include "Engine/SystemWiring.h"

#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/Window.h"

#include "Audio/LogicAudioService.h"
#include "Graphics/CameraMan.h"
#include "Graphics/Graphics.h"
#include "Graphics/LogicRendererService.h"
#include "Logic/Services.h"
#include "Particles/LogicParticleService.h"
#include "Particles/ParticleManager.h"
#include "UI/LogicScreenService.h"
#include "UI/UIManager.h"

namespace Engine
{
    namespace
    {
        // Without a main window there is no GUI; the hooks then find no user interface.
        GUI::UIManager* UserInterface() { return dynamic_cast<GUI::UIManager*>(g_userInterface); }
    }

    void ConnectSystems()
    {
        static LogicRendererService rendererService;
        static Audio::LogicAudioService audioService;
        static Particles::LogicParticleService particleService;
        static GUI::LogicScreenService screenService;

        Logic::Services& logic = Logic::GetServices();
        logic.renderer = &rendererService;
        logic.lights = &rendererService;
        logic.audio = &audioService;
        logic.particles = &particleService;
        logic.quads = &particleService;
        logic.screens = &screenService;

        // A respawn turns the current camera toward the checkpoint's heading; a respawn without a
        // checkpoint shows the lose screen.
        g_factory->Hooks().setCameraYaw = [](float yaw) {
            if (auto* cameras = dynamic_cast<CameraMan*>(g_cameraMan))
                if (Camera* camera = cameras->GetActiveCamera())
                    camera->m_yaw = yaw;
        };
        g_factory->Hooks().showLoseScreen = [] {
            if (GUI::UIManager* screens = UserInterface())
                screens->ChangeScreen(GUI::ScreenId::Lose);
        };

        // The renderer's end of frame draws the particles after the scene, then the GUI; during a
        // level load it draws the GUI alone. The GUI draws straight into the window, where the
        // window shows the back buffer; it follows that area by itself (UIManager::FollowArea).
        GraphicsEngine::Hooks& frame = GraphicsEngine::FrameHooks();
        frame.drawParticles = [] {
            if (auto* particles = dynamic_cast<Particles::ParticleManager*>(g_particleManager))
                particles->Draw();
        };
        frame.renderUI = [] {
            if (GUI::UIManager* screens = UserInterface())
                screens->RenderUI();
        };
        frame.loadingUI = [] {
            if (GUI::UIManager* screens = UserInterface())
                screens->Update(1.0f);
        };
        frame.screenCoversWindow = [] {
            GUI::UIManager* screens = UserInterface();
            return screens && screens->CoversWindow();
        };
    }

    void DisconnectSystems()
    {
        Logic::GetServices() = Logic::Services{};
        GraphicsEngine::FrameHooks() = GraphicsEngine::Hooks{};
        if (g_factory)
        {
            g_factory->Hooks().setCameraYaw = nullptr;
            g_factory->Hooks().showLoseScreen = nullptr;
        }
    }
}
