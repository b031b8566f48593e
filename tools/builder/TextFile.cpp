/*
 * Reads a whole file into a string, or throws.
 */
#include "builder/TextFile.h"

#include "builder/BuildError.h"

#include <fstream>
#include <iterator>

namespace Builder
{
    std::string ReadTextFile(const std::string& path)
    {
        // Binary mode keeps line endings as stored, also on Windows.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw BuildError(path, "cannot be read");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
}
