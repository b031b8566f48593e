#pragma once
// The GL implementation of IDirect3DDevice9 (see Direct3D.h for what it promises).
//
// The device keeps Direct3D's state as Direct3D would (render, sampler and stage states,
// transforms, targets, streams) and turns it into GL only when something is drawn or cleared,
// through a cache of what GL already holds. Effects (GLEffect.cpp) hand it their current pass.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/GLProgram.h"
#include "Platform/GLResources.h"
#include "Platform/GLStateCache.h"
#include "Platform/PresentArea.h"

struct SDL_Window;

namespace Platform::GL
{
    // A texture that an effect pass binds at a unit of its own (8 and above).
    struct PassTexture
    {
        int unit = 0;
        Texture* texture = nullptr;
        GLuint sampler = 0;
    };

    // The effect pass being drawn, as the device sees it.
    class ActivePass
    {
    public:
        virtual Program* ProgramFor(bool pretransformed) = 0; // null: the draw is skipped
        virtual const std::vector<PassTexture>& Textures() = 0;

    protected:
        ~ActivePass() = default;
    };

    // Units 0 to 7 are the device's texture stages; effect textures take 8 and up.
    inline constexpr int kFirstEffectUnit = 8;
    inline constexpr int kEffectUnits = 8;

    class Direct3D;

    class Device final : public RefCounted<IDirect3DDevice9>
    {
    public:
        static HRESULT Create(Direct3D* d3d, NativeWindow* window, D3DPRESENT_PARAMETERS& params, Device** out);
        ~Device() override;

