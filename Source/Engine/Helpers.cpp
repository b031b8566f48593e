#include "Engine/Helpers.h"

#include <cctype>

namespace Engine
{
    void NormalizePath(std::string& path)
    {
        for (char& c : path)
            c = (c == '/') ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    void PathInfo::Set(std::string path)
    {
        NormalizePath(path);
        fullPath = path;
        const size_t sep = path.find_last_of("\\/");
        const size_t start = (sep == std::string::npos) ? 0 : sep + 1;
        const size_t dot = path.rfind('.');
        const size_t end = (dot == std::string::npos) ? path.size() : dot;
        extension = path.substr(end);
        // A dot in a folder name: the name runs to the end of the path.
        name = (end < start) ? path.substr(start) : path.substr(start, end - start);
        folder = path.substr(0, start);
    }
}
