/*
 * Runs the life cycle of the controls and the per-frame input step. m_controlsByName owns the
 * controls, while m_currentControl only points at one of them. A control leaves in two steps:
 * RemoveControl queues it and switches away from it, and FlushRemoved later unfiles and deletes
 * it, so a pointer taken earlier in the frame stays valid until then. The flags m_recentre and
 * m_cursorFree carry the cursor mode between the screens, HoldCursor and the action handling, and
 * the order of steps in Update decides who sees a flag before it changes.
 */
#include "Input/Input.h"

#include "Input/Action.h"
#include "Input/Control.h"
#include "Input/InputComponent.h"
#include "Input/Keyboard.h"
#include "Input/Mouse.h"
#include "Input/XIControl.h"

#include "Engine/Communications.h"
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/GuiInput.h"

#include "Graphics/CameraMan.h"

#include "Platform/Desktop.h"
#include "Platform/System.h"
#include "Platform/XInput.h"

#include <algorithm>

namespace Engine::nInput
{
    namespace
    {
        const char* const kKeyboardName = "Keyboard";
        constexpr double kPadScanPeriod = 0.25; // seconds
    }

    Input::Input(Platform::NativeWindow* window) : m_window(window)
    {
        m_cursorHooks.setRelativeMode = [](bool on) { Platform::SetRelativeMouseMode(on); };
        m_cursorHooks.moveTo = [](int x, int y) { Platform::SetCursorPos(x, y); };
        m_cursorHooks.desktopSize = [](int& w, int& h) { return Platform::GetDesktopSize(w, h); };

        // The container writes m_components at once.
        auto* container = new ComponentContainer<InputComponent, std::vector<InputComponent*>>(
            InputComponent::ContainerName, this, &m_components);
        auto* creator = new ComponentCreator<InputComponent>(this, InputComponent::CreatorName);
        // When the factory refuses the pair, the pointer the container wrote is cleared, so users
        // of GetContainer find null instead of that list.
        if (!AddToFactory(creator, container))
            m_components = nullptr;
    }

    Input::~Input()
    {
        // A removed control not yet flushed is still filed by name: deleted once, here.
        for (auto& [name, control] : m_controlsByName)
            delete control;
        // The keyboard and the mouse release their devices in their destructors, so both go before
        // the DirectInput object that made those devices.
        delete m_mouse;
        if (m_directInput)
            m_directInput->Release();
    }

    void Input::Initialize()
    {
        m_padTimer.Resume();
        m_invertLook = false;

        if (Platform::Failed(Platform::DirectInput8Create(Platform::DIRECTINPUT_VERSION, &m_directInput)))
        {
            Platform::OutputDebugString("Its ok to continue but no input will be available");
            m_directInput = nullptr;
        }
        Platform::XInputEnable(true);

        // Pads found now are filed, but none becomes current: the keyboard starts.
        m_currentControl = nullptr;
        m_adoptPadsWithoutCurrent = false;
        ScanPads();
        m_adoptPadsWithoutCurrent = true;

        if (m_directInput)
            AddControl(new Keyboard(m_directInput, m_window), false);
        // The keyboard was filed without being made current, so it is picked here by name. This
        // works only while the device's product name is exactly kKeyboardName.
        if (!m_currentControl)
            if (Control* keyboard = FindControl(kKeyboardName))
                m_currentControl = keyboard;
        if (m_directInput)
            m_mouse = new Mouse(m_directInput, m_window);
    }

