#pragma once
// The system keyboard as a control, on a DirectInput keyboard device.
//
// Each Update reads the 256 key bytes (indexed by DirectInput key code, 0x80 = held) into a fresh
// buffer and commits it only when acquiring and reading both succeed; the committed reading then
// becomes the previous one. When either fails (the window is in the background) the current
// reading is kept and also becomes the previous one, so nothing reads as newly pressed or
// released: a held Space does not jump again every frame while the game has no focus.
//
// Its name is the device's product name, "Keyboard".

#include "Input/Control.h"

#include <cstdint>

namespace Platform
{
    class NativeWindow;
}

namespace Engine::nInput
{
    class Keyboard : public Control
    {
    public:
        Keyboard(Platform::IDirectInput8* directInput, Platform::NativeWindow* window);
        ~Keyboard() override;

        void Reset() override { m_isReady = true; }
        void Update(float dt) override;
        int IsDown(int action) override;
        bool IsTriggered(int action) override;
        bool IsReleased(int action) override;
        void GetAxis(D3DXVECTOR2* out, int stick) override;
        void CameraKeys1() override;
        void CameraKeys2() override;
        void CameraKeys3() override;
        bool IsConnected() override { return true; }

        Platform::IDirectInputDevice8* m_keyboardDevice = nullptr;
        uint8_t m_keys[Platform::kKeyboardStateSize] = {};
        uint8_t m_previousKeys[Platform::kKeyboardStateSize] = {};

    private:
        bool Held(uint8_t key) const { return (m_keys[key] & 0x80) != 0; }
        bool WasHeld(uint8_t key) const { return (m_previousKeys[key] & 0x80) != 0; }
        bool CtrlHeld() const;
    };
}
