// An action of the server's service manager that keeps the server busy without a word, read as the program reads a
// validation's or a restore's output, in a process of its own that SIGTERM reaches while it waits: the process ends
// within seconds, and the server keeps no action of it. The silent action is a trace session of a database that no
// one opens: it runs until its attachment goes and says nothing meanwhile. The child is this test program again,
// with the folder and the session's name in its environment.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/EndedRun.h"
#include "baselib/folders/tests/TempFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/database/tests/VSigtermChild.h"
#include "uilib/program/VSignalRequestBound.h"

namespace fs = std::filesystem;

namespace
{
const char FolderVariable[] = "TG_SERVICE_SIGTERM_FOLDER";
const char SessionVariable[] = "TG_SERVICE_SIGTERM_SESSION";
// The sessions' names: the prefix and the id of the test's process.
const char SessionPrefix[] = "service_sigterm_";

void AppendText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size() & 0xFF);
    block += static_cast<char>((text.size() >> 8) & 0xFF);
    block += text;
}

// The start of a trace session of the name that follows a database no one opens.
std::string SilentSessionRequest(const std::string& name)
{
    std::string block(1, static_cast<char>(isc_action_svc_trace_start));
    AppendText(block, isc_spb_trc_name, name);
    AppendText(block, isc_spb_trc_cfg,
               "database = no_such_database_" + name + "\n{\n  enabled = true\n  log_connections = true\n}\n");
    return block;
}

// Runs the action to its end on an attachment of its own; its output lines.
std::vector<std::string> Run(const VTestDbSettings& settings, const std::string& request)
{
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    StartService(service, request);
    std::vector<std::string> lines;
    ReadServiceOutput(service, nullptr, VOutputProgress::ShowActivity,
                      [&lines](const std::string& line) { lines.push_back(line); });
    service.Detach();
    return lines;
}

// The trace sessions that the server keeps of this test's runs: their ids by name.
std::vector<std::pair<std::uint32_t, std::string>> ListSessions(const VTestDbSettings& settings)
{
    const std::string idHead = "Session ID: ";
    std::vector<std::pair<std::uint32_t, std::string>> sessions;
    std::optional<std::uint32_t> id;
    for (const std::string& line : Run(settings, std::string(1, static_cast<char>(isc_action_svc_trace_list))))
    {
        if (line.rfind(idHead, 0) == 0)
            id = static_cast<std::uint32_t>(std::stoul(line.substr(idHead.size())));
        const std::size_t at = line.find(SessionPrefix);
        if (at == std::string::npos || !id)
            continue;
        const std::size_t end = line.find_first_not_of("0123456789", at + std::strlen(SessionPrefix));
        sessions.emplace_back(*id, line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        id.reset();
    }
    return sessions;
}

void StopSession(const VTestDbSettings& settings, std::uint32_t id)
{
    std::string stop(1, static_cast<char>(isc_action_svc_trace_stop));
    stop += static_cast<char>(isc_spb_trc_id);
    for (int i = 0; i < 4; ++i)
        stop += static_cast<char>((id >> (8 * i)) & 0xFF);
    Run(settings, stop);
}

// Stops the trace session of the name that the server still keeps; whether there was one.
bool StopSession(const VTestDbSettings& settings, const std::string& name)
{
    bool found = false;
    for (const auto& [id, listed] : ListSessions(settings))
        if (listed == name)
        {
            StopSession(settings, id);
            found = true;
        }
    return found;
}

// The sessions that runs killed in the middle left (SIGKILL reaches no handler, and the server keeps a silent
// session of a client that went without a word): of a process that has ended, or of this process's id, which no
// session of this run has yet.
void StopLeftoverSessions(const VTestDbSettings& settings, const std::string& session)
{
    for (const auto& [id, name] : ListSessions(settings))
        if (name == session || MadeByEndedRun(name, SessionPrefix))
            StopSession(settings, id);
}

// The child started on its silent session and ended by SIGTERM once it has begun; whether the server kept the
// session, which is stopped then.
bool SessionKeptAfterTheSignal(const VTestDbSettings& settings, const std::string& session)
{
    StopLeftoverSessions(settings, session);
    const TempFolder folder;
    {
        VSigtermChild child("ServiceSigtermChild.*", "", false,
                            {{FolderVariable, folder.Path().string()}, {SessionVariable, session}});
        child.SignalOnceBegun([&] { return fs::exists(folder.Path() / "begun"); });
    }
    // Stopped here whatever the child did, so that the server keeps nothing of the test.
    return StopSession(settings, session);
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
} // namespace

TEST(ServiceSigtermChild, ReadsTheOutputOfASilentAction)
{
    if (std::getenv(FolderVariable) == nullptr)
        GTEST_SKIP() << "started by the SIGTERM test";
    // The client's handlers of the signal first, as a program sets them; then the bound of the program's end a
    // second after the signal, before the toolkit's handler would set its own.
    PrepareDatabaseClient();
    ArmSignalRequestBound(std::chrono::seconds(1));
    ASSERT_TRUE(VSigtermChild::StartInChild());
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    StartService(service, SilentSessionRequest(std::getenv(SessionVariable)));
    std::ofstream(fs::path(std::getenv(FolderVariable)) / "begun").put('1');
    try
    {
        ReadServiceOutput(service, nullptr, VOutputProgress::ShowActivity, nullptr);
        ADD_FAILURE() << "the silent action ended by itself";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("прервано: программа завершается"), std::string::npos)
            << error.what();
    }
    service.Close();
}

TEST(ServiceSigterm, ASignalWhileTheServerSaysNothingEndsTheProgramWithinSecondsAndLeavesNoAction)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const std::string session = SessionPrefix + std::to_string(::getpid());
    EXPECT_FALSE(SessionKeptAfterTheSignal(settings, session))
        << "the server kept the session of the program that ended";
}

// Runs killed before they stopped their sessions left one of a process that has ended and one of the id that this
// run has again: the run clears them and goes as any other, and the server keeps none of them.
TEST(ServiceSigterm, SessionsThatKilledRunsLeftAreClearedAndFailNoLaterRun)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const std::string session = SessionPrefix + std::to_string(::getpid());
    const std::string ended = SessionPrefix + std::to_string(EndedProcess());
    std::vector<std::unique_ptr<VIBService>> killedRuns;
    for (const std::string& name : {ended, session})
    {
        killedRuns.push_back(std::make_unique<VIBService>());
        killedRuns.back()->Attach(settings.server, settings.user, settings.password);
        StartService(*killedRuns.back(), SilentSessionRequest(name));
    }
    EXPECT_FALSE(SessionKeptAfterTheSignal(settings, session))
        << "the server kept the session of the program that ended";
    EXPECT_FALSE(StopSession(settings, ended)) << "the session of a killed run stayed";
    for (const std::unique_ptr<VIBService>& run : killedRuns)
        run->Close();
}
