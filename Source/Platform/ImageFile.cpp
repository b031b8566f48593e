#include "Platform/ImageFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <png.h>

#include "Platform/File.h"

namespace Platform
{
    namespace
    {
        // Bounds that fit what the renderer can use, checked against the header before anything
        // the header sizes is allocated: a side of at most 8192 and at most 4096 x 4096 pixels
        // in all (64 MiB of RGBA). A file larger than that picture could need is refused unread.
        constexpr unsigned kMaxSide = 8192;
        constexpr std::uint64_t kMaxPixels = std::uint64_t(4096) * 4096;
        constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
        // Deflate gives at most 1032 bytes for each packed byte.
        constexpr std::uint64_t kMostDeflateGrowth = 1032;
        // JPEG: the decoder's own working memory (a progressive picture keeps all its
        // coefficients) and the number of scans, which a tiny file can repeat at will.
        constexpr long kMaxJpegWorkingBytes = 32L << 20;
        constexpr int kMaxJpegScans = 64;

        std::string SizeText(std::uint64_t width, std::uint64_t height)
        {
            return std::to_string(width) + " x " + std::to_string(height);
        }

        // Empty when the size is one the game takes, else why not.
        std::string SizeProblem(std::uint64_t width, std::uint64_t height)
        {
            if (width == 0 || height == 0)
                return "has no pixels";
            if (width > kMaxSide || height > kMaxSide)
                return "has a side over " + std::to_string(kMaxSide);
            if (width * height > kMaxPixels)
                return "has more than " + std::to_string(kMaxPixels) + " pixels";
            return std::string();
        }

