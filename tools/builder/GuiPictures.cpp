/*
 * Draws pictures into an in-memory RGBA canvas, with FreeType for the text, and encodes them with
 * libjpeg or libpng. BuildGuiPictures parses the description, opens its font once and hands that
 * font to the drawer chosen for each picture that is out of date. DrawPicture paints an opaque
 * gradient, lays lines of text over it and ends in WriteJpeg; DrawGlyphStrip keeps the ground
 * transparent and ends in WritePng. The face's pixel size is state shared between calls, so each
 * Font method that loads glyphs sets it first. JSON errors in the drawers travel up to
 * BuildGuiPictures, which turns them into BuildError.
 */
#include "builder/GuiPictures.h"

#include "builder/BuildError.h"

#include <nlohmann/json.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace Builder
{
    namespace
    {
        using nlohmann::json;

        struct Rgb
        {
            uint8_t r = 0, g = 0, b = 0;
        };

        // RGBA pixels, top row first.
        struct Canvas
        {
            int width = 0;
            int height = 0;
            // Four bytes a pixel in the order R, G, B, A with no padding between rows, so pixel
            // (x, y) starts at (y * width + x) * 4. The zero fill is transparent black, the ground
            // DrawGlyphStrip starts from.
            std::vector<uint8_t> pixels;

            Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

            void FillGradient(Rgb top, Rgb bottom)
            {
                for (int y = 0; y < height; ++y)
                {
                    // The first row gets t = 0 and the last t = 1, so both end colours are
                    // reached; a canvas 3 rows high gets 0, 0.5 and 1. A single row would divide
                    // by zero, so it takes the top colour.
                    const float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
                    const auto mix = [t](uint8_t a, uint8_t b) {
                        // Float arithmetic lets a channel fall as well as rise, and the added 0.5
                        // makes the cast round to nearest: from 10 to 21 at t = 0.5 gives 15.5,
                        // stored as 16.
                        return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
                    };
                    for (int x = 0; x < width; ++x)
                    {
                        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                        p[0] = mix(top.r, bottom.r);
                        p[1] = mix(top.g, bottom.g);
                        p[2] = mix(top.b, bottom.b);
                        p[3] = 255;
                    }
                }
            }

            // Blends a glyph's coverage in the colour; on a transparent pixel the coverage becomes alpha.
            void Blend(int x, int y, uint8_t coverage, Rgb colour)
            {
                // Parts of a glyph that hang over the canvas edge are dropped here, so Draw does
                // no clipping of its own.
                if (x < 0 || y < 0 || x >= width || y >= height || coverage == 0)
                    return;
                uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                const float a = static_cast<float>(coverage) / 255.0f;
                const auto over = [a](uint8_t dst, uint8_t src) {
                    return static_cast<uint8_t>(static_cast<float>(src) * a + static_cast<float>(dst) * (1.0f - a) + 0.5f);
                };
                // Mixing with the black of an empty pixel would darken soft glyph edges, so the
                // full colour is stored and only the alpha carries the coverage.
                if (p[3] == 0)
                {
                    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
                    p[3] = coverage;
                    return;
                }
                p[0] = over(p[0], colour.r);
                p[1] = over(p[1], colour.g);
                p[2] = over(p[2], colour.b);
                // A gradient pixel stays at 255; where glyphs overlap on a transparent ground, the
                // stronger coverage wins.
                p[3] = std::max(p[3], coverage);
            }
        };

        // Owns one FreeType library and the face opened from it. Copying is off because two copies
        // would release the same handles.
        class Font
        {
        public:
            explicit Font(const std::string& path)
            {
                if (FT_Init_FreeType(&m_library) != 0)
                    throw BuildError(path, "FreeType cannot start");
                // The destructor does not run when a constructor throws, so the library has to be
                // released here by hand.
                if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0)
                {
                    FT_Done_FreeType(m_library);
                    throw BuildError(path, "not a font file FreeType can read");
                }
            }
            ~Font()
            {
                // The face belongs to the library and must go first: FT_Done_FreeType would free
                // it too and leave the handle dangling.
                FT_Done_Face(m_face);
                FT_Done_FreeType(m_library);
            }
            Font(const Font&) = delete;
            Font& operator=(const Font&) = delete;

            // Width in pixels of a line at that pixel height (ASCII text).
            int Measure(const std::string& text, int pixelHeight)
            {
                FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelHeight));
                long width = 0;
                // FreeType gives advances in 1/64 pixel, so 640 >> 6 is 10 pixels. Draw cuts the
                // fraction the same way and also skips characters that fail to load, so this sum
                // is the distance its pen travels, which centring relies on.
                for (unsigned char c : text)
                    if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0)
                        width += m_face->glyph->advance.x >> 6;
                return static_cast<int>(width);
            }

            void Draw(Canvas& canvas, const std::string& text, int pixelHeight, int left, int baseline, Rgb colour)
            {
                FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelHeight));
                int penX = left;
                for (unsigned char c : text)
                {
                    if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0)
                        continue;
                    const FT_GlyphSlot glyph = m_face->glyph;
                    const FT_Bitmap& bitmap = glyph->bitmap;
                    // bitmap_top counts upwards from the baseline while canvas rows count
                    // downwards, hence the minus: baseline 230 and a top of 66 put the first
                    // bitmap row at y = 164. Rows are stepped by pitch, not width, because
                    // FreeType may pad them.
                    for (unsigned int row = 0; row < bitmap.rows; ++row)
                        for (unsigned int col = 0; col < bitmap.width; ++col)
                            canvas.Blend(penX + glyph->bitmap_left + static_cast<int>(col),
                                         baseline - glyph->bitmap_top + static_cast<int>(row),
                                         bitmap.buffer[row * bitmap.pitch + col], colour);
                    penX += static_cast<int>(glyph->advance.x >> 6);
                }
            }

            // Pixels from the baseline to the top of the tallest capital, at that height.
            int CapHeight(int pixelHeight)
            {
                FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelHeight));
                // Without a loadable 'H' the height is estimated at seven tenths of the pixel
                // height, 28 for 40.
                if (FT_Load_Char(m_face, 'H', FT_LOAD_DEFAULT) != 0)
                    return pixelHeight * 7 / 10;
                return static_cast<int>(m_face->glyph->metrics.horiBearingY >> 6);
            }

        private:
            FT_Library m_library = nullptr;
            FT_Face m_face = nullptr;
        };

        Rgb ReadColour(const json& value, const std::string& source)
        {
            if (!value.is_array() || value.size() != 3)
                throw BuildError(source, "a colour is three numbers 0 to 255");
            Rgb colour;
            // Clamped before narrowing, so 300 becomes 255 instead of wrapping to 44. An entry
            // that is not a number makes get throw a JSON exception.
            colour.r = static_cast<uint8_t>(std::clamp(value[0].get<int>(), 0, 255));
            colour.g = static_cast<uint8_t>(std::clamp(value[1].get<int>(), 0, 255));
            colour.b = static_cast<uint8_t>(std::clamp(value[2].get<int>(), 0, 255));
            return colour;
        }

        void WriteJpeg(const Canvas& canvas, const std::string& path)
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                throw BuildError(path, "cannot be written");
            jpeg_compress_struct info{};
            jpeg_error_mgr errors{};
            info.err = jpeg_std_error(&errors);
            jpeg_create_compress(&info);
            jpeg_stdio_dest(&info, file);
            info.image_width = static_cast<JDIMENSION>(canvas.width);
            info.image_height = static_cast<JDIMENSION>(canvas.height);
            info.input_components = 3;
            info.in_color_space = JCS_RGB;
            // The defaults depend on in_color_space, so that is set before; they also choose a
            // quality of their own, so ours is set after.
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, 90, TRUE);
            jpeg_start_compress(&info, TRUE);
            // The encoder takes 3 bytes a pixel and the canvas holds 4, so each row is repacked
            // without alpha: pixel 2 is read at byte 8 and written at byte 6.
            std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * 3);
            // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
            while (info.next_scanline < info.image_height)
            {
                const uint8_t* src = &canvas.pixels[static_cast<size_t>(info.next_scanline) * canvas.width * 4];
                for (int x = 0; x < canvas.width; ++x)
                    std::copy_n(src + x * 4, 3, row.data() + x * 3);
                JSAMPROW rows[] = {row.data()};
                jpeg_write_scanlines(&info, rows, 1);
            }
            // Finishing writes out data still buffered in the encoder, so the file must stay open
            // until after it.
            jpeg_finish_compress(&info);
            jpeg_destroy_compress(&info);
            std::fclose(file);
        }

        void WritePng(const Canvas& canvas, const std::string& path)
        {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(canvas.width);
            image.height = static_cast<png_uint_32>(canvas.height);
            image.format = PNG_FORMAT_RGBA;
            // The stride of 0 lets libpng work out tightly packed rows from the width, which
            // matches the canvas layout.
            if (!png_image_write_to_file(&image, path.c_str(), 0, canvas.pixels.data(), 0, nullptr))
                throw BuildError(path, std::string("cannot be written: ") + image.message);
        }

        void DrawPicture(const json& picture, Font& font, const std::string& source, const std::string& path)
        {
            const json& size = picture.at("size");
            Canvas canvas(size.at(0).get<int>(), size.at(1).get<int>());
            if (canvas.width <= 0 || canvas.height <= 0 || canvas.width > 4096 || canvas.height > 4096)
                throw BuildError(source, "picture size out of range for " + picture.at("file").get<std::string>());
            canvas.FillGradient(ReadColour(picture.at("top"), source), ReadColour(picture.at("bottom"), source));
            for (const json& text : picture.value("texts", json::array()))
            {
                const std::string line = text.at("text").get<std::string>();
                // Fractions become whole pixels by truncation: in a 768-row picture a height of
                // 0.12 gives 92 and a baseline of 0.3 gives 230. At least 1 pixel is kept, because
                // FreeType needs a real size.
                const int pixelHeight = std::max(1, static_cast<int>(text.at("height").get<float>() * static_cast<float>(canvas.height)));
                const int baseline = static_cast<int>(text.at("y").get<float>() * static_cast<float>(canvas.height));
                const float x = text.value("x", 0.5f) * static_cast<float>(canvas.width);
                const bool left = text.value("align", std::string("centre")) == "left";
                const int start = left ? static_cast<int>(x) : static_cast<int>(x) - font.Measure(line, pixelHeight) / 2;
                const Rgb colour = ReadColour(text.at("colour"), source);
                // The shadow is drawn first so that the text covers it. Its offset right and down
                // is a twentieth of the text height, 4 pixels for 92, and never less than 1.
                if (text.value("shadow", true))
                    font.Draw(canvas, line, pixelHeight, start + std::max(1, pixelHeight / 20), baseline + std::max(1, pixelHeight / 20), Rgb{0, 0, 0});
                font.Draw(canvas, line, pixelHeight, start, baseline, colour);
            }
            WriteJpeg(canvas, path);
        }

        void DrawGlyphStrip(const json& strip, Font& font, const std::string& source, const std::string& path)
        {
            const int cell = strip.at("cell").get<int>();
            const json& glyphs = strip.at("glyphs");
            if (cell <= 0 || cell > 512 || !glyphs.is_array() || glyphs.empty())
                throw BuildError(source, "a glyph strip needs a cell size up to 512 and some glyphs");
            Canvas canvas(cell * static_cast<int>(glyphs.size()), cell);
            const int pixelHeight = std::max(1, static_cast<int>(strip.at("height").get<float>() * static_cast<float>(cell)));
            const Rgb colour = ReadColour(strip.at("colour"), source);
            const int capHeight = font.CapHeight(pixelHeight);
            for (size_t i = 0; i < glyphs.size(); ++i)
            {
                const std::string glyph = glyphs[i].get<std::string>();
                // Each glyph is centred in its own cell by its advance: with 64-pixel cells, glyph
                // 1 at width 30 starts at 64 + 17 = 81. The shared baseline centres capitals
                // vertically: a cap height of 36 gives (64 + 36) / 2 = 50, leaving 14 rows above
                // and below.
                const int left = static_cast<int>(i) * cell + (cell - font.Measure(glyph, pixelHeight)) / 2;
                font.Draw(canvas, glyph, pixelHeight, left, (cell + capHeight) / 2, colour);
            }
            WritePng(canvas, path);
        }
    }

    void BuildGuiPictures(const std::string& descriptionFile, const std::string& fontFolder, const std::string& outputFolder)
    {
        std::ifstream in(descriptionFile);
        if (!in)
            throw BuildError(descriptionFile, "cannot be read");
        json description;
        try
        {
            description = json::parse(in);
            // Built inside the try so that a missing "font" key is reported as a bad description
            // too.
            Font font((std::filesystem::path(fontFolder) / description.at("font").get<std::string>()).string());
            std::filesystem::create_directories(outputFolder);
            for (const json& picture : description.at("pictures"))
            {
                const std::string file = picture.at("file").get<std::string>();
                // Without separators the picture lands directly in outputFolder, the one folder
                // created above; an empty name would stand for the folder itself.
                if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file.empty())
                    throw BuildError(descriptionFile, "picture file names are plain names: '" + file + "'");
                const std::string path = (std::filesystem::path(outputFolder) / file).string();
                // A picture newer than its description is current (every build runs the builder).
                std::error_code error;
                // The comparison is strict, so a picture with the same time as its description is
                // drawn again.
                if (std::filesystem::exists(path, error) &&
                    std::filesystem::last_write_time(path, error) > std::filesystem::last_write_time(descriptionFile, error))
                    continue;
                if (picture.contains("glyphs"))
                    DrawGlyphStrip(picture, font, descriptionFile, path);
                else
                    DrawPicture(picture, font, descriptionFile, path);
            }
        }
        catch (const json::exception& e)
        {
            throw BuildError(descriptionFile, e.what());
        }
    }
}
