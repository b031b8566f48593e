#pragma once
// The game's executable as a child process, with its standard output and error kept in files.
//
// The child gets the test's environment plus the variables given (the display, the quiet sound
// driver, the headless message boxes) and a per-user data folder of its own, so the GUI library's
// log never lands in the tester's home. Everything lives in one temporary folder, removed with the
// process object; a child still running then is killed.

#include "support/TempFolder.h"

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace GameTest
{
    class GameProcess
    {
    public:
        // environment: "NAME=value" entries that are added or replace the test's own.
        GameProcess(const std::string& executable, const std::vector<std::string>& environment);
        ~GameProcess();
        GameProcess(const GameProcess&) = delete;
        GameProcess& operator=(const GameProcess&) = delete;

        bool Started() const { return m_pid > 0; }
        pid_t Pid() const { return m_pid; }
        // False once the child has ended (its status is then kept).
        bool Running();
        // Waits for the child to end; false when it is still running after the limit.
        bool WaitForExit(std::chrono::milliseconds limit);
        // Ends a child that did not end by itself (SIGKILL).
        void Kill();
        // The desktop's quit request (SIGTERM); the child ends by itself after it.
        void Terminate();

        bool Exited() const { return m_ended; }
        int Status() const { return m_status; } // as waitpid reports it

        std::string Stdout() const;
        std::string Stderr() const;
        // Both streams, labelled, for failure messages.
        std::string Output() const;

    private:
        pid_t m_pid = -1;
        bool m_ended = false;
        int m_status = 0;
        TestSupport::TempFolder m_folder;
    };
}
