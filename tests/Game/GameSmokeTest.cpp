// The whole game: started as a player would start it, asked to quit as the desktop would ask it.

#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits up to the given time for the child; true with its status when it ended.
    bool WaitFor(pid_t pid, std::chrono::milliseconds limit, int& status)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
}

TEST(GameSmoke, StartsRunsAndEndsCleanlyWhenAskedToQuit)
{
    // A display of its own, so that it runs beside the tests that draw on the shared one.
    GameTest::VirtualDisplay display(1920, 1080);
    ASSERT_FALSE(display.Name().empty()) << display.Error();
    char logPath[] = "/tmp/thistlewick-smoke-XXXXXX";
    const int log = mkstemp(logPath);
    ASSERT_GE(log, 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        setenv("DISPLAY", display.Name().c_str(), 1);
        execl(THISTLEWICK_GAME_EXE, THISTLEWICK_GAME_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(log);

    // Still running after start-up: it opened its window and sits in its frame loop.
    int status = 0;
    const bool endedEarly = WaitFor(pid, std::chrono::milliseconds(2500), status);
    EXPECT_FALSE(endedEarly) << ReadFile(logPath);

    if (!endedEarly)
    {
        // SIGTERM reaches the game as the window system's quit request: the destroy path.
        kill(pid, SIGTERM);
        if (!WaitFor(pid, std::chrono::seconds(60), status))
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the game did not end after the quit request";
        }
    }
    const std::string output = ReadFile(logPath);
    std::remove(logPath);

    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}
