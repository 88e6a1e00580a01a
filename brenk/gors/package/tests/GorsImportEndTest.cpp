// The GORS driver when the program gets SIGTERM during a run: the run ends before its next step, and its summary says
// so and names that step. The request is undone after the test, for the next test of the process; and the tests that
// come after such a request in one process, on both kinds of database.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VOpenConnections.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/program/tests/VRequestedEnd.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

TEST_F(GorsDbTest, ARunEndedBySigtermIsStoredAsEndedEarlyAndNamesTheStepItReached)
{
    PrepareDriverRuns();
    WriteGorsRows(folder, "UP", {{{"up_nom", "1000"}, {"type", "Направление"}, {"name", "Главное"}}});
    WriteGorsRows(folder, "WAY", {{{"up_nom", "1000"}, {"nom", "1"}}});
    // The signal as the system sends it, taken by the program's end; the main window's close is left to the test.
    VRequestedEnd end;
    VProgramTermination::Instance().Take([] {});
    ASSERT_NO_FATAL_FAILURE(end.Signal());
    const auto& importers = GorsImporters();
    {
        VModalDialogRecorder boxes;
        EXPECT_TRUE(RunGorsImport(nullptr, context, std::vector<bool>(importers.size(), true), [] { return true; }));
    }
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    const std::vector<std::string> summary =
        Rows("select description from srv_report where import_num = " + std::to_string(context.importNumber) +
             " and description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].find("Импорт выполнен за"), std::string::npos) << summary[0];
    const std::size_t named = summary[0].find("Импорт прерван на шаге «");
    ASSERT_NE(named, std::string::npos) << summary[0];
    EXPECT_NE(summary[0].find(": этот шаг и следующие не выполнены", named), std::string::npos) << summary[0];
    // The step named is the first that did not run: each before it wrote its count line.
    const std::string step =
        summary[0].substr(named + std::string("Импорт прерван на шаге «").size(),
                          summary[0].find("»", named) - named - std::string("Импорт прерван на шаге «").size());
    const auto reached =
        std::find_if(importers.begin(), importers.end(),
                     [&](const VGorsImporter* importer) { return WStringToUtf8(importer->title) == step; });
    ASSERT_NE(reached, importers.end()) << step;
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = " + std::to_string(context.importNumber) +
                   " and description starting with 'Импортировано ' and description not starting with "
                   "'Импортировано:'"),
              std::vector<std::string>{std::to_string(reached - importers.begin())});
}

namespace
{
using GorsProgramEnd = GorsWayCategoryDbTest;

// The test's folder, where the embedded engine's file is, emptied, for a first-run database made in it anew.
void Empty(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}
} // namespace

// The order of events of a test program that runs all its tests in one process: a test asks for the program's end by
// SIGTERM, the end's bound passes and aborts the connections, the next set-up of a database is refused, and the end
// is undone. The refused set-up closes without a connection, and the set-up after the undone end connects and stays.
TEST_P(GorsProgramEnd, ASetUpThatTheProgramsEndRefusedClosesAndTheSetUpAfterTheUndoneEndConnects)
{
    EnsureWxStarted();
    {
        VRequestedEnd end;
        VProgramTermination::Instance().Take([] {});
        ASSERT_NO_FATAL_FAILURE(end.Signal());
        ASSERT_TRUE(WaitFor([] { return VOpenConnections::Instance().Ended(); }, std::chrono::seconds(60)));
        // The end is noted before its watchdog aborts the connections, and the embedded engine shuts an attachment
        // down on a thread of its own: the test's connection stops answering a moment later.
        EXPECT_TRUE(WaitFor([this] { return !database->Responds(); }, std::chrono::seconds(60)));
        CloseTestDatabase();
        database.reset();
        Empty(root.Path());
        EXPECT_ANY_THROW(GorsWayCategoryDbTest::SetUp());
        EXPECT_FALSE(database);
        CloseTestDatabase();
    }
    // No signal is left for the toolkit to hand over later.
    PumpEvents();
    EXPECT_FALSE(VProgramTermination::Instance().IsRequested());
    Empty(root.Path());
    GorsWayCategoryDbTest::SetUp();
    EXPECT_EQ(Rows("select code from adm_way where id = 11"), std::vector<std::string>{"1"});
    EXPECT_FALSE(VOpenConnectionsTestAccess::BoundBegun());
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsProgramEnd, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
