#include "Platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Platform
{
    namespace
    {
        // The game's path with its separators as this system writes them.
        std::string Mapped(const std::string& gamePath)
        {
            std::string mapped = gamePath;
            for (char& c : mapped)
                if (c == '\\')
                    c = '/';
            return mapped;
        }

        bool Exists(const std::string& path)
        {
            struct stat st{};
            return stat(path.c_str(), &st) == 0;
        }

        // Scans one folder for an entry equal to name but for case; empty when the folder cannot
        // be opened or holds none. If several entries differ only in case, the first one readdir
        // reports wins.
        std::string MatchInFolder(const std::string& folder, const std::string& name)
        {
            // An empty folder means a relative path whose first component is being looked up, so
            // the current folder is read.
            DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
            if (!dir)
                return {};
            std::string found;
            while (dirent* entry = readdir(dir))
            {
                if (strcasecmp(entry->d_name, name.c_str()) == 0)
                {
                    // Copied before closedir, which ends the life of the entry.
                    found = entry->d_name;
                    break;
                }
            }
            closedir(dir);
            return found;
        }

        // Paths found by matching without case, kept because the game asks for the same
        // lower-cased paths again and again (every model of a level load), and each match reads
        // whole folders. An entry is used only while its file still exists; loaders on worker
        // threads resolve too.
        std::mutex g_matchedLock;
        std::unordered_map<std::string, std::string> g_matched;

        std::string Remembered(const std::string& mapped)
        {
            std::lock_guard<std::mutex> lock(g_matchedLock);
            auto found = g_matched.find(mapped);
            // Returned as a copy, so the caller needs no lock while it uses the string.
            return found == g_matched.end() ? std::string() : found->second;
        }

        void Remember(const std::string& mapped, const std::string& resolved)
        {
            std::lock_guard<std::mutex> lock(g_matchedLock);
            g_matched[mapped] = resolved;
        }
    }

    std::string ResolvePath(const std::string& gamePath)
    {
        const std::string mapped = Mapped(gamePath);
        if (mapped.empty() || Exists(mapped))
            return mapped;
        const std::string remembered = Remembered(mapped);
        if (!remembered.empty() && Exists(remembered))
            return remembered;

        // Walk the components; empty ones (doubled separators) are kept as they are.
        std::string resolved;
        size_t pos = 0;
        if (mapped[0] == '/')
        {
            resolved = "/";
            pos = 1;
        }
        while (pos <= mapped.size())
        {
            size_t next = mapped.find('/', pos);
            if (next == std::string::npos)
                next = mapped.size();
            const std::string part = mapped.substr(pos, next - pos);
            if (!part.empty() && part != "." && part != "..")
            {
                const std::string candidate = resolved + part;
                if (Exists(candidate))
                    resolved = candidate;
                else
                {
                    const std::string match = MatchInFolder(resolved, part);
                    if (match.empty())
                        return mapped; // not remembered: the file may yet appear
                    resolved += match;
                }
            }
            else
                resolved += part;
            if (next < mapped.size())
                resolved += '/';
            pos = next + 1;
        }
        Remember(mapped, resolved);
        return resolved;
    }

    namespace
    {
        // Opens what ResolvePath would name, trying first the names it would try first: the mapped
        // path, then a remembered match. Each try is one open instead of a look before it, which
        // counts when a level load opens a few hundred files.
        template <class Open>
        bool OpenResolved(const std::string& gamePath, Open open)
        {
            const std::string mapped = Mapped(gamePath);
            if (!mapped.empty() && open(mapped))
                return true;
            const std::string remembered = mapped.empty() ? std::string() : Remembered(mapped);
            if (!remembered.empty() && open(remembered))
                return true;
            return open(ResolvePath(gamePath));
        }
    }

    std::FILE* OpenFile(const std::string& gamePath, const char* mode)
    {
        // A write would make a file of the mapped name beside the one that matches it.
        const bool reading = mode && mode[0] == 'r' && !std::strchr(mode, '+');
        if (!reading)
            return std::fopen(ResolvePath(gamePath).c_str(), mode);
        std::FILE* file = nullptr;
        OpenResolved(gamePath, [&](const std::string& path) { return (file = std::fopen(path.c_str(), mode)) != nullptr; });
        return file;
    }

    std::ifstream OpenInputStream(const std::string& gamePath, bool binary)
    {
        std::ifstream stream;
        OpenResolved(gamePath, [&](const std::string& path) {
            stream.clear();
            stream.open(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
            return stream.is_open();
        });
        return stream;
    }

    bool FileExists(const std::string& gamePath) { return Exists(ResolvePath(gamePath)); }

    namespace
    {
        template <class Buffer>
        bool ReadAll(const std::string& gamePath, Buffer& bytes, std::size_t limit, std::string& error)
        {
            bytes.clear();
            int fd = -1;
            OpenResolved(gamePath, [&](const std::string& path) { return (fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) >= 0; });
            if (fd < 0)
            {
                error = "cannot open the file";
                return false;
            }
            // A regular file is read to the size it has when opened, without a read that finds
            // its end; one byte more is room to notice a file over the limit. Anything else is
            // read to its end.
            struct stat st{};
            const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
            const std::size_t claimed = sized ? std::size_t(st.st_size) : 0;
            bytes.resize(std::min(limit, sized ? claimed : std::size_t(4096)) + 1);
            std::size_t got = 0;
            for (;;)
            {
                if (sized && got == claimed && got <= limit)
                {
                    ::close(fd);
                    bytes.resize(got);
                    return true;
                }
                if (got == bytes.size())
                {
                    if (got > limit)
                    {
                        error = "the file is larger than " + std::to_string(limit) + " bytes";
                        break;
                    }
                    bytes.resize(std::min(limit, 2 * got) + 1);
                }
                const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                {
                    error = "cannot read the file";
                    break;
                }
                if (n == 0)
                {
                    ::close(fd);
                    bytes.resize(got);
                    return true;
                }
                got += std::size_t(n);
            }
            ::close(fd);
            bytes.clear();
            return false;
        }
    }

    bool ReadWholeFile(const std::string& gamePath, std::vector<std::uint8_t>& bytes, std::size_t limit, std::string& error)
    {
        return ReadAll(gamePath, bytes, limit, error);
    }

    bool ReadWholeFile(const std::string& gamePath, std::string& bytes, std::size_t limit, std::string& error)
    {
        return ReadAll(gamePath, bytes, limit, error);
    }

    bool IsPlainFileName(const std::string& name)
    {
        // The colon is refused too, since "c:x" names a drive without any slash.
        return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
    }
}
