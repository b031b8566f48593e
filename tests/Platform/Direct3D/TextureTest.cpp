// Textures from image files, as the skybox, the models and the sprites load them.

#include "Direct3DFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempFolder.h"

namespace
{
    using namespace TestSupport;
    using TextureTest = DeviceFixture;

    TEST_P(TextureTest, PngWithAlphaDrawsTopRowFirst)
    {
        TempFolder folder;
        TestImage picture = PatternImage(4, 2);
        picture.At(0, 0)[3] = 0; // the top-left texel transparent
        ASSERT_TRUE(WritePng(folder.File("Sprite.png"), picture));

        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("sprite.PNG").c_str(), &texture), D3D_OK)
            << "names are matched without regard to case";
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 4u);
        EXPECT_EQ(desc.Height, 2u);
        EXPECT_EQ(texture->GetLevelCount(), 3u) << "a full mip chain: 4x2, 2x1, 1x1";

        Target copy;
        MakeTarget(copy, 4, 2, D3DFMT_A8R8G8B8);
        device->SetRenderTarget(0, copy.surface);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetTexture(0, texture);
        DrawFullScreenQuad(4, 2);
        device->SetTexture(0, nullptr);
        const Platform::Pixels p = Read(copy.surface);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 4; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(Byte(p.At(x, y)[c]), picture.At(x, y)[c]) << x << "," << y << " channel " << c;
        device->SetRenderTarget(0, backBuffer);
        texture->Release();
    }

    TEST_P(TextureTest, JpegLoadsOpaque)
    {
        TempFolder folder;
        TestImage picture;
        picture.width = 16;
        picture.height = 16;
        picture.rgba.assign(16 * 16 * 4, 255);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        {
            picture.rgba[i] = 40;
            picture.rgba[i + 1] = 160;
            picture.rgba[i + 2] = 90;
        }
        ASSERT_TRUE(WriteJpeg(folder.File("SkyBox_Front.jpg"), picture));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("SkyBox_Front.jpg").c_str(), &texture), D3D_OK);
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawFullScreenQuad(kWidth, kHeight);
        device->SetTexture(0, nullptr);
        const Platform::Pixels pixels = Read(backBuffer);
        const float* c = pixels.At(20, 20);
        EXPECT_NEAR(Byte(c[0]), 40, 3);
        EXPECT_NEAR(Byte(c[1]), 160, 3);
        EXPECT_NEAR(Byte(c[2]), 90, 3);
        texture->Release();
    }

    TEST_P(TextureTest, MissingOrBadFilesFail)
    {
        TempFolder folder;
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_LT(D3DXCreateTextureFromFile(device, folder.File("nothing.png").c_str(), &texture), 0);
        EXPECT_EQ(texture, nullptr);

        std::FILE* f = std::fopen(folder.File("bad.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
        EXPECT_LT(D3DXCreateTextureFromFile(device, folder.File("bad.png").c_str(), &texture), 0);
        EXPECT_EQ(texture, nullptr);
    }

    TEST_P(TextureTest, RenderTargetFormatsSampleAsOnDirect3D)
    {
        // X8 formats sample alpha 1 whatever was written; R32F samples (r, 1, 1, 1).
        struct Case
        {
            D3DFORMAT format;
            float expected[4];
        };
        const Case cases[] = {
            {D3DFMT_X8B8G8R8, {0.2f, 0.4f, 0.6f, 1.0f}},
            {D3DFMT_R32F, {0.2f, 1.0f, 1.0f, 1.0f}},
            {D3DFMT_A16B16G16R16F, {0.2f, 0.4f, 0.6f, 0.0f}},
        };
        for (const Case& c : cases)
        {
            Target t, out;
            MakeTarget(t, 4, 4, c.format);
            MakeTarget(out, 4, 4, D3DFMT_A16B16G16R16F);
            device->SetRenderTarget(0, t.surface);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 51, 102, 153), 1.0f, 0);
            device->SetRenderTarget(0, out.surface);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetTexture(0, t.texture);
            DrawFullScreenQuad(4, 4);
            device->SetTexture(0, nullptr);
            const Platform::Pixels pixels = Read(out.surface);
            const float* p = pixels.At(1, 1);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(p[i], c.expected[i], 0.002f) << "format " << c.format << " channel " << i;
        }
        device->SetRenderTarget(0, backBuffer);
    }

    INSTANTIATE_TEST_SUITE_P(ClipModes, TextureTest, ::testing::Values(false), ClipModeName);
}
