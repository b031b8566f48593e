#pragma once
// The window system: the main window, the splash, and the message pump of the main thread.
//
// It is the first system the engine object makes (in its constructor) and the first entry of the
// update list: Update empties the message queue, and the frame loop calls it once more before the
// event manager, so a running frame pumps twice. The main window, titled "Thistlewick", is sized
// from the desktop (WindowPlacement.h), carries an OpenGL 3.3 core context into which the renderer
// draws, and stays hidden until the engine has made every system (ShowMainWindow). The splash
// shows the program's splash bitmap from Create until the engine ends it (EndSplash).
//
// The splash is made and painted on the main thread, not on a thread of its own: SDL's video
// functions belong to the thread that started SDL. So there is no splash thread to wait for, and
// the splash repaints only when this pump runs: the engine pumps between its start-up steps.
//
// Messages (HandleMessage): closing the main window (or SDL's quit request) is the destroy path and
// triggers Engine::QuitEvent; gaining the focus shows the window and tells the input system to
// recentre, losing it minimises the window in full screen only and stops the recentring; keys,
// text, mouse position, buttons and wheel go to the user interface, when there is one.
//
// Shut-down: the window object goes last, after every other system, because the renderer's
// resources live in its GL context; its destructor closes the windows and the engine object then
// ends SDL (Platform::EndVideo).

#include "Engine/System.h"

#include <memory>

namespace Platform
{
    class NativeWindow;
    class SplashWindow;
    struct WindowMessage;
}

namespace Engine
{
    class Window : public ISystem
    {
    public:
        Window();
        ~Window() override;
        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;

        // Starts the window layer, shows the splash, makes the hidden main window, hides the cursor.
        // False when the window layer or the main window cannot be made (the reason is in a message box).
        bool Create();

        void Initialize() override {}
        void Update(float dt) override;      // the message pump; dt is not used
        void Shutdown() override {}          // no splash thread to wait for
        bool AddComponent(IComponent*) override { return true; }
        void RemoveComponent(IComponent*) override {}

        // The main window procedure: one message of the pump.
        void HandleMessage(const Platform::WindowMessage& message);

        // The end of start-up: the splash goes, the main window is shown, raised and given the focus.
        void EndSplash();
        void ShowMainWindow();
        bool HasSplash() const { return m_splash != nullptr; }
        Platform::SplashWindow* Splash() const { return m_splash.get(); }
        // While the splash shows: one pump, so that it repaints when the window system asks. The
        // engine calls it between the steps of its start-up.
        void PumpSplash();

        // The main window handle, null until Create succeeds.
        Platform::NativeWindow* GetMainWindow() const { return m_main.get(); }
        // The main window's client size; 0 × 0 without a window.
        void GetClientSize(int& width, int& height) const;

    private:
        std::unique_ptr<Platform::NativeWindow> m_main;
        std::unique_ptr<Platform::SplashWindow> m_splash;
    };

    // The window system, or null with the assertion "window engine is currently not available".
    Window* GetWindow();
}
