#include "RendererFixture.h"

#include "Graphics/LightManager.h"

#include "support/RecordingAsserts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace RendererTest;
using nlohmann::json;
namespace fs = std::filesystem;

namespace
{
    json BoxRecord(const char* file = "box.bin") { return json{{"name", "crate"}, {"models", json::array({json{{"file", file}}})}}; }

    // The renderer's frame hooks as they were, put back whatever happens in the test.
    struct HooksRestored
    {
        GraphicsEngine::Hooks hooks = GraphicsEngine::FrameHooks();
        ~HooksRestored() { GraphicsEngine::FrameHooks() = hooks; }
    };
}

TEST_F(RendererFixture, EffectHasEveryTechniqueOfTheFrame)
{
    ID3DXEffect* fx = m_renderer->GetEffect();
    ASSERT_NE(fx, nullptr) << "default.fx did not compile";
    for (const char* technique : {"Static", "Animated", "DeferredAmbient", "DeferredPoint", "DeferredPointFront",
                                  "BrightProcess", "DownSamplePass", "HorizBlur", "VertBlur", "GaussianBlur", "GreyDS",
                                  "DownSampleForLS", "FinalPass", "PostProcess"})
        EXPECT_EQ(fx->SetTechnique(technique), D3D_OK) << technique;
    EXPECT_LT(fx->SetTechnique("NoSuchPass"), 0);
}

TEST_F(RendererFixture, RenderTargetsFollowTheBackBuffer)
{
    EXPECT_EQ(m_renderer->GetWindowWidth(), 160.0f);
    EXPECT_EQ(m_renderer->GetWindowHeight(), 120.0f); // 4:3 but not above 800 x 600
    for (int i = 0, side = 1; i < 6; ++i, side *= 3)
    {
        D3DSURFACE_DESC desc;
        ASSERT_NE(m_renderer->LuminanceTexture(i), nullptr);
        m_renderer->LuminanceTexture(i)->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, UINT(side));
    }
}

TEST_F(RendererFixture, DrawsAModelOverTheSky)
{
    AddModel("Crate", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 2, 2));
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    m_renderer->Update(0.016f);
    const Platform::Pixels pixels = BackBuffer();
    ASSERT_EQ(pixels.width, 160u);
    const float* centre = pixels.At(80, 60);
    const float* corner = pixels.At(2, 2);
    // The crate's texture is brown (170, 120, 60); the sky's top is blue.
    EXPECT_GT(centre[0], 1.5f * centre[2]) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_GT(centre[0], 0.1f);
    EXPECT_GT(corner[2], corner[0]) << corner[0] << " " << corner[1] << " " << corner[2];
}

TEST_F(RendererFixture, BehindAScreenThatCoversTheWindowOnlyTheGuiIsDrawn)
{
    AddModel("Crate", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 2, 2));
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    // The hooks and the GUI's global as they were, whatever happens below.
    const HooksRestored hooks;
    struct NoGui
    {
        ~NoGui() { Engine::g_userInterface = nullptr; }
    } noGui;
    Engine::g_userInterface = m_editor.get(); // any system: the GUI exists
    bool covered = false;
    int guiDraws = 0, particleDraws = 0;
    std::vector<std::string> passes;
    GraphicsEngine::FrameHooks().screenCoversWindow = [&] { return covered; };
    GraphicsEngine::FrameHooks().renderUI = [&] { ++guiDraws; };
    GraphicsEngine::FrameHooks().drawParticles = [&] { ++particleDraws; };
    GraphicsEngine::FrameHooks().passDone = [&](const char* pass) { passes.emplace_back(pass); };

    // Uncovered: the whole frame.
    m_renderer->Update(0.016f);
    const Platform::Pixels drawn = BackBuffer();
    ASSERT_EQ(drawn.width, 160u);
    const float* centre = drawn.At(80, 60);
    const float* corner = drawn.At(2, 2);
    EXPECT_GT(centre[0], 1.5f * centre[2]) << "the brown crate";
    EXPECT_GT(corner[0] + corner[1] + corner[2], 0.3f) << "the sky";
    EXPECT_FALSE(passes.empty());
    EXPECT_EQ(guiDraws, 1);
    EXPECT_EQ(particleDraws, 1);

    // Covered: no pass runs and the back buffer is neither cleared nor drawn; only the GUI is drawn.
    covered = true;
    passes.clear();
    m_renderer->Update(0.016f);
    EXPECT_EQ(passes, std::vector<std::string>{});
    const Platform::Pixels kept = BackBuffer();
    for (const auto& [x, y] : {std::pair{80, 60}, std::pair{2, 2}, std::pair{150, 110}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kept.At(x, y)[c], drawn.At(x, y)[c]) << x << "," << y;
    EXPECT_EQ(guiDraws, 2);
    EXPECT_EQ(particleDraws, 1);
}

