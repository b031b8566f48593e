/*
 * Sets up and tears down a Direct3D 9 renderer and keeps its device usable across window resizes
 * and device loss. The constructor only fills in the presentation parameters and registers
 * component creators and event listeners; the device, effects, lights, skybox and render targets
 * come with Initialize. A resize event is merely recorded, and ApplyResize later carries it out.
 * Both ApplyResize and CheckDevice wrap the device reset between OnLostDevice, which lets go of
 * the size-dependent targets, and OnResetDevice, which builds them again. The back buffer size
 * held in m_windowWidth and m_windowHeight drives the size of nearly all targets.
 */
#include "Graphics/Graphics.h"

#include "Graphics/CameraMan.h"
#include "Graphics/DirectX.h"
#include "Graphics/EffectsManager.h"
#include "Graphics/GraphicsComponent.h"
#include "Graphics/GraphicsWindow.h"
#include "Graphics/Model.h"
#include "Graphics/ModelManager.h"
#include "Graphics/Skybox.h"

#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "Platform/D3DX.h"
#include "Platform/Desktop.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Shared global, put back to this same value by Initialize, so a change made before that call does
// not last.
float ambientPrevalence = 0.75f;

GraphicsEngine* GetGraphicsEngine()
{
    return Engine::CheckedGlobal<GraphicsEngine>(Engine::g_graphicsEngine, Engine::AccessorMessage::Graphics,
                                                 Engine::AccessorLine::Graphics);
}

// The static is built on the first call and shared by all engines. A hook may be empty, so test it
// before calling, as OnLostDevice and OnResetDevice do.
GraphicsEngine::Hooks& GraphicsEngine::FrameHooks()
{
    static Hooks hooks;
    return hooks;
}

// Picks a back buffer size for a window of w by h. Large windows of a listed shape render at a
// fixed smaller size: 1920x1080 gives 1280x720, and 1600x1200 gives 800x600. h must not be zero,
// so callers clamp both sizes to at least 1.
void BackBufferSize(uint32_t w, uint32_t h, uint32_t& outW, uint32_t& outH, float& aspect)
{
    aspect = static_cast<float>(w) / static_cast<float>(h);
    struct Row { float ratio; uint32_t w, h; } rows[] = {
        {4.0f / 3.0f, 800, 600}, {16.0f / 9.0f, 1280, 720}, {1.25f, 1280, 1024}, {1.5f, 1200, 800},
    };
    outW = w;
    outH = h;
    // The exact float comparison works because equal ratios round to the same float: 1920/1080 and
    // 16/9 match, while 1366/768 does not and keeps its own size. Both sides must be strictly
    // larger than the row, so 1280x720 stays as it is and nothing is ever scaled up.
    for (const Row& row : rows)
        if (aspect == row.ratio && w > row.w && h > row.h)
        {
            outW = row.w;
            outH = row.h;
            return;
        }
}

// Returns a copy moved by the object's position, leaving the stored light untouched. Only
// translation is applied: a light at (1, 2, 0) on an object at (10, 0, 5) lands at (11, 2, 5),
// however the object is turned.
Light PlacedLight(const Light& light, const D3DXVECTOR3& objectPosition)
{
    Light placed = light;
    placed.position = D3DXVECTOR3(light.position.x + objectPosition.x, light.position.y + objectPosition.y,
                                  light.position.z + objectPosition.z);
    return placed;
}

