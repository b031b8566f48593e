#pragma once
// The system mouse, read once per frame for its motion (mouse look while the keyboard is current)
// and for the GUI library's cursor position. It is no control: nothing asks it about actions.
//
// Each read takes the motion since the previous read; small motions (5 or less either way) count
// as none and the rest is clamped to ±25. A read that fails (the window is in the background)
// re-acquires the device and reports no motion, so the camera does not keep turning by the last
// motion read. The wheel and the buttons are not used.

#include "Platform/DirectInput.h"

#include <cstdint>

namespace Platform
{
    class NativeWindow;
}

namespace Engine::nInput
{
    class Mouse
    {
    public:
        Mouse(Platform::IDirectInput8* directInput, Platform::NativeWindow* window);
        ~Mouse();
        Mouse(const Mouse&) = delete;
        Mouse& operator=(const Mouse&) = delete;

        void SetUp();   // once, at the input system's first update
        void Read();

        // The dead zone and the clamp of one motion value.
        static int32_t Filter(int32_t delta, int32_t minDelta, int32_t maxDelta);

        Platform::IDirectInputDevice8* m_mouseDevice = nullptr;
        Platform::DIMOUSESTATE m_mouseState;
        float m_cursorX = 0.0f;
        float m_cursorY = 0.0f;
        int32_t m_maxDelta = 25;
        int32_t m_minDelta = 5;
        bool m_setUp = false;
    };
}
