/*
 * Makes a repeatable test picture and writes pictures to disk through libpng and libjpeg. Both
 * writers take the tightly packed RGBA rows of a TestImage, top row first, and return false when
 * the file cannot be opened. The JPEG path repacks each row to RGB on the way.
 */
#include "support/ImageFixtures.h"

#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace TestSupport
{
    TestImage PatternImage(unsigned width, unsigned height)
    {
        TestImage image;
        image.width = width;
        image.height = height;
        image.rgba.resize(std::size_t(width) * height * 4);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
            {
                std::uint8_t* p = image.At(x, y);
                // Each channel wraps modulo 256: at x = 7, y = 5 the red sum is 259 + 55 = 314,
                // stored as 58.
                p[0] = std::uint8_t(x * 37 + y * 11);
                p[1] = std::uint8_t(y * 53 + x * 7);
                p[2] = std::uint8_t((x ^ y) * 29);
                p[3] = 255;
            }
        return image;
    }

    bool WritePng(const std::string& path, const TestImage& image)
    {
        png_image png;
        // Zeroing leaves the opaque pointer null, as libpng requires of a new image.
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = image.width;
        png.height = image.height;
        png.format = PNG_FORMAT_RGBA;
        return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
    }

    bool WriteJpeg(const std::string& path, const TestImage& image)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = image.width;
        info.image_height = image.height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set first; the quality call
        // then replaces the default tables.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 100, TRUE);
        jpeg_start_compress(&info, TRUE);
        std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
        // jpeg_write_scanlines advances next_scanline, which ends the loop.
        while (info.next_scanline < info.image_height)
        {
            const std::uint8_t* src = &image.rgba[std::size_t(info.next_scanline) * image.width * 4];
            // Pixel 1 goes from bytes 4 to 6 of the source to bytes 3 to 5 of the row.
            for (unsigned x = 0; x < image.width; ++x)
                std::memcpy(&row[x * 3], src + x * 4, 3);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return true;
    }
}
