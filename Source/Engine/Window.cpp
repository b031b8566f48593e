/*
 * Makes the splash and the main window, then turns queued platform messages into calls on the GUI,
 * the input system's activation sink and the quit event. Create comes first; the methods that use
 * the main window test for it, so they have no window to act on before that. Update drains the
 * queue through HandleMessage, and PumpSplash borrows Update for as long as a splash exists. The
 * splash can leave another GL context current, so the main window's context is made current again
 * after the splash paints and after it ends.
 */
#include "Engine/Window.h"

#include "Engine/ActivationSink.h"
#include "Engine/Communications.h"
#include "Engine/Globals.h"
#include "Engine/GuiInput.h"
#include "Engine/WindowPictures.h"
#include "Engine/WindowPlacement.h"

#include "Platform/Assert.h"
#include "Platform/Desktop.h"
#include "Platform/NativeWindow.h"
#include "Platform/SplashWindow.h"
#include "Platform/System.h"
#include "Platform/WindowMessages.h"

#include <string>

namespace Engine
{
    namespace
    {
        const char* const kTitle = "Thistlewick";

        // A button other than right or middle is reported as the left one.
        GuiMouseButton GuiButton(Platform::MouseButton button)
        {
            switch (button)
            {
            case Platform::MouseButton::Right: return GuiMouseButton::Right;
            case Platform::MouseButton::Middle: return GuiMouseButton::Middle;
            default: return GuiMouseButton::Left;
            }
        }

        // Null both when there is no input system and when it does not implement the sink, so
        // callers test the result.
        IActivationSink* InputActivation() { return dynamic_cast<IActivationSink*>(g_input); }
    }

    Window::Window() = default;

    Window::~Window()
    {
        // The splash goes first, so the main window and its GL context outlive it.
        m_splash.reset();
        m_main.reset();
    }

    bool Window::Create()
    {
        if (!Platform::StartVideo())
        {
            CF_ASSERT_AT(0, "Window", 102);
            Platform::ShowMessageBox(kTitle, "The window system could not be started: " + Platform::LastVideoError());
            return false;
        }

        int desktopWidth = 0, desktopHeight = 0;
        // Placement and splash both need a desktop size, so a failed query falls back to a fixed
        // one; the splash call then receives 200 and 150.
        if (!Platform::GetDesktopSize(desktopWidth, desktopHeight))
            desktopWidth = 800, desktopHeight = 600;
        const WindowPlacement placement = ChooseWindowPlacement(desktopWidth, desktopHeight);

        // The splash first, so that it shows while the main window and its context are made.
        m_splash = Platform::SplashWindow::Create(MakeSplashBitmap(), desktopWidth / 4, desktopHeight / 4);

        std::string error;
        m_main = Platform::NativeWindow::Create(kTitle, placement.x, placement.y, placement.width, placement.height, error);
        if (!m_main)
        {
            // Taken down before the message box, which would otherwise share the screen with a
            // splash for a program that is not going to start.
            m_splash.reset();
            Platform::ShowMessageBox(kTitle, "The main window could not be made: " + error);
            return false;
        }
        m_main->SetIcon(MakeIcon());
        // Reached only on success, so the failure paths above leave the cursor as it was.
        Platform::ShowCursor(false);
        return true;
    }

    void Window::Update(float)
    {
        Platform::WindowMessage message;
        // Each message is handled completely before the next is fetched, and the loop ends only
        // when the queue has nothing left.
        while (Platform::PollMessage(message))
            HandleMessage(message);
    }

    void Window::HandleMessage(const Platform::WindowMessage& message)
    {
        using Platform::MessageKind;
        // False for every message while there is no main window, so focus changes are ignored
        // until one exists.
        const bool toMain = m_main && message.windowId == m_main->Id();
        // Asked for again with each message instead of being kept. It may be null, and input
        // messages are then dropped.
        IGuiInput* gui = GetGuiInput();

        switch (message.kind)
        {
        case MessageKind::Close:
            // The main window's close, or SDL's quit request (window id 0); a splash has no close.
            if (toMain || message.windowId == 0)
                Send<QuitEvent>();
            break;
        case MessageKind::Activate:
            // The splash gaining or losing the focus must not switch the input system's
            // activation.
            if (!toMain)
                break;
            m_main->Show();
            if (IActivationSink* input = InputActivation())
                input->OnActivation(true);
            break;
        case MessageKind::Deactivate:
            if (!toMain)
                break;
            if (m_main->IsFullScreen())
                m_main->Minimise();
            if (IActivationSink* input = InputActivation())
                input->OnActivation(false);
            break;
        case MessageKind::Paint:
            // Only the splash is painted on request; a paint message for the main window does
            // nothing here.
            if (m_splash && message.windowId == m_splash->Id())
            {
                m_splash->Paint();
                if (m_main) // in case painting made a context of its own current
                    m_main->MakeContextCurrent();
            }
            break;
        case MessageKind::KeyDown:
            // A key value of zero is not passed on; typed text travels separately, as Char
            // messages.
            if (gui && message.key)
                gui->InjectKeyDown(message.key);
            break;
        case MessageKind::KeyUp:
            if (gui && message.key)
                gui->InjectKeyUp(message.key);
            break;
        case MessageKind::Char:
            if (gui)
                gui->InjectChar(message.character);
            break;
        case MessageKind::MouseMove:
            if (gui)
                gui->InjectWindowMousePosition(message.x, message.y);
            break;
        case MessageKind::ButtonDown:
            if (gui)
                gui->InjectMouseButtonDown(GuiButton(message.button));
            break;
        case MessageKind::ButtonUp:
            if (gui)
                gui->InjectMouseButtonUp(GuiButton(message.button));
            break;
        case MessageKind::Wheel:
            if (gui)
                gui->InjectMouseWheelChange(message.wheel);
            break;
        }
    }

    void Window::PumpSplash()
    {
        // This handles every waiting message, not just paints, so a close request during start-up
        // is sent on as a QuitEvent from here.
        if (m_splash)
            Update(0.0f);
    }

    void Window::EndSplash()
    {
        // Resetting an empty pointer does nothing, so this may run without a splash. From here on
        // PumpSplash no longer pumps.
        m_splash.reset();
        // The splash's surface may have come with a GL context of SDL's own, current until now.
        if (m_main)
            m_main->MakeContextCurrent();
    }

    void Window::ShowMainWindow()
    {
        if (!m_main)
            return;
        m_main->Show();
        m_main->Raise();
    }

    void Window::GetClientSize(int& width, int& height) const
    {
        // Set first, so the caller gets defined values even without a window.
        width = height = 0;
        if (m_main)
            m_main->GetClientSize(width, height);
    }

    Window* GetWindow() { return CheckedGlobal<Window>(g_window, AccessorMessage::Window, AccessorLine::Window); }
}
