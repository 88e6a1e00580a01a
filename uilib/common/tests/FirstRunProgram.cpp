/*
 * Runs a program on a fresh home and judges the result. RunForTheFirstTime forks it with a rebuilt
 * environment, polls its wait status and its window titles, stops it, and reads the log and the
 * database file while its TempFolder object still exists. The findings travel in a VFirstRun,
 * which ExpectOpenedAndEndedOnSignal turns into test expectations. PrepareFirstRunHome instead
 * changes HOME of the calling process itself, so everything that process starts later inherits it.
 * ClickFirstRow stands apart and feeds mouse events straight to a list's child window.
 */
#include "uilib/common/tests/FirstRunProgram.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/time/tests/WaitFor.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "uilib/common/tests/ProcessWindows.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// Gives an empty string when the shell can't be started. The exit status from pclose is dropped,
// so a caller who needs it has the command print it.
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

// The bracket belongs to the match: "app" takes "app[12].log" but not "app2[12].log". Several
// matching files are joined in directory order, which is unspecified.
std::string ProgramLog(const fs::path& home, const std::string& logName)
{
    std::string log;
    std::error_code error;
    // With the error code passed, a missing log folder yields an empty log instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(home / "Vornek3" / "log", error))
        if (entry.path().filename().string().starts_with(logName + "["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            log.append(std::istreambuf_iterator<char>(in), {});
        }
    return log;
}
} // namespace

bool VFirstRun::EndedCleanly() const
{
    // A status never filled in is 0, which also reads as a normal exit with code 0, so
    // endedOnSignal has to be checked too.
    return endedOnSignal && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

VFirstRun RunForTheFirstTime(const std::string& program, const std::string& logName)
{
    TempFolder home;
    constexpr uid_t nobody = 65534;
    const bool asNobody = ::geteuid() == 0;
    // Done before the fork, while still root: after setuid the child could no longer take over the
    // folder.
    if (asNobody && ::chown(home.Path().c_str(), nobody, nobody) != 0)
        return VFirstRun{.ended = true, .log = "the home was not given to nobody"};
    // The user's own folders all in the home; no lock folder or configuration folder of the engine given.
    const std::string profile = home.Path().string();
    std::vector<std::string> variables{"HOME=" + profile,
                                       "TMPDIR=" + profile,
                                       "XDG_CONFIG_HOME=" + profile + "/.config",
                                       "XDG_CACHE_HOME=" + profile + "/.cache",
                                       "XDG_DATA_HOME=" + profile + "/.local/share",
                                       "XDG_STATE_HOME=" + profile + "/.local/state"};
    // Names set above are left out here so that none occurs twice. The prefix "XDG_" drops the
    // whole family, XDG_RUNTIME_DIR included, while "FIREBIRD=" drops just that one variable.
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (const std::string text(*variable); !text.starts_with("HOME=") && !text.starts_with("TMPDIR=") &&
                                               !text.starts_with("XDG_") && !text.starts_with("FIREBIRD_LOCK=") &&
                                               !text.starts_with("FIREBIRD="))
            variables.emplace_back(text);
    // These pointers lead into the strings of variables, which must not grow or change from here
    // until execve.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    VFirstRun run;
    // Strings and arrays are complete before the fork, so the child has nothing to allocate and
    // makes system calls only.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Groups go first and the user last, since without root the groups can't be changed any
        // more. _exit keeps the child from running the test process's exit handlers or flushing
        // its copied buffers; the parent then sees 126 or 127 as the exit code.
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(126);
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    if (pid < 0)
    {
        run.ended = true;
        run.log = "the program did not start: " + program;
        return run;
    }
    // Other tests share the display: only a window of this program counts.
    run.titled = WaitFor(
                     [&]
                     {
                         // Asking for the end first cuts the wait short when the program fails at
                         // once. A reaped pid may be reused, so ended also guards the kill below.
                         run.ended = ::waitpid(pid, &run.status, WNOHANG) == pid;
                         return run.ended || ShowsWindowTitleWith(pid, "[Локальная база данных]");
                     },
                     120s, 100ms) &&
                 !run.ended;
    if (!run.ended)
    {
        ::kill(pid, SIGTERM);
        run.endedOnSignal = WaitFor([&] { return ::waitpid(pid, &run.status, WNOHANG) == pid; }, 30s, 50ms);
        // SIGKILL can't be caught, so the blocking wait returns and leaves no zombie. The status
        // isn't stored, and endedOnSignal stays false.
        if (!run.endedOnSignal)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Read after the process is gone, so the lines written during its shutdown are included.
    run.log = ProgramLog(home.Path(), logName);
    run.databaseMade = fs::exists(home.Path() / "Vornek3" / "data" / "vornek3.fdb");
    return run;
}

void ExpectOpenedAndEndedOnSignal(const VFirstRun& run)
{
    // Expectations rather than assertions, so one failed run reports everything. The status is the
    // raw wait status: on Linux exit code 1 prints as 256.
    EXPECT_FALSE(run.ended) << "the program ended by itself: " << run.status << "\n" << run.log;
    EXPECT_TRUE(run.titled) << run.log;
    EXPECT_TRUE(run.databaseMade);
    EXPECT_NE(run.log.find("Соединение с БД: "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[  1|error]"), std::string::npos) << run.log;
    EXPECT_TRUE(run.EndedCleanly()) << "wait status " << run.status << "\n" << run.log;
    EXPECT_NE(run.log.find("Завершение работы по сигналу 15"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Не удалось отключиться"), std::string::npos) << run.log;
}

VFirstRunHome PrepareFirstRunHome(const std::string& samplesProgram)
{
    VFirstRunHome run;
    run.home = TemporaryScratchPath("первый запуск ", RandomScratchRest());
    fs::create_directories(run.home);
    ::setenv("HOME", run.home.c_str(), 1);
    // The echoed line carries the exit code through the pipe. When the limit of 300 seconds is
    // hit, timeout gives 124, the text ends in "exit 124" and samplesWritten is false.
    run.samplesOutput = Output("timeout 300 '" + samplesProgram + "' 2>&1; echo \"exit $?\"");
    run.samplesWritten = run.samplesOutput.ends_with("exit 0\n");
    return run;
}

void ClickFirstRow(wxListCtrl& list)
{
    // The rows are drawn by the tallest child; the column header is the other one.
    wxWindow* rows = nullptr;
    for (wxWindow* child : list.GetChildren())
        if (rows == nullptr || child->GetSize().GetHeight() > rows->GetSize().GetHeight())
            rows = child;
    if (rows == nullptr)
        return;
    wxRect first;
    list.GetItemRect(0, first);
    // The item's rectangle is given in the list's client area, which the rows window fills below the header.
    const wxPoint inRows =
        rows->ScreenToClient(list.ClientToScreen(first.GetPosition())) + wxPoint(4, first.height / 2);
    // Press comes before release, with the button held in the first event only. The point is 4
    // pixels into the row and halfway down: 10 pixels for a row 20 high.
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent click(type);
        click.SetPosition(inRows);
        click.m_leftDown = type == wxEVT_LEFT_DOWN;
        click.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(click);
    }
}