// What the end of the frame draws (the particles) depth-tests against the geometry as the frame
// left it: a wall behind the crate shows around it but not over it, one in front covers it. A
// combine or sky that wrote depth would hide the first wall everywhere or show it over the crate.
TEST_F(RendererFixture, OverlaysAfterTheFrameAreHiddenByTheGeometryAndShowOverTheSky)
{
    AddModel("Crate", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 2, 2));
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    const HooksRestored hooks;
    struct Vertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    float wallZ = 0.0f;
    GraphicsEngine::FrameHooks().drawParticles = [&] {
        IDirect3DDevice9* device = m_renderer->GetDevice();
        const D3DCOLOR red = D3DCOLOR_ARGB(255, 255, 0, 0);
        const Vertex wall[4] = {{-50, -50, wallZ, red}, {50, -50, wallZ, red}, {-50, 50, wallZ, red}, {50, 50, wallZ, red}};
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTexture(0, nullptr);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof wall[0]);
    };
    auto isRed = [](const float* p) { return p[0] > 0.9f && p[1] < 0.1f && p[2] < 0.1f; };
    const struct
    {
        const char* where;
        float z;
        bool overCrate;
    } cases[] = {{"behind the crate", -3.0f, false}, {"in front of the crate", 2.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        wallZ = c.z;
        for (int frame = 0; frame < 2; ++frame) // the first frame sets the frame's settings
            m_renderer->Update(0.016f);
        const Platform::Pixels pixels = BackBuffer();
        ASSERT_EQ(pixels.width, 160u);
        EXPECT_EQ(isRed(pixels.At(80, 60)), c.overCrate) << "the crate's middle";
        EXPECT_TRUE(isRed(pixels.At(2, 2))) << "the sky's corner";
    }
}

namespace
{
    // The effect file does not compile: the renderer has no effect.
    class RendererWithoutEffect : public RendererFixture
    {
    protected:
        void BeforeTheRenderer() override
        {
            std::ofstream(m_folder.File("Resources") + "/Shaders/default.fx") << "technique Static { garbage";
        }
    };
}

// Without an effect the frame is the sky over the whole window, then the overlays: no model shows
// and no pixel is left black.
TEST_F(RendererWithoutEffect, TheSkyFillsTheWindowAndTheOverlaysAreDrawn)
{
    ASSERT_EQ(m_renderer->GetEffect(), nullptr);
    const HooksRestored hooks;
    int overlays = 0;
    GraphicsEngine::FrameHooks().drawParticles = [&] { ++overlays; };
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    m_renderer->Update(0.016f);
    const Platform::Pixels sky = BackBuffer();
    ASSERT_EQ(sky.width, 160u);
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 7)
            ASSERT_GT(sky.At(x, y)[0] + sky.At(x, y)[1] + sky.At(x, y)[2], 0.1f) << "black at " << x << "," << y;

    AddModel("Crate", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 2, 2));
    m_renderer->Update(0.016f);
    EXPECT_EQ(BackBuffer().rgba, sky.rgba) << "a model was drawn without an effect";
    EXPECT_EQ(overlays, 2);
}

// Every model's lights are drawn with the same cone: one mesh, kept while any manager holds it,
// and made anew once the last has let go.
TEST_F(RendererFixture, LightManagersShareOneConeUntilTheLastLetsGo)
{
    IDirect3DDevice9* device = m_renderer->GetDevice();
    LightManager* frame = m_renderer->FrameLights();
    ASSERT_NE(frame, nullptr);
    {
        LightManager a(device), b(device);
        ASSERT_NE(a.Volume(), nullptr);
        EXPECT_EQ(a.Volume(), b.Volume());
        EXPECT_EQ(a.Volume(), frame->Volume());
        Light light;
        light.radius = 2;
        a.AddLight(light);
        EXPECT_EQ(a.Lights().front().volume, a.Volume());
        b.ResetMeshes(device); // a sphere of its own
        EXPECT_NE(b.Volume(), a.Volume());
        frame->ReleaseVolume();
        EXPECT_EQ(a.Volume()->DrawSubset(0), D3D_OK) << "the cone outlives the managers that let it go";
    }
    LightManager c(device);
    ASSERT_NE(c.Volume(), nullptr);
    EXPECT_EQ(c.Volume()->DrawSubset(0), D3D_OK);
}

