// Textures from image files, as the skybox, the models and the sprites load them.

#include "Direct3DFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempFolder.h"

#include "Platform/TextureLoadBatch.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
    using namespace TestSupport;
    // Pictures here are mostly 4x2 texels, so a 4x2 target gives each texel exactly one pixel and
    // the read-back can be compared byte for byte, without filtering getting in between.
    class TextureTest : public DeviceFixture
    {
    protected:
        // The texture drawn over a 4x2 target cleared to `clear`, as it reads back.
        Platform::Pixels DrawnOver(IDirect3DTexture9* texture, D3DCOLOR clear)
        {
            Target copy;
            MakeTarget(copy, 4, 2, D3DFMT_A8R8G8B8);
            device->SetRenderTarget(0, copy.surface);
            // With culling off, the winding of the quad cannot decide whether it is drawn.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            // The clear colour is the caller's choice: picking one that differs from the expected
            // texels makes a quad that never drew show up as a mismatch.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
            device->SetTexture(0, texture);
            DrawFullScreenQuad(4, 2);
            // Callers release the texture soon after this returns, so it must not stay bound to
            // the device.
            device->SetTexture(0, nullptr);
            Platform::Pixels p = Read(copy.surface);
            // Back to the fixture's own target before `copy` goes out of scope, so that later
            // drawing does not land in this small one.
            device->SetRenderTarget(0, backBuffer);
            return p;
        }
    };

    // Writes a picture, loads it under another spelling of its name and compares all four channels
    // of every texel, which catches a flipped image, swapped channels and lost alpha alike.
    TEST_P(TextureTest, PngWithAlphaDrawsTopRowFirst)
    {
        TempFolder folder;
        TestImage picture = PatternImage(4, 2);
        // Only the alpha byte changes. The colour bytes of this texel stay as the pattern set
        // them, and the loop below expects them back unchanged, so loading must not blank or
        // premultiply the colour under zero alpha.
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

        const Platform::Pixels p = DrawnOver(texture, 0);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 4; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(Byte(p.At(x, y)[c]), picture.At(x, y)[c]) << x << "," << y << " channel " << c;
        texture->Release();
    }

    // JPEG is lossy, so the picture is a single flat colour, which survives compression almost
    // exactly; the checks allow a difference of 3 in each channel for what rounding remains.
    TEST_P(TextureTest, JpegLoadsOpaque)
    {
        TempFolder folder;
        TestImage picture;
        picture.width = 16;
        picture.height = 16;
        picture.rgba.assign(16 * 16 * 4, 255);
        // Steps one pixel (four bytes) at a time and writes only the first three, so the 255 from
        // the assignment above stays as alpha.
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
        // The quad covers the whole back buffer with one colour, so a single pixel stands for the
        // picture.
        const float* c = pixels.At(20, 20);
        EXPECT_NEAR(Byte(c[0]), 40, 3);
        EXPECT_NEAR(Byte(c[1]), 160, 3);
        EXPECT_NEAR(Byte(c[2]), 90, 3);
        texture->Release();
    }

    TEST_P(TextureTest, MissingOrBadFilesFail)
    {
        TempFolder folder;
        // Starts as a non-null dummy that is never dereferenced: finding null afterwards proves
        // that the failing call itself cleared the pointer.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_LT(D3DXCreateTextureFromFile(device, folder.File("nothing.png").c_str(), &texture), 0);
        EXPECT_EQ(texture, nullptr);

        // This file exists and opens, so the failure has to come from its contents and not from
        // the search for it.
        std::FILE* f = std::fopen(folder.File("bad.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
        EXPECT_LT(D3DXCreateTextureFromFile(device, folder.File("bad.png").c_str(), &texture), 0);
        EXPECT_EQ(texture, nullptr);
    }

    // During a level load the pictures decode on worker threads: a missing file still fails at
    // once, a good one shows its texels once the batch has finished, and one whose data breaks
    // after a good header loads as transparent black instead of leaving GL's storage undefined.
    TEST_P(TextureTest, BatchedLoadsFillTheirTexturesWhenTheBatchFinishes)
    {
        TempFolder folder;
        TestImage picture = PatternImage(4, 2);
        ASSERT_TRUE(WritePng(folder.File("good.png"), picture));
        TestImage plain = PatternImage(4, 2);
        // Values run from 200 to 206 and start over: index 6 gives 206, index 7 gives 200 again.
        for (std::size_t i = 0; i < plain.rgba.size(); ++i)
            plain.rgba[i] = std::uint8_t(200 + i % 7); // no longer packs to a few bytes
        ASSERT_TRUE(WritePng(folder.File("whole.png"), plain));
        {
            std::ifstream in(folder.File("whole.png"), std::ios::binary);
            // The extra parentheses around the first iterator make this a variable; without them
            // the line would declare a function.
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Cut inside the pixel data, its chunk's header kept.
            const std::size_t cut = bytes.size() - 20;
            // A PNG ends with the 12-byte IEND chunk, preceded by the 4-byte checksum of the last
            // IDAT chunk, so dropping 20 bytes also takes the last 4 bytes of pixel data. The
            // check adds 8 to the position of the IDAT name, 4 for the name and 4 for data, so
            // that the cut falls behind the start of the data and the chunk's header survives.
            ASSERT_LT(bytes.find("IDAT") + 8, cut);
            std::ofstream(folder.File("broken.png"), std::ios::binary) << bytes.substr(0, cut);
        }

        IDirect3DTexture9* good = nullptr;
        IDirect3DTexture9* broken = nullptr;
        {
            // The inner block sets the life of the batch: leaving it finishes the outstanding
            // loads, so the textures may be looked at only after the closing brace.
            Platform::TextureLoadBatch batch;
            // The load calls below are not handed the batch; it is the current one for as long as
            // it lives, and none is current once it has gone.
            ASSERT_EQ(Platform::TextureLoadBatch::Current(), &batch);
            IDirect3DTexture9* missing = reinterpret_cast<IDirect3DTexture9*>(1);
            EXPECT_LT(D3DXCreateTextureFromFile(device, folder.File("missing.png").c_str(), &missing), 0);
            EXPECT_EQ(missing, nullptr);
            ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("good.png").c_str(), &good), D3D_OK);
            ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("broken.png").c_str(), &broken), D3D_OK)
                << "only the header is read before the batch ends";
        }
        EXPECT_EQ(Platform::TextureLoadBatch::Current(), nullptr);

        for (IDirect3DTexture9* texture : {good, broken})
        {
            // The target is cleared to opaque dark grey because the broken picture must read as 0
            // in all channels, alpha included. A draw that did nothing would leave 9, 9, 9, 255
            // and fail.
            const Platform::Pixels p = DrawnOver(texture, D3DCOLOR_ARGB(255, 9, 9, 9));
            for (UINT y = 0; y < 2; ++y)
                for (UINT x = 0; x < 4; ++x)
                    for (int c = 0; c < 4; ++c)
                        EXPECT_EQ(Byte(p.At(x, y)[c]), texture == good ? picture.At(x, y)[c] : 0)
                            << (texture == good ? "good " : "broken ") << x << "," << y << " channel " << c;
        }
        good->Release();
        broken->Release();
    }

    // The decoders outlive each batch: batch after batch, every picture reaches its own texture,
    // whether it went up while the batch was still taking textures or when the batch ended.
    TEST_P(TextureTest, BatchAfterBatchFillsEveryTextureWithItsOwnPicture)
    {
        TempFolder folder;
        constexpr int kPictures = 12;
        std::vector<TestImage> pictures;
        for (int i = 0; i < kPictures; ++i)
        {
            TestImage picture = PatternImage(4, 2);
            // Shifts every byte by 17 per picture, wrapping at 256: a byte of 200 becomes 268 -
            // 256 = 12 in picture 4. The largest shift is 17 * 11 = 187, below 256, so no two
            // pictures agree in any byte and a texture filled from the wrong one cannot pass.
            for (std::uint8_t& byte : picture.rgba)
                byte = std::uint8_t(byte + 17 * i);
            ASSERT_TRUE(WritePng(folder.File("picture" + std::to_string(i) + ".png"), picture));
            pictures.push_back(picture);
        }
        for (int round = 0; round < 3; ++round)
        {
            // Sized before the loads begin, so the addresses handed out below stay valid while the
            // batch runs.
            std::vector<IDirect3DTexture9*> textures(kPictures, nullptr);
            {
                Platform::TextureLoadBatch batch;
                for (int i = 0; i < kPictures; ++i)
                {
                    ASSERT_EQ(D3DXCreateTextureFromFile(device, folder.File("picture" + std::to_string(i) + ".png").c_str(),
                                                        &textures[i]),
                              D3D_OK);
                    // Pauses after pictures 3, 7 and 11. The sleep only makes early uploads
                    // likely; the checks hold whichever way a picture arrives, so slow machines do
                    // not fail here.
                    if (i % 4 == 3) // time for the decoders, so that the next textures find pictures ready
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            for (int i = 0; i < kPictures; ++i)
            {
                const Platform::Pixels p = DrawnOver(textures[i], D3DCOLOR_ARGB(255, 9, 9, 9));
                for (UINT y = 0; y < 2; ++y)
                    for (UINT x = 0; x < 4; ++x)
                        for (int c = 0; c < 4; ++c)
                            EXPECT_EQ(Byte(p.At(x, y)[c]), pictures[i].At(x, y)[c])
                                << "round " << round << ", picture " << i << ", " << x << "," << y << " channel " << c;
                textures[i]->Release();
            }
        }
    }

    // Clears a target of each format, then samples it as a texture into a second target, so the
    // result shows what a shader reads and not what was stored.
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
            // A float target with its own alpha channel keeps the sampled values from being
            // rounded to bytes and can tell alpha 0 from alpha 1.
            MakeTarget(out, 4, 4, D3DFMT_A16B16G16R16F);
            device->SetRenderTarget(0, t.surface);
            // 51, 102 and 153 out of 255 are 0.2, 0.4 and 0.6. Alpha is written as 0, so the 1
            // expected from the X8 format can only come from sampling.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 51, 102, 153), 1.0f, 0);
            // The first target has to be replaced before its texture is bound, since a texture
            // must not be read while it is being drawn to.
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

    // Tests declared with TEST_P run only through an instantiation; with the one value `false`,
    // each runs once.
    INSTANTIATE_TEST_SUITE_P(ClipModes, TextureTest, ::testing::Values(false), ClipModeName);
}
