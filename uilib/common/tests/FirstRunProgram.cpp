#include "uilib/common/tests/FirstRunProgram.h"
#include "baselib/time/tests/WaitFor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include <wx/listctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "uilib/common/tests/ProcessWindows.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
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

std::string ProgramLog(const fs::path& home, const std::string& logName)
{
    std::string log;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "Vornek3" / "log", error))
        if (entry.path().filename().string().starts_with(logName + "["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            log.append(std::istreambuf_iterator<char>(in), {});
        }
    return log;
}
} // namespace

VFirstRun RunForTheFirstTime(const std::string& program, const std::string& logName)
{
    TempFolder home;
    std::vector<std::string> variables{"HOME=" + home.Path().string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!std::string(*variable).starts_with("HOME="))
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    VFirstRun run;
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    {
        run.ended = true;
        run.log = "the program did not start: " + program;
        return run;
    }
    // Other tests share the display: only a window of this program counts.
    run.titled = WaitFor([pid] { return ShowsWindowTitleWith(pid, "[Локальная база данных]"); }, 120s, 100ms);
    run.ended = ::waitpid(pid, &run.status, WNOHANG) == pid;
    if (!run.ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &run.status, 0);
    }
    run.log = ProgramLog(home.Path(), logName);
    run.databaseMade = fs::exists(home.Path() / "Vornek3" / "data" / "vornek3.fdb");
    return run;
}

VFirstRunHome PrepareFirstRunHome(const std::string& samplesProgram)
{
    VFirstRunHome run;
    std::random_device random;
    run.home = fs::temp_directory_path() / ("первый запуск " + std::to_string(random()));
    fs::create_directories(run.home);
    ::setenv("HOME", run.home.c_str(), 1);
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
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent click(type);
        click.SetPosition(inRows);
        click.m_leftDown = type == wxEVT_LEFT_DOWN;
        click.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(click);
    }
}