TEST_F(RendererFixture, ModelsOfOneFileShareTheCacheAndLetGoInTurn)
{
    Model* a = AddModel("A", json{{"name", "a"}, {"models", json::array({json{{"file", "Box.FBX"}}})}}, D3DXVECTOR3(0, 0, 0));
    Model* b = AddModel("B", BoxRecord(), D3DXVECTOR3(3, 0, 0));
    ASSERT_EQ(a->m_modelData.size(), 1u);
    ASSERT_EQ(b->m_modelData.size(), 1u);
    const std::string key = a->m_modelData[0]->m_binPath;
    EXPECT_EQ(key, b->m_modelData[0]->m_binPath);
    EXPECT_NE(key.find("\\resources\\models\\box.bin"), std::string::npos) << key;
    EXPECT_EQ(a->m_fileKey, "box.bin");
    EXPECT_NE(a->m_modelData[0]->m_diffusePath.find("box.png"), std::string::npos);
    EXPECT_EQ(a->m_modelData[0]->m_mesh, b->m_modelData[0]->m_mesh);
    EXPECT_EQ(a->m_modelData[0]->m_diffuse, b->m_modelData[0]->m_diffuse);
    EXPECT_EQ(g_modelManager->Count(key), 2);

    a->Shutdown();
    EXPECT_EQ(g_modelManager->Count(key), 1);
    EXPECT_NE(b->m_modelData[0]->m_mesh, nullptr);
    b->Shutdown();
    EXPECT_FALSE(g_modelManager->Holds(key));

    TestSupport::RecordingAsserts asserts;
    g_modelManager->Release(key);
    EXPECT_TRUE(asserts.Saw("FUCK MODELS"));
}

TEST_F(RendererFixture, SkinnedModelsAnimateOnTheirOwnControllers)
{
    const json player{{"name", "player"},
                      {"models", json::array({json{{"file", "neon_idle.bin"}}, json{{"file", "neon_run.bin"}},
                                              json{{"file", "neon_jump.bin"}}, json{{"file", "neon_grind.bin"}},
                                              json{{"file", "neon_fall.bin"}}})}};
    Model* first = AddModel("P1", player, D3DXVECTOR3(0, 0, 0));
    Model* second = AddModel("P2", player, D3DXVECTOR3(2, 0, 0));
    ASSERT_EQ(first->m_modelData.size(), 5u);
    ModelData& a = *first->m_modelData[1];
    ModelData& b = *second->m_modelData[1];
    ASSERT_NE(a.m_controller, nullptr);
    ASSERT_NE(b.m_controller, nullptr);
    EXPECT_NE(a.m_controller.get(), b.m_controller.get());
    EXPECT_EQ(a.m_controller->GetSkeleton(), b.m_controller->GetSkeleton());
    EXPECT_EQ(a.m_animated, 1);
    EXPECT_FLOAT_EQ(a.m_controller->m_time, 0.53f); // "neon": the clip's start offset
    first->m_currentData = 1;
    first->Animate(0.1f);
    EXPECT_FLOAT_EQ(a.m_controller->m_time, 0.63f);
    EXPECT_FLOAT_EQ(b.m_controller->m_time, 0.53f);
    first->Reset();
    EXPECT_EQ(a.m_controller->m_time, 0.0f);
}

