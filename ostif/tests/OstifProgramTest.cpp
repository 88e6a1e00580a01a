// The program itself under the test display: it starts on a log folder made here, opens its main window and
// stays up.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "ostif/tests/LogFolderFixture.h"

namespace
{
std::string WindowTree()
{
    std::string tree;
    if (FILE* pipe = ::popen("xwininfo -root -tree 2>/dev/null", "r"))
    {
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            tree.append(buffer, read);
        ::pclose(pipe);
    }
    return tree;
}
} // namespace

TEST(OstifProgram, OpensItsMainWindowOnTheLogFolder)
{
    TempFolder home;
    WriteProgramLog(home.Path() / "Vornek3" / "log" / "admin[20240301.080000.1].log",
                    {{L"Программа запущена", LogLevelInfo, VDateTime(2024, 3, 1, 8, 0, 0, 0)}});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::setenv("HOME", home.Path().c_str(), 1);
        ::execl(OSTIF_PROGRAM, OSTIF_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool shown = false;
    int status = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !shown && !ended; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = WindowTree().find("\"Менеджер журналов\"") != std::string::npos;
        ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ended) << "exit status " << status;
    if (!ended)
    {
        ::kill(child, SIGTERM);
        ::waitpid(child, &status, 0);
    }
}
