/*
 * Makes and destroys CEGUI's OpenGL 3 renderer behind its neutral base class; a renderer of
 * another type is left alone on destruction.
 */
#include "Platform/GuiRenderer.h"

#include <CEGUI/RendererModules/OpenGL/GL3Renderer.h>

namespace Platform
{
    CEGUI::Renderer& CreateGuiRenderer(float width, float height)
    {
        return CEGUI::OpenGL3Renderer::create(CEGUI::Sizef(width, height));
    }

    void DestroyGuiRenderer(CEGUI::Renderer& renderer)
    {
        if (auto* gl = dynamic_cast<CEGUI::OpenGL3Renderer*>(&renderer))
            CEGUI::OpenGL3Renderer::destroy(*gl);
    }
}