        // Only the header is read when out is null (the size goes to width and height).
        bool DecodePng(const std::uint8_t* data, std::size_t size, Image* out, unsigned& width, unsigned& height, std::string& error)
        {
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, data, size))
            {
                error = std::string("bad PNG header: ") + image.message;
                return false;
            }
            std::string problem = SizeProblem(image.width, image.height);
            // Even a picture of one bit a pixel needs a filter byte and its bits in every row,
            // and the file's packed bytes can give at most so much.
            const std::uint64_t leastUnpacked = std::uint64_t(image.height) * (1 + (std::uint64_t(image.width) + 7) / 8);
            if (problem.empty() && leastUnpacked > std::uint64_t(size) * kMostDeflateGrowth)
                problem = "needs more data than the file's " + std::to_string(size) + " bytes can hold";
            if (!problem.empty())
            {
                error = "PNG size " + SizeText(image.width, image.height) + " " + problem;
                png_image_free(&image);
                return false;
            }
            width = image.width;
            height = image.height;
            if (!out)
            {
                png_image_free(&image);
                return true;
            }
            image.format = PNG_FORMAT_RGBA;
            out->width = image.width;
            out->height = image.height;
            out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
            if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr))
            {
                error = std::string("bad PNG data: ") + image.message;
                png_image_free(&image);
                *out = Image{};
                return false;
            }
            return true;
        }

        struct JpegErrorManager
        {
            jpeg_error_mgr base;
            jpeg_progress_mgr progress;
            std::jmp_buf jump;
            char message[JMSG_LENGTH_MAX];
        };

        // No C++ object may live in a frame that the jump leaves: the message is formatted in place.
        [[noreturn]] void JpegFail(j_common_ptr info, const char* text, int number)
        {
            auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
            std::snprintf(manager->message, sizeof manager->message, text, number);
            std::longjmp(manager->jump, 1);
        }

        void JpegErrorExit(j_common_ptr info)
        {
            auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
            info->err->format_message(info, manager->message);
            std::longjmp(manager->jump, 1);
        }

        // A warning is corrupt data (the file ends early, a marker is damaged): the file is
        // refused rather than decoded into grey, which a short file would otherwise fill whole.
        void JpegMessage(j_common_ptr info, int level)
        {
            if (level < 0)
                JpegErrorExit(info);
        }

        void JpegProgress(j_common_ptr info)
        {
            if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
                JpegFail(info, "more than %d scans", kMaxJpegScans);
        }

        // Only the header is read when out is null (the size goes to width and height).
        bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image* out, unsigned& width, unsigned& height, std::string& error)
        {
            jpeg_decompress_struct info;
            JpegErrorManager errors;
            info.err = jpeg_std_error(&errors.base);
            errors.base.error_exit = JpegErrorExit;
            errors.base.emit_message = JpegMessage;
            errors.message[0] = 0;
            // Declared before the jump point, so a jump back destroys nothing.
            std::vector<std::uint8_t> row;
            if (setjmp(errors.jump))
            {
                error = std::string("bad JPEG data: ") + errors.message;
                jpeg_destroy_decompress(&info);
                if (out)
                    *out = Image{};
                return false;
            }
            jpeg_create_decompress(&info);
            info.mem->max_memory_to_use = kMaxJpegWorkingBytes;
            errors.progress = jpeg_progress_mgr{};
            errors.progress.progress_monitor = JpegProgress;
            info.progress = &errors.progress;
            jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
            jpeg_read_header(&info, TRUE);
            // The size is known here: nothing of the picture's size has been allocated yet.
            {
                const std::string problem = SizeProblem(info.image_width, info.image_height);
                if (!problem.empty() || info.num_components < 1 || info.num_components > 4)
                {
                    error = "JPEG size " + SizeText(info.image_width, info.image_height) + " " +
                            (problem.empty() ? "has " + std::to_string(info.num_components) + " components" : problem);
                    jpeg_destroy_decompress(&info);
                    return false;
                }
            }
            width = info.image_width;
            height = info.image_height;
            if (!out)
            {
                jpeg_destroy_decompress(&info);
                return true;
            }
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress(&info);
            if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != 3)
            {
                error = "JPEG layout is out of range";
                jpeg_destroy_decompress(&info);
                return false;
            }
            out->width = info.output_width;
            out->height = info.output_height;
            // Rows are added as they decode, so a file that breaks off early never fills the rest.
            out->rgba.reserve(std::size_t(out->width) * out->height * 4);
            row.resize(std::size_t(out->width) * 3);
            while (info.output_scanline < info.output_height)
            {
                JSAMPROW rows[1] = {row.data()};
                if (jpeg_read_scanlines(&info, rows, 1) != 1)
                    JpegFail(reinterpret_cast<j_common_ptr>(&info), "row %d did not decode", int(info.output_scanline));
                const std::size_t at = out->rgba.size();
                out->rgba.resize(at + std::size_t(out->width) * 4); // within the reserve: no copy
                std::uint8_t* dst = &out->rgba[at];
                for (unsigned x = 0; x < out->width; ++x)
                {
                    dst[x * 4 + 0] = row[x * 3 + 0];
                    dst[x * 4 + 1] = row[x * 3 + 1];
                    dst[x * 4 + 2] = row[x * 3 + 2];
                    dst[x * 4 + 3] = 255;
                }
            }
            jpeg_finish_decompress(&info);
            jpeg_destroy_decompress(&info);
            return true;
        }
    }

    namespace
    {
        bool Decode(const std::uint8_t* data, std::size_t size, Image* out, unsigned& width, unsigned& height, std::string& error)
        {
            static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            if (data && size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
                return DecodePng(data, size, out, width, height, error);
            if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
                return DecodeJpeg(data, size, out, width, height, error);
            error = "neither a PNG nor a JPEG file";
            return false;
        }
    }

    bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string& error)
    {
        out = Image{};
        unsigned width = 0, height = 0;
        return Decode(data, size, &out, width, height, error);
    }

    bool ReadImageHeader(const std::uint8_t* data, std::size_t size, unsigned& width, unsigned& height, std::string& error)
    {
        width = height = 0;
        return Decode(data, size, nullptr, width, height, error);
    }

    bool LoadImageFile(const std::string& path, Image& out, std::string& error)
    {
        out = Image{};
        std::vector<std::uint8_t> bytes;
        return ReadImageFile(path, bytes, error) && DecodeImage(bytes.data(), bytes.size(), out, error);
    }

    bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
    {
        return ReadWholeFile(path, bytes, kMaxFileBytes, error);
    }
}