TEST_F(RendererFixture, RecordsWhoseFilesFailAreDroppedAndMalformedOnesSaySo)
{
    // A model file that breaks the format, beside a texture of its name.
    const fs::path root = m_folder.Path();
    const fs::path models = root / "Resources" / "Models";
    {
        std::ofstream bad(models / "broken.bin", std::ios::binary);
        const char bytes[] = {'2', 'm', 'v', 'c', 4, 0, 0, 0, 'h', 's', 'e', 'm', 8, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
        bad.write(bytes, sizeof bytes);
    }
    fs::copy_file(root / "Resources" / "Textures" / "box.png", root / "Resources" / "Textures" / "broken.png");
    testing::internal::CaptureStderr();
    Model* model = AddModel("M", json{{"name", "m"},
                                      {"models", json::array({json{{"file", "missing.bin"}}, json{{"file", "broken.bin"}},
                                                              json{{"file", "box.obj"}}, json{{"file", "box.bin"}}})}},
                            D3DXVECTOR3(0, 0, 0));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(model->m_modelData.size(), 1u);
    EXPECT_NE(model->m_modelData[0]->m_binPath.find("box.bin"), std::string::npos);
    EXPECT_NE(errors.find("broken.bin: 'mesh' chunk has vertex format 9, not 0 to 3; the model is dropped"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("missing.bin"), std::string::npos); // a missing file is dropped silently
}

TEST_F(RendererFixture, ModelRecordReadsLightsAndRefusesANullModel)
{
    const json lit{{"name", "lamp"},
                   {"distanceCull", 1},
                   {"models", json::array({json{{"file", "lamp.bin"}, {"glow", "lamp_glow.png"}}})},
                   {"lights", json::array({json{{"radius", 6}, {"position", {0, 4, 0}}, {"colour", {255, 128, 0}}, {"intensity", 2.0}},
                                           json{{"radius", 3}, {"position", {0, 1, 0}}, {"colour", {1, 1, 1}}, {"intensity", 1.0}, {"type", 2}}})}};
    Model* lamp = AddModel("Lamp", lit, D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(lamp->m_distanceCull, 1);
    EXPECT_EQ(lamp->m_fileKey, "lamp.bin");
    ASSERT_EQ(lamp->m_lights.Lights().size(), 1u); // the type 2 light is read and dropped
    const Light& light = lamp->m_lights.Lights()[0];
    EXPECT_EQ(light.radius, 6);
    EXPECT_NEAR(light.colour.y, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(light.orientation.x, -0.7071068f, 1e-6f); // -pi/2 about x
    ASSERT_EQ(lamp->m_modelData.size(), 1u);
    EXPECT_NE(lamp->m_modelData[0]->m_glow, nullptr);
    EXPECT_TRUE(lamp->m_lightsOn);

    Engine::Object object("Null");
    Model model(&object);
    Builder::RecordWriter writer;
    writer.String("n");
    writer.Int(1);
    writer.Int(0);
    writer.String("");
    writer.Int(0);
    writer.String("animation");
    writer.String("NULL");
    writer.String("NULL");
    auto* data = new unsigned char[writer.Bytes().size()];
    std::copy(writer.Bytes().begin(), writer.Bytes().end(), data);
    ZReader reader(data, int32_t(writer.Bytes().size()));
    try
    {
        model.Deserialize(reader);
        FAIL() << "no exception";
    }
    catch (const Engine::Exception& e)
    {
        EXPECT_EQ(e.m_message, "NULL is not a model file");
        EXPECT_EQ(e.m_line, 135);
    }
}

TEST_F(RendererFixture, RenderListCullsByDistanceAndListsOneComponentPerDistance)
{
    LookAt(D3DXVECTOR3(0, 0, 0), 10); // eye at z = 10 looking down -z; limit 2500 ahead, 1000 behind
    const json culled{{"name", "far"}, {"distanceCull", 1}, {"models", json::array({json{{"file", "box.bin"}}})}};
    Model* near = AddModel("Near", culled, D3DXVECTOR3(0, 0, 5));          // d = 5
    Model* twin = AddModel("Twin", BoxRecord(), D3DXVECTOR3(3, 0, 5));     // same d: not listed
    Model* far = AddModel("Far", culled, D3DXVECTOR3(0, 0, 10 - 2600));    // d = 2600: dropped
    Model* farKept = AddModel("FarKept", BoxRecord(), D3DXVECTOR3(0, 0, 10 - 2700)); // cull 0: kept
    Model* behind = AddModel("Behind", culled, D3DXVECTOR3(0, 0, 10 + 999)); // d = -999: kept
    std::vector<GraphicsComponent*> list;
    m_renderer->BuildRenderList(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], behind);
    EXPECT_EQ(list[1], near);
    EXPECT_EQ(list[2], farKept);
    (void)twin;
    (void)far;

    Engine::Send<Engine::EditorEvent>(true); // editor mode: everything, in container order
    m_renderer->BuildRenderList(list);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], near);
    Engine::Send<Engine::EditorEvent>(false);
}

TEST_F(RendererFixture, PlayerModelSelectorAndModelLights)
{
    struct Case { int32_t selector; int32_t record; } cases[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {-1, 4}};
    for (const Case& c : cases)
    {
        m_renderer->SetPlayerModel(c.selector);
        EXPECT_EQ(m_renderer->GetPlayerModel(), c.record) << c.selector;
    }
    Model* model = AddModel("Lit", BoxRecord(), D3DXVECTOR3(0, 0, 0));
    m_renderer->SetModelLights(model->GetOwner(), false);
    EXPECT_FALSE(model->m_lightsOn);
    Engine::Object bare("Bare");
    m_renderer->SetModelLights(&bare, true); // no graphics component: nothing
    m_renderer->SetModelLights(nullptr, true);
}

TEST_F(RendererFixture, ResizeWaitsForTheNextFrameAndTakesTheLastRequest)
{
    m_renderer->fogStart = 5.0f;
    Engine::Send<Engine::ResizeEvent>(1024u, 768u, true);
    Engine::Send<Engine::ResizeEvent>(1920u, 1080u, false);
    EXPECT_TRUE(m_renderer->IsResetPending());
    EXPECT_EQ(m_fake.resizes, 0);
    EXPECT_EQ(SharedCamera().viewportWidth, 1920.0f);
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    m_renderer->Update(0.0f);
    EXPECT_FALSE(m_renderer->IsResetPending());
    EXPECT_EQ(m_fake.resizes, 1);
    EXPECT_EQ(m_fake.resizedWidth, 1920);
    EXPECT_FALSE(m_fake.fullScreen);
    EXPECT_EQ(m_renderer->GetWindowWidth(), 1280.0f);
    EXPECT_EQ(m_renderer->GetWindowHeight(), 720.0f);
    EXPECT_EQ(m_renderer->GetPresentParameters().BackBufferWidth, 1280u);
    EXPECT_EQ(m_renderer->GetPresentParameters().Windowed, TRUE);
    EXPECT_FALSE(m_renderer->IsFullScreen());
    EXPECT_EQ(m_renderer->fogStart, 10000.0f); // the first frame after a reset sets it again
    // The frame lights' volume became a sphere at the reset.
    ASSERT_NE(m_renderer->FrameLights()->Volume(), nullptr);
    EXPECT_EQ(m_renderer->FrameLights()->Volume()->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
}

namespace
{
    // The pixels whose centres a trail's strip covers, seen through a view and projection, in a
    // back buffer of the given size (row 0 on top).
    std::vector<bool> StripCover(const RibbonEmitter& trail, const D3DXVECTOR3& side, const D3DXMATRIX& viewProj,
                                 UINT width, UINT height)
    {
        RibbonVertex strip[2 * RibbonEmitter::Capacity];
        trail.BuildStrip(strip, side);
        const uint32_t count = 2 * trail.LiveCount();
        std::vector<std::array<float, 2>> screen(count);
        for (uint32_t k = 0; k < count; ++k)
        {
            const D3DXVECTOR3 p(strip[k].x, strip[k].y, strip[k].z);
            D3DXVECTOR4 clip;
            D3DXVec3Transform(&clip, &p, &viewProj);
            screen[k] = {(clip.x / clip.w + 1) * 0.5f * float(width), (1 - clip.y / clip.w) * 0.5f * float(height)};
        }
        std::vector<bool> cover(size_t(width) * height, false);
        for (uint32_t k = 0; k + 2 < count; ++k)
        {
            const auto &a = screen[k], &b = screen[k + 1], &c = screen[k + 2];
            auto edge = [](const std::array<float, 2>& p, const std::array<float, 2>& q, float x, float y) {
                return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
            };
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x)
                {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float e0 = edge(a, b, px, py), e1 = edge(b, c, px, py), e2 = edge(c, a, px, py);
                    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                        cover[size_t(y) * width + x] = true;
                }
        }
        return cover;
    }

    float ColourDistance(const Platform::Pixels& a, const Platform::Pixels& b, UINT x, UINT y)
    {
        const float *p = a.At(x, y), *q = b.At(x, y);
        return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
    }
}

TEST_F(RendererFixture, PlayerLeavesTwoRibbonsAndDrawsItsSelectedRecord)
{
    const json player{{"name", "player"},
                      {"models", json::array({json{{"file", "neon_idle.bin"}}, json{{"file", "neon_run.bin"}}})}};
    Model* model = AddModel("Player", player, D3DXVECTOR3(0, 0, 0));
    Engine::Object* owner = model->GetOwner();
    owner->m_hasInput = true;
    m_renderer->SetPlayerModel(0); // record 1, running
    // Running fast along its facing (the player's right axis, +x), so the trails reach well
    // behind the body.
    LookAt(D3DXVECTOR3(0, 1, 0), 4);
    for (int i = 0; i < 30; ++i)
    {
        owner->m_position.x = 0.5f * float(i);
        m_renderer->Update(0.016f);
    }
    EXPECT_EQ(model->m_currentData, 1);
    ASSERT_GE(m_renderer->Ribbon(0).LiveCount(), 2u);
    ASSERT_GE(m_renderer->Ribbon(1).LiveCount(), 2u);
    // Trail 0 follows the right foot, trail 1 the left: the newest point is the foot's place.
    const Skeleton* skeleton = model->m_modelData[1]->m_controller->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    for (const auto& [i, foot] : {std::pair{0, skeleton->m_rightFoot}, std::pair{1, skeleton->m_leftFoot}})
    {
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &foot, &model->m_lastRotation);
        placed += owner->m_position;
        const RibbonEmitter& trail = m_renderer->Ribbon(i);
        const D3DXVECTOR3 newest = trail.m_ring[(trail.m_head - 1) % trail.m_capacity];
        const D3DXVECTOR3 gap = newest - placed;
        EXPECT_LT(D3DXVec3Length(&gap), 1e-3f) << "trail " << i;
    }

    // Still frames (dt 0: the pose holds) from one camera above and beside the trails, with
    // both, either and neither trail; an emptied trail gets one point back in the frame, too few
    // to draw.
    const RibbonEmitter kept[2] = {m_renderer->Ribbon(0), m_renderer->Ribbon(1)};
    D3DXVECTOR3 middle(0, 0, 0);
    for (const RibbonEmitter& trail : kept)
        for (uint32_t k = trail.m_tail; k < trail.m_head; ++k)
            middle += trail.m_ring[k % trail.m_capacity] * (0.5f / float(trail.LiveCount()));
    LookAt(middle, 5);
    Camera* camera = m_cameras->GetDefaultCamera();
    camera->m_pitch = 0.9f;
    m_cameras->Update(0);
    auto frame = [&](bool right, bool left) {
        for (int i = 0; i < 2; ++i)
            m_renderer->Ribbon(i) = kept[i];
        if (!right)
            m_renderer->Ribbon(0).m_head = m_renderer->Ribbon(0).m_tail;
        if (!left)
            m_renderer->Ribbon(1).m_head = m_renderer->Ribbon(1).m_tail;
        m_renderer->Update(0.0f);
        return BackBuffer();
    };
    const Platform::Pixels both = frame(true, true), neither = frame(false, false);
    const Platform::Pixels without[2] = {frame(false, true), frame(true, false)};
    ASSERT_EQ(both.width, 160u);

    // Where each strip lies on screen, by the trail's own points and the frame's side vector
    // (up x the player's right axis); pixels both strips cover belong to neither.
    const D3DXMATRIX viewProj = camera->m_view * camera->GetProjection();
    const D3DXVECTOR3 side(owner->m_right.z, 0, -owner->m_right.x);
    const std::vector<bool> cover[2] = {StripCover(kept[0], side, viewProj, both.width, both.height),
                                        StripCover(kept[1], side, viewProj, both.width, both.height)};
    // The share of a trail's own pixels that differ between two frames by a clear step (the glow
    // around a trail is fainter).
    auto changedShare = [&](int trail, const Platform::Pixels& a, const Platform::Pixels& b) {
        int own = 0, changed = 0;
        for (UINT y = 0; y < both.height; ++y)
            for (UINT x = 0; x < both.width; ++x)
            {
                const size_t at = size_t(y) * both.width + x;
                if (!cover[trail][at] || cover[1 - trail][at])
                    continue;
                ++own;
                changed += ColourDistance(a, b, x, y) > 0.3f;
            }
        EXPECT_GT(own, 100) << "the camera does not see trail " << trail << " apart from the other";
        return own ? float(changed) / float(own) : 0.0f;
    };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "right foot's trail" : "left foot's trail");
        EXPECT_GT(changedShare(i, both, neither), 0.6f) << "the trail is not drawn where its points lie";
        EXPECT_LT(changedShare(i, without[i], neither), 0.05f) << "emptied, the trail still shows";
        EXPECT_LT(changedShare(1 - i, without[i], both), 0.05f) << "emptying one trail changed the other";
    }
}

