/*
 * Brings up video, a window, a Direct3D 9 device and its back buffer for a test, and takes them
 * down again in reverse order. Tests draw with one of the two vertex layouts, in clip space or in
 * pixels, then read a surface back and compare its channels as bytes. The device's reference count
 * must reach zero in TearDown, so whatever a test makes on the device has to be released before
 * that.
 */
#pragma once
// A device on a hidden window, for tests that draw and read the pixels back.
// The parameter chooses how clip space is converted: true uses the vertex-program fallback in
// place of glClipControl, so that both paths are held to the same pictures.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/D3DX.h"
#include "Platform/Direct3DReadback.h"
#include "Platform/Desktop.h"
#include "Platform/NativeWindow.h"

#include <gtest/gtest.h>

namespace TestSupport
{
    struct ColourVertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    inline constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    struct ScreenVertex
    {
        float x, y, z, rhw, u, v;
    };
    inline constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

    // Rounds to nearest and does not clamp: 0.5 gives 127.5 and so 128, while 2.0 would give 510.
    inline int Byte(float f) { return int(std::lround(f * 255.0f)); }

    class DeviceFixture : public ::testing::TestWithParam<bool>
    {
    protected:
        static constexpr UINT kWidth = 64, kHeight = 48;

        void SetUp() override
        {
            // The environment outlives a test, so the false case clears the variable instead of
            // counting on it being unset.
            if (GetParam())
                setenv("THISTLEWICK_GL_NO_CLIP_CONTROL", "1", 1);
            else
                unsetenv("THISTLEWICK_GL_NO_CLIP_CONTROL");
            // A failed ASSERT leaves only this method. The test body is then skipped but TearDown
            // still runs, which is why it checks its pointers.
            ASSERT_TRUE(Platform::StartVideo()) << Platform::LastVideoError();
            std::string error;
            m_window = Platform::NativeWindow::Create("Thistlewick", 0, 0, int(kWidth), int(kHeight), error);
            ASSERT_NE(m_window, nullptr) << error;
            m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
            ASSERT_NE(m_d3d, nullptr);
            D3DPRESENT_PARAMETERS pp;
            pp.BackBufferWidth = kWidth;
            pp.BackBufferHeight = kHeight;
            pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
            pp.Windowed = TRUE;
            pp.EnableAutoDepthStencil = TRUE;
            pp.AutoDepthStencilFormat = D3DFMT_D24S8;
            ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window.get(),
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                      D3D_OK);
            ASSERT_NE(device, nullptr);
            ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        }

        void TearDown() override
        {
            if (backBuffer)
                backBuffer->Release();
            if (device)
            {
                // Release returns the count that is left, so anything but 0 means that some object
                // still holds the device.
                EXPECT_EQ(device->Release(), 0u) << "something made on the device was not released";
            }
            if (m_d3d)
                m_d3d->Release();
            // The window goes after the device that draws into it and before the video system it
            // was made with.
            m_window.reset();
            Platform::EndVideo();
            unsetenv("THISTLEWICK_GL_NO_CLIP_CONTROL");
        }

        // A render-target texture and its level-0 surface (both referenced; release both).
        struct Target
        {
            IDirect3DTexture9* texture = nullptr;
            IDirect3DSurface9* surface = nullptr;
            ~Target()
            {
                if (surface)
                    surface->Release();
                if (texture)
                    texture->Release();
            }
        };
        // Expects an empty Target, as its pointers are overwritten. A render target has to live in
        // the default pool.
        void MakeTarget(Target& t, UINT w, UINT h, D3DFORMAT format = D3DFMT_X8R8G8B8)
        {
            ASSERT_EQ(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t.texture, nullptr),
                      D3D_OK);
            ASSERT_EQ(t.texture->GetSurfaceLevel(0, &t.surface), D3D_OK);
        }

        Platform::Pixels Read(IDirect3DSurface9* surface)
        {
            Platform::Pixels p;
            EXPECT_TRUE(Platform::ReadSurfacePixels(surface, p));
            return p;
        }

        // A rectangle in clip space (x to the right, y up), drawn as a strip from user memory.
        void DrawClipRect(float left, float top, float right, float bottom, float z, D3DCOLOR colour)
        {
            const ColourVertex v[4] = {{left, top, z, colour}, {right, top, z, colour},
                                       {left, bottom, z, colour}, {right, bottom, z, colour}};
            device->SetFVF(kColourFvf);
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), D3D_OK);
        }

        // The renderer's full-screen quad over target 0 (pixel coordinates, half-pixel offset).
        void DrawFullScreenQuad(UINT w, UINT h)
        {
            const float fw = float(w), fh = float(h);
            // Direct3D 9 puts pixel centres on whole coordinates. For w = 8 the quad runs from
            // -0.5 to 7.5, so pixel 0 gets u = 0.5 / 8 = 0.0625, the middle of texel 0; without
            // the shift, samples would fall on texel borders.
            const ScreenVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {fw - 0.5f, -0.5f, 0, 1, 1, 0},
                                       {-0.5f, fh - 0.5f, 0, 1, 0, 1}, {fw - 0.5f, fh - 0.5f, 0, 1, 1, 1}};
            device->SetFVF(kScreenFvf);
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
        }

        static std::string SourceFile(const std::string& relative)
        {
            const char* root = std::getenv("THISTLEWICK_SOURCE_DIR");
            return std::string(root ? root : ".") + "/" + relative;
        }

        IDirect3DDevice9* device = nullptr;
        IDirect3DSurface9* backBuffer = nullptr;

    private:
        std::unique_ptr<Platform::NativeWindow> m_window;
        IDirect3D9* m_d3d = nullptr;
    };

    // GoogleTest puts this in the test's name, so it may hold only letters, digits and underscores
    // and must differ between the parameters.
    inline std::string ClipModeName(const ::testing::TestParamInfo<bool>& info)
    {
        return info.param ? "VertexProgramFlip" : "ClipControl";
    }
}
