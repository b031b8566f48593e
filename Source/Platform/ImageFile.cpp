#include "Platform/ImageFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Platform/File.h"

namespace Platform
{
    namespace
    {
        // Textures larger than this on a side are refused rather than allocated.
        constexpr unsigned kMaxSide = 16384;

        bool DecodePng(const std::uint8_t* data, std::size_t size, Image& out, std::string& error)
        {
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, data, size))
            {
                error = std::string("bad PNG header: ") + image.message;
                return false;
            }
            if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
            {
                error = "PNG size " + std::to_string(image.width) + " x " + std::to_string(image.height) + " is out of range";
                png_image_free(&image);
                return false;
            }
            image.format = PNG_FORMAT_RGBA;
            out.width = image.width;
            out.height = image.height;
            out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
            if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
            {
                error = std::string("bad PNG data: ") + image.message;
                png_image_free(&image);
                out = Image{};
                return false;
            }
            return true;
        }

        struct JpegErrorManager
        {
            jpeg_error_mgr base;
            std::jmp_buf jump;
            char message[JMSG_LENGTH_MAX];
        };

        void JpegErrorExit(j_common_ptr info)
        {
            auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
            info->err->format_message(info, manager->message);
            std::longjmp(manager->jump, 1);
        }

        void JpegQuiet(j_common_ptr, int) {}

        bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string& error)
        {
            jpeg_decompress_struct info;
            JpegErrorManager errors;
            info.err = jpeg_std_error(&errors.base);
            errors.base.error_exit = JpegErrorExit;
            errors.base.emit_message = JpegQuiet;
            errors.message[0] = 0;
            // Declared before the jump point, so a jump back destroys nothing.
            std::vector<std::uint8_t> row;
            if (setjmp(errors.jump))
            {
                error = std::string("bad JPEG data: ") + errors.message;
                jpeg_destroy_decompress(&info);
                out = Image{};
                return false;
            }
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
            jpeg_read_header(&info, TRUE);
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress(&info);
            if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxSide ||
                info.output_height > kMaxSide || info.output_components != 3)
            {
                error = "JPEG size or layout is out of range";
                jpeg_destroy_decompress(&info);
                return false;
            }
            out.width = info.output_width;
            out.height = info.output_height;
            out.rgba.assign(std::size_t(out.width) * out.height * 4, 255);
            row.resize(std::size_t(out.width) * 3);
            while (info.output_scanline < info.output_height)
            {
                const unsigned y = info.output_scanline;
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&info, rows, 1);
                std::uint8_t* dst = &out.rgba[std::size_t(y) * out.width * 4];
                for (unsigned x = 0; x < out.width; ++x)
                {
                    dst[x * 4 + 0] = row[x * 3 + 0];
                    dst[x * 4 + 1] = row[x * 3 + 1];
                    dst[x * 4 + 2] = row[x * 3 + 2];
                }
            }
            jpeg_finish_decompress(&info);
            jpeg_destroy_decompress(&info);
            return true;
        }
    }

    bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string& error)
    {
        out = Image{};
        static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (data && size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
            return DecodePng(data, size, out, error);
        if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            return DecodeJpeg(data, size, out, error);
        error = "neither a PNG nor a JPEG file";
        return false;
    }

    bool LoadImageFile(const std::string& path, Image& out, std::string& error)
    {
        std::FILE* file = OpenFile(path, "rb");
        if (!file)
        {
            error = "cannot open the file";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
        return DecodeImage(bytes.data(), bytes.size(), out, error);
    }
}
