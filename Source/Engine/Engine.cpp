#include "Engine/Engine.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/FrameLoop.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Timer.h"
#include "Engine/Window.h"

#include "Platform/Assert.h"
#include "Platform/Desktop.h"
#include "Platform/System.h"

#ifdef THISTLEWICK_HAS_Graphics
#include "Graphics/CameraMan.h"
#include "Graphics/Editor.h"
#include "Graphics/Graphics.h"
#endif
#if defined(THISTLEWICK_HAS_Graphics) && defined(THISTLEWICK_HAS_Logic)
#include "Graphics/LogicLightService.h"
#include "Graphics/LogicRendererService.h"
#endif
#ifdef THISTLEWICK_HAS_Audio
#include "Audio/AudioEngine.h"
#endif
#ifdef THISTLEWICK_HAS_Physics
#include "Physics/PhysicsSystem.h"
#endif
#ifdef THISTLEWICK_HAS_Logic
#include "Logic/GameLogic.h"
#endif
#ifdef THISTLEWICK_HAS_Graphics
#include "Graphics/CameraMan.h"
#endif
#if defined(THISTLEWICK_HAS_Audio) && defined(THISTLEWICK_HAS_Logic)
#include "Audio/LogicAudioService.h"
#endif
#ifdef THISTLEWICK_HAS_Particles
#include "Particles/ParticleManager.h"
#endif
#if defined(THISTLEWICK_HAS_Particles) && defined(THISTLEWICK_HAS_Logic)
#include "Particles/LogicParticleService.h"
#include "Particles/LogicQuadParticleService.h"
#endif

#ifdef THISTLEWICK_HAS_Input
#include "Input/Input.h"
#endif
#ifdef THISTLEWICK_HAS_UI
#include "UI/EngineServices.h"
#include "UI/UIManager.h"
#include "Platform/NativeWindow.h"
#endif
#if defined(THISTLEWICK_HAS_UI) && defined(THISTLEWICK_HAS_Logic)
#include "UI/LogicScreenService.h"
#endif

#include <initializer_list>

namespace Engine
{
    namespace
    {
        // The executable's folder, up to and including its last separator ("" without one).
        std::string ProgramFolderOf(const std::string& exePath)
        {
            const size_t sep = exePath.find_last_of("/\\");
            return sep == std::string::npos ? std::string() : exePath.substr(0, sep + 1);
        }

        // Keeps the loading screen alive after each line of a level file: the window empties its
        // message queue and, while the device is usable, the back buffer is cleared, the user
        // interface gets Update(1.0) and draws the GUI, and the frame is presented. Each step joins
        // here with the system that does it.
        void RefreshLoadingScreen()
        {
            if (g_window)
                g_window->Update(0.0f);
#ifdef THISTLEWICK_HAS_Graphics
            if (GraphicsEngine* renderer = dynamic_cast<GraphicsEngine*>(g_graphicsEngine))
                renderer->DrawLoadingFrame();
#endif
        }
    }

    CEngine::CEngine()
    {
        g_timer = new Timer();
        Platform::PinThreadToFirstCore();
        m_eventManager = EventManager::get();

        auto* window = new Window();
        if (window->Create())
            m_hwnd = window->GetMainWindow();
        g_window = window;

        const std::string exe = Platform::ExecutablePath();
        CF_ASSERT_AT(!exe.empty() && "buffer is too small", "Engine", 71);
        SetProgramFolder(ProgramFolderOf(exe));
    }