    void Input::Update(float dt)
    {
        if (m_currentControl && !m_currentControl->m_isReady)
            m_currentControl->Reset();
        if (m_mouse && !m_mouse->m_setUp)
            m_mouse->SetUp();
        if (m_currentControl)
            m_currentControl->Update(dt);

        // Must run before m_recentre is cleared below: with a free cursor the flag asks for a
        // single warp, which would otherwise be lost. In play mode the flag stays set, so relative
        // mode is requested again every frame.
        HoldCursor();
        if (m_cursorFree)
            m_recentre = false;

        if (m_mouse)
            m_mouse->Read();
        // Comes after the mouse is read, because the pad moves the cursor from the position that
        // Read has just taken from the GUI.
        UpdatePadCursor();
        HandleGlobalActions();
        // Controls are dropped only after the steps above have finished with the current one.
        CheckControls();
        FlushRemoved();

        if (m_padTimer.GetTime() >= kPadScanPeriod)
        {
            // Lost controls are flushed again ahead of the scan, so their names are free when
            // ScanPads files new pads; AddControl refuses a name that is still in the map.
            CheckControls();
            FlushRemoved();
            ScanPads();
            m_padTimer.Reset();
        }
    }

    void Input::HoldCursor()
    {
        // Relative mode is on only with m_recentre set and m_cursorFree clear. It is switched
        // before any warp, so the warp happens with the pointer already released.
        const bool play = m_recentre && !m_cursorFree;
        if (m_cursorHooks.setRelativeMode)
            m_cursorHooks.setRelativeMode(play);
        if (m_recentre && m_cursorFree)
        {
            int w = 0, h = 0;
            // Calling an empty std::function throws, so each hook is tested before use. A desktop
            // of 1920 by 1080 puts the cursor at (960, 540); when the size is not available the
            // cursor stays where it is.
            if (m_cursorHooks.desktopSize && m_cursorHooks.desktopSize(w, h) && m_cursorHooks.moveTo)
                m_cursorHooks.moveTo(w / 2, h / 2);
        }
    }

    D3DXVECTOR2* Input::GetAxis(D3DXVECTOR2* out, int stick)
    {
        if (!out)
            return out;
        if (m_currentControl)
            m_currentControl->GetAxis(out, stick);
        else
            *out = D3DXVECTOR2(0, 0);
        return out;
    }

    void Input::ScanPads()
    {
        // By slot: a control for each connected slot that has none, so a pad plugged back in below
        // one still held is found, and no control is made (and thrown away) for a slot that has one.
        for (int index = 0; index < static_cast<int>(Platform::XUSER_MAX_COUNT); ++index)
        {
            if (XIControl::IsClaimed(index))
                continue;
            Platform::XINPUT_CAPABILITIES capabilities;
            if (Platform::XInputGetCapabilities(static_cast<Platform::DWORD>(index), Platform::XINPUT_FLAG_GAMEPAD,
                                                &capabilities) != Platform::ERROR_SUCCESS)
                continue;
            // A new pad takes over from the keyboard, never from another pad; with no current
            // control at all (no keyboard) it becomes current too, except while starting up.
            const bool makeCurrent = m_currentControl ? m_currentControl->m_controlType != PadControl
                                                      : m_adoptPadsWithoutCurrent;
            AddControl(new XIControl(index), makeCurrent);
        }
    }

    bool Input::AddControl(Control* control, bool makeCurrent)
    {
        // Takes ownership on every path: after false the control was null or has already been
        // deleted, so the caller must not touch it again. The checks come before m_currentControl
        // is written, which keeps it from pointing at a refused control.
        if (!control)
            return false;
        if (!control->m_isValid || m_controlsByName.count(control->m_controlName))
        {
            delete control;
            return false;
        }
        if (makeCurrent)
            m_currentControl = control;
        m_controlsByName[control->m_controlName] = control;
        return true;
    }

    void Input::CheckControls()
    {
        std::vector<std::string> gone;
        for (auto& [name, control] : m_controlsByName)
            if (!control->IsConnected())
                gone.push_back(name);
        for (const std::string& name : gone)
            RemoveControl(name);
    }

