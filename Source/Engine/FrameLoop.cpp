/*
 * Drives one frame in a fixed order. The timer ticks first because its dt feeds the later steps,
 * and whether it is stopped is asked only after events and factory work, so a pause made there
 * takes effect in the same frame. The timer must not be null.
 */
#include "Engine/FrameLoop.h"

#include "Engine/Communications.h"
#include "Engine/System.h"
#include "Engine/Timer.h"

namespace Engine
{
    namespace
    {
        void UpdateIf(ISystem* system, float dt)
        {
            if (system)
                system->Update(dt);
        }
    }

    void RunFrame(const FrameParts& parts)
    {
        const float dt = parts.timer->Tick();
        UpdateIf(parts.window, 0.0f);
        if (parts.events)
            parts.events->Update(dt);
        if (parts.factoryUpdate)
            parts.factoryUpdate();

        if (!parts.timer->IsStopped())
        {
            // Unlike the paused systems, list entries aren't checked: neither the list nor an
            // entry may be null here.
            for (ISystem* system : *parts.updateList)
                system->Update(dt);
            return;
        }

        const PausedSystems& p = parts.paused;
        UpdateIf(p.input, 0.0f);
        parts.timer->AdvanceStopTime(Timer::Frequency() / 10);
        UpdateIf(p.editor, 0.0f);
        UpdateIf(p.camera, 0.03f);
        UpdateIf(p.particles, 0.0f);
        UpdateIf(p.audio, 0.0f);
        UpdateIf(p.renderer, 0.0f);
        UpdateIf(p.userInterface, dt);
    }
}
