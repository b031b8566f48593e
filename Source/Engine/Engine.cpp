#include "Engine/Engine.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/FrameLoop.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/SystemWiring.h"
#include "Engine/Timer.h"
#include "Engine/Window.h"

#include "Platform/Assert.h"
#include "Platform/Desktop.h"
#include "Platform/System.h"

#include "Audio/AudioEngine.h"
#include "Graphics/CameraMan.h"
#include "Graphics/Editor.h"
#include "Graphics/Graphics.h"
#include "Input/Input.h"
#include "Logic/GameLogic.h"
#include "Particles/ParticleManager.h"
#include "Physics/PhysicsSystem.h"
#include "Platform/NativeWindow.h"
#include "UI/EngineServices.h"
#include "UI/UIManager.h"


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

        // Keeps the loading screen alive after each line of a level file: while the device is
        // usable the user interface gets Update(1.0), so its animation moves on per line; a line
        // that presents (at most one a frame's time, LevelManager.h) first has the window empty
        // its message queue and then draws the GUI and presents, as a frame would. Emptying the
        // queue on every line cost a fifth of the load and showed nothing. Each step joins here
        // with the system that does it.
        void RefreshLoadingScreen(bool present)
        {
            if (present && g_window)
                g_window->Update(0.0f);
            if (GraphicsEngine* renderer = dynamic_cast<GraphicsEngine*>(g_graphicsEngine))
                renderer->DrawLoadingFrame(present);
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
        // Between the steps the splash gets its window messages, so that it repaints when asked.
        g_graphicsEngine = new GraphicsEngine(m_hwnd);
        g_graphicsEngine->Initialize();
        Listen(this, &CEngine::OnQuit, QuitEvent::Type);
        Listen(this, &CEngine::OnTimer, TimerEvent::Type);
        g_window->PumpSplash();
        g_audioEngine = new Audio::AudioEngine(GetConfigsFolder() + "AudioEngineSettings.txt");
        g_audioEngine->Initialize();
        g_window->PumpSplash();
        g_physics = new Physics::System();
        g_physics->Initialize();
        g_gameLogic = new Logic::GameLogic();
        g_gameLogic->Initialize();
        g_editor = new Editor();
        g_editor->Initialize();
        g_input = new nInput::Input(m_hwnd);
        g_input->Initialize();
        g_cameraMan = new CameraMan();
        g_cameraMan->Initialize();
        // Last of the systems: it takes the renderer's device and the camera system when it starts.
        g_particleManager = new Particles::ParticleManager();
        g_particleManager->Initialize();
        g_window->PumpSplash();

        m_systems = {g_window, g_editor, g_input, g_physics, g_audioEngine, g_gameLogic, g_particleManager, g_cameraMan, g_graphicsEngine};

        // Last of all, on the window's GL context: the user interface, which shows its first screen.
        // Without a main window there is no GUI.
        if (m_hwnd)
        {
            m_hwnd->MakeContextCurrent();
            int width = 0, height = 0;
            g_window->GetClientSize(width, height);
            g_userInterface = new GUI::UIManager(static_cast<float>(width), static_cast<float>(height),
                                                 std::make_unique<GUI::EngineServices>());
        }
        ConnectSystems();
        if (g_userInterface)
        {
            g_userInterface->Initialize();
            m_systems.push_back(g_userInterface);
        }
        g_window->PumpSplash();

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
        if (!m_quit)
            m_pacer.WaitForNextFrame();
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
        DisconnectSystems();
        g_graphicsEngine = g_cameraMan = g_particleManager = g_gameLogic = g_audioEngine = g_editor = g_physics =
            g_input = g_userInterface = nullptr;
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
