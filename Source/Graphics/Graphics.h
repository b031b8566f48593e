#pragma once
// GraphicsEngine: the renderer system.
//
// It owns the Direct3D object and device, the render targets of the deferred frame, the effect
// list (whose first effect, "default.fx", draws every pass), the skybox, the model cache, the
// frame's light list and the player's two ribbon trails, and it keeps the level's graphics
// components in its container ("GraphicsContainer"). Its Update draws one whole frame (Frame.cpp):
// skybox, geometry into four targets (colour, normal, depth, glow), light volumes into the
// light-accumulation target, the bloom chain and the post-process over the back buffer (Bloom.cpp),
// then the editor overlay, the particles and the user interface, and the present.
//
// The engine object builds it right after the factory and initialises it at once; in the update
// list it follows the camera system, so it draws what everything else moved in the same frame
// (dt 0 while paused). Sizes are pixels; the back buffer takes the window's size capped by an
// aspect-ratio table (BackBufferSize). A resize request waits for the start of the next frame.
// Main thread only.

#include "Graphics/LightManager.h"
#include "Graphics/OwnedListener.h"
#include "Graphics/RibbonEmitter.h"

#include "Engine/Communications.h"
#include "Engine/System.h"

#include "Platform/Direct3DTypes.h"
#include "Platform/Math.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class GraphicsComponent;
class IRendererWindow;
class Model;
struct ModelData;
class DeviceTools;
class EffectsManager;
struct Skybox;
class Camera;
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DTexture9;
class IDirect3DSurface9;
class ID3DXEffect;

namespace Engine
{
    class Object;
    class IComponentContainer;
}

// The back buffer for a window of w x h pixels: the first row of the aspect-ratio table that fits
// (4:3 above 800 x 600 -> 800 x 600, 16:9 above 1280 x 720 -> 1280 x 720, 1.25 above 1280 x 1024,
// 1.5 above 1200 x 800), else w x h. aspect receives w / h.
void BackBufferSize(uint32_t w, uint32_t h, uint32_t& outW, uint32_t& outH, float& aspect);

// A copy of a light moved by the object's position, as the frame's list takes it.
Light PlacedLight(const Light& light, const D3DXVECTOR3& objectPosition);

// The ambient level the frame hands to the effect ("ambientPrevalence"), set by Initialize.
extern float ambientPrevalence;

class GraphicsEngine : public Engine::ISystem
{
public:
    using ComponentList = std::list<GraphicsComponent*>;

    // window answers the size questions; null means the engine's main window.
    explicit GraphicsEngine(HWND hwnd, IRendererWindow* window = nullptr);
    ~GraphicsEngine() override;
    GraphicsEngine(const GraphicsEngine&) = delete;
    GraphicsEngine& operator=(const GraphicsEngine&) = delete;

    void Initialize() override;
    void Update(float dt) override; // one frame
    void Shutdown() override {}
    bool AddComponent(Engine::IComponent* component) override;
    void RemoveComponent(Engine::IComponent* component) override;
    void* GetContainer() override { return &m_currentComponents; }

    bool OnResize(Engine::BaseEvent* event);
    // The input system announces its editor mode with "Editor_Event"; the renderer keeps the flag.
    bool OnEditorEvent(Engine::BaseEvent* event);
    bool IsEditorMode() const { return m_editorMode; }
    void ApplyResize();
    // True means nothing may be drawn now.
    bool CheckDevice();
    void OnLostDevice();
    void OnResetDevice();
    void CreateRenderTargets();

    // Game logic's switches.
    void SetPlayerModel(int32_t selector);
    void SetModelLights(Engine::Object* object, bool on);

    // The frame's parts (Frame.cpp).
    void BuildRenderList(std::vector<GraphicsComponent*>& out);
    void DrawFullScreenQuad(IDirect3DDevice9* device);
    void EndFrame();
    void DrawText(int x, int y, const char* text);
    // The level loader's frame between two lines of the level file, while the device is usable:
    // the user interface's update (loadingUI), then, if the line presents, clear, the GUI
    // (renderUI) and present.
    void DrawLoadingFrame(bool present = true);
    // While a screen's opaque picture covers the window: draws the GUI alone and presents; true
    // when it did (the frame is done).
    bool DrawCoveringScreen();

    // The bloom chain and the post-process (Bloom.cpp).
    void BrightPass();
    void DownSample();
    // The separable nine-tap Gaussian of eighth A, both directions in one pass, into eighth C.
    void Blur();
    void LuminanceDownSample();
    void FinalBloomPass();
    void PostProcess();

    // The nine Gaussian weights of the blur for an amplitude and a deviation.
    static void GaussianWeights(float amplitude, float deviation, float weights[9]);

