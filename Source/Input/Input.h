#pragma once
// The input system: every input device of the game, as controls queried by action (Action.h).
//
// It owns one keyboard control, up to four game-pad controls and the mouse. Exactly one control is
// current, and the game asks it, through this system, about jumping, the sticks and the pause and
// editor keys; the player reads the mouse's motion directly. The keyboard is current after
// start-up even with pads connected (a pad found then becomes current only when the player picks
// it in the settings); a pad plugged in later takes over from the keyboard, never from another pad;
// losing any pad hands control back to the keyboard.
//
// Once per frame (Update; dt 0 while paused), in this order: reset the current control if it is not
// ready, set the mouse up once, read the current control, hold or release the cursor, read the
// mouse, let a current pad drive the GUI cursor, turn pause and editor actions into events, drop
// pads that went; every quarter second also look for new pads.
//
// The cursor: in play mode (m_recentre set, m_cursorFree clear) SDL's relative mouse mode holds
// the pointer, so the motion keeps coming for mouse look; a warp back to the centre every frame
// would cancel it. In menu mode a set m_recentre is a one-shot warp to the desktop's centre, and
// the flag is cleared in the same frame. The screens write both flags; the main window sets
// m_recentre when the program is activated and clears it when deactivated (OnActivation).
//
// Events (all triggered at once): Engine::PauseEvent on the pause action, on leaving the editor and
// when a control goes and no keyboard is left; Engine::EditorEvent on entering (true) and leaving
// (false) the editor. The controls send Engine::CameraEvent and Engine::ControllerLost.
//
// Lifetime: made and initialised by the engine object, never shut down (Shutdown is empty),
// deleted with the other systems. Main thread only.

#include "Engine/ActivationSink.h"
#include "Engine/System.h"
#include "Engine/Timer.h"

#include "Platform/DirectInput.h"
#include "Platform/Math.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Platform
{
    class NativeWindow;
}

namespace Engine
{
    class InputComponent;
}

namespace Engine::nInput
{
    class Control;
    class Mouse;

    class Input : public ISystem, public IActivationSink
    {
    public:
        explicit Input(Platform::NativeWindow* window);
        ~Input() override;
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;

        void Initialize() override;
        void Update(float dt) override;
        void Shutdown() override {}
        bool AddComponent(IComponent*) override { return true; }
        void RemoveComponent(IComponent*) override {}
        void* GetContainer() override { return &m_components; }
        // The current control's stick (4 movement, 5 look); (0, 0) without a current control.
        virtual D3DXVECTOR2* GetAxis(D3DXVECTOR2* out, int stick);

        void OnActivation(bool active) override { m_recentre = active; }

        void ScanPads();
        // Files the control under its name, or deletes it when it is not valid or the name is taken.
        bool AddControl(Control* control, bool makeCurrent);
        void CheckControls();
        void RemoveControl(const std::string& name);
        void FlushRemoved();
        void HandleGlobalActions();
        void UpdatePadCursor();

        // Where the cursor operations go; the desktop's by default, replaceable in tests.
        struct CursorHooks
        {
            std::function<void(bool)> setRelativeMode;
            std::function<void(int, int)> moveTo;       // desktop coordinates
            std::function<bool(int&, int&)> desktopSize;
        };
        CursorHooks m_cursorHooks;

        Platform::IDirectInput8* m_directInput = nullptr;
        Control* m_currentControl = nullptr;
        std::map<std::string, Control*> m_controlsByName;
        std::list<Control*> m_removedControls;
        Mouse* m_mouse = nullptr;
        Platform::NativeWindow* m_window = nullptr;
        bool m_cursorFree = true;
        bool m_recentre = false;
        bool m_invertLook = false;
        Timer m_padTimer;
        std::vector<InputComponent*>* m_components = nullptr;
        bool m_editorMode = false;

    private:
        void HoldCursor();
        Control* FindControl(const std::string& name) const;

        bool m_adoptPadsWithoutCurrent = true; // off while Initialize looks for pads
    };

    // The input system, or null when there is none (no assertion: its users read it directly).
    Input* GetInput();
}
