/*
 * Assembles the GUI's datafiles folder from two sources: a fixed list of files plus the schemas
 * from the GUI library's data, and the game's own layouts, imagesets and fonts. The output folders
 * are made first because the copies do not create them. Listed library files are required, while
 * the content folders and the picture list are optional.
 */
#include "builder/GuiData.h"

#include "builder/BuildError.h"
#include "builder/GuiPictures.h"

#include <filesystem>

namespace Builder
{
    namespace fs = std::filesystem;

    namespace
    {
        // The resource groups' folders under datafiles/.
        constexpr const char* kFolders[] = {"imagesets", "schemes", "fonts", "layouts", "looknfeel", "lua_scripts", "xml_schemas"};

        // What the game takes from the GUI library's own data, by folder.
        struct LibraryFile
        {
            const char* folder;
            const char* name;
        };
        constexpr LibraryFile kLibraryFiles[] = {
            {"schemes", "TaharezLook.scheme"},     {"looknfeel", "TaharezLook.looknfeel"},
            {"imagesets", "TaharezLook.imageset"}, {"imagesets", "TaharezLook.png"},
            {"fonts", "DejaVuSans-12.font"},       {"fonts", "DejaVuSans.ttf"},
            {"fonts", "batang.ttf"},
        };

        // Skips the copy if the target looks current. Both size and time must agree, so an edit
        // that keeps the size is still noticed by its newer time.
        void Copy(const fs::path& from, const fs::path& to)
        {
            std::error_code error;
            // Every build runs the builder; a copy as large as and newer than its source is current.
            if (fs::exists(to, error) && fs::file_size(to, error) == fs::file_size(from, error) &&
                fs::last_write_time(to, error) >= fs::last_write_time(from, error))
                return;
            // A successful copy clears the error code, so what is tested next is the outcome of
            // this call and not of the comparisons above.
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
            if (error)
                throw BuildError(from.string(), "cannot be copied to " + to.string() + ": " + error.message());
        }

        // Every regular file of a content folder into the output folder of the same name.
        void CopyFolder(const fs::path& from, const fs::path& to)
        {
            // An absent folder counts as empty, and subfolders are not entered.
            if (!fs::is_directory(from))
                return;
            for (const auto& entry : fs::directory_iterator(from))
                if (entry.is_regular_file())
                    Copy(entry.path(), to / entry.path().filename());
        }
    }

    void BuildGuiData(const std::string& contentGuiFolder, const std::string& libraryDataFolder,
                      const std::string& datafilesFolder)
    {
        const fs::path content(contentGuiFolder);
        const fs::path library(libraryDataFolder);
        const fs::path out(datafilesFolder);
        // Every group gets its folder, even one such as lua_scripts that receives no file here.
        for (const char* folder : kFolders)
            fs::create_directories(out / folder);

        for (const LibraryFile& file : kLibraryFiles)
        {
            const fs::path from = library / file.folder / file.name;
            // Tested before copying so that the message can name the package to install.
            if (!fs::is_regular_file(from))
                throw BuildError(from.string(), "missing from the GUI library's data (package libcegui-mk2-data)");
            Copy(from, out / file.folder / file.name);
        }
        CopyFolder(library / "xml_schemas", out / "xml_schemas");

        for (const char* folder : {"layouts", "imagesets", "fonts"})
            CopyFolder(content / folder, out / folder);

        const fs::path pictures = content / "pictures.json";
        // Runs after the folders exist, as its results go into fonts and imagesets beside the
        // copied files.
        if (fs::is_regular_file(pictures))
            BuildGuiPictures(pictures.string(), (out / "fonts").string(), (out / "imagesets").string());
    }
}