GraphicsEngine::GraphicsEngine(HWND hwnd, IRendererWindow* window)
    : m_hwnd(hwnd), m_window(window ? window : &EngineRendererWindow()), m_ribbons(2)
{
    m_deviceTools = std::make_unique<DeviceTools>();
    m_effects = std::make_unique<EffectsManager>();

    auto* container = new Engine::ComponentContainer<GraphicsComponent, ComponentList>("GraphicsContainer", this,
                                                                                        &m_currentComponents);
    auto* plain = new Engine::ComponentCreator<GraphicsComponent>(this, "GraphicsComponent");
    auto* model = new Engine::ComponentCreator<Model>(this, "Model");
    if (Engine::g_factory)
    {
        Engine::g_factory->AddComponentCreator(plain, container);
        Engine::g_factory->AddComponentCreator(model, container);
    }
    else
    {
        // No factory to own them (a renderer on its own): they are not needed.
        delete plain;
        delete model;
        m_ownContainer.reset(container);
    }

    int width = 0, height = 0;
    m_window->GetSize(width, height);
    uint32_t w = 0, h = 0;
    BackBufferSize(static_cast<uint32_t>(std::max(width, 1)), static_cast<uint32_t>(std::max(height, 1)), w, h,
                   m_aspectRatio);
    // Despite their names these two hold the back buffer size, not the window's. A 1920x1080
    // window leaves 1280 and 720 here, and CreateRenderTargets sizes its textures from them.
    m_windowHeight = static_cast<float>(h);
    m_windowWidth = static_cast<float>(w);
    m_presentParams = D3DPRESENT_PARAMETERS();
    m_presentParams.BackBufferWidth = w;
    m_presentParams.BackBufferHeight = h;
    m_presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParams.hDeviceWindow = m_hwnd;
    // The game starts in full screen; whole-game tests may ask for a window of a known size.
    m_fullscreen = !Platform::TestsAskForAWindow();
    m_presentParams.Windowed = m_fullscreen ? FALSE : TRUE;
    m_presentParams.EnableAutoDepthStencil = TRUE;
    m_presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;

    m_resizeListener.Listen(this, &GraphicsEngine::OnResize, Engine::ResizeEvent::Type);
    m_editorListener.Listen(this, &GraphicsEngine::OnEditorEvent, Engine::EditorEvent::Type);

    for (size_t i = 0; i < m_ribbons.size(); ++i)
    {
        m_ribbons[i].m_segmentLength = 0.1f;
        m_ribbons[i].Init();
        m_ribbons[i].m_halfWidth = 0.3f;
        m_ribbonVertices[i].assign(2 * RibbonEmitter::Capacity, RibbonVertex{0, 0, 0, 0, 0});
    }
}

// Needs the constructor's presentation parameters. The device must come first, since the effects,
// lights, skybox and render targets are all made from it.
void GraphicsEngine::Initialize()
{
    toonSamples = 12.0f;
    depthCheck = 10.0f;
    m_greyFactor = 0.0f;
    enableSsao = true;
    divideSsao = enableToon = enableSkyColor = darkenLevel = false;
    m_resetPending = false;
    InitDevice(*m_deviceTools, &m_d3d, m_hwnd, &m_device, m_presentParams);
    m_effects->Load(m_device);
    m_frameLights = std::make_unique<LightManager>(m_device);
    if (m_d3d)
    {
        D3DDISPLAYMODE mode;
        m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
        m_presentParams.BackBufferFormat = mode.Format;
    }
    ambientPrevalence = 0.75f;
    blurAffect = 1.0f;
    ModelManager::Create();
    m_skybox = std::make_unique<Skybox>(BuildSkybox(m_device));
    SharedCameraValues& shared = SharedCamera();
    shared.farDistance = 25000.0f;
    shared.nearDistance = 0.1f;
    int width = 0, height = 0;
    m_window->GetSize(width, height);
    // The shared camera viewport takes the real window size, which can be larger than the back
    // buffer.
    shared.viewportWidth = static_cast<float>(width);
    shared.viewportHeight = static_cast<float>(height);
    D3DXMatrixIdentity(&m_prevViewProjInverse);
    m_playerModel = 0;
    m_backBuffer = nullptr;
    CreateRenderTargets();
    fBrightPassThreshold = 0.7f;
    gaussianAmplitude = 0.4f;
    gaussianDeviation = 0.8f;
    fExposure = 0.7f;
    fGaussianScalar = 0.6f;
}

// Everything made from the device goes before the device itself, and the device before the
// Direct3D object that created it.
GraphicsEngine::~GraphicsEngine()
{
    if (m_skybox)
        m_skybox->Release();
    m_skybox.reset();
    if (m_frameLights)
        m_frameLights->Clear();
    m_frameLights.reset();
    m_effects.reset();
    m_deviceTools.reset();
    ModelManager::Destroy();
    ReleaseTargets();
    if (m_device)
        m_device->Release();
    if (m_d3d)
        m_d3d->Release();
    m_device = nullptr;
    m_d3d = nullptr;
}

ID3DXEffect* GraphicsEngine::GetEffect() const { return m_effects ? m_effects->First() : nullptr; }

// A Model loads its data before it joins the component list. Components of other kinds are
// ignored, yet the result is still true.
bool GraphicsEngine::AddComponent(Engine::IComponent* component)
{
    if (auto* model = dynamic_cast<Model*>(component))
        model->LoadData(m_device);
    if (auto* graphics = dynamic_cast<GraphicsComponent*>(component); graphics && m_currentComponents)
        m_currentComponents->push_back(graphics);
    return true;
}

