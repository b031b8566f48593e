#pragma once
// What the builder throws on bad content: the source file and what was wrong with it.

#include <stdexcept>
#include <string>

namespace Builder
{
    class BuildError : public std::runtime_error
    {
    public:
        BuildError(const std::string& source, const std::string& what) : std::runtime_error(source + ": " + what) {}
    };
}