TEST_F(RendererFixture, AComponentWithoutModelDataOrWithABadIndexDrawsNothing)
{
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    m_renderer->Update(0.016f); // the first frame after start-up sets the frame's settings
    m_renderer->Update(0.016f);
    const Platform::Pixels sky = BackBuffer();
    ASSERT_EQ(sky.width, 160u);

    Model* model = AddModel("Empty", BoxRecord(), D3DXVECTOR3(0, 0, 0));
    model->m_currentData = 7;
    m_renderer->Update(0.016f);
    EXPECT_EQ(BackBuffer().rgba, sky.rgba) << "a record index past the records drew something";
    model->Shutdown();
    model->m_modelData.clear();
    m_renderer->Update(0.016f);
    EXPECT_EQ(BackBuffer().rgba, sky.rgba) << "a model without data drew something";
}

namespace
{
    // A wall of boxes facing the camera with one white light in front of its centre.
    json LitWall(int radius, float inFront)
    {
        return json{{"name", "wall"},
                    {"models", json::array({json{{"file", "box.bin"}}})},
                    {"lights", json::array({json{{"radius", radius}, {"position", {0, 0, inFront}},
                                                 {"colour", {255, 255, 255}}, {"intensity", 1.0}}})}};
    }

    float Sum(const float* rgba) { return rgba[0] + rgba[1] + rgba[2]; }
}

