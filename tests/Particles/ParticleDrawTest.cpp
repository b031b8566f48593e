// The particles drawn for real through the Direct3D stand-in (Xvfb, Mesa) and read back.

#include "ParticleFixtures.h"

#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include "Platform/Direct3D/Direct3DFixture.h"
#include "Platform/GLResources.h"

#include <filesystem>

using namespace ParticleTest;
using namespace Particles;

namespace
{
    // A manager drawing on a real device, the camera at the origin looking along +z, with the
    // view and projection the renderer would have set.
    class ParticleDraw : public TestSupport::DeviceFixture
    {
    protected:
        // The base class makes the device, so it runs first, and the device source is set before
        // the manager initializes because the manager creates its buffers then. The presets must
        // be loaded before a test makes a system by name.
        void SetUp() override
        {
            TestSupport::DeviceFixture::SetUp();
            ASSERT_NE(device, nullptr);
            SetDeviceSource([this] { return device; });

            // One motionless particle with a long life and a fixed size, so it looks the same in
            // every frame that a test reads.
            PresetValues red;
            red.maxParticles = 1;
            red.emissionMin = red.emissionMax = 1;
            red.lifeMin = red.lifeMax = 1000;
            red.speedMin = red.speedMax = 0;
            red.startSizeMin = red.startSizeMax = red.endSizeMin = red.endSizeMax = 20;
            // Element 0 of a colour is alpha, followed by red, green and blue, each from 0 to 255.
            red.startMin[0] = red.startMax[0] = red.endMin[0] = red.endMax[0] = 255;
            for (float* c : {red.startMin, red.startMax, red.endMin, red.endMax})
            {
                c[1] = 255;
                c[2] = 0;
                c[3] = 0;
            }
            // Starts from red's alpha and zero green, so only the red and blue elements have to be
            // swapped.
            PresetValues blue = red;
            for (float* c : {blue.startMin, blue.startMax, blue.endMin, blue.endMax})
            {
                c[1] = 0;
                c[3] = 255;
            }
            // Emits as many particles as a preset may have in a single update, which is what fills
            // the vertex buffer.
            PresetValues lots = red;
            lots.maxParticles = MaxPresetParticles;
            lots.emissionMin = lots.emissionMax = MaxPresetParticles;
            PresetValues white = red;
            white.startSizeMin = white.startSizeMax = white.endSizeMin = white.endSizeMax = 8;
            PresetValues fast = red; // sparks flying up fast enough to draw visible lines
            fast.maxParticles = 500;
            fast.emissionMin = fast.emissionMax = 50;
            fast.lifeMin = fast.lifeMax = 3;
            fast.speedMin = fast.speedMax = 300;
            fast.pitchMin = -0.2f;
            fast.pitchMax = 0.2f;
            for (float* c : {fast.startMin, fast.startMax, fast.endMin, fast.endMax})
            {
                c[1] = 255;
                c[2] = 136;
                c[3] = 0;
            }
            // The picture goes where the game looks for its textures, before anything asks for it.
            presets.Folder().Write("Resources/Textures/musicparticle.png", PlainWhitePng());
            presets.Load({{"red.txt", red}, {"blue.txt", blue}, {"lots.txt", lots}, {"white.txt", white}, {"fast.txt", fast}});

            cameraMan.Initialize();
            Engine::g_cameraMan = &cameraMan;
            // The camera decides which systems count as hidden, while the device's matrices below
            // decide where the pixels land. The two are set separately and must look the same way,
            // or a system in view would not be drawn.
            Camera& camera = *cameraMan.GetActiveCamera();
            camera.m_mode = Camera::FreeMode;
            camera.m_yaw = D3DX_PI;
            camera.UpdateView();

            D3DXMATRIX view, projection;
            const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
            D3DXMatrixLookAtRH(&view, &eye, &at, &up);
            // At 100 ahead the view reaches 100 x tan(22.5 degrees) = 41.4 up and down, so a
            // system at height 25 lies about six tenths of the way to the top edge.
            D3DXMatrixPerspectiveFovRH(&projection, D3DX_PI / 4, float(kWidth) / float(kHeight), 0.1f, 25000.0f);
            device->SetTransform(D3DTS_VIEW, &view);
            device->SetTransform(D3DTS_PROJECTION, &projection);
            // With culling off, a quad shows whichever way its corners wind.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

            manager = std::make_unique<ParticleManager>();
            Engine::g_particleManager = manager.get();
            manager->Initialize();
            ASSERT_TRUE(manager->IsReady());
        }