    void CEngine::Init()
    {
        g_window->Initialize();
        // Before any system: each system's constructor files its creators with the factory.
        g_factory = new Factory(this);
#ifdef THISTLEWICK_HAS_Graphics
        g_graphicsEngine = new GraphicsEngine(m_hwnd);
        g_graphicsEngine->Initialize();
#endif
#if defined(THISTLEWICK_HAS_Graphics) && defined(THISTLEWICK_HAS_Logic)
        static LogicRendererService rendererService;
        Logic::GetServices().renderer = &rendererService;
        static LogicLightService lightService;
        Logic::GetBehaviourServices().lights = &lightService;
#endif
        Listen(this, &CEngine::OnQuit, QuitEvent::Type);
        Listen(this, &CEngine::OnTimer, TimerEvent::Type);
#ifdef THISTLEWICK_HAS_Audio
        g_audioEngine = new Audio::AudioEngine(GetConfigsFolder() + "AudioEngineSettings.txt");
        g_audioEngine->Initialize();
#endif
#if defined(THISTLEWICK_HAS_Audio) && defined(THISTLEWICK_HAS_Logic)
        static Audio::LogicAudioService audioService;
        Logic::GetServices().audio = &audioService;
#endif
#ifdef THISTLEWICK_HAS_Physics
        g_physics = new Physics::System();
        g_physics->Initialize();
#endif
#ifdef THISTLEWICK_HAS_Logic
        g_gameLogic = new Logic::GameLogic();
        g_gameLogic->Initialize();
#endif
#ifdef THISTLEWICK_HAS_Graphics
        g_editor = new Editor();
        g_editor->Initialize();
#endif
#ifdef THISTLEWICK_HAS_Input
        g_input = new nInput::Input(m_hwnd);
        g_input->Initialize();
#endif
#ifdef THISTLEWICK_HAS_Graphics
        g_cameraMan = new CameraMan();
        g_cameraMan->Initialize();
        // A respawn turns the current camera toward the checkpoint's heading.
        g_factory->Hooks().setCameraYaw = [](float yaw) {
            if (auto* cameras = dynamic_cast<CameraMan*>(g_cameraMan))
                if (Camera* camera = cameras->GetActiveCamera())
                    camera->m_yaw = yaw;
        };
#endif
#ifdef THISTLEWICK_HAS_Particles
        // Last of the systems: it takes the renderer's device and the camera system when it starts.
        g_particleManager = new Particles::ParticleManager();
        g_particleManager->Initialize();
#endif
#if defined(THISTLEWICK_HAS_Particles) && defined(THISTLEWICK_HAS_Graphics)
        // The renderer's end of frame draws the particles after the scene, before the user interface.
        GraphicsEngine::FrameHooks().drawParticles = [] {
            if (Particles::ParticleManager* particles = GetParticleManager())
                particles->Draw();
        };
#endif
#if defined(THISTLEWICK_HAS_Particles) && defined(THISTLEWICK_HAS_Logic)
        static Particles::LogicParticleService particleService;
        Logic::GetServices().particles = &particleService;
        static Particles::LogicQuadParticleService quadService;
        Logic::GetBehaviourServices().quads = &quadService;
#endif

        // The update list, in update order; systems this build does not make are left out.
        for (ISystem* system : {static_cast<ISystem*>(g_window), g_editor, g_input, g_physics, g_audioEngine,
                                g_gameLogic, g_particleManager, g_cameraMan, g_graphicsEngine})
            if (system)
                m_systems.push_back(system);

#ifdef THISTLEWICK_HAS_UI
        // Last of all, on the window's GL context: the user interface, which shows its first screen.
        if (m_hwnd)
        {
            m_hwnd->MakeContextCurrent();
            int width = 0, height = 0;
            g_window->GetClientSize(width, height);
            auto* ui = new GUI::UIManager(static_cast<float>(width), static_cast<float>(height),
                                          std::make_unique<GUI::EngineServices>());
            g_userInterface = ui;
            g_factory->Hooks().showLoseScreen = [] {
                if (GUI::UIManager* screens = GUI::GetUserInterface())
                    screens->ChangeScreen(GUI::ScreenId::Lose);
            };
#ifdef THISTLEWICK_HAS_Logic
            static GUI::LogicScreenService screenService;
            Logic::GetServices().screens = &screenService;
#endif
#ifdef THISTLEWICK_HAS_Graphics
            // The renderer draws the GUI last in its frame and during a level load. The GUI draws
            // straight into the window, so after a reset (a resize) it takes the window's new size.
            GraphicsEngine::FrameHooks().renderUI = [] {
                if (GUI::UIManager* screens = GUI::GetUserInterface())
                    screens->RenderUI();
            };
            GraphicsEngine::FrameHooks().loadingUI = [] {
                if (GUI::UIManager* screens = GUI::GetUserInterface())
                {
                    screens->Update(1.0f);
                    screens->RenderUI();
                }
            };
            GraphicsEngine::FrameHooks().uiResetDevice = [] {
                GUI::UIManager* screens = GUI::GetUserInterface();
                if (!screens || !g_window)
                    return;
                int w = 0, h = 0;
                g_window->GetClientSize(w, h);
                screens->SetDisplaySize(static_cast<float>(w), static_cast<float>(h));
            };
#endif
            ui->Initialize();
            m_systems.push_back(ui);
        }
#endif

        GetLevelInfo();
        SetLevelLineHook(&RefreshLoadingScreen);
        g_timer->Stop();
        g_window->EndSplash();
        g_window->ShowMainWindow();
    }

