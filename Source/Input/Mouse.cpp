/*
 * Reads the mouse's motion for one frame from DirectInput and the cursor position from the GUI. A
 * failed construction leaves m_mouseDevice null, and Read then reports no motion. SetUp stores the
 * limits that Read filters with, so Input::Update calls it ahead of Read while m_setUp is false.
 */
#include "Input/Mouse.h"

#include "Engine/GuiInput.h"

#include <algorithm>

namespace Engine::nInput
{
    using namespace Platform;

    Mouse::Mouse(IDirectInput8* directInput, NativeWindow* window)
    {
        if (!directInput || Failed(directInput->CreateDevice(SystemDevice::Mouse, &m_mouseDevice)) || !m_mouseDevice)
        {
            m_mouseDevice = nullptr;
            return;
        }
        if (Failed(m_mouseDevice->SetDataFormat(DataFormat::Mouse)) ||
            Failed(m_mouseDevice->SetCooperativeLevel(window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE)))
        {
            // A device that could not be configured is given up, so a non-null pointer means that
            // format and cooperative level are set.
            m_mouseDevice->Release();
            m_mouseDevice = nullptr;
            return;
        }
        // A window in the background refuses the first acquisition; the next read acquires again.
        m_mouseDevice->Acquire();
    }

    Mouse::~Mouse()
    {
        if (m_mouseDevice)
        {
            m_mouseDevice->Unacquire();
            m_mouseDevice->Release();
        }
    }

    void Mouse::SetUp()
    {
        m_cursorX = m_cursorY = 0.0f;
        m_maxDelta = 25;
        m_minDelta = 5;
        m_mouseState = DIMOUSESTATE{};
        m_setUp = true;
    }

    int32_t Mouse::Filter(int32_t delta, int32_t minDelta, int32_t maxDelta)
    {
        // The dead zone includes its limits and is not subtracted from larger values: with 5 and
        // 25, a delta of 5 gives 0, 6 gives 6 and -40 gives -25.
        if (delta >= -minDelta && delta <= minDelta)
            return 0;
        return std::clamp(delta, -maxDelta, maxDelta);
    }

    void Mouse::Read()
    {
        DIMOUSESTATE fresh;
        if (m_mouseDevice && Failed(m_mouseDevice->GetDeviceState(sizeof fresh, &fresh)))
        {
            // Acquires for the next frame's read. Motion is zeroed so that the last delta is not
            // applied again, and the cursor position keeps its last value.
            m_mouseDevice->Acquire();
            m_mouseState = DIMOUSESTATE{};
            return;
        }
        // Without a device nothing has filled fresh, so it must not be read; the cursor position
        // is still updated below.
        m_mouseState = m_mouseDevice ? fresh : DIMOUSESTATE{};
        if (const IGuiInput* gui = GetGuiInput())
            gui->GetMouseCursor(m_cursorX, m_cursorY);
        m_mouseState.lX = Filter(m_mouseState.lX, m_minDelta, m_maxDelta);
        m_mouseState.lY = Filter(m_mouseState.lY, m_minDelta, m_maxDelta);
    }
}