        void TearDown() override
        {
            // TearDown runs even when SetUp stopped at a failed check, and then there may be no
            // manager. The shutdown has to come before the base class lets go of the device.
            if (manager)
                manager->Shutdown(); // releases everything it made on the device
            manager.reset();
            Engine::g_particleManager = nullptr;
            Engine::g_cameraMan = nullptr;
            cameraMan.Shutdown();
            Engine::EventManager::Destroy();
            SetDeviceSource({});
            TestSupport::DeviceFixture::TearDown();
        }

        // One frame as the engine runs it: the manager's update, then the renderer's end of frame.
        Platform::Pixels Frame()
        {
            // A particle emitted by this update is first drawn in the next frame, so tests run two
            // frames before they look for it.
            manager->Update(1.0f / 60.0f);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
            manager->Draw();
            return Read(backBuffer);
        }

        // Returns the pointer with its own type so a test can look into the system. The manager
        // deletes the system, so the caller must not.
        template <class T>
        T* Add(T* system)
        {
            manager->AddSystem(system);
            return system;
        }

        static std::string PlainWhitePng()
        {
            const char* root = std::getenv("THISTLEWICK_SOURCE_DIR");
            // Opened as binary so that no byte of the picture is changed on the way. Without the
            // variable the path starts at the current folder.
            std::ifstream in(std::string(root ? root : ".") + "/content/Particles/musicparticle.png", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }

        SharedReset shared;
        TestSupport::RecordingAsserts asserts;
        PresetFolder presets;
        CameraMan cameraMan;
        std::unique_ptr<ParticleManager> manager;
    };

