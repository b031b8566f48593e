/*
 * Copies rendered pixels out of OpenGL into a float RGBA array, from a render-target surface or
 * from the window's back buffer. Both paths empty the output first, size the array from the
 * picture, read with glReadPixels and take their result from glGetError. They differ afterwards: a
 * surface keeps its row order and has its unstored channels filled in, while the window picture is
 * turned over.
 */
#include "Platform/Direct3DReadback.h"

#include <SDL.h>

#include <algorithm>

#include "Platform/GLDevice.h"

namespace Platform
{
    bool ReadSurfacePixels(IDirect3DSurface9* surface, Pixels& out)
    {
        out = Pixels{};
        auto* s = dynamic_cast<GL::Surface*>(surface);
        if (!s)
            return false;
        GL::Texture& texture = s->Owner();
        GL::Device& device = texture.OwnerDevice();
        if (!device.BindForReading(*s))
        {
            // The read binding goes back to 0 on this path too, as it does after a successful
            // read.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            return false;
        }
        out.width = texture.Width(s->Level());
        out.height = texture.Height(s->Level());
        out.rgba.assign(std::size_t(out.width) * out.height * 4, 0.0f);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Row 0 of a target is the top of the picture: no flip.
        glReadPixels(0, 0, GLsizei(out.width), GLsizei(out.height), GL_RGBA, GL_FLOAT, out.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

        GL::TextureFormat format;
        GL::FormatFor(texture.Format(), format);
        for (std::size_t i = 0; i < out.rgba.size(); i += 4)
        {
            // A red-only texel read as (0.3, 0, 0, 1) becomes (0.3, 1, 1, 1).
            if (format.redOnly)
                out.rgba[i + 1] = out.rgba[i + 2] = out.rgba[i + 3] = 1.0f;
            if (format.alphaIsOne)
                out.rgba[i + 3] = 1.0f;
        }
        return glGetError() == GL_NO_ERROR;
    }

    bool ReadWindowPixels(IDirect3DDevice9* device, Pixels& out)
    {
        out = Pixels{};
        auto* d = dynamic_cast<GL::Device*>(device);
        if (!d)
            return false;
        d->MakeCurrent();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(d->Window(), &w, &h);
        if (w <= 0 || h <= 0)
            return false;
        out.width = UINT(w);
        out.height = UINT(h);
        out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0.0f);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, out.rgba.data());
        // The window's row 0 is its bottom: turn it over so that row 0 is the top.
        const std::size_t row = std::size_t(w) * 4;
        // Rows are swapped in pairs from the outside in: with h = 5, rows 0 and 4, then 1 and 3,
        // and the middle row 2 stays.
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(out.rgba.begin() + std::ptrdiff_t(y * row), out.rgba.begin() + std::ptrdiff_t((y + 1) * row),
                             out.rgba.begin() + std::ptrdiff_t((h - 1 - y) * row));
        return glGetError() == GL_NO_ERROR;
    }
}
