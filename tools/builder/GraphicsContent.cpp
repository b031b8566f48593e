/*
 * Turns the graphics sources of the content folder into the files the game loads: model binaries,
 * their PNG textures, six JPEG sky faces and copied shaders. BuildGraphics runs the three parts
 * independently, each only if its source exists. For a model, the shape name chooses a mesh maker
 * and the pattern name a brightness function, which Pattern multiplies by the base colour pixel by
 * pixel. The sky is computed from the height of each pixel's view direction. Files are written as
 * the sources are walked, so a BuildError leaves the earlier ones in place.
 */
#include "builder/GraphicsContent.h"

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "builder/ImageWriter.h"
#include "builder/SimpleModels.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace Builder
{
    namespace fs = std::filesystem;
    using nlohmann::json;

    namespace
    {
        json ReadJson(const fs::path& path)
        {
            std::ifstream in(path);
            if (!in)
                throw BuildError(path.string(), "cannot be read");
            try
            {
                // Parser errors become a BuildError that names the file.
                return json::parse(in);
            }
            catch (const json::exception& e)
            {
                throw BuildError(path.string(), std::string("is not valid JSON: ") + e.what());
            }
        }

        // Adding a half before truncation rounds to nearest: 119.6 gives 120. The clamp comes
        // first, so the largest sum is 255.5, which still fits a byte as 255.
        uint8_t Channel(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

        // A fixed grain per pixel in [0, 1): the same picture at every build.
        float Grain(uint32_t x, uint32_t y)
        {
            // The arithmetic is meant to wrap at 32 bits; it depends only on x and y, with no
            // random state.
            uint32_t h = x * 374761393u + y * 668265263u;
            h = (h ^ (h >> 13)) * 1274126177u;
            // The low 16 bits over 65536 reach at most 65535/65536, so the result stays below 1.
            return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
        }

        // The brightness of a pattern at a pixel of a 64 x 64 picture, 1 for the plain colour.
        float Shade(const std::string& pattern, uint32_t x, uint32_t y, const std::string& where)
        {
            // Results above 1 are allowed, because Channel clamps the product of shade and colour.
            const uint32_t size = 64;
            if (pattern == "plain")
                return 1.0f;
            // Squares of 8 pixels: (8, 0) sums to 1 and is dark, (8, 8) sums to 2 and is light.
            if (pattern == "checker")
                return ((x / 8 + y / 8) % 2) ? 0.8f : 1.0f;
            // A 4-pixel frame plus both diagonals; the second one is where x + y is 63.
            if (pattern == "crate")
                return (x < 4 || y < 4 || x >= size - 4 || y >= size - 4 || x == y || x + y == size - 1) ? 0.6f : 1.0f;
            if (pattern == "stripes")
                return ((y / 4) % 2) ? 0.7f : 1.0f;
            if (pattern == "windows")
                return (x % 16 > 4 && y % 16 > 4) ? 0.45f : 1.0f;
            // Rows 29 to 35 form a brighter band across the picture.
            if (pattern == "suit")
                return (y > 28 && y < 36) ? 1.4f : 0.85f;
            if (pattern == "asphalt")
                return 0.8f + 0.3f * Grain(x, y);
            // The dash covers columns 30 to 33 in rows 0 to 15 and again in 32 to 47. This period
            // of 32 divides 64, so repeated pictures join without a broken dash. A factor of 3
            // turns any channel of 85 or more into 255.
            if (pattern == "road") // asphalt with a dashed white line down the middle (v runs along it)
                return (x >= 30 && x < 34 && (y / 16) % 2 == 0) ? 3.0f : 0.8f + 0.3f * Grain(x, y);
            // Only the first two rows and columns are dark, since the neighbouring repeat supplies
            // the seam on the other sides.
            if (pattern == "concrete") // slabs with seams at the picture's edges
                return (x < 2 || y < 2) ? 0.65f : 0.9f + 0.15f * Grain(x, y);
            if (pattern == "brick")
            {
                const uint32_t row = y / 8;
                // Odd rows shift by half a brick: row 0 has its joints at x = 0, 16, 32 and row 1
                // at x = 8, 24, 40. Dividing the grain coordinates by 4 gives blotches of 4 x 4
                // pixels instead of single specks.
                const bool mortar = y % 8 == 0 || (x + (row % 2) * 8) % 16 == 0;
                return mortar ? 0.55f : 0.85f + 0.2f * Grain(x / 4, y / 4);
            }
            if (pattern == "hazard") // diagonal warning bands
                return ((x + y) / 8) % 2 ? 0.15f : 1.0f;
            // The inner sine bends the waves along y. The wave term spans 0.15 either way, so the
            // shade runs from 0.6 to just under 0.95.
            if (pattern == "water")
                return 0.75f + 0.3f * std::sin(float(x) * 0.3f + std::sin(float(y) * 0.2f) * 2.0f) * 0.5f + 0.1f * Grain(x, y);
            if (pattern == "grate")
                return (x % 8 < 2 || y % 8 < 2) ? 1.0f : 0.35f;
            // The grain is sampled once per 16-pixel tile, so each tile has one even tone.
            if (pattern == "tiles") // small square tiles
                return (x % 16 == 0 || y % 16 == 0) ? 0.6f : 0.95f + 0.1f * Grain(x / 16, y / 16);
            throw BuildError(where, "unknown pattern \"" + pattern + "\"");
        }

        // A 64 x 64 texture from its source: { "pattern": ..., "colour": [r, g, b] }.
        Image Pattern(const json& texture, const std::string& where)
        {
            const std::string pattern = FieldString(texture, "pattern", where);
            const Vec3 colour = FieldVec3(texture, "colour", where);
            const uint32_t size = 64;
            Image image(size, size);
            for (uint32_t y = 0; y < size; ++y)
                for (uint32_t x = 0; x < size; ++x)
                {
                    const float shade = Shade(pattern, x, y, where);
                    uint8_t* p = image.At(x, y);
                    for (int c = 0; c < 3; ++c)
                        p[c] = Channel(colour[size_t(c)] * shade);
                    p[3] = 255;
                }
            return image;
        }

        // "tile": one number for every axis or [x, y, z]; model units per texture repeat.
        Tiling TileOf(const json& model, const std::string& where)
        {
            // Zero on an axis means stretched, the same as leaving the field out.
            if (!model.contains("tile"))
                return {0, 0, 0};
            const json& tile = model.at("tile");
            Tiling result;
            if (tile.is_number())
                result = {tile.get<float>(), tile.get<float>(), tile.get<float>()};
            else
                result = FieldVec3(model, "tile", where);
            // Written as a negated test so that a NaN would be refused along with negative
            // numbers.
            for (float t : result)
                if (!(t >= 0.0f))
                    throw BuildError(where, "\"tile\" must be 0 (stretched) or above");
            return result;
        }

        // An empty list is refused here, so a "boxes" model has at least one part.
        std::vector<BoxPart> Parts(const json& model, const std::string& where)
        {
            if (!model.contains("parts") || !model.at("parts").is_array() || model.at("parts").empty())
                throw BuildError(where, "shape \"boxes\" needs a list \"parts\"");
            std::vector<BoxPart> parts;
            for (const json& part : model.at("parts"))
                parts.push_back(BoxPart{FieldVec3(part, "size", where), FieldVec3(part, "centre", where)});
            return parts;
        }

        void BuildModels(const fs::path& source, const fs::path& models, const fs::path& textures)
        {
            const json content = ReadJson(source);
            if (!content.contains("models") || !content.at("models").is_array())
                throw BuildError(source.string(), "needs a list \"models\"");
            fs::create_directories(models);
            fs::create_directories(textures);
            for (const json& model : content.at("models"))
            {
                const std::string file = FieldString(model, "file", source.string());
                const std::string where = source.string() + "/" + file;
                // "box.bin" splits into "box" and ".bin". A bare ".bin" counts as a stem without
                // an extension, so it is refused too.
                const fs::path name = fs::path(file).stem();
                if (fs::path(file).extension() != ".bin" || name.empty())
                    throw BuildError(where, "a model file is named <name>.bin");
                const std::string shape = FieldString(model, "shape", where);
                ModelFileWriter writer;
                // A single box is a list of one part centred on the origin, so it shares the mesh
                // code of "boxes". A figure takes no tiling, and its scale and drop default to 1
                // and 0.
                if (shape == "box")
                    writer = MakeBoxes({BoxPart{FieldVec3(model, "size", where), {0, 0, 0}}}, TileOf(model, where));
                else if (shape == "boxes")
                    writer = MakeBoxes(Parts(model, where), TileOf(model, where));
                else if (shape == "wedge")
                    writer = MakeWedge(FieldVec3(model, "size", where), TileOf(model, where));
                else if (shape == "figure")
                    writer = MakeFigure(FieldString(model, "clip", where),
                                        model.contains("scale") ? FieldFloat(model, "scale", where) : 1.0f,
                                        model.contains("drop") ? FieldFloat(model, "drop", where) : 0.0f);
                else
                    throw BuildError(where, "unknown shape \"" + shape + "\" (box, boxes, wedge or figure)");
                writer.Save((models / file).string());
                // The texture takes the model file's stem, so "box.bin" is paired with "box.png".
                // The field is required, unlike the glow below.
                WritePng((textures / (name.string() + ".png")).string(), Pattern(Field(model, "texture", where), where));
                if (model.contains("glow"))
                    WritePng((textures / (name.string() + "_glow.png")).string(), Pattern(model.at("glow"), where + "/glow"));
            }
        }

        void BuildSkybox(const fs::path& source, const fs::path& textures)
        {
            const json sky = ReadJson(source);
            const std::string where = source.string();
            const uint32_t size = FieldUInt(sky, "size", where);
            // Checked before any image is allocated, as each face holds size x size pixels.
            if (size < 2 || size > 2048)
                throw BuildError(where, "\"size\" must be 2 to 2048");
            const Vec3 zenith = FieldVec3(sky, "zenith", where);
            const Vec3 horizon = FieldVec3(sky, "horizon", where);
            const Vec3 ground = FieldVec3(sky, "ground", where);
            fs::create_directories(textures);
            // Height on the cube from +1 (top) to -1 (bottom) picks the colour.
            auto colourAt = [&](float height, uint8_t* p) {
                const Vec3& a = horizon;
                const Vec3& b = height >= 0 ? zenith : ground;
                // Exponents below 1 make the colour leave the horizon quickly: at height 0.25 the
                // blend is already about 0.44 of the way to the zenith, and at -0.25 about 0.57 of
                // the way to the ground.
                const float t = std::pow(std::fabs(height), height >= 0 ? 0.6f : 0.4f);
                for (int c = 0; c < 3; ++c)
                    p[c] = Channel(a[size_t(c)] + (b[size_t(c)] - a[size_t(c)]) * t);
                p[3] = 255;
            };
            // Pixel rows run from v = -1 to 1; a side face's first row is the cube's top edge.
            auto writeFace = [&](const char* file, auto heightAt) {
                Image image(size, size);
                for (uint32_t y = 0; y < size; ++y)
                    for (uint32_t x = 0; x < size; ++x)
                    {
                        // Samples pixel centres: with a size of 2, v is -0.5 and then 0.5, never
                        // exactly on an edge.
                        const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
                        const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
                        colourAt(heightAt(u, v), image.At(x, y));
                    }
                WriteJpeg((textures / file).string(), image);
            };
            // The height is the vertical part of the normalised direction (u, -v, 1). All four
            // sides are the same picture, as the colour does not depend on heading.
            for (const char* side : {"SkyBox_Front.jpg", "SkyBox_Back.jpg", "SkyBox_Left.jpg", "SkyBox_Right.jpg"})
                writeFace(side, [](float u, float v) { return -v / std::sqrt(1.0f + u * u + v * v); });
            // The sign is copied out of the pair: clang lets no lambda capture a structured binding.
            for (const auto& face : {std::pair{"SkyBox_Top.jpg", 1.0f}, std::pair{"SkyBox_Bottom.jpg", -1.0f}})
            {
                const float sign = face.second;
                // On this face the vertical axis has length 1 before normalising. At the middle of
                // an edge the height is 1 / sqrt(2), about 0.71, just as on the adjoining side
                // face, so the colours meet without a seam.
                writeFace(face.first, [sign](float u, float v) { return sign / std::sqrt(1.0f + u * u + v * v); });
            }
        }
    }

    void BuildGraphics(const std::string& contentFolder, const std::string& resourcesFolder)
    {
        const fs::path content(contentFolder);
        const fs::path resources(resourcesFolder);
        const fs::path textures = resources / "Textures";
        // A missing source is skipped without an error, so content may hold just some of the
        // graphics.
        if (fs::exists(content / "Models" / "Models.json"))
            BuildModels(content / "Models" / "Models.json", resources / "Models", textures);
        if (fs::exists(content / "Textures" / "Skybox.json"))
            BuildSkybox(content / "Textures" / "Skybox.json", textures);
        if (fs::is_directory(content / "Shaders"))
        {
            fs::create_directories(resources / "Shaders");
            // Looks only at the top level, and the extension must match in case. Overwriting is
            // needed for repeated builds, since copy_file otherwise fails on an existing target.
            for (const auto& entry : fs::directory_iterator(content / "Shaders"))
                if (entry.is_regular_file() && entry.path().extension() == ".fx")
                    fs::copy_file(entry.path(), resources / "Shaders" / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        }
    }
}
