/*
 * Builds the game content into a temporary folder, starts video and brings up the camera system,
 * editor slot and renderer for a test, publishing each of the three through its Engine global.
 * Tests add models with AddModel, which turns JSON fields into record bytes and reads them back
 * through Deserialize, then aim the camera with LookAt. BackBuffer and TexturePixels copy the
 * results out as pixels for comparison. TearDown takes things down in roughly the reverse order,
 * models first, because they are registered with the renderer.
 */
#pragma once
// A renderer on a hidden window, with the game's own models, textures, skybox and effect built
// into a temporary program folder, the camera system and the editor slot beside it.

#include "Graphics/CameraMan.h"
#include "Graphics/Editor.h"
#include "Graphics/Graphics.h"
#include "Graphics/GraphicsWindow.h"
#include "Graphics/Model.h"
#include "Graphics/ModelManager.h"

#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"

#include "Platform/D3DX.h"
#include "Platform/Direct3DReadback.h"
#include "Platform/Desktop.h"
#include "Platform/NativeWindow.h"

#include "builder/GraphicsContent.h"
#include "builder/RecordRegistry.h"
#include "records/Records.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace RendererTest
{
    // Resize only records the request: width and height keep their values, so GetSize still
    // answers 160 by 120 after Resize(320, 240, false) until a test assigns them. The counter
    // tells a repeated resize to the same size from no call at all.
    class FakeWindow : public IRendererWindow
    {
    public:
        int width = 160, height = 120;
        int resizedWidth = 0, resizedHeight = 0, resizes = 0;
        bool fullScreen = true;
        void GetSize(int& w, int& h) override { w = width, h = height; }
        void Resize(int w, int h, bool full) override
        {
            resizedWidth = w;
            resizedHeight = h;
            fullScreen = full;
            ++resizes;
        }
    };

    // The "Model" record of the builder, ready for Deserialize.
    inline std::unique_ptr<ZReader> ModelRecord(const nlohmann::json& fields)
    {
        Builder::RecordRegistry records;
        Builder::RegisterGraphicsRecords(records);
        Builder::RecordWriter writer;
        (*records.Find("Model"))(writer, fields, "test");
        const auto& bytes = writer.Bytes();
        // The reader gets a heap copy because writer, and the bytes with it, ends when this
        // function returns.
        auto* data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        return std::make_unique<ZReader>(data, int32_t(bytes.size()));
    }

    // Move-only because of the unique_ptr. The Model is constructed with the object's address,
    // which stays the same when the vector grows and moves its entries.
    struct PlacedModel
    {
        std::unique_ptr<Engine::Object> object;
        Model* model = nullptr; // owned by the object here (deleted by the fixture)
    };

    // GoogleTest constructs a new fixture for each test, so content, window and device are made
    // afresh and nothing carries over in the members.
    class RendererFixture : public ::testing::Test
    {
    protected:
        // A failed ASSERT returns from here at once, leaving the later members null, and the test
        // body is then skipped.
        void SetUp() override
        {
            const char* source = std::getenv("THISTLEWICK_SOURCE_DIR");
            ASSERT_NE(source, nullptr);
            Builder::BuildGraphics(std::string(source) + "/content", m_folder.File("Resources"));
            Engine::SetProgramFolder(m_folder.Path() + "/");
            // Called from SetUp and not from a constructor, so an override in a derived fixture is
            // reached.
            BeforeTheRenderer();

            ASSERT_TRUE(Platform::StartVideo()) << Platform::LastVideoError();
            std::string error;
            // The window takes its size from m_fake, so the real window and the size the renderer
            // is told agree at the start.
            m_window = Platform::NativeWindow::Create("Thistlewick", 0, 0, m_fake.width, m_fake.height, error);
            ASSERT_NE(m_window, nullptr) << error;
            m_cameras = std::make_unique<CameraMan>();
            Engine::g_cameraMan = m_cameras.get();
            m_cameras->Initialize();
            m_editor = std::make_unique<Engine::Editor>();
            Engine::g_editor = m_editor.get();
            m_renderer = std::make_unique<GraphicsEngine>(m_window.get(), &m_fake);
            Engine::g_graphicsEngine = m_renderer.get();
            m_renderer->Initialize();
            ASSERT_NE(m_renderer->GetDevice(), nullptr);
        }

        // GoogleTest calls this even when SetUp stopped early, so members may still be null here.
        void TearDown() override
        {
            for (PlacedModel& placed : m_models)
                if (placed.model)
                {
                    placed.model->Shutdown();
                    // Unregistered while the pointer is still valid; the owning objects go only
                    // afterwards, when the list is cleared.
                    m_renderer->RemoveComponent(placed.model);
                    delete placed.model;
                }
            m_models.clear();
            // The renderer goes while its window still exists, and the global is cleared next so
            // that it does not dangle into the following test.
            m_renderer.reset();
            Engine::g_graphicsEngine = nullptr;
            m_editor.reset();
            Engine::g_editor = nullptr;
            if (m_cameras)
                m_cameras->Shutdown();
            m_cameras.reset();
            Engine::g_cameraMan = nullptr;
            m_window.reset();
            Platform::EndVideo();
        }

        // Runs after the content is built, before the renderer is made: a fixture may spoil a file.
        virtual void BeforeTheRenderer() {}

        // A level object with a Model made from the record's fields, registered with the renderer.
        Model* AddModel(const std::string& name, const nlohmann::json& fields, D3DXVECTOR3 position,
                        D3DXVECTOR3 scale = D3DXVECTOR3(1, 1, 1))
        {
            // The object's placement is filled in before the Model is constructed on it, and the
            // fields are deserialized before Initialize. Right along x and up along y leave the
            // object unrotated. The returned pointer is valid until TearDown.
            PlacedModel placed;
            placed.object = std::make_unique<Engine::Object>(name);
            placed.object->m_position = position;
            placed.object->m_right = D3DXVECTOR3(1, 0, 0);
            placed.object->m_up = D3DXVECTOR3(0, 1, 0);
            placed.object->m_scale = scale;
            placed.model = new Model(placed.object.get());
            auto reader = ModelRecord(fields);
            placed.model->Deserialize(*reader);
            placed.object->AddComponent(placed.model);
            placed.model->Initialize();
            m_renderer->AddComponent(placed.model);
            m_models.push_back(std::move(placed));
            return m_models.back().model;
        }

        // The default camera at (x, y, z + distance) looking down -z at (x, y, z).
        void LookAt(D3DXVECTOR3 centre, float distance)
        {
            // Only these four fields are set; other camera state stays as it was.
            Camera* camera = m_cameras->GetDefaultCamera();
            camera->m_centre = centre;
            camera->m_distance = distance;
            camera->m_yaw = 0;
            camera->m_pitch = 0;
            m_cameras->Update(0);
        }

        // Returns a default Pixels if there is no back buffer. GetBackBuffer adds a reference,
        // which must be released: a device cannot be Reset while one is held.
        Platform::Pixels BackBuffer()
        {
            Platform::Pixels pixels;
            IDirect3DSurface9* back = nullptr;
            m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            if (back)
            {
                Platform::ReadSurfacePixels(back, pixels);
                back->Release();
            }
            return pixels;
        }

        // Reads the top mip level only. A null texture or a failed call gives a default Pixels.
        static Platform::Pixels TexturePixels(IDirect3DTexture9* texture)
        {
            Platform::Pixels pixels;
            IDirect3DSurface9* surface = nullptr;
            if (texture && SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) && surface)
            {
                Platform::ReadSurfacePixels(surface, pixels);
                surface->Release();
            }
            return pixels;
        }

        // Declared first, so destroyed last, after the members that may use files in the folder.
        TestSupport::TempFolder m_folder;
        FakeWindow m_fake;
        std::unique_ptr<Platform::NativeWindow> m_window;
        std::unique_ptr<CameraMan> m_cameras;
        std::unique_ptr<Engine::Editor> m_editor;
        std::unique_ptr<GraphicsEngine> m_renderer;
        std::vector<PlacedModel> m_models;
    };
}
