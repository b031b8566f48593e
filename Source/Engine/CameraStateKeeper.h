#pragma once
// What the input system asks of the camera system when the debug editor is switched on: keep the
// active camera's state so the editor's free camera can start from it. The camera system implements
// it beside Engine::ISystem; the input system casts the camera system's global pointer.

namespace Engine
{
    class ICameraStateKeeper
    {
    public:
        virtual void SaveCameraState() = 0;

    protected:
        ~ICameraStateKeeper() = default;
    };
}
