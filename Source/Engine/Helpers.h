#pragma once
// Path functions: splitting a file path into folder, name and extension.
// Every stored part is normalised: lower case, backslashes.

#include <string>

namespace Engine
{
    // '/' becomes '\', every other character its lower-case form.
    void NormalizePath(std::string& path);

    struct PathInfo
    {
        std::string extension; // from the last '.', dot included; "" without one
        std::string name;      // file name without folder and extension
        std::string folder;    // up to and including the last separator
        std::string fullPath;  // the whole normalised path

        PathInfo() = default;
        explicit PathInfo(const std::string& path) { Set(path); }

        void Set(std::string path);
        std::string WithExtension(const std::string& extension) const { return folder + name + extension; }
    };
}
