/*
 * Runs the content steps one after another over the same two folders: levels, sounds, audio
 * settings, graphics, particles. An exception from one step stops those after it.
 */
#include "builder/Resources.h"

#include "builder/GraphicsContent.h"
#include "builder/LevelBuilder.h"
#include "builder/ParticleContent.h"
#include "sounds/SoundBuilder.h"

#include <algorithm>
#include <filesystem>

namespace Builder
{
    namespace fs = std::filesystem;

    namespace
    {
        std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension)
        {
            // A missing folder gives an empty list. Subfolders are not searched, and the extension
            // must match in case.
            std::vector<fs::path> files;
            if (fs::is_directory(folder))
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.is_regular_file() && entry.path().extension() == extension)
                        files.push_back(entry.path());
            // directory_iterator promises no order, so without the sort the output could follow
            // the file system's.
            std::sort(files.begin(), files.end()); // builds repeat byte for byte
            return files;
        }
    }

    void BuildResources(const std::string& contentFolder, const std::string& resourcesFolder, const RecordRegistry& records)
    {
        // The level sources are all loaded before WriteLevels receives them together in one call.
        std::vector<LevelSource> levels;
        for (const fs::path& file : FilesWithExtension(fs::path(contentFolder) / "Level", ".json"))
            levels.push_back(LoadLevelSource(file.string()));
        if (!levels.empty())
            WriteLevels(levels, records, (fs::path(resourcesFolder) / "Level").string());
        BuildSounds(contentFolder, resourcesFolder);
        BuildAudioSettings(contentFolder, resourcesFolder);
        BuildGraphics(contentFolder, resourcesFolder);
        BuildParticles(contentFolder, resourcesFolder);
    }
}
