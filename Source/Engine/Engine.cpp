#include "Engine/Engine.h"

#include "Engine/Communications.h"
#include "Engine/FrameLoop.h"
#include "Engine/Globals.h"
#include "Engine/Timer.h"

#include "Platform/Assert.h"
#include "Platform/System.h"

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
    }

    CEngine::CEngine()
    {
        g_timer = new Timer();
        Platform::PinThreadToFirstCore();
        m_eventManager = EventManager::get();

        const std::string exe = Platform::ExecutablePath();
        CF_ASSERT_AT(!exe.empty() && "buffer is too small", "Engine", 71);
        SetProgramFolder(ProgramFolderOf(exe));
    }

    void CEngine::Init()
    {
        Listen(this, &CEngine::OnQuit, QuitEvent::Type);
        Listen(this, &CEngine::OnTimer, TimerEvent::Type);
        g_timer->Stop();
    }

    void CEngine::Frame()
    {
        FrameParts parts;
        parts.timer = g_timer;
        parts.events = m_eventManager;
        parts.updateList = &m_systems;
        parts.paused = PausedSystems{g_input, g_editor, g_cameraMan, g_particleManager, g_audioEngine, g_graphicsEngine, g_userInterface};
        RunFrame(parts);
    }

    void CEngine::Shutdown()
    {
        for (ISystem* system : m_systems)
            system->Shutdown();
        g_timer->Stop();
    }

    CEngine::~CEngine()
    {
        for (ISystem* system : m_systems)
            delete system;
        m_systems.clear();
        EventManager::Destroy();
        m_eventManager = nullptr;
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
