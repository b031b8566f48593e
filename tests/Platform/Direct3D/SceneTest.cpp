// A small scene through the stand-in as the game draws one: a right-handed camera, models that
// face it counter-clockwise with clockwise faces culled, a texture, the depth test, blending, and
// the picture presented to the window.

#include "Direct3DFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempFolder.h"

namespace
{
    using namespace TestSupport;
    using SceneTest = DeviceFixture;

    struct TexturedVertex
    {
        float x, y, z;
        D3DCOLOR colour;
        float u, v;
    };

    // A square in the plane z, counter-clockwise seen from +z (the camera), texture top at +y.
    void DrawSquare(IDirect3DDevice9* device, float half, float halfY, float z, D3DCOLOR colour)
    {
        const TexturedVertex v[4] = {{-half, halfY, z, colour, 0, 0}, {-half, -halfY, z, colour, 0, 1},
                                     {half, halfY, z, colour, 1, 0}, {half, -halfY, z, colour, 1, 1}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    }

    TEST_P(SceneTest, ATexturedDepthTestedBlendedSceneReachesTheWindow)
    {
        TempFolder folder;
        TestImage checker;
        checker.width = checker.height = 2;
        checker.rgba = {255, 255, 0, 255, /**/ 0, 255, 255, 255, /**/ 255, 0, 255, 255, /**/ 255, 255, 255, 255};
        ASSERT_TRUE(WritePng(folder.File("checker.png"), checker));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("checker.png").c_str(), &texture), D3D_OK);

        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        const D3DXVECTOR3 eye(0, 0, 5), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&projection, 3.14159265f / 4, float(kWidth) / float(kHeight), 0.1f, 100.0f);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);

        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);

        // The textured square in front, then a larger red one behind it, then green glass in front.
        device->SetTexture(0, texture);
        DrawSquare(device, 1.0f, 1.0f, 0.0f, D3DCOLOR_XRGB(255, 255, 255));
        device->SetTexture(0, nullptr);
        DrawSquare(device, 2.0f, 1.5f, -1.0f, D3DCOLOR_XRGB(255, 0, 0));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        DrawSquare(device, 0.5f, 0.5f, 1.0f, D3DCOLOR_ARGB(128, 0, 255, 0));
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);

        // A square seen from behind is culled: clockwise on screen.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        const TexturedVertex back[4] = {{-3, 2.4f, 2, D3DCOLOR_XRGB(0, 0, 0), 0, 0}, {3, 2.4f, 2, 0, 1, 0},
                                        {-3, -2.4f, 2, 0, 0, 1}, {3, -2.4f, 2, 0, 1, 1}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, back, sizeof back[0]);
        ASSERT_EQ(device->EndScene(), D3D_OK);

        const Platform::Pixels p = Read(backBuffer);
        auto expect = [&](UINT x, UINT y, int r, int g, int b, const char* what) {
            const float* c = p.At(x, y);
            EXPECT_NEAR(Byte(c[0]), r, 2) << what;
            EXPECT_NEAR(Byte(c[1]), g, 2) << what;
            EXPECT_NEAR(Byte(c[2]), b, 2) << what;
        };
        expect(2, 2, 0, 0, 255, "the cleared background");
        expect(47, 24, 255, 0, 0, "the red square beside the textured one");
        expect(23, 15, 255, 255, 0, "the texture's top-left texel, hiding the red square behind it");
        expect(41, 33, 255, 255, 255, "the texture's bottom-right texel");
        expect(23, 33, 255, 0, 255, "the texture's bottom-left texel");
        // Half green over the bottom-right texel (white): (0.5 * 0 + 0.5 * 1, 1, 0.5 * 0 + 0.5 * 1).
        const float* glass = p.At(34, 26);
        EXPECT_NEAR(glass[0], 127.0f / 255.0f, 0.01f) << "blended";
        EXPECT_NEAR(glass[1], 1.0f, 0.01f) << "blended";

        // The window gets the same picture, top row at the top (as the GUI finds it before it draws).
        device->BeginExternalDrawing();
        Platform::Pixels shown;
        EXPECT_TRUE(Platform::ReadWindowPixels(device, shown));
        device->EndExternalDrawing();
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        texture->Release();
        ASSERT_EQ(shown.width, kWidth);
        ASSERT_EQ(shown.height, kHeight);
        for (UINT y = 0; y < kHeight; y += 3)
            for (UINT x = 0; x < kWidth; x += 3)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(Byte(shown.At(x, y)[c]), Byte(p.At(x, y)[c])) << x << "," << y;
    }

    TEST_P(SceneTest, TheWindowGetsTheBackBufferOncePerFrame)
    {
        Platform::Pixels shown;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
        device->BeginExternalDrawing(); // the back buffer reaches the window now
        device->EndExternalDrawing();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        DrawClipRect(-1, 1, 1, -1, 0.5f, D3DCOLOR_XRGB(0, 255, 0));
        EXPECT_EQ(Byte(Read(backBuffer).At(10, 10)[1]), 255) << "the device set its state again";

        // Not a second time in the same frame: that would paint over what the GUI drew.
        device->BeginExternalDrawing();
        ASSERT_TRUE(Platform::ReadWindowPixels(device, shown));
        EXPECT_EQ(Byte(shown.At(10, 10)[0]), 255);
        device->EndExternalDrawing();
        device->Present(nullptr, nullptr, nullptr, nullptr);

        // The next frame blits again (Present alone does it when nothing else drew).
        device->BeginExternalDrawing();
        ASSERT_TRUE(Platform::ReadWindowPixels(device, shown));
        EXPECT_EQ(Byte(shown.At(10, 10)[1]), 255);
        EXPECT_EQ(Byte(shown.At(10, 10)[0]), 0);
        device->EndExternalDrawing();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // Frames presented with nothing drawing beside the device (no GUI: the tests, the benchmarks)
    // are drawn as the first: the top half stays the top half, frame after frame.
    TEST_P(SceneTest, FramesAfterAPresentWithoutAGuiAreDrawnTheRightWayUp)
    {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        for (int frame = 0; frame < 3; ++frame)
        {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
            DrawClipRect(-1, 1, 1, 0, 0.5f, D3DCOLOR_XRGB(255, 0, 0)); // the top half
            const Platform::Pixels p = Read(backBuffer);
            EXPECT_EQ(Byte(p.At(kWidth / 2, 2)[0]), 255) << "frame " << frame << ": the top row";
            EXPECT_EQ(Byte(p.At(kWidth / 2, kHeight - 3)[0]), 0) << "frame " << frame << ": the bottom row";
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
    }

    INSTANTIATE_TEST_SUITE_P(ClipModes, SceneTest, ::testing::Values(false, true), ClipModeName);
}
