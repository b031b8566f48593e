/*
 * Implements a Direct3D 9 style device on OpenGL 3.3 in an SDL window. Setters mostly record
 * states, transforms and bindings in shadow members, while GL bindings and masks go through one
 * state cache that must be told whenever GL objects die or other code has touched the context.
 * Drawing goes into an offscreen back buffer whose row 0 is the top of the picture, and
 * presentation copies it flipped into the window, whose row 0 is the bottom. Bound textures,
 * buffers, targets and declarations are held as plain pointers without a reference, so the Forget
 * methods must clear them before such an object goes away.
 */
#include "Platform/GLDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Assert.h"
#include "Platform/GLDirect3D.h"
#include "Platform/NativeWindow.h"
#include "Platform/System.h"
#include "Platform/VertexLayout.h"

namespace Platform::GL
{
    namespace
    {
        D3DMATRIX Identity()
        {
            D3DMATRIX m;
            m._11 = m._22 = m._33 = m._44 = 1.0f;
            return m;
        }

        // Interface pointers come from the caller, so the cast is checked at run time: null gives
        // null, and so does an object of another class. Callers tell the two apart by testing the
        // original pointer as well.
        Texture* AsTexture(IDirect3DBaseTexture9* texture) { return dynamic_cast<Texture*>(texture); }
        Surface* AsSurface(IDirect3DSurface9* surface) { return dynamic_cast<Surface*>(surface); }

        // Asks for the presentation interval (1: wait for vertical sync, 0: none) and answers what
        // the driver granted. Some grant none (GLX under Xvfb), which is no fault: the frame loop's
        // cap paces the frames either way.
        UINT SetSwapInterval(UINT wanted)
        {
            if (SDL_GL_SetSwapInterval(int(wanted)) == 0)
                return wanted;
            // SDL can answer -1 here, which as a UINT would read as 4294967295, so negative
            // answers become 0.
            return UINT(std::max(SDL_GL_GetSwapInterval(), 0));
        }
    }

    // ---- creation ----

    Device::Device(Direct3D* d3d, SDL_Window* window, void* context) : m_d3d(d3d), m_window(window), m_context(context)
    {
        // The device shares ownership of the Direct3D object when there is one; the destructor
        // gives this reference back.
        if (m_d3d)
            m_d3d->AddRef();
        m_world = m_view = m_projection = Identity();
    }

    // Makes the device for a window that already has a GL context. A missing window or context is
    // an invalid call; a context that cannot be made current, or is older than 3.3, is reported as
    // not available. On each failure the caller's pointer stays null.
    HRESULT Device::Create(Direct3D* d3d, NativeWindow* window, D3DPRESENT_PARAMETERS& params, Device** out)
    {
        *out = nullptr;
        if (!window || !window->SdlWindow() || !window->GlContext())
            return D3DERR_INVALIDCALL;
        SDL_Window* sdl = window->SdlWindow();
        // The context must be current before the version is asked for, because epoxy answers for
        // the current context. The number is ten times major plus minor, so 33 means 3.3.
        if (SDL_GL_MakeCurrent(sdl, static_cast<SDL_GLContext>(window->GlContext())) != 0 || epoxy_gl_version() < 33)
        {
            OutputDebugString("Direct3D: OpenGL 3.3 is not available");
            return D3DERR_NOTAVAILABLE;
        }
        Device* device = new Device(d3d, sdl, window->GlContext());
        if (!device->Initialise(params))
        {
            // The destructor cleans up after a partly finished Initialise, which is why it tests
            // for the back buffer before releasing it.
            device->Release();
            return D3DERR_NOTAVAILABLE;
        }
        *out = device;
        return D3D_OK;
    }

    // Builds the GL objects in an order that matters: the clip convention is chosen first because
    // the vertex program is built for it, and the back buffer gets its size before ResetStates,
    // which takes target 0 and the viewport from it. The size and format really used are written
    // back into params.
    bool Device::Initialise(D3DPRESENT_PARAMETERS& params)
    {
        // The variable forces the path without clip control: set to "1" it does, while unset,
        // empty or exactly "0" leaves the choice to the driver's abilities.
        const char* noClip = std::getenv("THISTLEWICK_GL_NO_CLIP_CONTROL");
        const bool clipControl = (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) &&
                                 !(noClip && *noClip && std::strcmp(noClip, "0") != 0);
        m_clipFallback = !clipControl;
        if (clipControl)
            glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        // The upper-left origin also turns GL's facing test over; the flip in the vertex program does not.
        m_cwIsFront = m_clipFallback;

        // Nothing is known yet about the state the context arrives in, so the cache must not skip
        // a call in the belief that a value is already set.
        m_cache.Invalidate();
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_upBuffer);
        glGenRenderbuffers(1, &m_depth);
        glGenFramebuffers(1, &m_readFramebuffer);

