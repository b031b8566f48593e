/*
 * Starts a program with fork and execve, sends its standard output and error to files in a
 * temporary folder, and follows it until it ends. Running polls for the exit status without
 * blocking, and the waiting, killing and terminating methods all ask it first. Once a status is
 * collected, m_ended stops any further wait or signal on that process number, which the system may
 * give to another process.
 */
#include "GameProcess.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace GameTest
{
    namespace
    {
        std::string ReadFile(const std::string& path)
        {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        // The test's environment with the given entries put in place of the same names.
        std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra)
        {
            std::vector<std::string> merged;
            for (char** entry = environ; *entry; ++entry)
            {
                const std::string text = *entry;
                const std::string name = text.substr(0, text.find('='));
                bool replaced = false;
                // The "=" is part of the comparison, so an extra "DISPLAY=:5" replaces
                // "DISPLAY=:0" but leaves "DISPLAY_MODE=1" alone.
                for (const std::string& e : extra)
                    replaced = replaced || e.compare(0, name.size() + 1, name + "=") == 0;
                if (!replaced)
                    merged.push_back(text);
            }
            merged.insert(merged.end(), extra.begin(), extra.end());
            return merged;
        }
    }

    GameProcess::GameProcess(const std::string& executable, const std::vector<std::string>& environment)
    {
        if (m_folder.Path().empty())
            return;
        const int out = open(m_folder.File("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(m_folder.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

        std::vector<std::string> extra = environment;
        extra.push_back("XDG_DATA_HOME=" + m_folder.File("data"));
        const std::vector<std::string> env = MergedEnvironment(extra);
        // These pointers borrow the strings in env, which must stay unchanged until execve. The
        // list is built before the fork so that the child need not allocate memory.
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            const int none = open("/dev/null", O_RDONLY);
            dup2(none, STDIN_FILENO);
            char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
            execve(executable.c_str(), argv, envp.data());
            // Reached when execve fails. Started() is still true then, and the failure shows as
            // exit code 127. _exit skips the exit handlers and stream buffers copied from the
            // test.
            _exit(127);
        }
        close(out);
        close(err);
    }

    GameProcess::~GameProcess()
    {
        // The folder member is destroyed after this body, so the child is dead before its files
        // go.
        if (Running())
            Kill();
    }

    bool GameProcess::Running()
    {
        if (m_pid <= 0 || m_ended)
            return false;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return !m_ended;
    }

    bool GameProcess::WaitForExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Running())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child that never started also leaves the loop, but counts as a failed wait.
        return m_pid > 0;
    }

    void GameProcess::Kill()
    {
        if (!Running())
            return;
        kill(m_pid, SIGKILL);
        // The blocking wait collects the killed child, so no zombie stays behind.
        if (waitpid(m_pid, &m_status, 0) == m_pid)
            m_ended = true;
    }

    void GameProcess::Terminate()
    {
        if (Running())
            kill(m_pid, SIGTERM);
    }

    std::string GameProcess::Stdout() const { return ReadFile(m_folder.File("stdout.txt")); }
    std::string GameProcess::Stderr() const { return ReadFile(m_folder.File("stderr.txt")); }

    std::string GameProcess::Output() const
    {
        return "--- game's standard output:\n" + Stdout() + "--- game's standard error:\n" + Stderr() + "---";
    }
}
