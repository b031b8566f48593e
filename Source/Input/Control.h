#pragma once
// A control: one input device as the game sees it, answering questions about numbered actions
// (Action.h) and two sticks.
//
// The input system owns every control, updates only the current one once per frame (Update reads
// the device: the previous reading becomes the "before" of the triggered and released questions),
// calls Reset while the control is not ready, and asks every control each frame whether it is
// still connected. Two kinds exist: the keyboard (type 0) and a game pad (type 3).

#include "Platform/DirectInput.h"
#include "Platform/Math.h"

#include <string>

namespace Engine::nInput
{
    enum ControlType
    {
        KeyboardControl = 0,
        PadControl = 3,
    };

    class Control
    {
    public:
        Control() { m_deviceInstance.dwSize = sizeof m_deviceInstance; }
        Control(const Control&) = delete;
        Control& operator=(const Control&) = delete;

        virtual void Reset() = 0;
        virtual void Update(float dt) = 0;
        virtual int IsDown(int action) = 0;          // non-zero while held
        virtual bool IsTriggered(int action) = 0;    // held now, not held at the previous reading
        virtual bool IsReleased(int action) = 0;     // not held now, held at the previous reading
        // Stick 4 moves, stick 5 looks; out is set in every case.
        virtual void GetAxis(D3DXVECTOR2* out, int stick) = 0;
        virtual ~Control() = default;
        // The editor's free-camera keys: each sends Engine::CameraEvent for the keys held.
        virtual void CameraKeys1() {}
        virtual void CameraKeys2() {}
        virtual void CameraKeys3() {}
        virtual bool IsConnected() = 0;

        bool m_isReady = false;
        bool m_isValid = false;
        std::string m_controlName;
        Platform::DIDEVICEINSTANCEA m_deviceInstance;
        int m_controlType = KeyboardControl;
    };
}
