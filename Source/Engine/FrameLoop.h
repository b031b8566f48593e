#pragma once
// One frame of the engine, apart from the engine object so that it can be driven with fakes.
//
// Running: the window pumps, due events are delivered, the factory carries out what is pending,
// then every system in the update list gets Update(dt) in list order (the window, first in the
// list, pumps a second time). Paused (timer stopped): only input (0), the stop-time push of a
// tenth of a second, editor (0), camera system (0.03), particle manager (0), audio (0),
// renderer (0) and the user interface (dt); physics and game logic stand still.

#include <functional>
#include <vector>

class Timer;

namespace Engine
{
    class ISystem;
    class EventManager;

    struct PausedSystems
    {
        ISystem* input = nullptr;
        ISystem* editor = nullptr;
        ISystem* camera = nullptr;
        ISystem* particles = nullptr;
        ISystem* audio = nullptr;
        ISystem* renderer = nullptr;
        ISystem* userInterface = nullptr;
    };

    struct FrameParts
    {
        Timer* timer = nullptr;
        ISystem* window = nullptr;                 // may be null (no window)
        EventManager* events = nullptr;
        std::function<void()> factoryUpdate;       // may be empty (no factory)
        const std::vector<ISystem*>* updateList = nullptr;
        PausedSystems paused;                      // missing systems are skipped
    };

    void RunFrame(const FrameParts& parts);
}
