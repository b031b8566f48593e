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
                return json::parse(in);
            }
            catch (const json::exception& e)
            {
                throw BuildError(path.string(), std::string("is not valid JSON: ") + e.what());
            }
        }

        uint8_t Channel(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

        Image Pattern(const json& spec, const std::string& where)
        {
            const std::string pattern = FieldString(spec, "pattern", where);
            const Vec3 colour = FieldVec3(spec, "colour", where);
            const uint32_t size = 64;
            Image image(size, size);
            for (uint32_t y = 0; y < size; ++y)
                for (uint32_t x = 0; x < size; ++x)
                {
                    float shade = 1.0f;
                    if (pattern == "checker")
                        shade = ((x / 8 + y / 8) % 2) ? 0.8f : 1.0f;
                    else if (pattern == "crate")
                        shade = (x < 4 || y < 4 || x >= size - 4 || y >= size - 4 || x == y || x + y == size - 1) ? 0.6f : 1.0f;
                    else if (pattern == "stripes")
                        shade = ((y / 4) % 2) ? 0.7f : 1.0f;
                    else if (pattern == "windows")
                        shade = (x % 16 > 4 && y % 16 > 4) ? 0.45f : 1.0f;
                    else if (pattern == "suit")
                        shade = (y > 28 && y < 36) ? 1.4f : 0.85f;
                    else if (pattern != "plain")
                        throw BuildError(where, "unknown pattern \"" + pattern + "\"");
                    uint8_t* p = image.At(x, y);
                    for (int c = 0; c < 3; ++c)
                        p[c] = Channel(colour[size_t(c)] * shade);
                    p[3] = 255;
                }
            return image;
        }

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
                const fs::path name = fs::path(file).stem();
                if (fs::path(file).extension() != ".bin" || name.empty())
                    throw BuildError(where, "a model file is named <name>.bin");
                const std::string shape = FieldString(model, "shape", where);
                ModelFileWriter writer;
                if (shape == "box")
                    writer = MakeBoxes({BoxPart{FieldVec3(model, "size", where), {0, 0, 0}}});
                else if (shape == "boxes")
                    writer = MakeBoxes(Parts(model, where));
                else if (shape == "figure")
                    writer = MakeFigure(FieldString(model, "clip", where),
                                        model.contains("scale") ? FieldFloat(model, "scale", where) : 1.0f,
                                        model.contains("drop") ? FieldFloat(model, "drop", where) : 0.0f);
                else
                    throw BuildError(where, "unknown shape \"" + shape + "\" (box, boxes or figure)");
                writer.Save((models / file).string());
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
                const float t = std::pow(std::fabs(height), height >= 0 ? 0.6f : 0.4f);
                for (int c = 0; c < 3; ++c)
                    p[c] = Channel(a[size_t(c)] + (b[size_t(c)] - a[size_t(c)]) * t);
                p[3] = 255;
            };
            const char* sides[] = {"SkyBox_Front.jpg", "SkyBox_Back.jpg", "SkyBox_Left.jpg", "SkyBox_Right.jpg"};
            for (const char* side : sides)
            {
                Image image(size, size);
                for (uint32_t y = 0; y < size; ++y)
                    for (uint32_t x = 0; x < size; ++x)
                    {
                        // The side faces' pixel rows run from the cube's top edge (v = 0) down.
                        const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
                        const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
                        colourAt(-v / std::sqrt(1.0f + u * u + v * v), image.At(x, y));
                    }
                WriteJpeg((textures / side).string(), image);
            }
            for (const auto& [file, sign] : {std::pair{"SkyBox_Top.jpg", 1.0f}, std::pair{"SkyBox_Bottom.jpg", -1.0f}})
            {
                Image image(size, size);
                for (uint32_t y = 0; y < size; ++y)
                    for (uint32_t x = 0; x < size; ++x)
                    {
                        const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
                        const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
                        colourAt(sign / std::sqrt(1.0f + u * u + v * v), image.At(x, y));
                    }
                WriteJpeg((textures / file).string(), image);
            }
        }
    }

    void BuildGraphics(const std::string& contentFolder, const std::string& resourcesFolder)
    {
        const fs::path content(contentFolder);
        const fs::path resources(resourcesFolder);
        const fs::path textures = resources / "Textures";
        if (fs::exists(content / "Models" / "Models.json"))
            BuildModels(content / "Models" / "Models.json", resources / "Models", textures);
        if (fs::exists(content / "Textures" / "Skybox.json"))
            BuildSkybox(content / "Textures" / "Skybox.json", textures);
        if (fs::is_directory(content / "Shaders"))
        {
            fs::create_directories(resources / "Shaders");
            for (const auto& entry : fs::directory_iterator(content / "Shaders"))
                if (entry.is_regular_file() && entry.path().extension() == ".fx")
                    fs::copy_file(entry.path(), resources / "Shaders" / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        }
    }
}
