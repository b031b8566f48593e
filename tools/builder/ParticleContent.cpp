/*
 * Copies the particle content into the resources folder and checks it on the way. The manifest
 * drives the work: its file names are pulled out first, then each preset is looked up, checked and
 * copied before the next one is touched. A fault throws and ends the run there, so presets copied
 * earlier stay in the output.
 */
#include "builder/ParticleContent.h"

#include "builder/BuildError.h"
#include "builder/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Builder
{
    namespace fs = std::filesystem;

    namespace
    {
        // The file names of "label: file" entries, in order.
        std::vector<std::string> ManifestFiles(const std::string& text, const std::string& where)
        {
            // A colon marks an entry and the next whitespace-delimited word is its file. In
            // "Smoke: smoke.txt" the colon is at 5, the name starts at 7 and the search resumes at
            // 16, so a colon inside a name is not taken for a label.
            std::vector<std::string> files;
            size_t at = 0;
            while ((at = text.find(':', at)) != std::string::npos)
            {
                std::istringstream rest(text.substr(at + 1));
                std::string file;
                if (!(rest >> file))
                    throw BuildError(where, "the last label names no file");
                if (file.find_first_of("/\\") != std::string::npos || file == "." || file == "..")
                    throw BuildError(where, "\"" + file + "\" must be a file of the Presets folder, without a folder");
                files.push_back(file);
                at = text.find(file, at) + file.size();
            }
            return files;
        }

        void CheckPreset(const std::string& text, const std::string& where)
        {
            const auto labels = std::count(text.begin(), text.end(), ':');
            if (labels != 34)
                throw BuildError(where, "has " + std::to_string(labels) + " labels; a preset has 34 (33 entries and the closing POOP)");
            // The count above proves there is a colon, so rfind cannot return npos here. With
            // nothing after that colon, closing stays empty and is refused.
            std::istringstream rest(text.substr(text.rfind(':') + 1));
            std::string closing;
            rest >> closing;
            if (closing != "POOP")
                throw BuildError(where, "must end with the label and word POOP, not \"" + closing + "\"");
        }

        void Copy(const fs::path& from, const fs::path& to)
        {
            fs::create_directories(to.parent_path());
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        }
    }

    void BuildParticles(const std::string& contentFolder, const std::string& resourcesFolder)
    {
        const fs::path content = fs::path(contentFolder) / "Particles";
        const fs::path resources = fs::path(resourcesFolder);
        const fs::path manifest = content / "presetmanifest.txt";
        // Without a manifest the whole step is skipped, the sprite picture included.
        if (!fs::exists(manifest))
            return;
        const std::string where = manifest.string();
        for (const std::string& file : ManifestFiles(ReadTextFile(manifest.string()), where))
        {
            const fs::path preset = content / "Presets" / file;
            if (!fs::exists(preset))
                throw BuildError(where, "names \"" + file + "\", which is not in " + (content / "Presets").string());
            CheckPreset(ReadTextFile(preset.string()), preset.string());
            Copy(preset, resources / "Particles" / "Presets" / file);
        }
        // Copied after the loop, so a preset that fails its check leaves the output's manifest
        // untouched.
        Copy(manifest, resources / "Particles" / "presetmanifest.txt");
        if (fs::exists(content / "musicparticle.png"))
            Copy(content / "musicparticle.png", resources / "Textures" / "musicparticle.png");
    }
}