void GraphicsEngine::RemoveComponent(Engine::IComponent* component)
{
    if (!m_currentComponents)
        return;
    auto found = std::find(m_currentComponents->begin(), m_currentComponents->end(), component);
    if (found != m_currentComponents->end())
        m_currentComponents->erase(found);
}

// Stores the request and leaves the device alone until ApplyResize runs. A second event before
// then overwrites the first, so only the latest size is applied. The camera viewport and
// m_fullscreen change at once.
bool GraphicsEngine::OnResize(Engine::BaseEvent* event)
{
    auto* resize = dynamic_cast<Engine::ResizeEvent*>(event);
    if (!resize)
        return true;
    m_pendingWidth = resize->m_width;
    m_pendingHeight = resize->m_height;
    m_pendingFullscreen = resize->m_fullScreen;
    m_fullscreen = resize->m_fullScreen;
    m_resetPending = true;
    if (CameraMan* cameras = GetCameraMan())
        cameras->SetViewportSize(static_cast<float>(resize->m_width), static_cast<float>(resize->m_height));
    return true;
}

bool GraphicsEngine::OnEditorEvent(Engine::BaseEvent* event)
{
    if (auto* editor = dynamic_cast<Engine::EditorEvent*>(event))
        m_editorMode = editor->m_on;
    return true;
}

void GraphicsEngine::ApplyResize()
{
    uint32_t w = 0, h = 0;
    float aspect = 1.0f;
    // A zero size would make a zero-sized back buffer and a division by zero: keep one pixel.
    BackBufferSize(std::max(m_pendingWidth, 1u), std::max(m_pendingHeight, 1u), w, h, aspect);
    m_aspectRatio = aspect;
    m_presentParams.Windowed = m_pendingFullscreen ? FALSE : TRUE;
    m_presentParams.BackBufferWidth = w;
    m_presentParams.BackBufferHeight = h;
    m_windowHeight = static_cast<float>(h);
    m_windowWidth = static_cast<float>(w);
    OnLostDevice();
    if (m_device)
        m_device->Reset(&m_presentParams);
    // The window is given the size asked for, not the back buffer's: a 1920x1080 request passes
    // 1920x1080 here while the back buffer is 1280x720.
    m_window->Resize(static_cast<int>(m_pendingWidth), static_cast<int>(m_pendingHeight), m_pendingFullscreen);
    m_resetPending = false;
    OnResetDevice();
}

// Returns true when the device can't be used now, including when there is none, and false when it
// is ready, also straight after a successful reset. A failed reset returns true with the targets
// already released, so a later call can try again.
bool GraphicsEngine::CheckDevice()
{
    if (!m_device)
        return true;
    const HRESULT level = m_device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
    {
        // A lost device can't be reset yet; the short sleep keeps repeated calls from spinning the
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }
    if (level == D3DERR_DRIVERINTERNALERROR)
    {
        Engine::Send<Engine::QuitEvent>();
        return true;
    }
    if (level == D3DERR_DEVICENOTRESET)
    {
        OnLostDevice();
        if (FAILED(m_device->Reset(&m_presentParams)))
            return true;
        OnResetDevice();
        return false;
    }
    return FAILED(level);
}

// Direct3D 9 refuses to reset a device while default-pool resources are alive, so this must run
// before each Reset. m_frameLights is tested because it exists only after Initialize, whereas the
// constructor makes the tools and effects.
void GraphicsEngine::OnLostDevice()
{
    if (Engine::g_userInterface && FrameHooks().uiLostDevice)
        FrameHooks().uiLostDevice();
    m_deviceTools->OnLostDevice();
    if (m_frameLights)
        m_frameLights->ReleaseVolume();
    m_effects->OnLostDevice();
    ReleaseTargets();
}

// Each pointer is cleared after its release, so a second call does nothing. That matters when the
// destructor runs after a device loss that was never followed by a reset.
void GraphicsEngine::ReleaseTargets()
{
    static constexpr Target pairOrder[] = {DepthTarget, NormalTarget, ColourTarget, GlowTarget, LightTarget,
                                           HalfTarget,  EighthA,      EighthB,      EighthC,    BloomTarget};
    for (Target t : pairOrder)
    {
        if (m_textures[t])
            m_textures[t]->Release();
        // GetSurfaceLevel added a reference of its own, so the surface needs a release besides the
        // texture's.
        if (m_surfaces[t])
            m_surfaces[t]->Release();
        m_textures[t] = nullptr;
        m_surfaces[t] = nullptr;
    }
    for (IDirect3DTexture9*& lum : m_luminance)
    {
        if (lum)
            lum->Release();
        lum = nullptr;
    }
    if (m_backBuffer)
        m_backBuffer->Release();
    m_backBuffer = nullptr;
}

