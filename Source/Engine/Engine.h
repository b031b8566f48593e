#pragma once
// The engine object: the spine of the program.
//
// The entry point creates it, calls Init, calls Frame until the quit flag is set, then Shutdown,
// then deletes it. It owns every system (update list m_systems, in update order), the timer,
// the factory and the event manager, and sets their global pointers (Globals.h).
//
// Start-up is two parts: the constructor makes the timer, the event manager and the window;
// Init makes the factory and then every system, each registering its creators with the factory,
// fills the update list and ends the splash. The game starts paused: the timer is made stopped and
// the user interface toggles it through the "Timer_Event".
//
// Each frame ends by waiting for its slot of 1/60 s (FramePacer.h), paused or not.
//
// Shut-down keeps the GL context alive until every system is deleted: the window object goes last,
// and SDL ends after it.
//
// Without a main window there is nothing to draw into and no way to close the program, so the
// entry point does not start it: it shows why and ends.

#include "Engine/FramePacer.h"
#include "Engine/System.h"

#include <vector>

namespace Platform
{
    class NativeWindow;
}

namespace Engine
{
    class EventManager;
    class BaseEvent;

    class CEngine
    {
    public:
        CEngine();
        ~CEngine();
        CEngine(const CEngine&) = delete;
        CEngine& operator=(const CEngine&) = delete;

        void Init();
        void Frame();
        void Shutdown();

        bool OnQuit(BaseEvent* event);
        bool OnTimer(BaseEvent* event);

        bool ShouldQuit() const { return m_quit; }
        // False when the main window could not be made: the program then ends without starting.
        bool HasWindow() const { return m_hwnd != nullptr; }

    private:
        std::vector<ISystem*> m_systems;
        Platform::NativeWindow* m_hwnd = nullptr;
        bool m_quit = false;
        EventManager* m_eventManager = nullptr;
        FramePacer m_pacer;
    };
}