    // Pixels read back as red, green and blue from 0 to 1, unlike the presets, where alpha comes
    // first. The margins of 0.1 allow for rounding and blending.
    bool IsRed(const float* p) { return p[0] > 0.9f && p[1] < 0.1f && p[2] < 0.1f; }
    bool IsBlue(const float* p) { return p[2] > 0.9f && p[0] < 0.1f && p[1] < 0.1f; }
    bool IsBlack(const float* p) { return p[0] < 0.05f && p[1] < 0.05f && p[2] < 0.05f; }
}

TEST_P(ParticleDraw, QuadsAppearWhereTheyAreAndTwoSystemsShareTheBatch)
{
    // 100 ahead: the red quad left of the centre, the blue right (+x is to the left looking along +z).
    QuadParticleSystem* red = Add(new QuadParticleSystem(D3DXVECTOR3(25, 0, 100), 0, "red"));
    Add(new QuadParticleSystem(D3DXVECTOR3(-25, 0, 100), 0, "blue"));
    Frame(); // emitted (not drawn yet)
    const Platform::Pixels p = Frame();
    EXPECT_TRUE(IsRed(p.At(kWidth / 2 - 12, kHeight / 2))) << p.At(kWidth / 2 - 12, kHeight / 2)[0];
    EXPECT_TRUE(IsBlue(p.At(kWidth / 2 + 12, kHeight / 2)));
    EXPECT_TRUE(IsBlack(p.At(kWidth / 2, 2)));
    EXPECT_EQ(red->m_liveCount, 1);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_P(ParticleDraw, AFrameMovesOnlyTheVerticesItWroteIntoTheBuffer)
{
    // The cast reaches the class behind the Direct3D interface, which counts the bytes it uploads.
    auto* vertices = dynamic_cast<Platform::GL::VertexBuffer*>(GetDrawBuffer().v_buffer);
    ASSERT_NE(vertices, nullptr);
    Add(new QuadParticleSystem(D3DXVECTOR3(25, 0, 100), 0, "red"));
    Add(new QuadParticleSystem(D3DXVECTOR3(-25, 0, 100), 0, "blue"));
    Add(new SpriteParticleSystem(D3DXVECTOR3(0, 25, 100), 0, "white"));
    Frame(); // emitted (not drawn yet)
    // Taken after the emitting frame, so the difference covers exactly one frame of drawing.
    const std::uint64_t before = vertices->Store().BytesUploaded();
    const Platform::Pixels p = Frame();
    // Two quads of 64 bytes in one batch, one sprite of 144 in another: not the buffer's 6 MiB twice.
    EXPECT_EQ(vertices->Store().BytesUploaded() - before, 2u * 64u + 144u);
    EXPECT_TRUE(IsRed(p.At(kWidth / 2 - 12, kHeight / 2)));
    EXPECT_TRUE(IsBlue(p.At(kWidth / 2 + 12, kHeight / 2)));
}

TEST_P(ParticleDraw, AHiddenSystemIsNeitherSimulatedNorDrawnAndComesBackAsItWas)
{
    QuadParticleSystem* s = Add(new QuadParticleSystem(D3DXVECTOR3(0, 0, 100), 0, "red"));
    Frame();
    Frame();
    ASSERT_EQ(s->m_liveCount, 1);
    // Read after the system has been drawn once, so the countdown is already under way.
    const int life = s->GetParticles()[0].life;
    s->m_position = D3DXVECTOR3(0, 0, -3000); // behind and far: hidden
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(IsBlack(Frame().At(kWidth / 2, kHeight / 2)));
    EXPECT_EQ(s->GetParticles()[0].life, life) << "frozen while hidden";
    s->m_position = D3DXVECTOR3(0, 0, 100);
    const Platform::Pixels p = Frame();
    EXPECT_TRUE(IsRed(p.At(kWidth / 2, kHeight / 2))) << "it comes back where it was";
    // The five hidden frames took nothing off the life, and the one visible frame took 1.
    EXPECT_EQ(s->GetParticles()[0].life, life - 1);
}

TEST_P(ParticleDraw, PointSparksDrawLinesAndSpritesTheirPicture)
{
    D3DXVECTOR3 up(0, 1, 0);
    Add(new PointParticleSystem(D3DXVECTOR3(0, -30, 100), up, Looping, 0, "fast"));
    Add(new SpriteParticleSystem(D3DXVECTOR3(0, 25, 100), 0, "white"));
    ASSERT_NE(SpriteParticleSystem::GetTexture(), nullptr) << "the sprites' picture loads from the textures folder";
    // Capture starts after the systems are made, so it holds only what drawing prints.
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    const Platform::Pixels p = Frame();
    // The shared index buffer indexes further than a sprite layout fills: no fault, no complaint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int orange = 0, white = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
        {
            const float* c = p.At(x, y);
            // Rows count downwards, so a large y is the lower half, where the sparks start 30
            // below the centre. The rows around the centre are skipped to keep the two pictures
            // apart.
            if (y > kHeight / 2 + 2)
                orange += (c[0] > 0.5f && c[1] > 0.2f && c[2] < 0.2f) ? 1 : 0;
            if (y < kHeight / 2 - 4)
                white += (c[0] > 0.7f && c[1] > 0.7f && c[2] > 0.7f) ? 1 : 0;
        }
    // A few pixels are enough: the lines are thin and their places random, so an exact count would
    // not hold.
    EXPECT_GT(orange, 3) << "the sparks' lines show below the centre";
    EXPECT_GT(white, 3) << "the note shows above the centre";
    EXPECT_TRUE(IsBlack(p.At(2, kHeight - 2)));
}

TEST_P(ParticleDraw, TheFrameStatesAreGivenBack)
{
    // A sprite and a quad together run both kinds of batch, textured picture included.
    Add(new SpriteParticleSystem(D3DXVECTOR3(0, 0, 100), 0, "white"));
    Add(new QuadParticleSystem(D3DXVECTOR3(0, 0, 100), 0, "red"));
    // The frame's states, each one the particles change while they draw.
    const std::pair<D3DRENDERSTATETYPE, DWORD> frameStates[] = {
        {D3DRS_ZENABLE, D3DZB_FALSE},   {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHAREF, 77},        {D3DRS_ALPHAFUNC, D3DCMP_LESS},
    };
    // The values are given before the frames and compared after them, so putting back fixed
    // defaults would not pass: the alpha reference is 77 where Direct3D starts at 0, and the alpha
    // test is LESS where it starts at ALWAYS.
    for (const auto& [state, value] : frameStates)
        device->SetRenderState(state, value);
    Frame();
    Frame();
    for (const auto& [state, value] : frameStates)
    {
        DWORD v = 0;
        device->GetRenderState(state, &v);
        EXPECT_EQ(v, value) << "render state " << state;
    }
    // The sprites bind a picture to stage 0, and a later draw would pick it up if it stayed there.
    IDirect3DBaseTexture9* texture = nullptr;
    device->GetTexture(0, &texture);
    EXPECT_EQ(texture, nullptr);
}

TEST_P(ParticleDraw, TheIndexBufferHoldsTheQuadPatternToItsLastQuad)
{
    void* data = nullptr;
    // An offset and size of 0 lock the whole buffer, so the last quad can be read as well as the
    // first.
    ASSERT_EQ(GetDrawBuffer().i_buffer->Lock(0, 0, &data, 0), D3D_OK);
    const auto* index = static_cast<const uint32_t*>(data);
    // Four corners make two triangles, 0-1-2 and 1-3-2, which share the edge from 1 to 2.
    EXPECT_EQ((std::vector<uint32_t>(index, index + 6)), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    const uint32_t* last = index + (QuadCapacity - 1) * 6;
    // The last quad starts at corner 4 x (98,304 - 1) = 393,212. Numbers this large need 32-bit
    // indices, as 16 bits end at 65,535.
    EXPECT_EQ((std::vector<uint32_t>(last, last + 6)), (std::vector<uint32_t>{393212, 393213, 393214, 393213, 393215, 393214}));
    GetDrawBuffer().i_buffer->Unlock();
}

TEST_P(ParticleDraw, AFullVertexBufferFlushesOnceAndGoesOn)
{
    // 196,608 lines fill the buffer exactly; the 196,609th flushes it once.
    D3DXVECTOR3 up(0, 0, 1);
    // Each line takes two vertices, so 196,608 lines use 393,216, the same number as 98,304 quads
    // of four.
    PointParticleSystem* lots = Add(new PointParticleSystem(D3DXVECTOR3(0, 0, 100), up, 0, 0, "lots"));
    Frame();
    // The first frame only emits; this one draws and fills the buffer to its last vertex.
    Frame();
    ASSERT_EQ(lots->m_liveCount, MaxPresetParticles);
    EXPECT_TRUE(asserts.Reports().empty()) << "exactly full is not a flush";

    Add(new PointParticleSystem(D3DXVECTOR3(0, 0, 100), up, 0, 0, "red"));
    // The new system's particle is emitted here and drawn in the next frame, so only that frame
    // goes past the end, and the report below comes exactly once.
    Frame();
    Frame();
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_NE(asserts.Reports()[0].text.find("haven't done this yet"), std::string::npos);
}

// Tests written with TEST_P run only when given values; the single value here runs each of them
// once.
INSTANTIATE_TEST_SUITE_P(Device, ParticleDraw, ::testing::Values(false), TestSupport::ClipModeName);