// The light accumulation along the wall's middle row, lit against unlit: the light adds to the
// wall in front of it and fades to nothing before its volume's faces, with no step where it ends.
// Seen from outside the volume, and from inside it (the camera within the light's reach).
TEST_F(RendererFixture, APointLightBrightensWhatItReachesAndFadesOutWithoutAStep)
{
    struct Case
    {
        const char* where;
        int radius;
        float inFront;
    } cases[] = {{"camera outside the volume", 2, 1.0f}, {"camera inside the volume", 12, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        Model* wall = AddModel(std::string("Wall") + c.where, LitWall(c.radius, c.inFront), D3DXVECTOR3(0, 0, 0),
                               D3DXVECTOR3(40, 40, 0.1f));
        LookAt(D3DXVECTOR3(0, 0, 0), 6);
        m_renderer->Update(0.016f);
        const Platform::Pixels lit = TexturePixels(m_renderer->LightAccumulation());
        m_renderer->SetModelLights(wall->GetOwner(), false);
        m_renderer->Update(0.016f);
        const Platform::Pixels unlit = TexturePixels(m_renderer->LightAccumulation());
        ASSERT_EQ(lit.width, 160u);
        ASSERT_EQ(unlit.width, 160u);

        const auto added = [&](UINT x, UINT y) { return Sum(lit.At(x, y)) - Sum(unlit.At(x, y)); };
        float peak = 0.0f;
        for (UINT y = 0; y < lit.height; ++y)
            for (UINT x = 0; x < lit.width; ++x)
                peak = std::max(peak, added(x, y));
        EXPECT_GT(added(80, 60), 0.05f) << "the light does not reach the wall in front of it";
        // Where the light ends, it has faded: a pixel beside one it does not reach gets next to
        // nothing, not a share of the light cut off by a face of the volume.
        float edge = 0.0f;
        for (UINT y = 1; y < lit.height; ++y)
            for (UINT x = 1; x < lit.width; ++x)
                for (const float beside : {added(x - 1, y), added(x, y - 1)})
                    if (std::min(beside, added(x, y)) < 1e-3f)
                        edge = std::max(edge, std::max(beside, added(x, y)));
        EXPECT_LT(edge, 0.03f * peak) << "the light stops at a step";
        if (c.radius == 2)
        {
            EXPECT_LT(std::fabs(added(5, 60)), 1e-3f) << "light beyond the volume";
        }
        m_renderer->RemoveComponent(wall); // the next case draws its own wall
    }
}

namespace
{
    float Luma(const float* rgba) { return 0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2]; }
}

