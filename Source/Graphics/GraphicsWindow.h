#pragma once
// What the renderer asks of the main window: its size in pixels, and a new size for it (shown,
// on top, position kept, full screen or not). The engine's window system answers by default; tests give their own.

class IRendererWindow
{
public:
    virtual void GetSize(int& width, int& height) = 0;
    virtual void Resize(int width, int height, bool fullScreen) = 0;

protected:
    ~IRendererWindow() = default;
};

// The engine's main window (Engine::Window); 0 x 0 and no resize without one.
IRendererWindow& EngineRendererWindow();
