// The editor's command over a large CSV table in a process of its own that SIGTERM reaches once the import has begun
// sending its rows, on the server and in a first-run file of the embedded engine: the process ends within seconds,
// its box says that the import stopped, and nothing of the import is stored, though the child commits the lent
// transaction afterwards as the editor saves it. The child is this test program again, started with the database
// and the file named in its environment.

#include "brenk/gors/csv/VGorsCsvImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/VProgramTermination.h"

#include <boost/make_shared.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
const char DatabaseVariable[] = "TG_GORS_CSV_SIGTERM_DATABASE";
const char FileVariable[] = "TG_GORS_CSV_SIGTERM_FILE";
const char EmbeddedVariable[] = "TG_GORS_CSV_SIGTERM_EMBEDDED";
// The kilometres of the table's one way, a category row each.
constexpr int TableRows = 200000;

class GorsCsvSigterm : public GorsWayCategoryDbTest
{
protected:
    // The child started on the test's database and file; its process id.
    pid_t StartChild(const std::filesystem::path& file)
    {
        ::setenv(DatabaseVariable, database->GetPath().c_str(), 1);
        ::setenv(FileVariable, file.string().c_str(), 1);
        if (GetParam() == VDatabaseKind::Embedded)
            ::setenv(EmbeddedVariable, "1", 1);
        std::string filter = "--gtest_filter=GorsCsvSigtermChild.*";
        char program[] = "/proc/self/exe";
        char* arguments[] = {program, filter.data(), nullptr};
        pid_t child = 0;
        const int started = ::posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
        ::unsetenv(DatabaseVariable);
        ::unsetenv(FileVariable);
        ::unsetenv(EmbeddedVariable);
        return started == 0 ? child : -1;
    }

    // The rows that the other connections (the child's) have inserted so far.
    std::int64_t InsertedElsewhere()
    {
        return std::stoll(Rows("select coalesce(sum(r.mon$record_inserts), 0) from mon$attachments a join "
                               "mon$record_stats r on r.mon$stat_id = a.mon$stat_id where a.mon$attachment_id <> "
                               "current_connection")[0]);
    }
};
} // namespace

// The child's work: the editor's command on the file named, with the program's end taken on SIGTERM; the lent
// transaction committed afterwards, as the editor saves its changes.
TEST(GorsCsvSigtermChild, RunsTheCommandOnTheFileNamed)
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
    VModalDialogRecorder boxes;
    VIBTransaction lent;
    RunGorsPassportCsvCommand(nullptr, *own, lent, {Utf8ToWString(std::getenv(FileVariable))});
    if (lent.handle != 0)
        own->Commit(lent);
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs().back().message.ToStdWstring(), ImportStoppedText);
}

TEST_P(GorsCsvSigterm, ASignalWhileTheRowsGoInEndsTheProgramWithinSecondsAndKeepsNothingOfTheImport)
{
    Exec("delete from adm_distantion");
    Exec("insert into adm_distantion (id, adm_road_id, code, name, start_date) values (1, (select id from adm_road "
         "where code = '1'), '7', 'ПЧ-7', '2000-01-01')");
    Exec("update or insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (1, 11, "
         "'2000-01-01', '9999-12-31') matching (id)");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (1, 1, 0, 0, " +
         std::to_string(TableRows + 1) + ", 0)");
    VGorsCsvDistance distance{"7", {}};
    distance.rows.reserve(TableRows);
    for (int km = 0; km < TableRows; ++km)
        distance.rows.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
    const std::filesystem::path file = folder / "категории пути.csv";
    WriteGorsCsv(file, {"Категория пути", 2, {{"Москва — Курск", "100", "1", {std::move(distance)}}}, {}});
    const std::vector<std::string> periodsBefore = Rows("select count(*) from apr_waycat_period");

    const pid_t child = StartChild(file);
    ASSERT_GT(child, 0);
    int status = 0;
    bool ended = false;
    const auto childEnded = [&]
    {
        ended = ended || ::waitpid(child, &status, WNOHANG) == child;
        return ended;
    };
    // The signal once the child's rows have begun to go in.
    const bool writing = WaitFor([&] { return childEnded() || InsertedElsewhere() > 0; }, std::chrono::seconds(120),
                                 std::chrono::milliseconds(5));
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

    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), periodsBefore);
    Exec("delete from apr_waycat");
    Exec("delete from tpl_dist_section where tpl_dist_section_period_id = 1");
    Exec("delete from tpl_dist_section_period where id = 1");
    Exec("delete from adm_distantion");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsCsvSigterm, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
