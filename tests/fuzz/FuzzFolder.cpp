/*
 * Gives each process a temporary folder of its own, and on request the built resources inside it.
 * Two function-local statics make each of these happen once, on first use. Writing a file needs
 * the folder alone, but a reader that looks under the program folder needs ProgramFolder called
 * first. Paths are joined by plain concatenation, which relies on the folder's trailing slash.
 */
#include "FuzzFolder.h"

#include "builder/Resources.h"
#include "records/Records.h"

#include "Engine/Globals.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Fuzz
{
    namespace
    {
        // Deletes the folder when destroyed. The static is built in place from the lambda's
        // result; a temporary copy would remove the folder as it went away.
        struct Removed
        {
            std::string path;
            ~Removed()
            {
                // The overload with an error code is used so that a failed removal does not throw
                // from a destructor.
                std::error_code ignored;
                if (!path.empty())
                    std::filesystem::remove_all(path, ignored);
            }
        };

        std::string SourceFolder()
        {
            if (const char* dir = std::getenv("THISTLEWICK_SOURCE_DIR"))
                return dir;
            return THISTLEWICK_FUZZ_SOURCE_DIR;
        }
    }

    const std::string& Folder()
    {
        static Removed folder = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "thistlewick-fuzz-XXXXXX").string();
            // mkdtemp writes the name it chose over the XXXXXX, so pattern holds the real path
            // afterwards.
            if (!mkdtemp(pattern.data()))
            {
                std::perror("fuzz folder");
                std::abort();
            }
            return Removed{pattern + "/"};
        }();
        return folder.path;
    }

    const std::string& ProgramFolder()
    {
        static const bool built = [] {
            Builder::RecordRegistry records;
            Builder::RegisterAllRecords(records);
            Builder::BuildResources(SourceFolder() + "/content", Folder() + "Resources", records);
            return true;
        }();
        (void)built;
        // Stands outside the one-time block, so every call points the engine back at this folder.
        Engine::SetProgramFolder(Folder());
        return Folder();
    }

    std::string WriteFile(const std::string& relativePath, const uint8_t* data, size_t size)
    {
        const std::string path = Folder() + relativePath;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Truncating matters: a short input after a long one must not keep the old tail.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }
}
