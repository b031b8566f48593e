/*
 * Turns the sound sources of the content folder into files of the game's Resources folder. One
 * path checks the whole of Sounds.json into recipes, then synthesises each and writes it as WAV or
 * MP3; the other checks the four volumes and rewrites them on one line. Both return quietly when
 * their source is missing and throw BuildError, with the place, on bad input. They share no state,
 * so either may run first.
 */
#include "sounds/SoundBuilder.h"

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "builder/TextFile.h"

#include "Platform/SoundFileWriter.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace Builder
{
    namespace fs = std::filesystem;
    using nlohmann::json;

    namespace
    {
        // A key outside this set is refused, so a misspelt field cannot silently leave its default
        // in place. A new recipe field goes here as well as into ParseSoundRecipes.
        const std::set<std::string> RecipeKeys = {"file", "kind", "seconds", "volume", "frequency", "sweepTo",
                                                  "smoothing", "tempo", "notes", "bass"};

        std::vector<int32_t> Notes(const json& fields, const char* key, const std::string& where)
        {
            std::vector<int32_t> notes;
            if (!fields.contains(key))
                return notes;
            const json& list = fields.at(key);
            if (!list.is_array())
                throw BuildError(where, std::string("field \"") + key + "\" is not a list");
            for (const json& n : list)
            {
                // JSON 60 passes, but 60.0 counts as a float and is refused.
                if (!n.is_number_integer())
                    throw BuildError(where, std::string("field \"") + key + "\" holds something other than whole numbers");
                notes.push_back(int32_t(n.get<int64_t>()));
            }
            return notes;
        }
    }

    std::vector<SoundRecipe> ParseSoundRecipes(const json& source, const std::string& where)
    {
        if (!source.is_object() || !source.contains("sounds") || !source.at("sounds").is_array())
            throw BuildError(where, "expected { \"sounds\": [ ... ] }");
        std::vector<SoundRecipe> recipes;
        std::set<std::string> files;
        const json& list = source.at("sounds");
        for (size_t i = 0; i < list.size(); ++i)
        {
            const json& f = list[i];
            const std::string here = where + ": sounds[" + std::to_string(i) + "]";
            if (!f.is_object())
                throw BuildError(here, "not an object");
            for (const auto& [key, value] : f.items())
                if (!RecipeKeys.count(key))
                    throw BuildError(here, "unknown field \"" + key + "\"");
            SoundRecipe r;
            r.file = FieldString(f, "file", here);
            r.kind = FieldString(f, "kind", here);
            const fs::path file(r.file);
            // The backslash is looked for separately because the path class takes it as a
            // separator on Windows only.
            if (r.file.empty() || file.has_parent_path() || r.file.find('\\') != std::string::npos)
                throw BuildError(here, "\"file\" must be a file name without a folder");
            // Case matters, so "hit.WAV" is refused; so is a bare ".wav", which the path class
            // sees as a name without an extension.
            if (file.extension() != ".wav" && file.extension() != ".mp3")
                throw BuildError(here, "\"file\" must end in .wav or .mp3");
            // Two recipes with one name would write the same output file, the later over the
            // earlier.
            if (!files.insert(r.file).second)
                throw BuildError(here, "\"" + r.file + "\" is listed twice");
            auto number = [&](const char* key, float& into) {
                if (f.contains(key))
                    into = FieldFloat(f, key, here);
            };
            number("seconds", r.seconds);
            number("volume", r.volume);
            number("frequency", r.frequency);
            number("sweepTo", r.sweepTo);
            number("smoothing", r.smoothing);
            number("tempo", r.tempo);
            // Must follow the reading of "frequency": with 440 there and no "sweepTo", both ends
            // become 440 and the pitch has nowhere to sweep.
            if (!f.contains("sweepTo"))
                r.sweepTo = r.frequency;
            r.notes = Notes(f, "notes", here);
            r.bass = Notes(f, "bass", here);
            recipes.push_back(r);
        }
        return recipes;
    }

    void BuildSounds(const std::string& contentFolder, const std::string& resourcesFolder)
    {
        const fs::path source = fs::path(contentFolder) / "Sounds" / "Sounds.json";
        if (!fs::exists(source))
            return;
        json parsed;
        try
        {
            parsed = json::parse(ReadTextFile(source.string()));
        }
        catch (const json::exception& e)
        {
            throw BuildError(source.string(), e.what());
        }
        const fs::path folder = fs::path(resourcesFolder) / "Sounds";
        fs::create_directories(folder);
        // The list is parsed in full before the first pass, so a bad last entry stops the build
        // with no sound written. An error in synthesis or writing leaves the earlier recipes'
        // files behind.
        for (const SoundRecipe& recipe : ParseSoundRecipes(parsed, source.string()))
        {
            const std::string where = source.string() + ": " + recipe.file;
            const SynthSound sound = Synthesise(recipe, where);
            const auto type = fs::path(recipe.file).extension() == ".mp3" ? Platform::Sound::FileType::Mp3
                                                                           : Platform::Sound::FileType::Wav16;
            std::string error;
            if (!Platform::Sound::WriteSoundFile((folder / recipe.file).string(), type, sound.rate, sound.channels,
                                                 sound.samples, &error))
                throw BuildError(where, error);
        }
    }

    std::string CheckAudioSettings(const std::string& text, const std::string& where)
    {
        std::istringstream in(text);
        std::string word, line;
        int count = 0;
        while (in >> word)
        {
            size_t used = 0;
            float value = 0;
            try
            {
                value = std::stof(word, &used);
            }
            catch (const std::exception&)
            {
                // A word read by >> is never empty, so 0 cannot equal its size and the check below
                // refuses it.
                used = 0;
            }
            // "80%" parses as 80 but uses 2 of 3 characters, so it is refused. The negated range
            // also catches NaN, which fails both comparisons.
            if (used != word.size() || !(value >= 0.0f && value <= 100.0f))
                throw BuildError(where, "\"" + word + "\" is not a volume in percent from 0 to 100");
            // Line breaks and runs of blanks in the source collapse to single spaces, with none
            // before the first volume.
            line += (count ? " " : "") + word;
            ++count;
        }
        if (count != 4)
            throw BuildError(where, "expected four volumes in percent (ambient, master, music, effects), found " +
                                        std::to_string(count));
        return line + "\n";
    }

    void BuildAudioSettings(const std::string& contentFolder, const std::string& resourcesFolder)
    {
        const fs::path source = fs::path(contentFolder) / "Configs" / "AudioEngineSettings.txt";
        if (!fs::exists(source))
            return;
        // Checked before the output is opened, so a bad source leaves an earlier settings file
        // untouched.
        const std::string text = CheckAudioSettings(ReadTextFile(source.string()), source.string());
        const fs::path folder = fs::path(resourcesFolder) / "Configs";
        fs::create_directories(folder);
        std::ofstream out(folder / "AudioEngineSettings.txt", std::ios::binary);
        out << text;
        if (!out)
            throw BuildError((folder / "AudioEngineSettings.txt").string(), "cannot be written");
    }
}
