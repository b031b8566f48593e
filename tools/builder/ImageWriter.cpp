/*
 * Encodes an Image to a PNG or JPEG file with libpng or libjpeg. Both writers get their stream
 * from Open, whose handle closes the file on return or on a thrown BuildError. They feed the
 * encoder one row at a time from the top; PNG rows go in as they are, while JPEG rows are first
 * repacked without alpha.
 */
#include "builder/ImageWriter.h"

#include "builder/BuildError.h"

#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace Builder
{
    namespace
    {
        // unique_ptr calls its deleter for non-null pointers only, so a failed fopen never reaches
        // fclose.
        struct FileCloser
        {
            void operator()(std::FILE* f) const { std::fclose(f); }
        };
        using File = std::unique_ptr<std::FILE, FileCloser>;

        File Open(const std::string& path)
        {
            File file(std::fopen(path.c_str(), "wb"));
            if (!file)
                throw BuildError(path, "cannot write the picture");
            return file;
        }
    }

    void WritePng(const std::string& path, const Image& image)
    {
        File file = Open(path);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info)
        {
            png_destroy_write_struct(&png, nullptr);
            throw BuildError(path, "cannot start the PNG writer");
        }
        // libpng reports errors by jumping back to this point, so it must be set before the first
        // call that writes. The structs are freed here by hand; the file closes as the exception
        // leaves.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            throw BuildError(path, "the PNG writer failed");
        }
        png_init_io(png, file.get());
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The header announced image.height rows and libpng expects exactly that many. The size_t
        // cast keeps large offsets from wrapping in 32 bits.
        for (uint32_t y = 0; y < image.height; ++y)
            png_write_row(png, image.rgba.data() + size_t(y) * image.width * 4);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }

    void WriteJpeg(const std::string& path, const Image& image, int quality)
    {
        File file = Open(path);
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file.get());
        cinfo.image_width = image.width;
        cinfo.image_height = image.height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        // One row buffer is reused for the whole picture; pixel 2 moves from byte 8 of the source
        // to byte 6 here.
        std::vector<uint8_t> row(size_t(image.width) * 3);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            const uint8_t* src = image.rgba.data() + size_t(cinfo.next_scanline) * image.width * 4;
            for (uint32_t x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 3 + c] = src[size_t(x) * 4 + c];
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        // Flushes the encoder's remaining output, so it has to come before `file` closes at the
        // end of the scope.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
    }
}
