#pragma once
// Opening data files by the paths the game builds.
//
// The game builds Windows paths: backslashes, a doubled one between the program folder and
// "Resources", and names in whatever case the data or the path functions gave them (the path
// functions lower-case everything). Every reader of a data file opens it through here: '\' becomes
// '/', and when the exact path does not exist each component is matched without regard to case.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Platform
{
    // The file-system path that a game path names: separators mapped, and each missing component
    // replaced by the one entry of its folder that matches it without regard to case.
    // Returns the mapped path unchanged when nothing matches (so the open fails as it would).
    std::string ResolvePath(const std::string& gamePath);

    // fopen on the resolved path. Reading opens the first name that ResolvePath would name, by
    // trying it, without looking first.
    std::FILE* OpenFile(const std::string& gamePath, const char* mode);

    // An input stream on the resolved path (binary when asked), opened as OpenFile reads.
    std::ifstream OpenInputStream(const std::string& gamePath, bool binary = false);

    bool FileExists(const std::string& gamePath);

    // The whole file at a game path, opened as OpenFile reads and read with plain system calls
    // (a level load reads a few hundred small files, and a stream costs several times the read).
    // False, with bytes empty and a reason in error, when it cannot be opened or read (a folder
    // cannot) or holds more than limit bytes. A regular file is read as long as it was when opened.
    bool ReadWholeFile(const std::string& gamePath, std::vector<std::uint8_t>& bytes, std::size_t limit, std::string& error);
    bool ReadWholeFile(const std::string& gamePath, std::string& bytes, std::size_t limit, std::string& error);

    // A name of a file in one folder: not empty, not "." or "..", and with no folder part, drive
    // or separator. Names that data files give are checked with it before they become paths.
    bool IsPlainFileName(const std::string& name);
}
