#pragma once
// A content source read whole, as the builder reads its text files (JSON, settings, manifests).

#include <string>

namespace Builder
{
    // The file's bytes; BuildError "<path>: cannot be read" when it cannot be opened.
    std::string ReadTextFile(const std::string& path);
}
