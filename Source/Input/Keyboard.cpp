/*
 * Turns keyboard readings into button actions, a movement stick and camera events. Update moves
 * the current key table into the previous one and reads a new one; the queries look only at these
 * two tables, so their answers stay the same until the next Update. Button actions map to one key
 * each, the editor actions combine F5 with Ctrl, and the camera methods send events for keys that
 * are held.
 */
#include "Input/Keyboard.h"

#include "Input/Action.h"

#include "Engine/Communications.h"

#include "Platform/KeyCodes.h"
#include "Platform/System.h"

#include <cstring>

namespace Engine::nInput
{
    namespace
    {
        using namespace Platform;

        // The key of a button action, 0 for the others.
        uint8_t ButtonKey(int action)
        {
            // No DirectInput key code is 0, so 0 can mean "no key". Callers test for it before
            // indexing the tables, so IsDown gives 0 and IsReleased false for the stick and editor
            // actions.
            switch (action)
            {
            case Jump: return DIK_SPACE;
            case Button1: return DIK_F;
            case Button2: return DIK_R;
            case Button3: return DIK_G;
            case Pause: return DIK_ESCAPE;
            default: return 0;
            }
        }

        void SendCameraKey(char key) { Send<CameraEvent>(0, key); }
    }

    Keyboard::Keyboard(IDirectInput8* directInput, NativeWindow* window)
    {
        // A failure leaves the object usable but not valid: AddControl then deletes it, and the
        // destructor and Update both accept a null device.
        if (!directInput || Failed(directInput->CreateDevice(SystemDevice::Keyboard, &m_keyboardDevice)) ||
            !m_keyboardDevice)
        {
            OutputDebugString("Failed to create keyboard");
            m_keyboardDevice = nullptr;
            m_isValid = false;
        }
        else
        {
            m_isValid = true;
            m_keyboardDevice->SetDataFormat(DataFormat::Keyboard);
            m_keyboardDevice->SetCooperativeLevel(window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
            // The result is not needed here, because Update acquires again before each read.
            m_keyboardDevice->Acquire();
            // DirectInput requires dwSize to be set before this call; the Control constructor has
            // done that. The name found becomes the control's key in the input system's map.
            if (Succeeded(m_keyboardDevice->GetDeviceInfo(&m_deviceInstance)))
                m_controlName = m_deviceInstance.tszProductName;
        }
        m_controlType = KeyboardControl;
        m_isReady = false;
    }

    Keyboard::~Keyboard()
    {
        if (m_keyboardDevice)
        {
            m_keyboardDevice->Unacquire();
            m_keyboardDevice->Release();
        }
    }

    void Keyboard::Update(float)
    {
        uint8_t fresh[kKeyboardStateSize] = {};
        // Acquiring before every read gets the device back after the focus was lost, without a
        // separate step for it.
        const bool read = m_keyboardDevice && Succeeded(m_keyboardDevice->Acquire()) &&
                          Succeeded(m_keyboardDevice->GetDeviceState(kKeyboardStateSize, fresh));
        // Must come before m_keys is overwritten, and is done for a failed read too. A key with
        // 0x80 now and 0 before then becomes 0x80 in both tables and stops counting as newly
        // pressed.
        std::memcpy(m_previousKeys, m_keys, sizeof m_keys);
        if (read)
            std::memcpy(m_keys, fresh, sizeof m_keys);
    }

    bool Keyboard::CtrlHeld() const { return Held(DIK_LCONTROL) || Held(DIK_RCONTROL); }

    int Keyboard::IsDown(int action)
    {
        const uint8_t key = ButtonKey(action);
        // A held key gives 128, not 1, so callers should test for non-zero.
        return key ? m_keys[key] & 0x80 : 0;
    }

    bool Keyboard::IsTriggered(int action)
    {
        // F5 must be newly pressed, but Ctrl only has to be held at that reading. Pressing Ctrl
        // after F5 is already down triggers neither editor action.
        const bool f5Pressed = Held(DIK_F5) && !WasHeld(DIK_F5);
        if (action == EditorOn)
            return f5Pressed && CtrlHeld();
        if (action == EditorOff)
            return f5Pressed && !CtrlHeld();
        const uint8_t key = ButtonKey(action);
        return key && Held(key) && !WasHeld(key);
    }

    bool Keyboard::IsReleased(int action)
    {
        const uint8_t key = ButtonKey(action);
        return key && !Held(key) && WasHeld(key);
    }

    void Keyboard::GetAxis(D3DXVECTOR2* out, int stick)
    {
        if (!out)
            return;
        *out = D3DXVECTOR2(0, 0);
        // Any other stick number gets the movement keys.
        if (stick == LookStick)
            return;
        // Where arrows and letters disagree, backward and left win (they are tested first).
        if (Held(DIK_DOWN) && !Held(DIK_UP))
            out->y = -1;
        else if (Held(DIK_S) && !Held(DIK_W))
            out->y = -1;
        else if (Held(DIK_UP) && !Held(DIK_DOWN))
            out->y = 1;
        else if (Held(DIK_W) && !Held(DIK_S))
            out->y = 1;
        // The axes are set independently and not normalised, so forward with right gives (1, 1),
        // about 1.41 long. Opposite keys cancel only within their own pair: with Left, Right and D
        // held, the arrows drop out and D gives x = 1.
        if (Held(DIK_LEFT) && !Held(DIK_RIGHT))
            out->x = -1;
        else if (Held(DIK_A) && !Held(DIK_D))
            out->x = -1;
        else if (Held(DIK_RIGHT) && !Held(DIK_LEFT))
            out->x = 1;
        else if (Held(DIK_D) && !Held(DIK_A))
            out->x = 1;
    }

    // The camera pairs: Q/E turn (sent as 'A'/'D'), 1/2 a third axis; the eight pairs of slot 2
    // move and aim the free camera, each pair independently, so one call can send eight events.
    void Keyboard::CameraKeys1()
    {
        if (Held(DIK_Q) && !Held(DIK_E))
            SendCameraKey('A');
        else if (Held(DIK_E) && !Held(DIK_Q))
            SendCameraKey('D');
    }

    void Keyboard::CameraKeys2()
    {
        struct Pair
        {
            uint8_t first, second;
            char firstKey, secondKey;
            bool secondFromPrevious; // the other key of the pair is looked up in the previous reading
        };
        // The character sent is not always the key pressed: here D sends 'E' and A sends 'Q',
        // while in CameraKeys1 E sends 'D' and Q sends 'A'. Receivers must go by the character.
        static constexpr Pair pairs[] = {
            {DIK_D, DIK_A, 'E', 'Q', false}, {DIK_W, DIK_S, 'W', 'S', false}, {DIK_Z, DIK_X, 'Z', 'X', true},
            {DIK_R, DIK_F, 'R', 'F', false}, {DIK_J, DIK_L, 'J', 'L', false}, {DIK_I, DIK_K, 'I', 'K', false},
            {DIK_N, DIK_M, 'N', 'M', true},  {DIK_Y, DIK_H, 'Y', 'H', false},
        };
        for (const Pair& p : pairs)
        {
            // Two held keys of an ordinary pair send nothing. With secondFromPrevious the
            // cancelling comes one reading later: if Z is held and X goes down, 'Z' is still sent
            // in that frame, and nothing from the next one on.
            const bool otherOfFirst = p.secondFromPrevious ? WasHeld(p.second) : Held(p.second);
            const bool otherOfSecond = p.secondFromPrevious ? WasHeld(p.first) : Held(p.first);
            if (Held(p.first) && !otherOfFirst)
                SendCameraKey(p.firstKey);
            else if (Held(p.second) && !otherOfSecond)
                SendCameraKey(p.secondKey);
        }
    }

    void Keyboard::CameraKeys3()
    {
        // Like the other camera keys, these are sent on every call while held, not once per press.
        if (Held(DIK_1) && !Held(DIK_2))
            SendCameraKey('1');
        else if (Held(DIK_2) && !Held(DIK_1))
            SendCameraKey('2');
    }
}