        // The stand-in for textures that cannot be read: opaque black.
        const std::uint8_t black[4] = {0, 0, 0, 255};
        glGenTextures(1, &m_standIn);
        m_cache.BindTexture(StateCache::kUnits - 1, m_standIn);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
        // The default minifying filter expects a full mipmap chain. Capping the top level at 0
        // makes this one-level texture complete, so it can be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

        std::string log;
        const std::vector<ProgramChunk> vertex = {{PretransformGlsl(), 1}, {FixedVertexGlsl(), 1}};
        const std::vector<ProgramChunk> fragment = {{FixedFragmentGlsl(), 1}};
        // Compiling and linking can fail on a driver; the log then holds the reason and creation
        // is given up.
        m_fixed = Program::Build(m_cache, m_clipFallback, vertex, fragment, "fixed-function", log);
        if (!m_fixed)
        {
            OutputDebugString("Direct3D: " + log);
            return false;
        }
        m_fixedTextured = m_fixed->Location("uTw_Textured");
        m_fixedAlphaFunc = m_fixed->Location("uTw_AlphaFunc");
        m_fixedAlphaRef = m_fixed->Location("uTw_AlphaRef");
        // glUniform1i writes to the program in use, so the program is selected before its sampler
        // is pointed at unit 0.
        m_cache.UseProgram(m_fixed->Id());
        glUniform1i(m_fixed->Location("uTw_Texture0"), 0);

        // Only the immediate interval turns vertical sync off. Every other value asks for 1, so a
        // request for two or more refreshes also becomes one.
        m_swapInterval = SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

