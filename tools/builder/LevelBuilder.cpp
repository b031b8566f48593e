/*
 * Turns level descriptions in JSON into level files and one shared archive of object entries.
 * LoadLevelSource parses the text and ParseLevel checks its structure, giving plain structs that
 * no longer depend on the file. WriteLevels then serialises each object through BuildObjectEntry,
 * which looks up a record function for every component, and passes the collected entries to
 * WriteZip once the level files are written. Errors carry a path such as `file: objects[3]
 * "Player".transform`, built up as parsing goes deeper.
 */
#include "builder/LevelBuilder.h"

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "builder/ZipWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Builder
{
    using nlohmann::json;

    namespace
    {
        // Rejects unknown keys so that a misspelt optional key, say "postion", stops the build
        // instead of quietly leaving the default in place.
        void CheckKeys(const json& value, const std::set<std::string>& allowed, const std::string& where)
        {
            if (!value.is_object())
                throw BuildError(where, "expected an object");
            for (const auto& [key, ignored] : value.items())
                if (!allowed.count(key))
                    throw BuildError(where, "unknown key \"" + key + "\"");
        }

        ObjectTransform ParseTransform(const json& value, const std::string& where)
        {
            ObjectTransform t;
            CheckKeys(value, {"right", "up", "position", "velocity", "scale"}, where);
            // Each key is paired with a pointer into `t`, so the loop writes straight to the right
            // member. Members whose key is absent keep the value ObjectTransform gave them.
            const std::pair<const char*, Vec3*> keys[] = {
                {"right", &t.right}, {"up", &t.up}, {"position", &t.position}, {"velocity", &t.velocity}, {"scale", &t.scale}};
            for (auto [key, target] : keys)
                if (value.contains(key))
                    *target = ToVec3(value.at(key), where + "." + key);
            return t;
        }

        ObjectSource ParseObject(const json& value, const std::string& where)
        {
            CheckKeys(value, {"name", "transform", "components"}, where);
            ObjectSource object;
            object.name = FieldString(value, "name", where);
            // The level file holds one name per line, so a line break inside a name would split it
            // in two. The explicit length 3 is needed to include the NUL, which would otherwise
            // end the literal.
            if (object.name.empty() || object.name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
                throw BuildError(where, "an object name must be one non-empty line");
            // From here on the name is known, so messages give it beside the index.
            const std::string here = where + " \"" + object.name + "\"";
            if (value.contains("transform"))
                object.transform = ParseTransform(value.at("transform"), here + ".transform");
            if (value.contains("components"))
            {
                const json& list = value.at("components");
                if (!list.is_array())
                    throw BuildError(here, "\"components\" is not a list");
                for (const json& c : list)
                {
                    CheckKeys(c, {"creator", "fields"}, here + ".components");
                    ComponentSource component;
                    component.creator = FieldString(c, "creator", here + ".components");
                    // The fields are copied unchecked, since only the creator's record function
                    // knows its keys; without them the component keeps an empty object.
                    if (c.contains("fields"))
                        component.fields = c.at("fields");
                    object.components.push_back(std::move(component));
                }
            }
            return object;
        }

        std::string Lower(std::string text)
        {
            // tolower is undefined for negative values, which a plain char can hold for non-ASCII
            // bytes, hence the cast to unsigned char.
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return text;
        }
    }

    LevelSource ParseLevel(const json& level, const std::string& name, const std::string& source)
    {
        CheckKeys(level, {"objects"}, source);
        LevelSource result;
        result.name = name;
        const json& objects = Field(level, "objects", source);
        if (!objects.is_array())
            throw BuildError(source, "\"objects\" is not a list");
        for (size_t i = 0; i < objects.size(); ++i)
            result.objects.push_back(ParseObject(objects[i], source + ": objects[" + std::to_string(i) + "]"));
        return result;
    }

    LevelSource LoadLevelSource(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            throw BuildError(path, "cannot open the file");
        json level;
        try
        {
            level = json::parse(in);
        }
        catch (const json::exception& e)
        {
            // Gives syntax errors the file's path, which the JSON library does not know.
            // ParseLevel stays outside the try because it reports with the path itself.
            throw BuildError(path, e.what());
        }
        // The level takes its name from the file: "levels/Town.json" becomes "Town".
        return ParseLevel(level, std::filesystem::path(path).stem().string(), path);
    }

    // Components are written in source order right after the head, each as its creator name
    // followed by whatever its record function appends. No component count is written here. A
    // creator without a registered function stops the build.
    std::vector<uint8_t> BuildObjectEntry(const ObjectSource& object, const RecordRegistry& records)
    {
        RecordWriter writer;
        WriteObjectHead(writer, object.transform);
        for (const ComponentSource& component : object.components)
        {
            const std::string where = object.name + "/" + component.creator;
            const RecordFunction* write = records.Find(component.creator);
            if (!write)
                throw BuildError(where, "no record writer for the creator \"" + component.creator + "\"");
            writer.String(component.creator);
            (*write)(writer, component.fields, where);
        }
        return writer.Bytes();
    }

    std::string LevelFileText(const LevelSource& level)
    {
        std::string text;
        for (const ObjectSource& object : level.objects)
            text += object.name + "\n";
        return text;
    }

    void WriteLevels(const std::vector<LevelSource>& levels, const RecordRegistry& records, const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        // Kept across levels, not per level, because their objects share one archive: "Player" in
        // one level and "player" in another collide.
        std::map<std::string, std::string> seen; // lower-case name -> level that has it
        for (const LevelSource& level : levels)
        {
            for (const ObjectSource& object : level.objects)
            {
                // emplace leaves an existing entry alone, so on a clash `at` still names the level
                // that used the name first.
                const auto [at, fresh] = seen.emplace(Lower(object.name), level.name);
                if (!fresh)
                    throw BuildError(level.name, "the object name \"" + object.name + "\" is used twice (names are compared without regard to case; also in " + at->second + ")");
                // Entries keep the name's original case; the lower-case form serves only the
                // check. A level's objects are built before its file is opened, so a bad object
                // leaves that file untouched.
                entries.emplace_back(object.name, BuildObjectEntry(object, records));
            }
            const std::string path = folder + "/" + level.name + ".level";
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << LevelFileText(level);
            if (!out)
                throw BuildError(path, "cannot write the level file");
        }
        // Comes last because it needs the objects of every level; an error in any level means the
        // archive is not written.
        WriteZip(folder + "/Objects.zip", entries);
    }
}
