#pragma once
// One XInput game pad as a control.
//
// Pads are claimed in turn: a new pad control claims the pad index equal to the number of pads
// claimed so far, when a pad is connected there, and is valid only if it claimed one; it is named
// "XBOX360 Controller n" with n = index + 1. The claims are process-wide and an index is free again
// when the control that claimed it goes (a control that claimed nothing leaves them alone). The
// input system's scan claims by slot instead: a control for one given index, so that a pad plugged
// back into a slot below a claimed one is found.
//
// Update reads the pad's state; a pad that reports itself gone (1167) sends Engine::ControllerLost
// and reads as idle. Sticks give a direction, not a magnitude: a unit vector once the stick leaves
// its neutral zone (7849 for the left stick, 8689 for the right), zero inside it.

#include "Input/Control.h"

#include "Platform/XInput.h"

#include <string>

namespace Engine::nInput
{
    // A stick's direction from its thumb values (XInput's: y points up): the unit vector, as the
    // engine's fast length makes it, or zero within the neutral zone.
    D3DXVECTOR2 ThumbDirection(float x, float y, float neutralZone);

    class XIControl : public Control
    {
    public:
        XIControl();
        // Claims exactly this index, when a pad is connected there and no control holds it.
        explicit XIControl(int padIndex);
        ~XIControl() override;

        // "XBOX360 Controller n", n = index + 1.
        static std::string NameOf(int padIndex);

        void Reset() override { m_isReady = true; }
        void Update(float dt) override;
        int IsDown(int action) override;
        bool IsTriggered(int action) override;
        bool IsReleased(int action) override;
        void GetAxis(D3DXVECTOR2* out, int stick) override;
        bool IsConnected() override;

        // How many pad indices live pad controls hold.
        static int ClaimedPadCount();
        static bool IsClaimed(int padIndex);

        int m_padIndex = -1;
        Platform::XINPUT_STATE m_padState;
        Platform::XINPUT_STATE m_previousPadState;
        Platform::XINPUT_VIBRATION m_vibration;
    };
}