    void CEngine::Frame()
    {
        FrameParts parts;
        parts.timer = g_timer;
        parts.window = g_window;
        parts.events = m_eventManager;
        parts.factoryUpdate = [] {
            if (g_factory)
                g_factory->Update();
        };
        parts.updateList = &m_systems;
        parts.paused = PausedSystems{g_input, g_editor, g_cameraMan, g_particleManager, g_audioEngine, g_graphicsEngine, g_userInterface};
        RunFrame(parts);
    }

    void CEngine::Shutdown()
    {
        for (ISystem* system : m_systems)
            system->Shutdown();
        if (g_factory)
            g_factory->ClearAll();
        g_timer->Stop();
        FreeLevelInfo();
    }

    CEngine::~CEngine()
    {
        // Every system in list order, the window apart: it holds the GL context the renderer's
        // resources live in, so it goes after all of them, and SDL after it.
        for (ISystem* system : m_systems)
            if (system != g_window)
                delete system;
        m_systems.clear();
        g_audioEngine = nullptr;
        g_input = nullptr;
        g_editor = nullptr;
        g_cameraMan = nullptr;
        g_graphicsEngine = nullptr;
#if defined(THISTLEWICK_HAS_Graphics) && defined(THISTLEWICK_HAS_Logic)
        Logic::GetServices().renderer = nullptr;
        Logic::GetBehaviourServices().lights = nullptr;
#endif
#if defined(THISTLEWICK_HAS_Audio) && defined(THISTLEWICK_HAS_Logic)
        Logic::GetServices().audio = nullptr;
#endif
        g_physics = nullptr;
        g_gameLogic = nullptr;
        g_cameraMan = nullptr;
        g_particleManager = nullptr;
#if defined(THISTLEWICK_HAS_Particles) && defined(THISTLEWICK_HAS_Graphics)
        GraphicsEngine::FrameHooks().drawParticles = nullptr;
#endif
#if defined(THISTLEWICK_HAS_Particles) && defined(THISTLEWICK_HAS_Logic)
        Logic::GetServices().particles = nullptr;
        Logic::GetBehaviourServices().quads = nullptr;
#endif
        EventManager::Destroy();
        m_eventManager = nullptr;
        delete g_factory;
        g_factory = nullptr;
        SetLevelLineHook({});
        delete g_window;
        g_window = nullptr;
        m_hwnd = nullptr;
        Platform::EndVideo();
        delete g_timer;
        g_timer = nullptr;
    }

    bool CEngine::OnQuit(BaseEvent*)
    {
        m_quit = true;
        return false;
    }

    bool CEngine::OnTimer(BaseEvent*)
    {
        if (g_timer->IsStopped())
            g_timer->Resume();
        else
            g_timer->Stop();
        return false;
    }
}
