// The program itself on its first run, started on the test display as scripts/run starts it: a fresh profile, the
// two sample rides that scripts/run writes with their passport in the new database, then the workstation. Its window
// comes up on the database made at its first start and lists the two rides; the screen is captured to show it, and
// SIGTERM ends it. Every wait has a time limit.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "baselib/time/tests/WaitFor.h"
#include "uilib/common/tests/ProcessWindows.h"
#include "uilib/common/tests/WxTestApp.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The path as one word of a shell command: a checkout in a folder with a space still names one file.
std::string ShellWord(const fs::path& path)
{
    std::string word = "'";
    for (const char c : path.string())
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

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

// The environment of this process with HOME in the profile.
std::vector<std::string> ProfileEnvironment(const fs::path& home)
{
    std::vector<std::string> variables{"HOME=" + home.string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!std::string(*variable).starts_with("HOME="))
            variables.emplace_back(*variable);
    return variables;
}

class Process
{
public:
    Process(const char* program, std::vector<std::string> environment)
    {
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program), nullptr};
        started = ::posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) == 0;
    }
    ~Process()
    {
        if (started && !ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool Started() const { return started; }
    pid_t Pid() const { return pid; }
    void Signal(int signal) const { ::kill(pid, signal); }
    // Whether the program ended within the limit; its wait status in status.
    bool Ended(std::chrono::milliseconds limit, int& status)
    {
        WaitFor([&] { return ended = ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
        return ended;
    }

private:
    pid_t pid = -1;
    bool started = false;
    bool ended = false;
};

// Everything the program logged in the profile.
std::string ProgramLog(const fs::path& home)
{
    std::string log;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "Vornek3" / "log", error))
        if (entry.path().filename().string().starts_with("admin["))
            log += ReadAll(entry.path());
    return log;
}
} // namespace

TEST(AdminProgram, TheFirstRunOpensTheNewDatabaseWithTheTwoSampleRidesListedAndASignalEndsIt)
{
    TempFolder home;
    const std::vector<std::string> environment = ProfileEnvironment(home.Path());
    {
        Process samples(SAMPLE_RIDES_PROGRAM, environment);
        ASSERT_TRUE(samples.Started());
        int status = 0;
        // It evaluates both rides and writes them into the database: a generous limit on a loaded machine.
        ASSERT_TRUE(samples.Ended(300s, status));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Process program(ADMIN_PROGRAM, environment);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitFor([&] { return ProgramLog(home.Path()).find("Файлов в папке: ") != std::string::npos; }, 120s))
        << ProgramLog(home.Path());
    const std::string log = ProgramLog(home.Path());
    EXPECT_NE(log.find("Файлов в папке: 2,"), std::string::npos) << log;
    EXPECT_EQ(log.find("[  1|error]"), std::string::npos) << log;
    // The caption names the database of the first run.
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowTitleWith(program.Pid(), "[Локальная база данных]"); }, 30s, 100ms));
    // The window has drawn itself: the capture of the screen holds more than the background's one colour. It stays
    // with the window tests' captures to be looked at.
    // The window is mapped before it has painted, so the screen is captured again until it shows the window.
    const fs::path capture = CapturePath("admin-first-run.png");
    std::string colours;
    const bool painted = WaitFor(
        [&]
        {
            if (std::system(("import -window root " + ShellWord(capture)).c_str()) != 0)
                return false;
            colours = Output("identify -format %k " + ShellWord(capture));
            return std::atoi(colours.c_str()) > 100;
        },
        30s, 100ms);
    EXPECT_TRUE(painted) << "colours on the screen: " << colours;

    // SIGTERM ends the workstation as its exit command does: the connection closed without an error, the log saying
    // why, exit code 0.
    program.Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(program.Ended(30s, status)) << "the program still runs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string ended = ProgramLog(home.Path());
    EXPECT_NE(ended.find("Завершение работы по сигналу 15"), std::string::npos) << ended;
    EXPECT_EQ(ended.find("Не удалось отключиться"), std::string::npos) << ended;
    EXPECT_EQ(ended.find("[  1|error]"), std::string::npos) << ended;

    // The next run of scripts/run finds the rides and writes nothing.
    Process again(SAMPLE_RIDES_PROGRAM, environment);
    ASSERT_TRUE(again.Ended(60s, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::size_t rides = 0;
    for (const auto& entry : fs::directory_iterator(home.Path() / "Vornek3" / "data"))
        rides += entry.path().extension() == ".c4f" ? 1 : 0;
    EXPECT_EQ(rides, 2u);
}
