#pragma once
// What the main window tells the input system when the program gains or loses the focus: the input
// system recentres the cursor while active (play mode) and stops when deactivated.
// The input system implements it beside Engine::ISystem; the window casts the input's global pointer.

namespace Engine
{
    class IActivationSink
    {
    public:
        virtual void OnActivation(bool active) = 0;

    protected:
        ~IActivationSink() = default;
    };
}
