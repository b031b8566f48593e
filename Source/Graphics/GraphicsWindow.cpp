#include "Graphics/GraphicsWindow.h"

#include "Engine/Globals.h"
#include "Engine/Window.h"

#include "Platform/NativeWindow.h"

namespace
{
    // SDL windows have no frame of their own to speak of: the outer size is the client size.
    class EngineWindow final : public IRendererWindow
    {
    public:
        void GetSize(int& width, int& height) override
        {
            width = height = 0;
            if (Engine::g_window)
                Engine::g_window->GetClientSize(width, height);
        }

        void Resize(int width, int height, bool fullScreen) override
        {
            Platform::NativeWindow* window = Engine::g_window ? Engine::g_window->GetMainWindow() : nullptr;
            if (!window)
                return;
            window->SetFullScreen(fullScreen);
            window->SetClientSize(width, height);
            // Out of full screen at the display's own size, the window would hang past its edges.
            window->KeepOnDisplay();
            window->Show();
            window->Raise();
        }
    };
}

IRendererWindow& EngineRendererWindow()
{
    static EngineWindow window;
    return window;
}