    void Input::RemoveControl(const std::string& name)
    {
        // The control stays filed and alive until FlushRemoved, so it can be reported gone more
        // than once before then. The search keeps it from being queued, and later deleted, twice.
        if (Control* control = FindControl(name))
            if (std::find(m_removedControls.begin(), m_removedControls.end(), control) == m_removedControls.end())
                m_removedControls.push_back(control);

        if (Control* keyboard = FindControl(kKeyboardName))
        {
            m_currentControl = keyboard;
            return;
        }
        // Reached when no keyboard is filed. Other pads may still be filed, but none is chosen
        // here.
        m_currentControl = nullptr;
        m_cursorFree = true;
        Send<PauseEvent>();
    }

    void Input::FlushRemoved()
    {
        for (Control* control : m_removedControls)
        {
            // The entry is erased only if it still holds this very control, so another one filed
            // under the same name survives.
            auto filed = m_controlsByName.find(control->m_controlName);
            if (filed != m_controlsByName.end() && filed->second == control)
                m_controlsByName.erase(filed);
            // Redirected before the delete, so the pointer never dangles. The entry is already
            // gone at this point, so a removed keyboard cannot be found again here and the result
            // is then null.
            if (m_currentControl == control)
                m_currentControl = FindControl(kKeyboardName);
            delete control;
        }
        m_removedControls.clear();
    }

    void Input::HandleGlobalActions()
    {
        // Handlers run inside Send and may change m_currentControl; the local copy keeps the whole
        // call on one control.
        Control* control = m_currentControl;
        if (!control)
            return;
        if (control->IsTriggered(Pause))
        {
            // The flags are written before the event, so values set by a handler are the ones that
            // last.
            m_cursorFree = true;
            m_recentre = false;
            Send<PauseEvent>();
        }
        // On the keyboard one F5 press means either entering or leaving, depending on Ctrl, so
        // both cannot happen in the same frame. The camera state is saved before the event and
        // before this frame's camera keys are sent.
        if (!m_editorMode && control->IsTriggered(EditorOn))
        {
            if (CameraMan* cameras = GetCameraMan())
                cameras->SaveCameraState();
            m_recentre = false;
            m_cursorFree = true;
            m_editorMode = true;
            Send<EditorEvent>(true);
        }
        if (m_editorMode)
        {
            if (control->IsTriggered(EditorOff))
            {
                m_cursorFree = true;
                m_recentre = false;
                m_editorMode = false;
                Send<EditorEvent>(false);
                Send<PauseEvent>();
            }
            // Also in the frame that just left the editor.
            control->CameraKeys2();
            control->CameraKeys1();
            control->CameraKeys3();
        }
    }

    void Input::UpdatePadCursor()
    {
        if (!m_currentControl || m_currentControl->m_controlType != PadControl)
            return;
        IGuiInput* gui = GetGuiInput();
        if (!gui)
            return;
        // Button down and up go out together, so one press is a complete click and holding the
        // button does not drag. The click comes before this frame's movement and lands where the
        // cursor already was.
        if (m_currentControl->IsTriggered(Jump))
        {
            gui->InjectMouseButtonDown(GuiMouseButton::Left);
            gui->InjectMouseButtonUp(GuiMouseButton::Left);
        }
        D3DXVECTOR2 axis;
        m_currentControl->GetAxis(&axis, MoveStick);
        float x = 0.0f, y = 0.0f;
        if (m_mouse)
            x = m_mouse->m_cursorX, y = m_mouse->m_cursorY;
        else
            gui->GetMouseCursor(x, y);
        // Full deflection moves the cursor 10 units per call. The frame time is not used, so it
        // also moves while the game is paused. Stick y is positive upward and is therefore
        // subtracted: from (100, 100) an axis of (0.5, 1) leads to (105, 90).
        gui->InjectMousePosition(x + 10.0f * axis.x, y - 10.0f * axis.y);
    }

    Control* Input::FindControl(const std::string& name) const
    {
        auto found = m_controlsByName.find(name);
        return found == m_controlsByName.end() ? nullptr : found->second;
    }

    // The cast gives null both for a null g_input and for a system that is not an Input.
    Input* GetInput() { return dynamic_cast<Input*>(g_input); }
}
