#pragma once
// The GUI library's renderer on the game's GL context.
//
// The GUI library (CEGUI 0.8) draws through its OpenGL 3 renderer module, whose header pulls in
// GLEW's GL declarations; those clash with epoxy's, so the renderer is made here, in a file of its
// own, and the user interface only sees the library's renderer-neutral base class. The context
// must be current on the calling thread; the renderer draws into whatever framebuffer is bound when
// the GUI is rendered and leaves its own GL state behind (the device re-applies its state after).

namespace CEGUI
{
    class Renderer;
}

namespace Platform
{
    // Makes the GUI renderer for a display of that size (pixels). Throws the library's exception
    // when GL is unusable.
    CEGUI::Renderer& CreateGuiRenderer(float width, float height);

    // Destroys a renderer made by CreateGuiRenderer (after the GUI system is destroyed).
    void DestroyGuiRenderer(CEGUI::Renderer& renderer);
}
