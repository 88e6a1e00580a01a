// An action of the server's service manager that keeps the server busy without a word, read as the program reads a
// validation's or a restore's output, in a process of its own that SIGTERM reaches while it waits: the process ends
// within seconds, and the server keeps no action of it. The silent action is a trace session of a database that no
// one opens: it runs until its attachment goes and says nothing meanwhile. The child is this test program again,
// with the folder and the session's name in its environment.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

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

// Stops the trace session of the name that the server still keeps; whether there was one.
bool StopSession(const VTestDbSettings& settings, const std::string& name)
{
    const std::string idHead = "Session ID: ";
    std::string id;
    for (const std::string& line : Run(settings, std::string(1, static_cast<char>(isc_action_svc_trace_list))))
    {
        if (line.rfind(idHead, 0) == 0)
            id = line.substr(idHead.size());
        if (line.find(name) == std::string::npos || id.empty())
            continue;
        std::string stop(1, static_cast<char>(isc_action_svc_trace_stop));
        stop += static_cast<char>(isc_spb_trc_id);
        const std::uint32_t number = static_cast<std::uint32_t>(std::stoul(id));
        for (int i = 0; i < 4; ++i)
            stop += static_cast<char>((number >> (8 * i)) & 0xFF);
        Run(settings, stop);
        return true;
    }
    return false;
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
    const TempFolder folder;
    const std::string session = "service_sigterm_" + std::to_string(::getpid());
    {
        VSigtermChild child("ServiceSigtermChild.*", "", false,
                            {{FolderVariable, folder.Path().string()}, {SessionVariable, session}});
        child.SignalOnceBegun([&] { return fs::exists(folder.Path() / "begun"); });
    }
    // Stopped here whatever the child did, so that the server keeps nothing of the test.
    EXPECT_FALSE(StopSession(settings, session)) << "the server kept the session of the program that ended";
}