// Counterpart of OnLostDevice, to run after the reset. The targets are created last, at the size
// then held in m_windowWidth and m_windowHeight.
void GraphicsEngine::OnResetDevice()
{
    if (Engine::g_userInterface && FrameHooks().uiResetDevice)
        FrameHooks().uiResetDevice();
    m_firstFrameDone = false;
    m_deviceTools->OnResetDevice();
    m_effects->OnResetDevice();
    if (!Engine::g_levelInfo)
        GetLevelInfo();
    if (m_frameLights)
        m_frameLights->ResetMeshes(m_device);
    CreateRenderTargets();
}

// Overwrites the texture and surface pointers without releasing them, so ReleaseTargets must have
// run before any repeat call. Without a device only the aspect ratio is updated.
void GraphicsEngine::CreateRenderTargets()
{
    const UINT W = static_cast<UINT>(m_windowWidth);
    const UINT H = static_cast<UINT>(m_windowHeight);
    m_aspectRatio = m_windowWidth / m_windowHeight;
    if (!m_device)
        return;
    // Sizes are raised to at least 1 because the divisions below can reach zero: a width of 4
    // gives 4 / 8 = 0. A failed creation leaves null, which the surface loop at the end skips.
    auto make = [this](UINT w, UINT h, D3DFORMAT format, IDirect3DTexture9** texture) {
        if (FAILED(m_device->CreateTexture(std::max(w, 1u), std::max(h, 1u), 1, D3DUSAGE_RENDERTARGET, format,
                                           D3DPOOL_DEFAULT, texture, nullptr)))
            *texture = nullptr;
    };
    make(W, H, D3DFMT_X8B8G8R8, &m_textures[NormalTarget]);
    make(W, H, D3DFMT_R32F, &m_textures[DepthTarget]);
    // Colour holds texture colours and the bloom result what the back buffer can show: 8 bits
    // hold both, at half the memory traffic of 16-bit floats. Glow and light go past 1.
    make(W, H, D3DFMT_A8R8G8B8, &m_textures[ColourTarget]);
    make(W, H, D3DFMT_A16B16G16R16F, &m_textures[GlowTarget]);
    make(W, H, D3DFMT_A16B16G16R16F, &m_textures[LightTarget]);
    make(W, H, D3DFMT_A8R8G8B8, &m_textures[BloomTarget]);
    // Half and eighth A carry the luminance chain in their alpha.
    make(W / 2, H / 2, D3DFMT_A8B8G8R8, &m_textures[HalfTarget]);
    make(W / 8, H / 8, D3DFMT_A8B8G8R8, &m_textures[EighthA]);
    make(W / 8, H / 8, D3DFMT_X8B8G8R8, &m_textures[EighthB]);
    make(W / 8, H / 8, D3DFMT_X8B8G8R8, &m_textures[EighthC]);
    // The luminance textures are squares whose sides triple, 1, 3, 9 and so on, independent of the
    // window size.
    UINT side = 1;
    for (IDirect3DTexture9*& lum : m_luminance)
    {
        make(side, side, D3DFMT_X8B8G8R8, &lum);
        side *= 3;
    }
    static constexpr Target surfaceOrder[] = {ColourTarget, NormalTarget, DepthTarget, GlowTarget, LightTarget,
                                              HalfTarget,   EighthA,      EighthB,     EighthC,    BloomTarget};
    for (Target t : surfaceOrder)
        if (m_textures[t] && FAILED(m_textures[t]->GetSurfaceLevel(0, &m_surfaces[t])))
            m_surfaces[t] = nullptr;
}

// Swaps the first two choices and keeps the rest: selector 0 stores 1, 1 stores 0, and 2 to 4
// store themselves. Any other value leaves the current model unchanged.
void GraphicsEngine::SetPlayerModel(int32_t selector)
{
    static constexpr int32_t records[] = {1, 0, 2, 3, 4};
    if (selector >= 0 && selector <= 4)
        m_playerModel = records[selector];
}

// Does nothing for a null object or one without a Model in the graphics family.
void GraphicsEngine::SetModelLights(Engine::Object* object, bool on)
{
    if (!object)
        return;
    if (Model* model = object->GetComponentAs<Model>(GraphicsFamily))
        model->m_lightsOn = on;
}
