// A GORS import in a process of its own that SIGTERM reaches in the middle of a large step, on the server and in a
// first-run file of the embedded engine: the process ends within seconds, its summary names the step it reached,
// and the step keeps only its whole commit steps. The child is this test program again, started with the database,
// the package and the test that runs the import named in its environment.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/VProgramTermination.h"

#include <boost/make_shared.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
const char DatabaseVariable[] = "TG_GORS_SIGTERM_DATABASE";
const char FolderVariable[] = "TG_GORS_SIGTERM_FOLDER";
const char EmbeddedVariable[] = "TG_GORS_SIGTERM_EMBEDDED";
// The rows of the package's one step; the commit cadence, and the rows of a commit step, which the importers'
// count commits once it has passed the cadence.
constexpr int PackageRows = 400000;
constexpr std::uint16_t Cadence = 5000;
constexpr std::int64_t StepRows = Cadence + 2;

std::vector<bool> CategoriesAlone()
{
    const auto& importers = GorsImporters();
    std::vector<bool> checked(importers.size(), false);
    checked[std::find(importers.begin(), importers.end(), &GorsWayCategoryImporter()) - importers.begin()] = true;
    return checked;
}

class GorsImportSigterm : public GorsWayCategoryDbTest
{
protected:
    // The child started on the test's database and package; its process id.
    pid_t StartChild()
    {
        ::setenv(DatabaseVariable, database->GetPath().c_str(), 1);
        ::setenv(FolderVariable, folder.string().c_str(), 1);
        if (GetParam() == VDatabaseKind::Embedded)
            ::setenv(EmbeddedVariable, "1", 1);
        std::string filter = "--gtest_filter=GorsImportSigtermChild.*";
        char program[] = "/proc/self/exe";
        char* arguments[] = {program, filter.data(), nullptr};
        pid_t child = 0;
        const int started = ::posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
        ::unsetenv(DatabaseVariable);
        ::unsetenv(FolderVariable);
        ::unsetenv(EmbeddedVariable);
        return started == 0 ? child : -1;
    }
};
} // namespace

// The child's work: the package's categories imported through the driver, as the program runs it, with the
// program's end taken on SIGTERM.
TEST(GorsImportSigtermChild, ImportsTheCategoriesOfThePackageNamed)
{
    const char* path = std::getenv(DatabaseVariable);
    if (path == nullptr)
        GTEST_SKIP() << "started by the SIGTERM test";
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const auto own = boost::make_shared<VIBDatabase>();
    if (std::getenv(EmbeddedVariable) != nullptr)
    {
        ShutDownTheEngineAtExit();
        own->ConnectEmbedded(path, settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
    }
    else
    {
        SetServiceAdminAccount({settings.user, settings.password});
        own->Connect(settings.server.c_str(), path, settings.user.c_str(), settings.password.c_str(),
                     VConnectLogging::Quiet);
    }
    EnsureWxStarted();
    SetApplicationDbAccount({settings.user, settings.password});
    VProgramTermination::Instance().Take([] {});
    VGorsImportContext context;
    context.database = own;
    context.folder = Utf8ToWString(std::getenv(FolderVariable));
    context.commitCadence = Cadence;
    ReadGorsTables(context);
    VModalDialogRecorder boxes;
    EXPECT_TRUE(RunGorsImport(nullptr, context, CategoriesAlone(), [] { return true; }));
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
}

TEST_P(GorsImportSigterm, ASignalInTheMiddleOfALargeStepEndsTheProgramWithinSecondsAndKeepsWholeCommitSteps)
{
    std::vector<VGorsRow> rows;
    rows.reserve(PackageRows);
    for (int km = 0; km < PackageRows; ++km)
        rows.push_back({{"up_nom", "100"},
                        {"put_nom", "1"},
                        {"begin_km", std::to_string(km)},
                        {"begin_m", "0"},
                        {"end_km", std::to_string(km + 1)},
                        {"end_m", "0"},
                        {"cat", "4"}});
    WriteGorsRows(folder, "CAT", rows);
    rows.clear();

    const pid_t child = StartChild();
    ASSERT_GT(child, 0);
    int status = 0;
    bool ended = false;
    const auto childEnded = [&]
    {
        ended = ended || ::waitpid(child, &status, WNOHANG) == child;
        return ended;
    };
    // The signal once the step has committed its first rows.
    const bool writing = WaitFor([&] { return childEnded() || Rows("select count(*) from apr_waycat")[0] != "0"; },
                                 std::chrono::seconds(120), std::chrono::milliseconds(5));
    ASSERT_FALSE(ended) << "the child ended before the signal: " << status;
    ASSERT_TRUE(writing);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const auto signalled = std::chrono::steady_clock::now();
    const bool endedInTime = WaitFor(childEnded, std::chrono::seconds(60), std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    if (!endedInTime)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::cout << "from SIGTERM to the end of the program: " << seconds << " s" << std::endl;
    ASSERT_TRUE(endedInTime);
    EXPECT_LT(seconds, 5.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The step was cut short: whole commit steps of it, in the package's order, and the summary names it.
    const std::int64_t stored = std::stoll(Rows("select count(*) from apr_waycat")[0]);
    EXPECT_LT(stored, PackageRows);
    EXPECT_EQ(stored % StepRows, 0) << stored;
    EXPECT_EQ(Rows("select count(*) from apr_waycat where start_km >= " + std::to_string(stored)),
              std::vector<std::string>{"0"});
    const std::vector<std::string> summary =
        Rows("select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("Импорт прерван на шаге «Категория пути»"), std::string::npos) << summary[0];
    EXPECT_EQ(summary[0].find("Импорт выполнен за"), std::string::npos) << summary[0];
    Exec("delete from apr_waycat");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsImportSigterm, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