// Bloom at the shipped settings against the same frame without it (no blurred highlights added):
// a glowing lamp lights up the pixels around it, while a frame with nothing bright is left as it was.
TEST_F(RendererFixture, BloomBrightensAroundABrightLampAndLeavesADarkFrameDark)
{
    const auto withAndWithout = [&] {
        const float shipped = m_renderer->fGaussianScalar;
        m_renderer->Update(0.016f);
        const Platform::Pixels with = BackBuffer();
        m_renderer->fGaussianScalar = 0.0f;
        m_renderer->Update(0.016f);
        const Platform::Pixels without = BackBuffer();
        m_renderer->fGaussianScalar = shipped;
        return std::pair{with, without};
    };

    Model* box = AddModel("Dark", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(4, 4, 4));
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    {
        const auto [with, without] = withAndWithout();
        ASSERT_EQ(with.width, 160u);
        float most = 0.0f;
        for (std::size_t i = 0; i < with.rgba.size(); ++i)
            most = std::max(most, std::fabs(with.rgba[i] - without.rgba[i]));
        EXPECT_LE(most, 1.5f / 255.0f) << "bloom changed a frame with nothing bright in it";
    }
    m_renderer->RemoveComponent(box);

    // The lamp's head glows (its glow map, at the lamp's bloom factor) against the dark box behind.
    const json lamp{{"name", "lamp"}, {"models", json::array({json{{"file", "lamp.bin"}, {"glow", "lamp_glow.png"}}})}};
    AddModel("Wall", BoxRecord(), D3DXVECTOR3(0, 0, -3), D3DXVECTOR3(40, 40, 1));
    AddModel("Lamp", lamp, D3DXVECTOR3(0, -4.1f, 0));
    LookAt(D3DXVECTOR3(0, 0, 0), 3);
    const auto [with, without] = withAndWithout();
    ASSERT_EQ(with.width, 160u);
    // The glow shows (a few steps of 1/255 would not) and spreads above and below the head.
    float brightest = 0.0f;
    for (UINT y = 0; y < with.height; ++y)
        for (UINT x = 0; x < with.width; ++x)
            brightest = std::max(brightest, Luma(with.At(x, y)) - Luma(without.At(x, y)));
    EXPECT_GT(brightest, 24.0f / 255.0f) << "no visible glow";
    EXPECT_GT(Luma(with.At(80, 25)) + Luma(with.At(80, 95)), Luma(without.At(80, 25)) + Luma(without.At(80, 95)) + 16.0f / 255.0f)
        << "the glow does not reach past the lamp";
}

// The blurred highlights are the nine-tap Gaussian of the down-sampled ones across, then down
// (edges repeated), as the tuned weights give it: worked out here from the eighth-size target the
// blur reads, for a frame with a glowing lamp in it.
TEST_F(RendererFixture, TheBlurIsTheNineTapGaussianAcrossAndDown)
{
    const json lamp{{"name", "lamp"}, {"models", json::array({json{{"file", "lamp.bin"}, {"glow", "lamp_glow.png"}}})}};
    AddModel("Wall", BoxRecord(), D3DXVECTOR3(0, 0, -3), D3DXVECTOR3(40, 40, 1));
    AddModel("Lamp", lamp, D3DXVECTOR3(0, -4.1f, 0));
    LookAt(D3DXVECTOR3(0, 0, 0), 3);
    m_renderer->Update(0.016f);
    const Platform::Pixels source = TexturePixels(m_renderer->BloomHighlights());
    const Platform::Pixels blurred = TexturePixels(m_renderer->BlurredHighlights());
    ASSERT_EQ(source.width, 20u);
    ASSERT_EQ(source.height, 15u);
    ASSERT_EQ(blurred.width, source.width);
    ASSERT_EQ(blurred.height, source.height);
    float weights[9];
    GraphicsEngine::GaussianWeights(m_renderer->gaussianAmplitude, m_renderer->gaussianDeviation, weights);
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, int(source.width) - 1);
        y = std::clamp(y, 0, int(source.height) - 1);
        return source.At(UINT(x), UINT(y))[c];
    };
    float brightest = 0.0f, worst = 0.0f;
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x)
            for (int c = 0; c < 3; ++c)
            {
                float expected = 0.0f;
                for (int j = 0; j < 9; ++j)
                    for (int i = 0; i < 9; ++i)
                        expected += weights[i] * weights[j] * at(x + i - 4, y + j - 4, c);
                brightest = std::max(brightest, source.At(UINT(x), UINT(y))[c]);
                worst = std::max(worst, std::fabs(blurred.At(UINT(x), UINT(y))[c] - std::min(expected, 1.0f)));
            }
    EXPECT_GT(brightest, 0.1f) << "nothing bright to blur";
    EXPECT_LT(worst, 1.5f / 255.0f);
}

