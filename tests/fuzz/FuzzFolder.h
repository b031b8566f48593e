#pragma once
// The program folder the fuzz targets work in: one per process, under the temporary folder,
// removed at exit. Targets write their input into it as the file the game would read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz
{
    // The folder, with a trailing slash; made (empty) on first use.
    const std::string& Folder();

    // The folder, as the game's program folder, with Resources/ built from content/ once.
    const std::string& ProgramFolder();

    // Writes the bytes to a path under the folder (its parent folders made as needed).
    std::string WriteFile(const std::string& relativePath, const uint8_t* data, size_t size);
}