    IDirect3DDevice9* GetDevice() const { return m_device; }
    ID3DXEffect* GetEffect() const; // the first effect, or null
    bool IsFullScreen() const { return m_fullscreen; }
    float GetWindowWidth() const { return m_windowWidth; }
    float GetWindowHeight() const { return m_windowHeight; }
    float GetAspectRatio() const { return m_aspectRatio; }
    int32_t GetPlayerModel() const { return m_playerModel; }
    // Game logic writes some player model indices directly, past the selector table.
    void WritePlayerModel(int32_t index) { m_playerModel = index; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParams; }
    bool IsResetPending() const { return m_resetPending; }
    ComponentList* Components() const { return m_currentComponents; }
    LightManager* FrameLights() const { return m_frameLights.get(); }
    RibbonEmitter& Ribbon(int i) { return m_ribbons[static_cast<size_t>(i)]; }
    IDirect3DTexture9* LuminanceTexture(int i) const { return m_luminance[i]; }
    IDirect3DTexture9* LightAccumulation() const { return m_textures[LightTarget]; } // the lit scene
    IDirect3DTexture9* BloomHighlights() const { return m_textures[EighthA]; } // bright parts, an eighth
    IDirect3DTexture9* BlurredHighlights() const { return m_textures[EighthC]; }

    // The seams to the systems above the renderer: the particle manager's Draw (end of the frame,
    // after the editor overlay), the user interface's RenderUI (last), the GUI library's
    // notifications around a device reset, the loading frame's GUI and whether a screen's picture
    // hides the scene. Each system sets its own;
    // an empty one is skipped (the user interface's only while it exists).
    struct Hooks
    {
        std::function<void()> drawParticles;
        std::function<void()> renderUI;
        std::function<void()> uiLostDevice;
        std::function<void()> uiResetDevice;
        std::function<void()> loadingUI; // the GUI's Update(1.0) for a line of a level load
        std::function<bool()> screenCoversWindow; // true while a screen's opaque picture hides the scene
        std::function<void(const char* pass)> passDone; // after each step of the frame (for timing it)
    };
    static Hooks& FrameHooks();

    float fogStart = 10000.0f;
    bool darkenLevel = false; // written by game logic's light effect
    bool enableSsao = true;
    bool divideSsao = false;
    bool enableToon = false;
    bool enableSkyColor = false;
    float fBrightPassThreshold = 0.7f;
    float gaussianAmplitude = 0.4f;
    float gaussianDeviation = 0.8f;
    float fExposure = 0.7f;
    float fGaussianScalar = 0.6f;
    float numSamples = 1.0f;
    float blurAffect = 1.0f;
    float depthCheck = 10.0f;
    float toonSamples = 12.0f;

private:
    enum Target
    {
        DepthTarget, NormalTarget, ColourTarget, GlowTarget, HalfTarget, EighthA, EighthB, EighthC,
        LightTarget, BloomTarget, TargetCount
    };

    void GeometryPass(GraphicsComponent* component, float dt, const D3DXMATRIX& view,
                      const D3DXMATRIX& projection, ModelData*& drawnBefore, bool& stopped);
    void DrawEditorLightVolumes(Model& model, const Engine::Object& object, const D3DXMATRIX& view);
    void DrawRibbons(Model& model, const Engine::Object& object, ModelData& record, const D3DXMATRIX& view,
                     const D3DXMATRIX& projection);
    void DrawSkyBehindGeometry(const Camera& camera);
    void LightPass(const D3DXMATRIX& view, const D3DXMATRIX& projection, float nearDistance);
    D3DXMATRIX WorldMatrix(Model& model, const Engine::Object& object) const;
    void ReleaseTargets();
    void BloomSetup(Target destination);
    void BloomDraw(const char* technique);

    HWND m_hwnd;
    std::unique_ptr<Engine::IComponentContainer> m_ownContainer; // only when there is no factory
    IRendererWindow* m_window;
    OwnedListener<GraphicsEngine> m_resizeListener;
    OwnedListener<GraphicsEngine> m_editorListener;
    bool m_editorMode = false;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    std::unique_ptr<DeviceTools> m_deviceTools;
    std::unique_ptr<EffectsManager> m_effects;
    ComponentList* m_currentComponents = nullptr;
    std::vector<GraphicsComponent*> m_renderList; // this frame's, kept so a frame allocates no list
    std::unique_ptr<LightManager> m_frameLights;
    uint32_t m_pendingWidth = 0;
    uint32_t m_pendingHeight = 0;
    bool m_pendingFullscreen = false;
    int32_t m_playerModel = 0;
    IDirect3DSurface9* m_backBuffer = nullptr;
    bool m_resetPending = false;
    std::unique_ptr<Skybox> m_skybox;
    float m_greyFactor = 1.0f;
    bool m_bloomEnabled = false;
    IDirect3DTexture9* m_textures[TargetCount] = {};
    IDirect3DSurface9* m_surfaces[TargetCount] = {};
    IDirect3DTexture9* m_luminance[6] = {};
    D3DSURFACE_DESC m_sourceDesc;
    D3DSURFACE_DESC m_destinationDesc;
    D3DXMATRIX m_prevViewProjInverse;
    std::vector<RibbonEmitter> m_ribbons;
    std::vector<RibbonVertex> m_ribbonVertices[2];
    bool m_firstFrameDone = false;
    float m_windowHeight = 0.0f;
    float m_windowWidth = 0.0f;
    float m_aspectRatio = 1.0f;
    bool m_fullscreen = true;
    D3DPRESENT_PARAMETERS m_presentParams;
};

// The renderer, or null with the assertion "Graphics engine is currently not available".
GraphicsEngine* GetGraphicsEngine();
