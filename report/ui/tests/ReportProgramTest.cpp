// The program itself, started on the test display as scripts/run starts it, on a computer without a database:
// a fresh profile, where its first start makes the embedded first-run database and opens it. Every wait has a
// time limit.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// The condition is tested before the clock, so one that already holds returns without a sleep, and
// one that comes true during the last sleep still counts. The limit is checked only between calls
// and does not interrupt a slow condition.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Reads until end of file, since one read may return only part of the output. A pipe that cannot
// be opened gives an empty string, which a caller searching for text sees as not found.
std::string Output(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

std::string ProgramLog(const fs::path& home)
{
    std::string log;
    std::error_code error;
    // With the error code passed, a log folder that does not exist yet gives an empty range
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(home / "Vornek3" / "log", error))
        if (entry.path().filename().string().starts_with("report["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            log.append(std::istreambuf_iterator<char>(in), {});
        }
    return log;
}
} // namespace

TEST(ReportProgram, TheFirstRunOpensTheEmbeddedFirstRunDatabase)
{
    TempFolder home;
    std::vector<std::string> variables{"HOME=" + home.Path().string()};
    // The inherited HOME is left out so that the temporary one is the only entry; the rest, such
    // as DISPLAY, passes through.
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!std::string(*variable).starts_with("HOME="))
            variables.emplace_back(*variable);
    // These pointers refer into the strings of variables, which must stay unchanged until the
    // spawn.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(REPORT_PROGRAM), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, REPORT_PROGRAM, nullptr, nullptr, argv, envp.data()), 0);
    const bool titled = WaitFor(
        [] { return Output("xwininfo -root -tree 2>/dev/null").find("[Локальная база данных]") != std::string::npos; },
        120s);
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so ended is true only if it exited before the
    // kill below.
    const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    const std::string log = ProgramLog(home.Path());
    EXPECT_FALSE(ended) << "the program ended by itself: " << status << "\n" << log;
    EXPECT_TRUE(titled) << log;
    EXPECT_NE(log.find("Начало работы (Отчетные формы: "), std::string::npos) << log;
    EXPECT_EQ(log.find("[  1|error]"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(home.Path() / "Vornek3" / "data" / "vornek3.fdb"));
}
