/*
 * Starts an Xvfb process, learns its display number through a pipe and stops it again on
 * destruction. The constructor blocks until the number arrives, the server ends or the time limit
 * passes, and sets either the name or the error. After a timeout the child may still be running,
 * and the destructor ends it as usual.
 */
#include "VirtualDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GameTest
{
    namespace
    {
        constexpr int kReadyLimitMs = 30000;
        constexpr int kDisplayFd = 3; // where the child finds the write end of the pipe
    }

    VirtualDisplay::VirtualDisplay(int width, int height)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
        {
            m_error = "no pipe for Xvfb";
            return;
        }
        // Built before the fork, so the child allocates no memory before exec; 1920 by 1080 gives
        // "1920x1080x24".
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";

        m_pid = fork();
        if (m_pid == 0)
        {
            // dup2 clears close-on-exec: the server inherits the pipe as fd 3, and nothing else.
            dup2(ready[1], kDisplayFd);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must drop its own write end, or read would never report end of file when the
        // server dies early.
        close(ready[1]);
        if (m_pid < 0)
        {
            close(ready[0]);
            m_error = "could not fork for Xvfb";
            return;
        }

        // The server writes its display number and a line break once it listens.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyLimitMs);
        while (number.empty() || number.back() != '\n')
        {
            // Recomputed on each pass, so interrupted polls and single-byte reads all share one
            // deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait{ready[0], POLLIN, 0};
            const int got = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                m_error = "Xvfb did not get ready within " + std::to_string(kReadyLimitMs / 1000) + " s";
                break;
            }
            char c = 0;
            if (read(ready[0], &c, 1) != 1)
            {
                m_error = "Xvfb ended before it was ready (is the xvfb package installed?)";
                break;
            }
            number += c;
        }
        close(ready[0]);
        // Drops the line break: "99\n" becomes ":99".
        if (m_error.empty())
            m_name = ":" + number.substr(0, number.size() - 1);
    }

    VirtualDisplay::~VirtualDisplay()
    {
        // A pid of -1 passed to kill would signal every process this user may signal.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        // Allows 200 waits of 25 ms, about 5 s, before SIGKILL; waitpid also reaps the child,
        // leaving no zombie.
        for (int i = 0; i < 200; ++i)
        {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                return;
            usleep(25000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
}
