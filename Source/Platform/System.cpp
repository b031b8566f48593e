/*
 * Process services on top of SDL and POSIX: time, paths, folders and messages. The two counter
 * functions share one replaceable source and fall back to SDL's counter; the other functions keep
 * no state.
 */
#include "Platform/System.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform
{
    namespace
    {
        CounterSource& Counter()
        {
            static CounterSource source;
            return source;
        }
    }

    int64_t QueryPerformanceCounter()
    {
        // Each function is tested on its own, so a source that sets just one would mix its values
        // with SDL's.
        if (Counter().now)
            return Counter().now();
        return static_cast<int64_t>(SDL_GetPerformanceCounter());
    }

    int64_t QueryPerformanceFrequency()
    {
        if (Counter().frequency)
            return Counter().frequency();
        return static_cast<int64_t>(SDL_GetPerformanceFrequency());
    }

    void SetCounterSource(CounterSource source) { Counter() = std::move(source); }

    void PinThreadToFirstCore()
    {
        // Deliberately nothing: see the header.
    }

    std::string ExecutablePath()
    {
        std::vector<char> buffer(4096);
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0)
            return {};
        // readlink writes no terminator, so the returned length marks the end.
        return std::string(buffer.data(), static_cast<size_t>(n));
    }

    std::string UserDataFolder()
    {
        std::string folder;
        // A variable that is set but empty counts as unset.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            folder = xdg;
        else if (const char* home = std::getenv("HOME"); home && *home)
            folder = std::string(home) + "/.local/share";
        else
            return {};
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }

    // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the leading
    // slash. An empty path makes nothing and returns false.
    bool CreateFolder(const std::string& path)
    {
        for (size_t i = 1; i <= path.size(); ++i)
        {
            if (i == path.size() || path[i] == '/')
            {
                const std::string part = path.substr(0, i);
                if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                    return false;
            }
        }
        // EEXIST also comes up when a plain file has the name, so the result is checked to be a
        // folder.
        struct stat st{};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    void OutputDebugString(const std::string& text)
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }

    void ShowMessageBox(const std::string& title, const std::string& text)
    {
        // Printed before the headless test, so the text reaches standard error in both cases.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        if (std::getenv("THISTLEWICK_HEADLESS"))
            return;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
    }
}