        // ---- IDirect3DDevice9 ----
        HRESULT GetDirect3D(IDirect3D9** d3d) override;
        HRESULT TestCooperativeLevel() override { return D3D_OK; }
        HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
        HRESULT BeginScene() override;
        HRESULT EndScene() override;
        HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
        HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
        HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
        HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
        HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
        HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
        HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
        HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
        HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
        HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
        HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
        HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
        HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
        HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
        HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
        HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
        HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
        HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
        HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
        HRESULT SetFVF(DWORD fvf) override;
        HRESULT GetFVF(DWORD* fvf) override;
        HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl) override;
        HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
        HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
        HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
        HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
        HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) override;
        HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
        HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, void* sharedHandle) override;
        HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   void* sharedHandle) override;
        HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;
        void BeginExternalDrawing() override;
        void EndExternalDrawing() override;
        void ShowWindowOnly() override;
        void GetPresentArea(RECT* picture, RECT* window) override;

        // ---- for the other parts of the stand-in ----
        StateCache& Cache() { return m_cache; }
        bool ClipFallback() const { return m_clipFallback; }
        void SetActivePass(ActivePass* pass) { m_pass = pass; }
        // Resources tell the device when they go: bindings to them are dropped (the device's
        // bindings take no references, so nothing keeps the device alive in a cycle).
        void ForgetTextureStorage(GLuint id); // framebuffers and cached bindings of a GL texture
        void Forget(Texture& texture);
        void Forget(VertexBuffer& buffer);
        void Forget(IndexBuffer& buffer);
        void Forget(VertexDeclaration& declaration);
        void MakeCurrent();              // the device's context becomes current
        GLuint StandInTexture() const { return m_standIn; }
        Texture* BackBufferTexture() const { return m_backBuffer; }
        SDL_Window* Window() const { return m_window; }
        // Binds a framebuffer that reads the surface's texture level (for read-back).
        bool BindForReading(Surface& surface);

    private:
        Device(Direct3D* d3d, SDL_Window* window, void* context);
        bool Initialise(D3DPRESENT_PARAMETERS& params);
        bool AllocateBackBuffer(UINT width, UINT height);
        // Windowed is a plain window; full screen is the desktop's full screen (the display keeps
        // its mode and Present scales the back buffer to it).
        bool ApplyWindowed(BOOL windowed);
        PresentArea CurrentArea(int& drawableWidth, int& drawableHeight) const;
        // Black over the whole window when the picture's area leaves bars (window framebuffer bound).
        void ClearBars(const PresentArea& area, int windowWidth, int windowHeight);
        void ResetStates();

        // Drawing, in GLDraw.cpp.
        HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT startVertex, bool indexed, INT baseVertex,
                     UINT startIndex, const void* userVertices, UINT userStride);
        VertexDeclaration* CurrentDeclaration();
        bool BindTargets();           // the framebuffer of the bound targets
        void ApplyRenderStates();
        Program* ChooseProgram(bool pretransformed);
        void ApplySamplers();
        void BindTextures();
        // Points every attribute at its stream; false when an element's stream has no buffer or
        // the draw would read past a buffer's end (vertices counts what the draw reads), which
        // `report` also says on stderr.
        bool BindVertexInput(VertexDeclaration& decl, UINT vertices, bool user, UINT userStride, bool report = true);
        GLuint FramebufferFor(const std::array<Surface*, 4>& targets);
        bool IsBoundTarget(const Texture* texture) const;
        void PurgeFramebuffers();

        Direct3D* m_d3d;
        SDL_Window* m_window;
        void* m_context; // the window's

        bool m_clipFallback = false;
        bool m_frameBlitted = false;
        UINT m_swapInterval = 1; // as the driver granted it

        StateCache m_cache;
        GLuint m_vao = 0, m_upBuffer = 0, m_standIn = 0, m_depth = 0;
        UINT m_depthWidth = 0, m_depthHeight = 0;
        // Each stage reads through the sampler object made for its states; one object is made per
        // distinct set of states and kept, so changing a stage's states rebinds instead of resetting.
        std::array<GLuint, D3DSTAGE_COUNT> m_samplers{};
        std::array<bool, D3DSTAGE_COUNT> m_samplerDirty{};
        std::map<std::array<DWORD, 7>, GLuint> m_samplerObjects;
        std::unique_ptr<Program> m_fixed;
        GLint m_fixedTextured = -1, m_fixedAlphaFunc = -1, m_fixedAlphaRef = -1;

        Texture* m_backBuffer = nullptr; // one reference owned; holds no device reference
        bool m_cwIsFront = true; // whether GL's front faces are Direct3D's clockwise ones (see ApplyRenderStates)
        struct FramebufferKey
        {
            std::array<GLuint, 4> textures{};
            std::array<UINT, 4> levels{};
            bool depth = false;
            bool operator<(const FramebufferKey& o) const
            {
                if (textures != o.textures) return textures < o.textures;
                if (levels != o.levels) return levels < o.levels;
                return depth < o.depth;
            }
        };
        std::map<FramebufferKey, GLuint> m_framebuffers;
        GLuint m_readFramebuffer = 0;

        // Direct3D state.
        std::array<DWORD, D3DRS_COUNT> m_renderStates{};
        std::array<std::array<DWORD, D3DSAMP_COUNT>, D3DSTAGE_COUNT> m_samplerStates{};
        std::array<std::array<DWORD, D3DTSS_COUNT>, D3DSTAGE_COUNT> m_stageStates{};
        std::array<Texture*, D3DSTAGE_COUNT> m_textures{};
        std::array<Surface*, 4> m_targets{};
        D3DVIEWPORT9 m_viewport;
        D3DMATRIX m_world, m_view, m_projection;
        DWORD m_fvf = 0;
        VertexDeclaration* m_declaration = nullptr; // set by SetVertexDeclaration
        std::unordered_map<DWORD, std::unique_ptr<VertexDeclaration>> m_fvfDeclarations;
        struct Stream
        {
            VertexBuffer* buffer = nullptr;
            UINT offset = 0, stride = 0;
        };
        std::array<Stream, 4> m_streams{};
        IndexBuffer* m_indices = nullptr;
        ActivePass* m_pass = nullptr;
    };
}
