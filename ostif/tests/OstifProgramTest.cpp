// The program itself under the test display: it starts on a log folder made here, opens its main window and
// stays up until SIGTERM ends it; started as scripts/run starts it, it says when its first window is up.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/time/tests/WaitFor.h"
#include "ostif/tests/LogFolderFixture.h"
#include "uilib/common/tests/ProcessWindows.h"

namespace
{
// The program started on the log folder of the home, its standard output into the pipe when one is given, with
// TG_RUN_STARTED as given when it is not empty.
pid_t StartOstif(const TempFolder& home, const std::string& runStarted, int output = -1)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::setenv("HOME", home.Path().c_str(), 1);
        if (!runStarted.empty())
            ::setenv("TG_RUN_STARTED", runStarted.c_str(), 1);
        if (output >= 0)
            ::dup2(output, STDOUT_FILENO);
        ::execl(OSTIF_PROGRAM, OSTIF_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// SIGTERM, then the wait for the end; the wait status, or -1 when the program still ran at the time limit (it is
// then killed).
int Stop(pid_t child)
{
    int status = 0;
    ::kill(child, SIGTERM);
    if (WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(30),
                std::chrono::milliseconds(50)))
        return status;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}
} // namespace

// SIGTERM closes the window as its close box does: the program ends with exit code 0.
TEST(OstifProgram, OpensItsMainWindowOnTheLogFolderAndASignalEndsIt)
{
    TempFolder home;
    WriteProgramLog(home.Path() / "Vornek3" / "log" / "admin[20240301.080000.1].log",
                    {{L"Программа запущена", LogLevelInfo, VDateTime(2024, 3, 1, 8, 0, 0, 0)}});
    const pid_t child = StartOstif(home, "");
    ASSERT_GE(child, 0);
    bool shown = false;
    int status = 0;
    bool ended = false;
    WaitFor(
        [&]
        {
            shown = ShowsWindowTitled(child, "Менеджер журналов");
            ended = ::waitpid(child, &status, WNOHANG) == child;
            return shown || ended;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(100));
    EXPECT_TRUE(shown);
    ASSERT_FALSE(ended) << "exit status " << status;
    status = Stop(child);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// Started as scripts/run starts it: the moment of the script's start exported, the program says on its output, once
// its window is on the screen, how many seconds after that moment it was up.
TEST(OstifProgram, StartedByTheRunScriptSaysWhenItsFirstWindowIsUp)
{
    TempFolder home;
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const double started =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 3;
    char moment[32];
    std::snprintf(moment, sizeof moment, "%.6f", started);
    const pid_t child = StartOstif(home, moment, output[1]);
    ::close(output[1]);
    ASSERT_GE(child, 0);
    // The program writes its line and then nothing more: the first line is read with a deadline.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd ready{output[0], POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    const bool shown = ShowsWindowTitled(child, "Менеджер журналов");
    Stop(child);
    ::close(output[0]);
    std::smatch line;
    ASSERT_TRUE(std::regex_search(
        text, line,
        std::regex("run: ostif: первое окно открыто через ([0-9]+\\.[0-9]) с после начала работы scripts/run\n")))
        << text;
    EXPECT_GE(std::stod(line[1].str()), 3.0);
    EXPECT_TRUE(shown) << "the window is on the display when the program says so";
}