// The end of the luminance chain, the 1 x 1 target, holds the average luminance of the lit scene
// (clamped to 0..1 as the chain keeps it): for lit boxes, and for a wall under a strong light, lit
// past 1, where the chain's clamp differs most from clamping every pixel.
TEST_F(RendererFixture, TheLuminanceChainEndsInTheFramesAverage)
{
    const json block{{"name", "block"}, {"models", json::array({json{{"file", "building.bin"}}})}};
    const json lamp{{"name", "lamp"}, {"models", json::array({json{{"file", "lamp.bin"}, {"glow", "lamp_glow.png"}}})}};
    struct Case
    {
        const char* scene;
        bool overOne; // some pixels of the light accumulation are brighter than 1
    } cases[] = {{"lit boxes", false}, {"a wall lit past 1", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        std::vector<Model*> models;
        if (!c.overOne)
        {
            models.push_back(AddModel("Crate", BoxRecord(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 2, 2)));
            models.push_back(AddModel("Block", block, D3DXVECTOR3(2, 1, -1), D3DXVECTOR3(2, 3, 2)));
            LookAt(D3DXVECTOR3(0.5f, 0, 0), 5);
        }
        else
        {
            json wall = LitWall(3, 1.0f);
            wall["lights"][0]["intensity"] = 4.0;
            models.push_back(AddModel("Wall", wall, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(40, 40, 0.1f)));
            models.push_back(AddModel("Lamp", lamp, D3DXVECTOR3(2, -4.1f, 1)));
            LookAt(D3DXVECTOR3(0, 0, 0), 6);
        }
        m_renderer->Update(0.016f);
        const Platform::Pixels lit = TexturePixels(m_renderer->LightAccumulation());
        const Platform::Pixels average = TexturePixels(m_renderer->LuminanceTexture(0));
        ASSERT_GT(lit.width, 0u);
        ASSERT_EQ(average.width, 1u);
        double sum = 0.0;
        float brightest = 0.0f;
        for (UINT y = 0; y < lit.height; ++y)
            for (UINT x = 0; x < lit.width; ++x)
            {
                sum += std::clamp(Luma(lit.At(x, y)), 0.0f, 1.0f);
                brightest = std::max(brightest, Luma(lit.At(x, y)));
            }
        const double expected = sum / double(lit.width * lit.height);
        EXPECT_GT(expected, 0.05);
        EXPECT_EQ(brightest > 1.0f, c.overOne) << brightest;
        EXPECT_NEAR(average.At(0, 0)[0], expected, 0.02);
        for (Model* model : models)
            m_renderer->RemoveComponent(model);
    }
}

// Two models of different files in one frame: each is drawn with its own texture, however the
// diffuse binding marks of their files fall.
TEST_F(RendererFixture, TwoModelsWithDifferentTexturesEachShowTheirOwn)
{
    AddModel("Crate", BoxRecord(), D3DXVECTOR3(-1.2f, 0, 0), D3DXVECTOR3(2, 2, 2));
    AddModel("Block", json{{"name", "block"}, {"models", json::array({json{{"file", "building.bin"}}})}},
             D3DXVECTOR3(1.2f, 0, 0.5f), D3DXVECTOR3(2, 2, 2)); // nearer: one model per distance is listed
    AddModel("Crate2", BoxRecord(), D3DXVECTOR3(-1.2f, 2.5f, -4), D3DXVECTOR3(2, 2, 2));
    LookAt(D3DXVECTOR3(0, 0, 0), 5);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_renderer->Update(0.016f);
        const Platform::Pixels pixels = TexturePixels(m_renderer->LightAccumulation());
        ASSERT_EQ(pixels.width, 160u);
        const auto mean = [&](UINT left) {
            std::array<float, 3> sum{};
            for (UINT y = 50; y < 70; ++y)
                for (UINT x = left; x < left + 20; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += pixels.At(x, y)[c] / 400.0f;
            return sum;
        };
        const std::array<float, 3> crate = mean(38);  // brown (170, 120, 60)
        const std::array<float, 3> block = mean(102); // grey-blue (150, 150, 165) with dark windows
        EXPECT_GT(crate[0], 1.5f * crate[2]) << "frame " << frame << ": the crate is not brown";
        EXPECT_GT(block[2], 0.9f * block[0]) << "frame " << frame << ": the block shows the crate's texture";
        EXPECT_GT(block[2], 1.2f * crate[2]) << "frame " << frame;
    }
}
