/*
 * Checks decoding of PNG and JPEG into RGBA bytes with the top row first, and that bad input is
 * refused with a useful message. Good pictures are written to a temporary folder and loaded back
 * through LoadImageFile, while damaged bytes go straight to DecodeImage. The refusals come with
 * limits on each side, on the total number of pixels and on what the file's bytes can hold, and a
 * refused picture has to leave the image empty.
 */
#include "Platform/ImageFile.h"

#include <cstdio>
#include <cstdlib>

#include "support/ImageFixtures.h"
#include "support/KeptInputs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Platform;

    // PNG is lossless, so the bytes must come back exactly. Width and height differ, so swapping
    // them would show, and the two changed alphas sit in opposite corners, so a flipped picture
    // would show too.
    TEST(ImageFile, PngKeepsItsAlphaAndTopRowFirst)
    {
        TestSupport::TempFolder folder;
        TestSupport::TestImage picture = TestSupport::PatternImage(5, 3);
        picture.At(4, 0)[3] = 0;   // top-right transparent
        picture.At(0, 2)[3] = 128; // bottom-left half
        ASSERT_TRUE(TestSupport::WritePng(folder.File("alpha.png"), picture));

        Image image;
        std::string error;
        ASSERT_TRUE(LoadImageFile(folder.File("alpha.png"), image, error)) << error;
        EXPECT_EQ(image.width, 5u);
        EXPECT_EQ(image.height, 3u);
        EXPECT_EQ(image.rgba, picture.rgba);
    }

    TEST(ImageFile, JpegComesOutOpaqueAndClose)
    {
        TestSupport::TempFolder folder;
        TestSupport::TestImage picture;
        picture.width = 16;
        picture.height = 32;
        // Fills everything with 255 so that alpha is opaque; the loop then sets only the colours.
        picture.rgba.assign(16 * 32 * 4, 255);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 16; ++x)
            {
                std::uint8_t* p = picture.At(x, y);
                p[0] = y < 16 ? 200 : 20; // top block reddish, bottom block dark (edges on block lines)
                p[1] = 60;
                p[2] = 120;
            }
        ASSERT_TRUE(TestSupport::WriteJpeg(folder.File("photo.jpg"), picture));

        Image image;
        std::string error;
        ASSERT_TRUE(LoadImageFile(folder.File("photo.jpg"), image, error)) << error;
        ASSERT_EQ(image.width, 16u);
        ASSERT_EQ(image.height, 32u);
        // Lossy and smoothed across the edge: compare the rows away from it.
        for (std::size_t i = 0; i < image.rgba.size(); ++i)
        {
            // A row is 16 * 4 = 64 bytes, so byte 768 begins row 12. Colours in rows 12 to 19,
            // around the edge at row 16, are left out, but alpha is checked in all rows.
            const std::size_t row = i / (16 * 4);
            if (i % 4 == 3)
            {
                EXPECT_EQ(image.rgba[i], 255);
            }
            else if (row < 12 || row > 19)
            {
                // 12 of 255 steps leaves room for JPEG's loss in the flat areas and still tells
                // the two blocks' red values, 200 and 20, apart.
                EXPECT_NEAR(image.rgba[i], picture.rgba[i], 12) << "byte " << i;
            }
        }
    }

    TEST(ImageFile, BadFilesFailWithAReason)
    {
        TestSupport::TempFolder folder;
        Image image;
        std::string error;
        EXPECT_FALSE(LoadImageFile(folder.File("missing.png"), image, error));
        EXPECT_NE(error.find("cannot open"), std::string::npos);

        struct Case
        {
            std::vector<std::uint8_t> bytes;
            const char* fragment;
        };
        // This and the JPEG below begin as their formats do but stop early, so they are recognised
        // and then fail in that format's own decoder. The message therefore names the format and
        // does not say "neither".
        std::vector<std::uint8_t> truncatedPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
        std::vector<std::uint8_t> truncatedJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'};
        // The first case has no bytes at all, where data() may be null, so the decoder has to look
        // at the size before it reads.
        const Case cases[] = {
            {{}, "neither"},
            {{'G', 'I', 'F', '8', '9', 'a', 0, 0}, "neither"},
            {truncatedPng, "PNG"},
            {truncatedJpeg, "JPEG"},
        };
        for (const Case& c : cases)
        {
            // The string is shared by the cases, so it is cleared to keep an old message from
            // satisfying the next one.
            error.clear();
            EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), image, error));
            EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
            EXPECT_TRUE(image.rgba.empty());
        }
    }

    // Small files whose headers ask for more than the game takes, or than their bytes can hold:
    // refused from the header, before the pixels are allocated.
    TEST(ImageFile, OversizeOrShortFilesAreRefusedBeforeTheirPixels)
    {
        struct Case
        {
            const char* file;
            const char* fragment;
        };
        // 4096 x 4096 is exactly the allowed number of pixels and each side is within 8192, so
        // those files pass the size limits and are refused for having too little data.
        const Case cases[] = {
            {"header-16384-square.png", "PNG size 16384 x 16384 has a side over 8192"},
            {"header-4096-square.png", "PNG size 4096 x 4096 needs more data than the file's 68 bytes can hold"},
            {"baseline-65500-square.jpg", "JPEG size 65500 x 65500 has a side over 8192"},
            {"progressive-65500-square.jpg", "JPEG size 65500 x 65500 has a side over 8192"},
            {"progressive-4096-square-short.jpg", "bad JPEG data"},
            {"baseline-4096-square-short.jpg", "bad JPEG data"},
        };
        for (const Case& c : cases)
        {
            const std::vector<std::uint8_t> bytes = TestSupport::KeptInput("image", c.file);
            // A new image for each case, since the capacity check below would otherwise see memory
            // from an earlier one.
            Image image;
            std::string error;
            EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), image, error)) << c.file;
            EXPECT_NE(error.find(c.fragment), std::string::npos) << c.file << ": " << error;
            EXPECT_TRUE(image.rgba.empty()) << c.file;
            // Clearing a vector keeps its memory, so a capacity of 0 shows that no pixels were
            // allocated in the image, not merely that they were dropped.
            EXPECT_EQ(image.rgba.capacity(), 0u) << c.file;
        }
    }

    // 8192 * 2049 = 16785408 pixels, which is 8192 more than the limit of 16777216. The width is
    // exactly the longest side allowed, so only the total can be the reason for refusing it.
    TEST(ImageFile, APictureOverThePixelCapIsRefusedThoughEachSideFits)
    {
        TestSupport::TempFolder folder;
        TestSupport::TestImage wide = TestSupport::PatternImage(8192, 2049); // one row over 4096 x 4096
        ASSERT_TRUE(TestSupport::WritePng(folder.File("wide.png"), wide));
        Image image;
        std::string error;
        EXPECT_FALSE(LoadImageFile(folder.File("wide.png"), image, error));
        EXPECT_NE(error.find("has more than 16777216 pixels"), std::string::npos) << error;
    }
}