        m_backBuffer = new Texture(*this, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, false);
        // Zero in either dimension means "as large as the window". The drawable size is in pixels,
        // which can exceed the window size on high-density displays, and it is held to at least 1
        // so the storage is never empty.
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0)
        {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(m_window, &w, &h);
            params.BackBufferWidth = UINT(std::max(w, 1));
            params.BackBufferHeight = UINT(std::max(h, 1));
        }
        if (params.BackBufferFormat == D3DFMT_UNKNOWN)
            params.BackBufferFormat = D3DFMT_X8R8G8B8;
        if (!AllocateBackBuffer(params.BackBufferWidth, params.BackBufferHeight))
            return false;
        // The result is not looked at: a window that cannot change mode is logged, and the device
        // goes on in the mode it has.
        ApplyWindowed(params.Windowed);
        ResetStates();
        return true;
    }

    // Switches the window between full screen and windowed; any nonzero value asks for windowed.
    // Returns false and logs SDL's reason when the switch is refused.
    bool Device::ApplyWindowed(BOOL windowed)
    {
        if (NativeWindow::SetFullScreen(m_window, !windowed))
            return true;
        OutputDebugString(std::string("Direct3D: the window cannot ") + (windowed ? "leave" : "enter") +
                          " full screen: " + SDL_GetError());
        return false;
    }

    // GL names can only be deleted in the context that owns them, so that context is made current
    // first. The back buffer is released while the framebuffer table and the state cache still
    // exist, and the Direct3D object is let go last.
    Device::~Device()
    {
        MakeCurrent();
        m_pass = nullptr;
        if (m_backBuffer)
            m_backBuffer->Release();
        m_fvfDeclarations.clear();
        PurgeFramebuffers();
        m_fixed.reset();
        glDeleteFramebuffers(1, &m_readFramebuffer);
        glDeleteRenderbuffers(1, &m_depth);
        for (const auto& [states, sampler] : m_samplerObjects)
            glDeleteSamplers(1, &sampler);
        glDeleteBuffers(1, &m_upBuffer);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteTextures(1, &m_standIn);
        if (m_d3d)
            m_d3d->Release();
    }

    // Called ahead of GL work because other code may have switched contexts on this thread.
    // Comparing first avoids a needless switch, which can be costly.
    void Device::MakeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != m_context)
            SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    }

    // Gives the back buffer's colour texture and the shared depth-stencil buffer new storage of
    // the same size. Also used by Reset, so it must work on a device that already has storage.
    // False means the storage could not be had.
    bool Device::AllocateBackBuffer(UINT width, UINT height)
    {
        MakeCurrent();
        if (!m_backBuffer->Allocate(width, height))
            return false;
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        m_depthWidth = width;
        m_depthHeight = height;
        // Framebuffers cached so far were put together around the old storage and sizes; they are
        // dropped so that the next use builds new ones.
        PurgeFramebuffers();
        // glRenderbufferStorage returns nothing, so running out of memory shows only in the GL
        // error flag.
        return glGetError() == GL_NO_ERROR;
    }

    // Puts the shadow states back to the Direct3D defaults and unbinds everything. The arrays are
    // zeroed first, so the assignments below list just the defaults that differ from zero. The
    // back buffer must already have its size. Bindings are simply overwritten, since no reference
    // is held on them.
    void Device::ResetStates()
    {
        m_renderStates.fill(0);
        auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { m_renderStates[s] = v; };
        rs(D3DRS_ZENABLE, D3DZB_TRUE);
        rs(D3DRS_FILLMODE, D3DFILL_SOLID);
        rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        rs(D3DRS_ZWRITEENABLE, TRUE);
        rs(D3DRS_LASTPIXEL, TRUE);
        rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
        rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        rs(D3DRS_CULLMODE, D3DCULL_CCW);
        rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
        rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        rs(D3DRS_LIGHTING, TRUE);
        rs(D3DRS_COLORVERTEX, TRUE);
        rs(D3DRS_POINTSIZE, 0x3F800000u); // 1.0f
        rs(D3DRS_COLORWRITEENABLE, 0xF);
        rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);

        for (DWORD s = 0; s < D3DSTAGE_COUNT; ++s)
        {
            auto& samp = m_samplerStates[s];
            samp.fill(0);
            samp[D3DSAMP_ADDRESSU] = samp[D3DSAMP_ADDRESSV] = samp[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
            samp[D3DSAMP_MAGFILTER] = samp[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
            samp[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
            samp[D3DSAMP_MAXANISOTROPY] = 1;
            // Marks the sampler as changed, so that the GL sampler chosen for the earlier states
            // is not kept.
            m_samplerDirty[s] = true;

            auto& stage = m_stageStates[s];
            stage.fill(0);
            // Stage 0 multiplies the texture colour by the current colour and takes alpha from the
            // texture alone; the later stages are off. Each stage reads the texture coordinate set
            // of its own number.
            stage[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            stage[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            stage[D3DTSS_COLORARG1] = stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            stage[D3DTSS_COLORARG2] = stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            stage[D3DTSS_TEXCOORDINDEX] = s;
        }
        m_textures.fill(nullptr);
        m_targets.fill(nullptr);
        m_targets[0] = m_backBuffer->SurfaceAt(0);
        m_viewport = D3DVIEWPORT9{0, 0, m_backBuffer->Width(), m_backBuffer->Height(), 0.0f, 1.0f};
        m_world = m_view = m_projection = Identity();
        m_fvf = 0;
        m_declaration = nullptr;
        m_streams.fill(Stream{});
        m_indices = nullptr;
    }

    HRESULT Device::GetDirect3D(IDirect3D9** d3d)
    {
        if (!d3d)
            return D3DERR_INVALIDCALL;
        *d3d = m_d3d;
        if (!m_d3d)
            return D3DERR_INVALIDCALL;
        // The caller receives a reference of its own and has to release it.
        m_d3d->AddRef();
        return D3D_OK;
    }

    // Resizes the back buffer and applies the new window mode and sync interval. The storage is
    // replaced before ResetStates runs, because the default viewport is read from the new size.
    // Textures and buffers that the caller created keep their contents and need not be released
    // first.
    HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
    {
        if (!params)
            return D3DERR_INVALIDCALL;
        if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)
        {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(m_window, &w, &h);
            params->BackBufferWidth = UINT(std::max(w, 1));
            params->BackBufferHeight = UINT(std::max(h, 1));
        }
        if (params->BackBufferFormat == D3DFMT_UNKNOWN)
            params->BackBufferFormat = D3DFMT_X8R8G8B8;
        if (!AllocateBackBuffer(params->BackBufferWidth, params->BackBufferHeight))
            return D3DERR_INVALIDCALL;
        ApplyWindowed(params->Windowed);
        m_swapInterval = SetSwapInterval(params->PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        // As on Direct3D, a reset puts every state back to its default.
        ResetStates();
        return D3D_OK;
    }

    // GL has no scene bracket, so both calls succeed without doing anything and their pairing is
    // not checked.
    HRESULT Device::BeginScene() { return D3D_OK; }
    HRESULT Device::EndScene() { return D3D_OK; }

    // ---- presentation ----

    HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
    {
        // The rectangles, window handle and dirty region are ignored: the whole back buffer goes
        // to the device's own window.
        MakeCurrent();
        // Without a GL library drawing beside us the picture is blitted here, and GL is taken back
        // at once: the next frame must not be drawn in the state handed over for such a library
        // (its lower-left origin turns every full-screen pass's picture upside down).
        const bool blitHere = !m_frameBlitted;
        if (blitHere)
            BeginExternalDrawing();
        SDL_GL_SwapWindow(m_window);
        // Cleared only after the swap, so that the next frame is copied again. It was set either
        // by BeginExternalDrawing or by ShowWindowOnly.
        m_frameBlitted = false;
        // Present ends only a hand-over it began itself. Code that called BeginExternalDrawing to
        // draw over the picture has to call EndExternalDrawing on its own.
        if (blitHere)
            EndExternalDrawing();
        return D3D_OK;
    }

    // Works out where the picture lies in the window at its present size. It is computed anew on
    // each call, so a resized window needs no notice. The outputs start at 0 in case SDL leaves
    // them unwritten.
    PresentArea Device::CurrentArea(int& drawableWidth, int& drawableHeight) const
    {
        drawableWidth = drawableHeight = 0;
        SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
        return FitPicture(int(m_backBuffer->Width()), int(m_backBuffer->Height()), drawableWidth, drawableHeight);
    }

    // Reports the picture's place and the window's extent in drawable pixels, rows counted from
    // the top; either pointer may be null. Right and bottom are exclusive: an area at y 40 with
    // height 720 gives top 40 and bottom 760.
    void Device::GetPresentArea(RECT* picture, RECT* window)
    {
        int w = 0, h = 0;
        const PresentArea area = CurrentArea(w, h);
        if (picture)
            *picture = RECT{area.x, area.y, area.x + area.width, area.y + area.height};
        if (window)
            *window = RECT{0, 0, w, h};
    }

    // Clears the whole window, not just the bars, so it has to run before the picture is copied.
    // The caller must have bound the window's framebuffer and turned the scissor test off. Nothing
    // is cleared when the picture fills the window.
    void Device::ClearBars(const PresentArea& area, int windowWidth, int windowHeight)
    {
        if (area.width == windowWidth && area.height == windowHeight)
            return;
        // The bars: whatever the window held before is not part of the picture.
        m_cache.ColorMask(true, true, true, true);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Prepares a frame made of window content alone, for a caller that draws straight into the
    // window. The flag it sets makes both BeginExternalDrawing and Present skip the copy.
    void Device::ShowWindowOnly()
    {
        MakeCurrent();
        int w = 0, h = 0;
        const PresentArea area = CurrentArea(w, h);
        m_cache.Enable(GL_SCISSOR_TEST, false);
        m_cache.BindDrawFramebuffer(0);
        ClearBars(area, w, h);
        m_frameBlitted = true; // nothing of the back buffer is copied this frame
    }

    // Copies the picture into the window, then leaves GL near its default state for another
    // library to draw on top. A second call in the same frame does not copy again, so what was
    // already drawn over the picture stays. EndExternalDrawing must follow before the device draws
    // again.
    void Device::BeginExternalDrawing()
    {
        MakeCurrent();
        int w = 0, h = 0;
        const PresentArea area = CurrentArea(w, h);
        // A scissor rectangle left on would cut both the clear and the blit.
        m_cache.Enable(GL_SCISSOR_TEST, false);
        if (!m_frameBlitted)
        {
            const GLuint source = FramebufferFor({m_backBuffer->SurfaceAt(0), nullptr, nullptr, nullptr});
            m_cache.BindDrawFramebuffer(0);
            ClearBars(area, w, h);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            const GLint bw = GLint(m_backBuffer->Width()), bh = GLint(m_backBuffer->Height());
            // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
            const GLint top = h - area.y, bottom = h - area.y - area.height;
            // Passing the destination's top edge before its bottom edge makes the blit flip the
            // rows. With a window 800 high, area.y 40 and height 720, top is 760 and bottom 40, so
            // source row 0 lands at the upper edge. An unscaled copy uses nearest filtering to
            // stay exact.
            glBlitFramebuffer(0, 0, bw, bh, area.x, top, area.x + area.width, bottom, GL_COLOR_BUFFER_BIT,
                              (bw == area.width && bh == area.height) ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            m_frameBlitted = true;
        }
        // Bound here as well, because the branch above is skipped when the picture has already
        // been copied.
        m_cache.BindDrawFramebuffer(0);
        m_cache.Viewport(0, 0, w, h);

        // Hand GL over as a GL library expects to find it: lower-left origin, depth -1 to 1, no
        // sampler objects overriding its textures' filters, plain fill and full write masks.
        if (!m_clipFallback)
            glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        for (int unit = 0; unit < StateCache::kUnits; ++unit)
            m_cache.BindSampler(unit, 0);
        m_cache.PolygonMode(GL_FILL);
        m_cache.ColorMask(true, true, true, true);
        m_cache.DepthMask(true);
        m_cache.DepthRange(0.0f, 1.0f);
        m_cache.Enable(GL_CULL_FACE, false);
        m_cache.Enable(GL_DEPTH_TEST, false);
        m_cache.BindVertexArray(0);
        m_cache.UseProgram(0);
        glActiveTexture(GL_TEXTURE0);
    }

    // Takes GL back after foreign drawing. The cache's picture of the context is void by now, and
    // Begin has unbound the samplers, so both are marked for setting afresh. What the cache is not
    // relied on for is put back by hand below, the pixel-store values to GL's defaults.
    void Device::EndExternalDrawing()
    {
        MakeCurrent();
        if (!m_clipFallback)
            glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        m_cache.Invalidate();
        m_samplerDirty.fill(true);
        // States the device never changes but another library may have.
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_PRIMITIVE_RESTART);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }

    HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
    {
        if (!surface)
            return D3DERR_INVALIDCALL;
        *surface = nullptr;
        // There is one swap chain with one back buffer, so only index 0 of chain 0 exists.
        if (swapChain != 0 || index != 0)
            return D3DERR_INVALIDCALL;
        return m_backBuffer->GetSurfaceLevel(0, surface);
    }

    // ---- targets, viewport, clear ----

    HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
    {
        if (index >= m_targets.size())
            return D3DERR_INVALIDCALL;
        Surface* s = AsSurface(surface);
        // Refuses surfaces of another implementation and textures not created as render targets.
        // Null is allowed for the extra targets, where it unbinds, but target 0 must always be
        // something to draw on.
        if (surface && (!s || !s->Owner().IsRenderTarget()))
            return D3DERR_INVALIDCALL;
        if (index == 0 && !s)
            return D3DERR_INVALIDCALL;
        m_targets[index] = s;
        // As on Direct3D, changing target 0 resets the viewport to the whole surface, so a
        // caller's own viewport has to be set after the target.
        if (index == 0)
        {
            const Texture& t = s->Owner();
            m_viewport = D3DVIEWPORT9{0, 0, t.Width(s->Level()), t.Height(s->Level()), 0.0f, 1.0f};
        }
        return D3D_OK;
    }

    HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
    {
        if (!surface || index >= m_targets.size())
            return D3DERR_INVALIDCALL;
        *surface = m_targets[index];
        if (!*surface)
            return MakeD3DResult(2150); // D3DERR_NOTFOUND
        (*surface)->AddRef();
        return D3D_OK;
    }

    HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
    {
        // An empty viewport is refused and the previous one stays in force.
        if (!viewport || viewport->Width == 0 || viewport->Height == 0)
            return D3DERR_INVALIDCALL;
        m_viewport = *viewport;
        return D3D_OK;
    }

    HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
    {
        if (!viewport)
            return D3DERR_INVALIDCALL;
        *viewport = m_viewport;
        return D3D_OK;
    }

    // Clears the chosen buffers of the bound targets inside the viewport, and inside the given
    // rectangles if there are some.
    HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
    {
        MakeCurrent();
        if (!BindTargets())
            return D3DERR_INVALIDCALL;
        GLbitfield bits = 0;
        if (flags & D3DCLEAR_TARGET)
        {
            bits |= GL_COLOR_BUFFER_BIT;
            // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF336699
            // gives red 0.2, green 0.4, blue 0.6 and alpha 1.
            glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                         float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        }
        if (flags & D3DCLEAR_ZBUFFER)
        {
            bits |= GL_DEPTH_BUFFER_BIT;
            glClearDepth(std::clamp(z, 0.0f, 1.0f));
        }
        if (flags & D3DCLEAR_STENCIL)
        {
            bits |= GL_STENCIL_BUFFER_BIT;
            glClearStencil(GLint(stencil & 0xFF));
        }
        if (!bits)
            return D3D_OK;

        // Direct3D clears whatever the write masks say; GL obeys them. The next draw puts the
        // masks back from the shadowed states.
        m_cache.ColorMask(true, true, true, true);
        m_cache.DepthMask(true);
        m_cache.StencilMask(0xFF);
        // glClear ignores the GL viewport, so the scissor rectangle is what confines the clear to
        // the Direct3D viewport.
        m_cache.Enable(GL_SCISSOR_TEST, true);

        const LONG vx1 = LONG(m_viewport.X), vy1 = LONG(m_viewport.Y);
        const LONG vx2 = vx1 + LONG(m_viewport.Width), vy2 = vy1 + LONG(m_viewport.Height);
        // Cuts a rectangle to the viewport and drops it if nothing is left, as GL rejects negative
        // sizes. With a viewport at 100, 50 sized 200 by 100, the rectangle 0, 0 to 150, 100
        // becomes 100, 50 to 150, 100, a scissor box of 50 by 50.
        auto clearArea = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
            x1 = std::max(x1, vx1);
            y1 = std::max(y1, vy1);
            x2 = std::min(x2, vx2);
            y2 = std::min(y2, vy2);
            if (x2 <= x1 || y2 <= y1)
                return;
            // Rows count from the top in both Direct3D and our targets.
            m_cache.Scissor(x1, y1, x2 - x1, y2 - y1);
            glClear(bits);
        };
        if (count == 0 || !rects)
            clearArea(vx1, vy1, vx2, vy2);
        else
            for (DWORD i = 0; i < count; ++i)
                clearArea(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        m_cache.Enable(GL_SCISSOR_TEST, false);
        return D3D_OK;
    }

    // ---- states ----

    HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
    {
        // The unsigned conversion makes a negative value fail the range test too. A state in range
        // is merely recorded; no GL call is made here.
        if (DWORD(state) >= D3DRS_COUNT)
            return D3DERR_INVALIDCALL;
        m_renderStates[state] = value;
        return D3D_OK;
    }

    HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
    {
        if (!value || DWORD(state) >= D3DRS_COUNT)
            return D3DERR_INVALIDCALL;
        *value = m_renderStates[state];
        return D3D_OK;
    }

    HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        if (sampler >= D3DSTAGE_COUNT || DWORD(type) >= D3DSAMP_COUNT)
            return D3DERR_INVALIDCALL;
        // The dirty flag is raised only by a real change, so setting the same value repeatedly
        // causes no new sampler work.
        if (m_samplerStates[sampler][type] != value)
        {
            m_samplerStates[sampler][type] = value;
            m_samplerDirty[sampler] = true;
        }
        return D3D_OK;
    }

    HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
    {
        if (!value || sampler >= D3DSTAGE_COUNT || DWORD(type) >= D3DSAMP_COUNT)
            return D3DERR_INVALIDCALL;
        *value = m_samplerStates[sampler][type];
        return D3D_OK;
    }

    HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        if (stage >= D3DSTAGE_COUNT || DWORD(type) >= D3DTSS_COUNT)
            return D3DERR_INVALIDCALL;
        m_stageStates[stage][type] = value;
        return D3D_OK;
    }

    HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
    {
        if (!value || stage >= D3DSTAGE_COUNT || DWORD(type) >= D3DTSS_COUNT)
            return D3DERR_INVALIDCALL;
        *value = m_stageStates[stage][type];
        return D3D_OK;
    }

    HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
    {
        if (stage >= D3DSTAGE_COUNT)
            return D3DERR_INVALIDCALL;
        Texture* t = AsTexture(texture);
        // Null unbinds the stage, while an object that is not one of our textures is refused and
        // leaves the old binding. No reference is taken; Forget clears the slot.
        if (texture && !t)
            return D3DERR_INVALIDCALL;
        m_textures[stage] = t;
        return D3D_OK;
    }

    HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
    {
        if (!texture || stage >= D3DSTAGE_COUNT)
            return D3DERR_INVALIDCALL;
        *texture = m_textures[stage];
        // An empty stage is a success with a null result. Otherwise the caller gets a reference to
        // release.
        if (*texture)
            (*texture)->AddRef();
        return D3D_OK;
    }

    HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
    {
        if (!matrix)
            return D3DERR_INVALIDCALL;
        // World, view and projection are the transforms kept; others, such as texture matrices,
        // are refused.
        switch (state)
        {
        case D3DTS_WORLD: m_world = *matrix; return D3D_OK;
        case D3DTS_VIEW: m_view = *matrix; return D3D_OK;
        case D3DTS_PROJECTION: m_projection = *matrix; return D3D_OK;
        default: return D3DERR_INVALIDCALL;
        }
    }

    HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
    {
        if (!matrix)
            return D3DERR_INVALIDCALL;
        switch (state)
        {
        case D3DTS_WORLD: *matrix = m_world; return D3D_OK;
        case D3DTS_VIEW: *matrix = m_view; return D3D_OK;
        case D3DTS_PROJECTION: *matrix = m_projection; return D3D_OK;
        default: return D3DERR_INVALIDCALL;
        }
    }

    // Direct3D shader objects are not supported. Null, which on Direct3D selects fixed-function
    // processing, is accepted so that callers may clear the shader.
    HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
    HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }

    // ---- vertex input ----

    HRESULT Device::SetFVF(DWORD fvf)
    {
        // A vertex format code and an explicit declaration replace each other: setting one drops
        // the other.
        m_fvf = fvf;
        m_declaration = nullptr;
        if (fvf == 0)
            return D3D_OK;
        // The declaration for each code is built on first use and kept for the device's life, so
        // switching between formats costs a lookup.
        if (m_fvfDeclarations.count(fvf) == 0)
        {
            std::vector<D3DVERTEXELEMENT9> elements;
            UINT stride = 0;
            if (!ElementsFromFVF(fvf, elements, stride))
            {
                // After a code that cannot be translated neither kind of layout is set, and the
                // previous one does not come back.
                m_fvf = 0;
                return D3DERR_INVALIDCALL;
            }
            m_fvfDeclarations[fvf] = std::make_unique<VertexDeclaration>(*this, std::move(elements), false);
        }
        return D3D_OK;
    }

    HRESULT Device::GetFVF(DWORD* fvf)
    {
        if (!fvf)
            return D3DERR_INVALIDCALL;
        *fvf = m_fvf;
        return D3D_OK;
    }

    HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl)
    {
        if (!decl)
            return D3DERR_INVALIDCALL;
        *decl = nullptr;
        std::vector<D3DVERTEXELEMENT9> list;
        std::string error;
        if (!ReadDeclaration(elements, list, error))
        {
            OutputDebugString("Direct3D: CreateVertexDeclaration: " + error);
            return D3DERR_INVALIDCALL;
        }
        *decl = new VertexDeclaration(*this, std::move(list), true);
        return D3D_OK;
    }

    HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
    {
        auto* d = dynamic_cast<VertexDeclaration*>(decl);
        if (decl && !d)
            return D3DERR_INVALIDCALL;
        m_declaration = d;
        m_fvf = 0;
        return D3D_OK;
    }

    HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
    {
        auto* b = dynamic_cast<VertexBuffer*>(buffer);
        if (stream >= m_streams.size() || (buffer && !b))
            return D3DERR_INVALIDCALL;
        m_streams[stream] = Stream{b, offset, stride};
        return D3D_OK;
    }

    HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer)
    {
        auto* b = dynamic_cast<IndexBuffer*>(buffer);
        if (buffer && !b)
            return D3DERR_INVALIDCALL;
        m_indices = b;
        return D3D_OK;
    }

    // The explicit declaration wins; otherwise the one built for the current format code is found.
    // Code 0 is never entered in the table, so null means that no layout is set.
    VertexDeclaration* Device::CurrentDeclaration()
    {
        if (m_declaration)
            return m_declaration;
        auto it = m_fvfDeclarations.find(m_fvf);
        return it == m_fvfDeclarations.end() ? nullptr : it->second.get();
    }

    // ---- resources ----

    HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void*)
    {
        if (!texture)
            return D3DERR_INVALIDCALL;
        *texture = nullptr;
        TextureFormat f;
        // The format is looked up here just to refuse unsupported ones before anything is created.
        if (width == 0 || height == 0 || !FormatFor(format, f))
            return D3DERR_INVALIDCALL;
        // Render targets get a single level whatever was asked for, including 0, which on Direct3D
        // means a full chain.
        if ((usage & D3DUSAGE_RENDERTARGET) && levels != 1)
            levels = 1;
        // Usage flags other than these two are dropped without an error.
        auto* t = new Texture(*this, levels, usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC), format, pool, true);
        if (!t->Allocate(width, height))
        {
            t->Release();
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        *texture = t;
        return D3D_OK;
    }

    HRESULT Device::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, void*)
    {
        if (!buffer)
            return D3DERR_INVALIDCALL;
        *buffer = nullptr;
        if (length == 0)
            return D3DERR_INVALIDCALL;
        auto* b = new VertexBuffer(*this, length);
        // The constructor cannot return a failure, so the buffer's storage is checked afterwards
        // and the object released if there is none.
        if (!b->Store().Valid())
        {
            b->Release();
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        *buffer = b;
        return D3D_OK;
    }

    HRESULT Device::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL, IDirect3DIndexBuffer9** buffer, void*)
    {
        if (!buffer)
            return D3DERR_INVALIDCALL;
        *buffer = nullptr;
        // The length is in bytes; the format decides whether indices are 16 or 32 bits wide, and
        // no other format is accepted.
        if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
            return D3DERR_INVALIDCALL;
        auto* b = new IndexBuffer(*this, length, format == D3DFMT_INDEX32);
        if (!b->Store().Valid())
        {
            b->Release();
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        *buffer = b;
        return D3D_OK;
    }

    // ---- forgetting ----

    void Device::ForgetTextureStorage(GLuint id)
    {
        // For a texture whose GL storage goes away: the cache must stop believing it is bound, and
        // each cached framebuffer that has it attached must go, or a later texture given the same
        // name would find a stale one.
        m_cache.ForgetTexture(id);
        for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();)
        {
            const auto& ids = it->first.textures;
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
            {
                // The cache is told before the name is deleted. GL may hand the same name out
                // again, and the cache would then take the new framebuffer for one already bound.
                m_cache.ForgetFramebuffer(it->second);
                glDeleteFramebuffers(1, &it->second);
                it = m_framebuffers.erase(it);
            }
            else
                ++it;
        }
    }

    void Device::Forget(Texture& texture)
    {
        for (Texture*& t : m_textures)
            if (t == &texture)
                t = nullptr;
        // Target 0 falls back to the back buffer so that there is still something to draw on,
        // unless the back buffer itself is going; then it becomes null. The other targets are just
        // unbound.
        for (std::size_t i = 0; i < m_targets.size(); ++i)
            if (m_targets[i] && &m_targets[i]->Owner() == &texture)
                m_targets[i] = (i == 0 && m_backBuffer && &texture != m_backBuffer) ? m_backBuffer->SurfaceAt(0) : nullptr;
    }

    // Clears each stream that uses the buffer, offset and stride included, as one buffer may feed
    // several streams.
    void Device::Forget(VertexBuffer& buffer)
    {
        for (Stream& s : m_streams)
            if (s.buffer == &buffer)
                s = Stream{};
    }

    void Device::Forget(IndexBuffer& buffer)
    {
        if (m_indices == &buffer)
            m_indices = nullptr;
    }

    void Device::Forget(VertexDeclaration& declaration)
    {
        if (m_declaration == &declaration)
            m_declaration = nullptr;
    }

    void Device::PurgeFramebuffers()
    {
        for (auto& [key, fbo] : m_framebuffers)
        {
            m_cache.ForgetFramebuffer(fbo);
            glDeleteFramebuffers(1, &fbo);
        }
        m_framebuffers.clear();
    }

    // Attaches one level of a texture to a framebuffer kept for reading, leaving the draw binding
    // alone. It stays bound for reading on return, also on failure. False means GL cannot read the
    // format this way, as with compressed textures, which cannot be colour attachments.
    bool Device::BindForReading(Surface& surface)
    {
        MakeCurrent();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.Owner().Id(),
                               GLint(surface.Level()));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
}
