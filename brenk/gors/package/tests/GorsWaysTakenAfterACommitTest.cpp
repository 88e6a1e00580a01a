// A way that the editor takes after a GORS package run's step commit, on the server and in a file of the embedded
// engine: the run takes its ways again after each commit, so that the way's later rows are refused at once with its
// one message and its stored rows kept, instead of waiting for the editor; the ways taken in a step whose blocks go
// back are taken again.

#include "brenk/gors/package/tests/GorsHeldWaysFixture.h"

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PeriodKeys.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// A package run of three commit steps (two rows each) over ways of current periods with stored rows: way 1 taken by
// the editor after the first step's commit (held to the run's end, or let go before the third step), way 3 held by
// another edit for the whole run, way 4 taken by the editor after its only row was committed. Way 1 is refused by the
// take after the commit, after one short wait, told once at its row, its first step's row and its other stored rows
// kept, and stays refused once let go, so that what the user was told of it holds; way 3 is told once; way 4's row
// stays written, and the run's end keeps its stored row that no row took after one short wait while the editor holds
// the way; way 2, whose first rows come after the commit, is taken again and written.
TEST_P(GorsHeldWays, AWayTakenAfterACommitIsRefusedAtItsNextStepOnceWithItsStoredRowsKept)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    InsertWay(1, "100", 0, 10, "3");
    InsertWay(1, "100", 0, 13, "4");
    for (const auto& [code, id] : {std::pair{L"2", 12}, {L"3", 10}, {L"4", 13}})
        context.ways[std::wstring(L"100 - ") + code] = id;
    context.commitCadence = 0;
    for (const char* way : {"10", "11", "12", "13"})
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") + way +
             ", " + way + ", '2000-01-01', '9999-12-31')");
    // The stored rows: three of type 7 a way, two of way 4, one of which its package row replaces.
    const auto store = [this]
    {
        Exec("delete from apr_rails_brace");
        for (const char* way : {"10", "11", "12", "13"})
            for (const char* stretch : {"1, 0, 2, 0", "2, 0, 3, 0", "3, 0, 5, 0"})
                if (std::string(way) != "13" || std::string(stretch) != "2, 0, 3, 0")
                    Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, "
                                     "end_km, end_m, enu_brace_type_id) values (") +
                         way + ", " + stretch + ", 7)");
    };
    // The steps: ways 1 and 4; way 2 twice (way 1's row refused); way 2 (way 1's row refused). Way 3's rows are
    // refused from the start.
    WriteGorsRows(
        folder, "SCR",
        BracesOfWays({{"1", 1}, {"4", 1}, {"3", 1}, {"1", 2}, {"2", 1}, {"2", 2}, {"1", 3}, {"2", 3}, {"3", 2}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    for (const bool letGo : {false, true})
    {
        SCOPED_TRACE(letGo ? "way 1 let go before the third step" : "way 1 held to the run's end");
        store();
        const auto pause = Connect();
        VIBTransaction pauseEdit;
        pause->StartTransaction(pauseEdit);
        pause->ExecuteSql(pauseEdit, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (10, "
                                     "'2000-01-01', '2001-01-01')");
        const auto editor = Connect();
        VIBTransaction edit;
        std::mutex editing;
        bool held = false;
        // The editor's edit of ways 1 and 4 waits for the first step's commit, which lets them go, at the row after
        // it (way 3's), before the run's first take after the commit holds the step's ways again; an edit begun before
        // the commit landed meets its rows and begins again.
        const auto take = [&]
        {
            const std::lock_guard lock(editing);
            for (int attempt = 0; attempt < 3 && !held; ++attempt)
                try
                {
                    editor->StartTransactionWaitingAtMost(edit, 30);
                    for (const char* way : {"11", "13"})
                        editor->ExecuteSql(edit, (std::string("insert into apr_waycat_period (adm_way_id, "
                                                              "start_date, end_date) values (") +
                                                  way + ", '2000-01-01', '2001-01-01')")
                                                     .c_str());
                    held = true;
                }
                catch (const VIBException&)
                {
                    if (edit.handle != 0)
                        editor->Rollback(edit);
                }
        };
        const auto release = [&]
        {
            const std::lock_guard lock(editing);
            if (held)
                editor->Rollback(edit);
            held = false;
        };
        std::vector<VHookAt> hooks{{L"3", L"1", take}};
        if (letGo)
            hooks.push_back({L"1", L"3", release});
        const std::int64_t waits = RecordWaits(*database);
        VLogCapture log;
        const bool endedWhileHeld = RunWithTheHooks(importer, std::move(hooks),
                                                    [&]
                                                    {
                                                        // The short looks at ways 3 and 1, and at way 4 at the end
                                                        // while it is held.
                                                        EXPECT_EQ(RecordWaits(*database) - waits, letGo ? 2 : 3);
                                                        release();
                                                        pause->Rollback(pauseEdit);
                                                    });
        EXPECT_TRUE(endedWhileHeld);
        for (const auto& connection : {editor, pause})
            connection->Disconnect();
        std::vector<std::string> expected{"10|1|2|7",  "10|2|3|7",  "10|3|5|7",  "11|1|2|15", "11|2|3|7",
                                          "11|3|5|7",  "12|1|2|15", "12|2|3|15", "12|3|4|15", "13|1|2|15"};
        if (!letGo)
            expected.push_back("13|3|5|7");
        EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                       "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
                  expected);
        // Way 1 told busy by its take, its rows from there refused, and its stored rows kept at the end, each once;
        // way 3 as a way held at the run's start is told (its take's look, its refusal, and its rows'), once.
        const std::vector<std::string> busy = ToldOfWay(log, LogLevelWarn, "1");
        EXPECT_TRUE(busy.size() == 1 && busy[0].find("путь занят другой программой") != std::string::npos)
            << ::testing::PrintToString(busy);
        const std::vector<std::string> refused = ToldOfWay(log, LogLevelError, "1");
        EXPECT_TRUE(refused.size() == 2 && refused[0].find("остальные не загружены") != std::string::npos &&
                    refused[1].find("прежние сохранены") != std::string::npos)
            << ::testing::PrintToString(refused);
        EXPECT_EQ(ToldOfWay(log, LogLevelWarn, "3").size() + ToldOfWay(log, LogLevelError, "3").size(), 3u);
        // Way 4, whose row was written before the editor took it, keeps the stored row that the run's end would
        // delete while the editor holds it: it is told busy there and its stored rows kept, never not loaded; let go,
        // the end takes it and nothing is told of it.
        const std::vector<std::string> busyAtTheEnd = ToldOfWay(log, LogLevelWarn, "4");
        const std::vector<std::string> keptAtTheEnd = ToldOfWay(log, LogLevelError, "4");
        if (letGo)
            EXPECT_EQ(busyAtTheEnd.size() + keptAtTheEnd.size(), 0u);
        else
        {
            EXPECT_TRUE(busyAtTheEnd.size() == 1 &&
                        busyAtTheEnd[0].find("путь занят другой программой") != std::string::npos)
                << ::testing::PrintToString(busyAtTheEnd);
            EXPECT_TRUE(keptAtTheEnd.size() == 1 && keptAtTheEnd[0].find("прежние сохранены") != std::string::npos &&
                        keptAtTheEnd[0].find("не загружены") == std::string::npos)
                << ::testing::PrintToString(keptAtTheEnd);
        }
        for (const int level : {LogLevelWarn, LogLevelError})
            EXPECT_EQ(ToldOfWay(log, level, "2"), std::vector<std::string>{});
        // The run's count line tells the stored rows of ways 1 and 4 as kept by the ways' refusals, once each, and
        // none as kept by a check of the package's rows, which refused none.
        const std::wstring summary = context.Summary();
        const std::wstring line = summary.substr(summary.rfind(L"\u2022"));
        EXPECT_NE(line.find(L", не заменено, путь занят другой программой: " + std::to_wstring(letGo ? 1 : 2) +
                            L" (прежние данные сохранены)"),
                  std::wstring::npos)
            << WStringToUtf8(line);
        EXPECT_EQ(line.find(L"отказа"), std::wstring::npos) << WStringToUtf8(line);
    }
}

// A package run of two commit steps over ways 1 and 2 of current periods with a stored row each: the editor takes both
// ways after the first step's commit, which wrote way 1's rows while way 2's period was only found ahead. Each way is
// refused at the second step and told once, and the words are true of it: way 1's rows written before are kept, way 2,
// of which nothing was written, is told not loaded without a word of rows kept; its stored row stays.
TEST_P(GorsHeldWays, AWayRefusedAfterACommitIsToldRowsKeptOnlyWhereItsRowsWereWrittenBefore)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(0);
    for (const char* way : {"11", "12"})
        Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                         "enu_brace_type_id) values (") +
             way + ", 7, 0, 8, 0, 7)");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 1}, {"1", 2}, {"1", 3}, {"2", 1}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    // The editor's edit waits for the first step's commit, which lets the ways go.
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"11", "12"}, L"2", L"1", 30, 3);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                   "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|2|15", "11|2|3|15", "11|7|8|7", "12|7|8|7"}));
    const std::vector<std::string> written = ToldBusy(log, "1");
    EXPECT_TRUE(written.size() == 1 && written[0].find("записанные до того, сохранены") != std::string::npos &&
                written[0].find("остальные не загружены") != std::string::npos)
        << ::testing::PrintToString(written);
    const std::vector<std::string> none = ToldBusy(log, "2");
    EXPECT_TRUE(none.size() == 1 && none[0].find("не загружены") != std::string::npos &&
                none[0].find("сохранены") == std::string::npos)
        << ::testing::PrintToString(none);
}

// The run of ARowHeldBackToTheEndOfAWayTakenAfterACommitIsRefusedWithoutWaitingForTheEditor over the database in use.
void GorsHeldWays::ExpectsTheRowHeldBackRefusedWithoutAWait()
{
    TwoWaysOfCurrentBracePeriods(0);
    for (const char* row : {"11, 1, 0, 5, 0", "11, 7, 0, 8, 0", "12, 7, 0, 8, 0"})
        Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                         "enu_brace_type_id) values (") +
             row + ", 7)");
    // Way 1's first row, within its stored row of kilometres 1 to 5, waits for the end; its second replaces a stored
    // row and is written with the first step.
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 2}, {"1", 7}, {"2", 1}, {"2", 2}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    const std::int64_t waits = RecordWaits(*database);
    VLogCapture log;
    // The editor's edit waits for the first step's commit, which lets the way go.
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"11"}, L"2", L"1", 30, 3);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.held);
    // The short look at way 1 alone.
    EXPECT_EQ(RecordWaits(*database) - waits, 1);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                   "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|5|7", "11|7|8|15", "12|1|2|15", "12|2|3|15"}));
    const std::vector<std::string> busy = ToldBusy(log, "1");
    EXPECT_TRUE(busy.size() == 1 && busy[0].find("записанные до того, сохранены") != std::string::npos)
        << ::testing::PrintToString(busy);
    EXPECT_EQ(ToldOfWay(log, LogLevelWarn, "2"), std::vector<std::string>{});
    EXPECT_EQ(ToldOfWay(log, LogLevelError, "2"), std::vector<std::string>{});
}

// A package run of two commit steps whose first row of way 1 lies within a stored row, so that it is written at the
// run's end, once every refused row is known: the editor takes way 1 after the first step's commit. The row is refused
// at the end after one short wait, not the transaction's bound, and way 1 is told busy once; its row written before
// and its stored row around the row held back stay.
TEST_P(GorsHeldWays, ARowHeldBackToTheEndOfAWayTakenAfterACommitIsRefusedWithoutWaitingForTheEditor)
{
    UseCurrent();
    ExpectsTheRowHeldBackRefusedWithoutAWait();
}

// The same on a database made by the last release, brought up first as the import's driver brings it up.
TEST_P(GorsHeldWays, ARowHeldBackToTheEndOfAWayTakenAfterACommitIsRefusedWithoutAWaitOnADatabaseOfTheLastRelease)
{
    UseRelease();
    BringUpPeriodKeys(*database);
    ExpectsTheRowHeldBackRefusedWithoutAWait();
}


// The same package of two commit steps imported twice, the editor taking way 2 after the second run's first commit:
// the second run ends without waiting for the editor, way 2 is told busy once and nothing of way 1, and the rows
// stay as the first run wrote them.
TEST_P(GorsHeldWays, APackageImportedAgainWhileTheEditorTakesAWayAfterACommitKeepsTheRowsOfTheFirstRun)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(0);
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 1}, {"1", 2}, {"2", 1}, {"2", 2}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    const std::vector<std::string> written{"11|1|2|15", "11|2|3|15", "12|1|2|15", "12|2|3|15"};
    const std::string rows = "select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r "
                             "join apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2";
    {
        VImportCounter progress;
        RunGorsImporter(context, progress, importer);
    }
    ASSERT_EQ(Rows(rows), written);
    VLogCapture log;
    // The editor's edit waits for the first step's commit, which lets the way go.
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"12"}, L"2", L"1", 30, 3);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(Rows(rows), written);
    const std::vector<std::string> busy = ToldBusy(log, "2");
    EXPECT_EQ(busy.size(), 1u) << ::testing::PrintToString(busy);
    EXPECT_EQ(ToldOfWay(log, LogLevelWarn, "1"), std::vector<std::string>{});
    EXPECT_EQ(ToldOfWay(log, LogLevelError, "1"), std::vector<std::string>{});
}

// A package run of three commit steps over ways 1 and 2, the editor taking way 2 after the second step's commit, at
// its row of the third: way 2 was taken last by the second step's end (its first row of the step came last, or its
// period was found ahead and its rows had not come yet), which that step's commit let go. Way 2 is taken again before
// its rows of the third step go: refused after one short wait and told once, its rows of the third step not written,
// the run never waiting for the editor.
TEST_P(GorsHeldWays, AWayTakenLastAtAStepsEndIsTakenAgainAfterThatStepsCommit)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(0);
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        // Way 2's row of the third step at which the editor takes it, what is left, and whether way 2 is told rows
        // kept.
        const wchar_t* km;
        std::vector<std::string> left;
        bool rowsBefore;
    };
    const Case cases[] = {
        {"way 2's first row of the second step last in it",
         BracesOfWays({{"1", 1}, {"2", 1}, {"1", 2}, {"2", 2}, {"2", 3}, {"2", 4}}),
         L"3",
         {"11|1|2|15", "11|2|3|15", "12|1|2|15", "12|2|3|15"},
         true},
        {"way 2 not started until the third step",
         BracesOfWays({{"1", 1}, {"1", 2}, {"1", 3}, {"1", 4}, {"2", 1}, {"2", 2}}),
         L"1",
         {"11|1|2|15", "11|2|3|15", "11|3|4|15", "11|4|5|15"},
         false},
    };
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from apr_rails_brace");
        WriteGorsRows(folder, "SCR", test.rows);
        const std::int64_t waits = RecordWaits(*database);
        VLogCapture log;
        // The editor's edit waits for the second step's commit, which lets the way go.
        const VEditorRun run = RunWhileTheEditorTakes(importer, {"12"}, L"2", test.km, 30, 3);
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(run.held);
        // The short look at way 2 alone.
        EXPECT_EQ(RecordWaits(*database) - waits, 1);
        EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                       "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
                  test.left);
        const std::vector<std::string> busy = ToldBusy(log, "2");
        EXPECT_TRUE(busy.size() == 1 &&
                    (busy[0].find("записанные до того, сохранены") != std::string::npos) == test.rowsBefore)
            << ::testing::PrintToString(busy);
        for (const int level : {LogLevelWarn, LogLevelError})
            EXPECT_EQ(ToldOfWay(log, level, "1"), std::vector<std::string>{});
    }
}

// A package run of two commit steps of 200 rows, sent in blocks while the rows are read: way 2's one row of the
// second step comes after the step's first block, so that the way is taken again with the second block, under the
// step's savepoint; a row of way 1 that the type's check refuses next takes the step's blocks back, and the editor
// then takes way 2. The step's blocks going back do not leave way 2 untaken: it is taken again before its row goes,
// refused after one short wait and told once, and the run never waits for the editor.
TEST_P(GorsHeldWays, AWayTakenAgainInAStepWhoseBlocksGoBackIsTakenAgainBeforeItsRowsGo)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(198);
    const auto brace = [](const char* way, int km, const char* type)
    {
        VGorsRow row = GorsKilometreRows(km, km + 1, {"type", type}).front();
        std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second = way;
        return row;
    };
    // The first step: way 2's row and way 1's; the second: way 1's, way 2's 71st, way 1's with the 140th refused.
    std::vector<VGorsRow> rows{brace("2", 1, "0")};
    for (int km = 1; km < 270; ++km)
        rows.push_back(brace("1", km, "0"));
    rows.push_back(brace("2", 2, "0"));
    for (int km = 270; km < 399; ++km)
        rows.push_back(brace("1", km, km == 338 ? "99" : "0"));
    WriteGorsRows(folder, "SCR", rows);
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"12"}, L"1", L"350", 2, 1);
    EXPECT_TRUE(run.ended);
    const bool held = run.held;
    // Way 2's row of the second step is written only where the editor could not take the way.
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|397", held ? "12|1" : "12|2"}));
    const std::vector<std::string> busy = ToldBusy(log, "2");
    EXPECT_EQ(busy.size(), held ? 1u : 0u) << ::testing::PrintToString(busy);
}

// As ARowHeldBackToTheEndOfAWayTakenAfterACommitIsRefusedWithoutWaitingForTheEditor, way 1's only row held back to
// the run's end: nothing of way 1 was written, and it is told not loaded without a word of rows written before.
TEST_P(GorsHeldWays, AWayWhoseOnlyRowWasHeldBackIsToldNotLoadedWhenTheEditorTookIt)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(0);
    Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, enu_brace_type_id) "
         "values (11, 1, 0, 5, 0, 7)");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 2}, {"2", 1}, {"2", 2}, {"2", 3}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"11"}, L"2", L"2", 30, 3);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                   "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|5|7", "12|1|2|15", "12|2|3|15", "12|3|4|15"}));
    const std::vector<std::string> busy = ToldBusy(log, "1");
    EXPECT_TRUE(busy.size() == 1 && busy[0].find("не загружены") != std::string::npos &&
                busy[0].find("записанные до того") == std::string::npos)
        << ::testing::PrintToString(busy);
}

namespace
{
// A rails brace row of the direction and way over the kilometre, of the brace type given.
VGorsRow BraceOfDirection(const char* direction, const char* way, int km, const char* type)
{
    VGorsRow row = GorsKilometreRows(km, km + 1, {"type", type}).front();
    for (auto& [name, value] : row)
        if (name == "put_nom")
            value = way;
        else if (name == "up_nom")
            value = direction;
    return row;
}

// A switch row of the direction and way at metre 100 of the kilometre (its text as the package gives it).
VGorsRow SwitchOfDirection(const char* direction, const char* way, const std::string& km)
{
    return {{"up_nom", direction}, {"put_nom", way}, {"otb", "2"}, {"posh", "1"},
            {"type", "5"},         {"km", km},       {"m", "100"}, {"nom", "1"}};
}

// A switch package of commit steps of four rows whose second step meets a later take: the rows given (the first
// step's, and the second step's first), a row of a direction that the database lacks, which runs the step (its first
// take), the rows given next, six rows of way 1 that a check refuses (of kilometre "x" unless given), way 2's row of
// kilometre 2, and another row of a direction that the database lacks (the later take).
std::vector<VGorsRow> SwitchesOfALaterTake(std::vector<VGorsRow> rows, const std::vector<VGorsRow>& next,
                                           const VGorsRow& refused = SwitchOfDirection("100", "1", "x"))
{
    rows.push_back(SwitchOfDirection("999", "1", "9000"));
    rows.insert(rows.end(), next.begin(), next.end());
    for (int row = 0; row < 6; ++row)
        rows.push_back(refused);
    rows.push_back(SwitchOfDirection("100", "2", "2"));
    rows.push_back(SwitchOfDirection("999", "1", "9001"));
    return rows;
}

// Another run's edit of the way of the id (a period of its way categories), committed at once; false where something
// held the way.
bool CommitOnWay(VIBDatabase& other, const char* wayId)
{
    VIBTransaction edit;
    try
    {
        other.StartTransactionWithoutWaiting(edit);
        other.ExecuteSql(edit, (std::string("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (") +
                                wayId + ", '2000-01-01', '2001-01-01')")
                                   .c_str());
        other.Commit(edit);
        return true;
    }
    catch (const VIBException&)
    {
        if (edit.handle != 0)
            other.Rollback(edit);
        return false;
    }
}
} // namespace

bool GorsHeldWays::RunWithACommitOnWay2(VGorsImporter importer, const wchar_t* way, const wchar_t* km,
                                        std::optional<bool>& committed)
{
    importer.counts = CountsWithHooks;
    const auto other = Connect();
    const bool ended = RunWithTheHooks(importer, {{way, km, [&] { committed = CommitOnWay(*other, "12"); }}}, [] {});
    other->Disconnect();
    return ended;
}

void GorsHeldWays::ExpectWay2TakenBeforeItsRow(VGorsImporter importer, const std::string& rowsOfWays,
                                               const std::vector<std::string>& expected)
{
    std::optional<bool> committed;
    VLogCapture log;
    EXPECT_TRUE(RunWithACommitOnWay2(std::move(importer), L"2", L"2", committed));
    EXPECT_EQ(committed, false);
    EXPECT_EQ(Rows(rowsOfWays), expected);
    for (const char* way : {"1", "2"})
        EXPECT_EQ(ToldBusy(log, way), std::vector<std::string>{});
}

// A switch package of one commit step, sent in blocks while the rows are read, into ways without a period: way 2's
// first row comes after the step's first block, so that its period is made under the step's savepoint; a row of way 1
// that a check refuses next takes the step's blocks back. Way 2 keeps its period and every row of its is written.
TEST_P(GorsHeldWays, APeriodMadeInAStepWhoseBlocksGoBackStaysForTheWaysRows)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    context.ways[L"100 - 2"] = 12;
    context.commitCadence = 198;
    const auto switchAt = [](const char* way, const std::string& km) { return SwitchOfDirection("100", way, km); };
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= 100; ++km)
        rows.push_back(switchAt("1", std::to_string(km)));
    rows.push_back(switchAt("2", "1"));
    rows.push_back(switchAt("1", "x"));
    for (int km = 2; km <= 10; ++km)
        rows.push_back(switchAt("2", std::to_string(km)));
    for (int km = 101; km <= 120; ++km)
        rows.push_back(switchAt("1", std::to_string(km)));
    WriteGorsRows(folder, "STR", rows);
    VImportCounter progress;
    RunGorsImporter(context, progress, GorsSwitchImporter());
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|120", "12|10"}));
    EXPECT_EQ(Rows("select adm_way_id, count(*) from tpl_switch_period group by 1 order by 1"),
              (std::vector<std::string>{"11|1", "12|1"}));
}

// A package run of two commit steps of 200 rows, sent in blocks while the rows are read, the editor taking way 2 after
// the first step's commit: way 2's rows come only in the second step, after way 1's first hundred there, its period
// found ahead, so that it is taken with the step's first block and refused before any of its rows came. It is told
// once, at its first row, after way 1's row of the step that a check refuses before it; none of its rows is written.
TEST_P(GorsHeldWays, AWayRefusedBeforeItsRowsCameIsToldAtItsFirstRow)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    context.ways[L"100 - 2"] = 12;
    context.commitCadence = 198;
    for (const char* way : {"11", "12"})
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") + way +
             ", " + way + ", '2000-01-01', '9999-12-31')");
    const auto brace = [](const char* way, int km, const char* type)
    {
        VGorsRow row = GorsKilometreRows(km, km + 1, {"type", type}).front();
        std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second = way;
        return row;
    };
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= 300; ++km)
        rows.push_back(brace("1", km, km == 290 ? "99" : "0"));
    for (int km = 1; km <= 20; ++km)
        rows.push_back(brace("2", km, "0"));
    for (int km = 301; km <= 380; ++km)
        rows.push_back(brace("1", km, "0"));
    WriteGorsRows(folder, "SCR", rows);
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"12"}, L"1", L"202", 30, 3);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id group by 1 order by 1"),
              std::vector<std::string>{"11|379"});
    // The refused row of way 1 and the refusal of way 2, in the order told.
    std::vector<std::string> told;
    for (const std::string& text : log.Texts(LogLevelError))
        if (text.find("занят другой программой") != std::string::npos || text.find("99") != std::string::npos)
            told.push_back(text);
    ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("99"), std::string::npos) << ::testing::PrintToString(told);
    EXPECT_NE(told[1].find("Путь 2 направления 100 занят другой программой: его строки таблицы APR_RAILS_BRACE не "
                           "загружены"),
              std::string::npos)
        << ::testing::PrintToString(told);
}

// A package run of commit steps of 198 rows, sent in blocks while the rows are read: way 2's row of the second step
// comes after the step's first block, so that the way is taken again under the step's savepoint; the database then
// refuses a row of way 1 of that step, and the step's blocks go back with the take of way 2: at the step's end, the
// next step's first block waiting for it, or at a row that runs the step at once (a row of a direction that the
// database lacks, told as a warning). The editor tries its edit of way 2 again and again from the row given on. Way 2
// is taken again before its row goes: refused after a short wait and told where the editor took it first, written
// where the run did, and the run never waits for the editor.
class GorsRefusedStepTakes : public GorsHeldWays
{
protected:
    void RunsWithoutWaitingForTheEditor(const wchar_t* hookKm, bool unknownDirection)
    {
        UseCurrent();
        InsertWay(1, "100", 0, 12, "2");
        context.ways[L"100 - 2"] = 12;
        context.commitCadence = 198;
        for (const char* way : {"11", "12"})
            Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") +
                 way + ", " + way + ", '2000-01-01', '9999-12-31')");
        Exec("create exception e_gors_test_brace 'refused'");
        Exec("create trigger t_gors_test_brace for apr_rails_brace before insert as begin if (new.start_km = 338) "
             "then exception e_gors_test_brace; end");
        const auto brace = [](const char* direction, const char* way, int km)
        { return BraceOfDirection(direction, way, km, "0"); };
        std::vector<VGorsRow> rows{brace("100", "2", 1)};
        for (int km = 1; km < 270; ++km)
            rows.push_back(brace("100", "1", km));
        rows.push_back(brace("100", "2", 2));
        for (int km = 270; km < 520; ++km)
        {
            rows.push_back(brace("100", "1", km));
            if (km == 345 && unknownDirection)
                rows.push_back(brace("999", "1", 9000));
        }
        WriteGorsRows(folder, "SCR", rows);
        VGorsImporter importer = GorsRailsBraceImporter();
        importer.counts = CountsWithHooks;
        VLogCapture log;
        const VEditorRun run = RunWhileTheEditorLiesInWait(importer, "12", L"1", hookKm);
        Exec("drop trigger t_gors_test_brace");
        Exec("drop exception e_gors_test_brace");
        EXPECT_TRUE(run.ended);
        std::vector<std::string> busy;
        for (const std::string& text : ToldOfWay(log, LogLevelError, "2"))
            if (text.find("занят другой программой") != std::string::npos)
                busy.push_back(text);
        ASSERT_LE(busy.size(), 1u) << ::testing::PrintToString(busy);
        EXPECT_TRUE(busy.empty() || run.held);
        EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                       "r.apr_rails_brace_period_id group by 1 order by 1"),
                  (std::vector<std::string>{"11|518", busy.empty() ? "12|2" : "12|1"}));
    }
};

TEST_P(GorsRefusedStepTakes, AtTheStepsEnd)
{
    RunsWithoutWaitingForTheEditor(L"420", false);
}

TEST_P(GorsRefusedStepTakes, AtARowThatRunsTheStep)
{
    RunsWithoutWaitingForTheEditor(L"9000", true);
}

// Package runs from seeds over commit cadences and ways whose rows come in runs of random lengths, one way after
// another and back again, while the editor lies in wait for one of the ways from a row of the run on, taking it at
// the first moment that the run leaves it free; the database refuses the rows of one kilometre, so that the steps of
// those rows go back and run again. No run waits for the editor; every other way has all its rows but the refused
// one; the editor's way has them too unless the editor took it before some of them, and then it is told busy once.
TEST_P(GorsHeldWays, EveryRowOfAWayGoesTakenWhereverTheEditorTakesItAfterACommit)
{
    UseCurrent();
    Exec("create exception e_gors_test_brace 'refused'");
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        const auto pick = [&random](int low, int high)
        { return std::uniform_int_distribution<int>(low, high)(random); };
        const int first = 100 + 10 * static_cast<int>(seed);
        const std::vector<std::int64_t> ways = NewWays(first, pick(2, 4));
        std::map<std::int64_t, int> left;
        for (const std::int64_t way : ways)
        {
            context.ways[L"100 - " + std::to_wstring(way)] = way;
            Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (" +
                 std::to_string(way) + ", " + std::to_string(way) + ", '2000-01-01', '9999-12-31')");
            left[way] = pick(20, 60);
        }
        const std::map<std::int64_t, int> given = left;
        std::vector<std::pair<std::string, int>> order;
        while (!left.empty())
        {
            auto way = std::next(left.begin(), pick(0, static_cast<int>(left.size()) - 1));
            for (int run = pick(1, 15); run > 0 && way->second > 0; --run, --way->second)
                order.emplace_back(std::to_string(way->first), given.at(way->first) - way->second + 1);
            if (way->second == 0)
                left.erase(way);
        }
        std::vector<VGorsRow> rows;
        for (const auto& [way, km] : order)
        {
            VGorsRow row = GorsKilometreRows(km, km + 1, {"type", "0"}).front();
            std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second =
                way;
            rows.push_back(row);
        }
        WriteGorsRows(folder, "SCR", rows);
        context.commitCadence = std::vector<std::uint32_t>{2, 5, 13, 40}[pick(0, 3)];
        const int refusedKm = pick(5, 25);
        Exec("recreate trigger t_gors_test_brace for apr_rails_brace before insert as begin if (new.start_km = " +
             std::to_string(refusedKm) + ") then exception e_gors_test_brace; end");
        const auto& [hookWay, hookKm] = order[pick(0, static_cast<int>(order.size()) - 1)];
        const std::string editorWay = std::to_string(ways[pick(0, static_cast<int>(ways.size()) - 1)]);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", cadence " + std::to_string(context.commitCadence) + ", km " +
                     std::to_string(refusedKm) + " refused, the editor's way " + editorWay + " from way " + hookWay +
                     " km " + std::to_string(hookKm));
        VGorsImporter importer = GorsRailsBraceImporter();
        importer.counts = CountsWithHooks;
        VLogCapture log;
        --context.importNumber;
        const std::wstring wideWay = std::wstring(hookWay.begin(), hookWay.end());
        const std::wstring wideKm = std::to_wstring(hookKm);
        const VEditorRun run = RunWhileTheEditorLiesInWait(importer, editorWay, wideWay.c_str(), wideKm.c_str());
        EXPECT_TRUE(run.ended);
        for (const std::int64_t way : ways)
        {
            const std::string code = std::to_string(way);
            std::size_t busy = 0;
            for (const std::string& text : ToldOfWay(log, LogLevelError, code))
                busy += text.find("занят другой программой") != std::string::npos ? 1 : 0;
            const int written =
                std::stoi(Rows("select count(*) from apr_rails_brace where apr_rails_brace_period_id = " + code).at(0));
            const int accepted = given.at(way) - (given.at(way) >= refusedKm ? 1 : 0);
            EXPECT_EQ(busy, code == editorWay && written < accepted ? 1u : 0u) << "way " << code;
            EXPECT_TRUE(written == accepted || (code == editorWay && run.held && written < accepted))
                << "way " << code << ": " << written << " of " << accepted;
        }
    }
    Exec("drop trigger t_gors_test_brace");
    Exec("drop exception e_gors_test_brace");
}

// A package run of commit steps of two rows over way 1 and a way that the run's table of ways lacks: another program
// made it after the table was read, before the run or as the run reaches a row of way 1, with a current period or
// without one. The editor lies in wait for that way from a row on, taking it at the first moment that the run leaves it
// free. The way with a current period is found at its first row and taken before its rows go, as a way of the table
// is: the run never waits for the editor; where the editor took the way first it is told busy once and its rows from
// there are not written, else every row of it is; refused, it is no way that cannot be told, whose rows might be of
// any way of the direction. The way without one gets no period, as a way outside the table never does, and none of
// its rows. Way 1 has all its rows, its stored row replaced but beside a way that cannot be told.
TEST_P(GorsHeldWays, AWayThatTheRunsTableLacksIsTakenBeforeItsRowsGo)
{
    UseCurrent();
    context.commitCadence = 2;
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (11, 11, '2000-01-01', "
         "'9999-12-31')");
    struct Case
    {
        const char* name;
        bool period;
        bool madeInTheRun;
        // The row from which the editor lies in wait (where the way is made in the run, as it is made).
        const wchar_t* rowWay;
        const wchar_t* rowKm;
    };
    const Case cases[] = {
        {"made before the run with its period, the editor from the run's first row", true, false, L"1", L"1"},
        {"made before the run with its period, the editor from its third row", true, false, nullptr, L"3"},
        {"made before the run without a period, the editor from its first row", false, false, nullptr, L"1"},
        {"made with its period as the run reaches way 1's second row", true, true, L"1", L"2"},
        {"made without a period as the run reaches way 1's second row", false, true, L"1", L"2"},
    };
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    int wayId = 12;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string way = std::to_string(wayId++);
        const auto make = [&test, &way](VIBDatabase& connection)
        {
            VIBTransaction making;
            connection.StartTransaction(making);
            connection.ExecuteSql(making,
                                  ("insert into adm_way (id, adm_direction_id, code) values (" + way + ", 1, '" + way +
                                   "')")
                                      .c_str());
            if (test.period)
                connection.ExecuteSql(making, ("insert into apr_rails_brace_period (id, adm_way_id, start_date, "
                                               "end_date) values (" +
                                               way + ", " + way + ", '2000-01-01', '9999-12-31')")
                                                  .c_str());
            connection.Commit(making);
        };
        if (!test.madeInTheRun)
            make(*database);
        ASSERT_FALSE(context.ways.contains(L"100 - " + std::wstring(way.begin(), way.end())));
        // Way 1's stored row that none of its rows replaces, which goes with the rows of its period.
        Exec("delete from apr_rails_brace");
        Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
             "enu_brace_type_id) values (11, 20, 0, 21, 0, 7)");
        WriteGorsRows(folder, "SCR",
                      BracesOfWays({{"1", 1}, {"1", 2}, {"1", 3}, {"1", 4}, {"1", 5}, {"1", 6}, {way.c_str(), 1},
                                    {way.c_str(), 2}, {way.c_str(), 3}, {way.c_str(), 4}, {way.c_str(), 5},
                                    {way.c_str(), 6}, {"1", 7}, {"1", 8}}));
        VLogCapture log;
        --context.importNumber;
        const std::wstring rowWay = test.rowWay != nullptr ? test.rowWay : std::wstring(way.begin(), way.end());
        const VEditorRun run = RunWhileTheEditorLiesInWait(importer, way, rowWay.c_str(), test.rowKm,
                                                           [&]
                                                           {
                                                               if (!test.madeInTheRun)
                                                                   return;
                                                               const auto other = Connect();
                                                               make(*other);
                                                               other->Disconnect();
                                                           });
        EXPECT_TRUE(run.ended);
        const std::vector<std::string> busy = ToldBusy(log, way);
        // The rows of the way's period, or of them those of the package alone (before km 20).
        const auto written = [this](const std::string& id, const char* only = "")
        {
            return std::stoi(Rows("select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                                  "r.apr_rails_brace_period_id where p.adm_way_id = " +
                                  id + only)
                                 .at(0));
        };
        const int ofTheWay = written(way);
        const int given = test.period ? 6 : 0;
        EXPECT_EQ(busy.size(), ofTheWay < given ? 1u : 0u) << ::testing::PrintToString(busy);
        EXPECT_TRUE(ofTheWay == given || (run.held && ofTheWay < given)) << ofTheWay << " of " << given;
        EXPECT_EQ(written("11", " and r.start_km < 20"), 8);
        // Where the way has no period, its rows are those of a way that cannot be told, which may be of any way of
        // the direction: way 1's stored row stays.
        EXPECT_EQ(written("11"), test.period ? 8 : 9);
    }
}

// A way that the run's table of ways lacks (another program made it after the table was read) runs through road 2
// from km 5: the package of road 1 replaces its stored rows of road 1's stretch alone, and its row that starts on
// road 2's stretch is warned of, as for a way of the table, since it is written beside road 2's rows.
TEST_P(GorsHeldWays, ARowOfAWayThatTheRunsTableLacksOnAnotherRoadsStretchIsWarnedOf)
{
    UseCurrent();
    Exec("insert into adm_way (id, adm_direction_id, code) values (12, 1, '12')");
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (12, 12, '2000-01-01', "
         "'9999-12-31')");
    Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 71, id, '7', 'ПЧ-7' from adm_road where "
         "code = '1'");
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 72, id, '8', 'ПЧ-8' from adm_road where "
         "code = '2'");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (70, 12, '2000-01-01')");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (70, 71, 0, 0, 5, 0)");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (70, 72, 5, 0, 20, 0)");
    ASSERT_FALSE(context.ways.contains(L"100 - 12"));
    for (const int km : {2, 10})
        Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
             "enu_brace_type_id) values (12, " +
             std::to_string(km) + ", 0, " + std::to_string(km + 1) + ", 0, 7)");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"12", 1}, {"12", 7}}));
    Run(GorsRailsBraceImporter());
    std::vector<std::string> warned;
    for (const std::string& row : Audit())
        if (row.find("участке дороги") != std::string::npos)
            warned.push_back(row);
    ASSERT_EQ(warned.size(), 1u) << ::testing::PrintToString(Audit());
    EXPECT_NE(warned[0].find("Путь 12 направления 100: строка от км 7 м 0 начинается на участке дороги 2"),
              std::string::npos)
        << warned[0];
    EXPECT_EQ(Rows("select start_km from apr_rails_brace where apr_rails_brace_period_id = 12 order by start_km"),
              (std::vector<std::string>{"1", "7", "10"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsRefusedStepTakes,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// A package run of commit steps of two rows over ways 1 and 2, whose rows alternate, among rows of a way that the
// database lacks, which make no insert and lengthen each step over the file: every take after a commit holds both
// ways together. The editor lies in wait for way 1 from its second row on, taking it at the first moment that the
// run leaves it free, so that the next take meets it held beside way 2, free. The run never waits for the editor;
// way 2 has every row; way 1 has them all unless the editor took it before some of them, and then it is told busy
// once, its rows written before kept.
TEST_P(GorsHeldWays, AWayHeldBesideAFreeOneAtATakeAfterACommitLeavesTheFreeWaysRowsWritten)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(1);
    std::vector<std::pair<const char*, int>> order;
    for (int km = 1; km <= 8; ++km)
        for (const char* way : {"1", "9", "2", "9"})
            order.emplace_back(way, km);
    std::vector<VGorsRow> rows;
    for (const auto& [way, km] : order)
        for (VGorsRow& row : BracesOfWays({{way, km}}))
            rows.push_back(std::move(row));
    WriteGorsRows(folder, "SCR", rows);
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    const VEditorRun run = RunWhileTheEditorLiesInWait(importer, "11", L"1", L"2");
    EXPECT_TRUE(run.ended);
    const auto written = [this](const char* period)
    {
        return std::stoi(
            Rows(std::string("select count(*) from apr_rails_brace where apr_rails_brace_period_id = ") + period).at(0));
    };
    EXPECT_EQ(written("12"), 8);
    EXPECT_EQ(ToldBusy(log, "2"), std::vector<std::string>{});
    const int ofWayOne = written("11");
    const std::vector<std::string> busy = ToldBusy(log, "1");
    EXPECT_EQ(busy.size(), ofWayOne < 8 ? 1u : 0u) << ::testing::PrintToString(busy);
    EXPECT_TRUE(ofWayOne == 8 || run.held) << ofWayOne;
    EXPECT_TRUE(busy.empty() || ofWayOne == 0 || busy[0].find("сохранены") != std::string::npos)
        << ::testing::PrintToString(busy);
}

// A package run of two commit steps of 152 inserts, sent in blocks while the rows are read: each step has way 1's rows,
// then rows of way 3, which has two current periods and makes no insert, then one row of way 2, so that the take after
// the first commit holds ways 1 and 2 together. The editor takes one of them after that commit. The held way is the
// only one refused, after one short wait, and told busy once, its rows of the first step kept (way 1's at once, way 2's
// at its row); every row of the free way is written and nothing is told of it.
TEST_P(GorsHeldWays, AWayHeldInTheGroupOfATakeAfterACommitIsTheOnlyOneRefused)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(150);
    InsertWay(1, "100", 0, 13, "3");
    context.ways[L"100 - 3"] = 13;
    for (const char* period : {"13, 13, '2000-01-01'", "14, 13, '2001-01-01'"})
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") +
             period + ", '9999-12-31')");
    const auto brace = [](const char* way, int km)
    {
        VGorsRow row = GorsKilometreRows(km, km + 1, {"type", "0"}).front();
        std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second = way;
        return row;
    };
    std::vector<VGorsRow> rows;
    for (int step = 0; step < 2; ++step)
    {
        for (int km = 1 + 151 * step; km <= 151 * (step + 1); ++km)
            rows.push_back(brace("1", km));
        for (int km = 1; km <= 200; ++km)
            rows.push_back(brace("3", km + 200 * step));
        rows.push_back(brace("2", step + 1));
    }
    WriteGorsRows(folder, "SCR", rows);
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    struct Case
    {
        const char* held;
        const char* heldId;
        const char* free;
        std::vector<std::string> written;
    };
    const Case cases[] = {{"1", "11", "2", {"11|151", "12|2"}}, {"2", "12", "1", {"11|302", "12|1"}}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string("the editor takes way ") + test.held);
        Exec("delete from apr_rails_brace");
        const std::int64_t waits = RecordWaits(*database);
        VLogCapture log;
        --context.importNumber;
        // The editor's edit waits for the first step's commit, which lets the way go, at way 1's first row after it.
        const VEditorRun run = RunWhileTheEditorTakes(importer, {test.heldId}, L"1", L"152", 30, 3);
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(run.held);
        EXPECT_EQ(RecordWaits(*database) - waits, 1);
        EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                       "r.apr_rails_brace_period_id group by 1 order by 1"),
                  test.written);
        const std::vector<std::string> busy = ToldBusy(log, test.held);
        EXPECT_TRUE(busy.size() == 1 && busy[0].find("записанные до того, сохранены") != std::string::npos)
            << ::testing::PrintToString(busy);
        for (const int level : {LogLevelWarn, LogLevelError})
            EXPECT_EQ(ToldOfWay(log, level, test.free), std::vector<std::string>{});
    }
}

// A package run of two commit steps whose first step replaces way 1's first stored row, the others left to the run's
// end: after that step's commit, which lets the way go, and after the run's next transaction began, another run
// takes way 1 and commits there (its period of the way categories), so that the end's take of way 1 meets a row of
// changes committed after the transaction began. The end begins its transaction again and takes the way in it: way
// 1's stored rows that no row took are deleted, and nothing is told of it.
TEST_P(GorsHeldWays, TheEndsDeleteOfAWayThatAnotherRunCommittedSinceTheTransactionBeganIsMadeAfterATakeAgain)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(0);
    Exec("insert into srv_way_change (adm_way_id) values (11)");
    for (const char* stretch : {"1, 0, 2, 0", "2, 0, 3, 0", "3, 0, 5, 0"})
        Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                         "enu_brace_type_id) values (11, ") +
             stretch + ", 7)");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 1}, {"2", 1}, {"2", 2}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    importer.counts = CountsWithHooks;
    const std::string run = Rows("select current_connection from rdb$database").at(0);
    const auto watcher = Connect();
    const auto other = Connect();
    bool committedBetween = false;
    // At the second step's row, once the first step's commit, which lets way 1 go, has landed and the run's next
    // transaction has begun (the only transaction that writes of the run's connection then), the other run writes
    // way 1 and commits.
    const auto commitOnWayOne = [&]
    {
        const auto count = [&](const std::string& sql)
        {
            VIBTransaction look;
            watcher->StartReadOnlyTransaction(look);
            VIBDataHandlerParameter found;
            watcher->QueryWithParams(look, sql.c_str(), {}, found);
            watcher->Commit(look);
            return found.GetField(0, 0).GetInt();
        };
        committedBetween =
            WaitFor([&]
                    { return count("select count(*) from apr_rails_brace where apr_rails_brace_period_id = 12"); }) &&
            WaitFor(
                [&]
                {
                    return count("select count(*) from mon$transactions where mon$read_only = 0 and "
                                 "mon$attachment_id = " +
                                 run);
                });
        VIBTransaction writing;
        other->StartTransaction(writing);
        other->ExecuteSql(writing, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (11, "
                                   "'2000-01-01', '2001-01-01')");
        other->Commit(writing);
    };
    VLogCapture log;
    EXPECT_TRUE(RunWithTheHooks(importer, {{L"2", L"2", commitOnWayOne}}, [] {}));
    for (const auto& connection : {watcher, other})
        connection->Disconnect();
    EXPECT_TRUE(committedBetween);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id from apr_rails_brace r join "
                   "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|2|15", "12|1|2|15", "12|2|3|15"}));
    for (const int level : {LogLevelWarn, LogLevelError})
        EXPECT_EQ(ToldOfWay(log, level, "1"), std::vector<std::string>{});
}

// A switch package run of commit steps of four rows over ways 1 and 2, way 2 with stored switches: the second step's
// first take (at a row of a direction that the database lacks, which runs the step) holds way 1 again after the first
// step's commit, and rows of way 1 that a check refuses, which the step's extent counts as inserts (an importer that
// tells none of its checks ahead), lengthen the step past what that take covers, so that way 2's row at the step's end comes
// to a later take. Another run takes way 2 and commits there (its period of the way categories) just before that row,
// and another row of a direction that the database lacks then runs the step: the later take meets that commit. The run
// commits the rows written so far, begins its transaction again and takes way 2 in it: way 2's row is written, its
// stored switches replaced (the one that no row took deleted at the run's end), and nothing is told busy.
TEST_P(GorsHeldWays, AWaysRowAtALaterTakeOfAStepThatMeetsAnotherRunsCommitIsWrittenAfterATakeAgain)
{
    UseCurrent();
    TwoWaysOfCurrentPeriods("tpl_switch_period", 2);
    for (const char* km : {"2", "7"})
        Exec(std::string("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (12, ") + km +
             ", 100, 'старая')");
    std::vector<VGorsRow> rows{SwitchOfDirection("100", "2", "1")};
    for (const char* km : {"1", "2", "3", "4"})
        rows.push_back(SwitchOfDirection("100", "1", km));
    WriteGorsRows(folder, "STR", SwitchesOfALaterTake(rows, {}));
    VGorsImporter importer = GorsSwitchImporter();
    // An importer that tells none of its checks ahead.
    importer.tries = nullptr;
    std::optional<bool> committed;
    VLogCapture log;
    EXPECT_TRUE(RunWithACommitOnWay2(importer, L"2", L"2", committed));
    EXPECT_EQ(committed, true);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*), min(s.num), max(s.num) from tpl_switch s join tpl_switch_period p "
                   "on p.id = s.tpl_switch_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|4|1|1", "12|2|1|1"}));
    for (const char* way : {"1", "2"})
        EXPECT_EQ(ToldBusy(log, way), std::vector<std::string>{});
}

// The same switch package by the switch importer itself, whose checks the package's check applies ahead (a
// kilometre's whole number, a number's length of 32 characters): the rows of way 1 that they refuse make no insert
// of the step's extent, so that the second step's first take holds way 2 too, before its row. The other run's commit
// there finds the way taken; way 2's row is written, its stored switches replaced, and nothing is told busy.
TEST_P(GorsHeldWays, TheTakeAfterACommitHoldsTheWayOfARowPastRowsThatTheSwitchChecksRefuse)
{
    VGorsRow longNumber = SwitchOfDirection("100", "1", "5");
    for (auto& [name, value] : longNumber)
        if (name == "nom")
            value = std::string(33, '7');
    UseCurrent();
    TwoWaysOfCurrentPeriods("tpl_switch_period", 2);
    for (const VGorsRow& refused : {SwitchOfDirection("100", "1", "x"), longNumber})
    {
        SCOPED_TRACE(::testing::PrintToString(refused));
        Exec("delete from tpl_switch");
        Exec("delete from apr_waycat_period");
        for (const char* km : {"2", "7"})
            Exec(std::string("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (12, ") + km +
                 ", 100, 'старая')");
        std::vector<VGorsRow> rows{SwitchOfDirection("100", "2", "1")};
        for (const char* km : {"1", "2", "3", "4"})
            rows.push_back(SwitchOfDirection("100", "1", km));
        WriteGorsRows(folder, "STR", SwitchesOfALaterTake(rows, {}, refused));
        ExpectWay2TakenBeforeItsRow(GorsSwitchImporter(),
                                    "select p.adm_way_id, count(*), min(s.num), max(s.num) from tpl_switch s join "
                                    "tpl_switch_period p on p.id = s.tpl_switch_period_id group by 1 order by 1",
                                    {"11|4|1|1", "12|2|1|1"});
    }
}

// As TheTakeAfterACommitHoldsTheWayOfARowPastRowsThatTheSwitchChecksRefuse, a speed package of the same rows by the
// speed importer, whose check of a row's range the package's check applies ahead: the rows of way 1 whose start metre
// it refuses make no insert of the step's extent, so that the second step's first take holds way 2 before its row.
// The other run's commit there finds the way taken; way 2's row is written, its stored speeds replaced, and nothing is
// told busy.
TEST_P(GorsHeldWays, TheTakeAfterACommitHoldsTheWayOfARowPastRowsWhoseRangeTheSpeedCheckRefuses)
{
    const auto speed = [](const char* direction, const char* way, const std::string& km, const char* startM = "0")
    {
        return VGorsRow{{"up_nom", direction}, {"put_nom", way}, {"begin_km", km}, {"begin_m", startM},
                        {"end_km", km},        {"end_m", "900"}, {"vpass", "80"}};
    };
    UseCurrent();
    TwoWaysOfCurrentPeriods("apr_speed_period", 2);
    for (const char* km : {"2", "7"})
        Exec(std::string("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) "
                         "values (12, ") +
             km + ", 0, " + km + ", 900, 5)");
    std::vector<VGorsRow> rows{speed("100", "2", "1")};
    for (const char* km : {"1", "2", "3", "4"})
        rows.push_back(speed("100", "1", km));
    rows.push_back(speed("999", "1", "9000"));
    for (int row = 0; row < 6; ++row)
        rows.push_back(speed("100", "1", "5", "x"));
    rows.push_back(speed("100", "2", "2"));
    rows.push_back(speed("999", "1", "9001"));
    WriteGorsRows(folder, "VUS", rows);
    ExpectWay2TakenBeforeItsRow(GorsSpeedImporter(),
                                "select p.adm_way_id, count(*), min(s.speed1), max(s.speed1) from apr_speed s join "
                                "apr_speed_period p on p.id = s.apr_speed_period_id group by 1 order by 1",
                                {"11|4|80|80", "12|2|80|80"});
}

// As AWaysRowAtALaterTakeOfAStepThatMeetsAnotherRunsCommitIsWrittenAfterATakeAgain, way 3's row coming after the
// second step's first take, which holds way 3 again for it, and queued still as the later take meets the other run's
// commit; the editor lies in wait for way 3 from way 2's row on, taking it at the first moment that the run leaves it
// free. The commit before the take again lets way 3 go, and the run takes it again before its row goes: the run never
// waits for the editor; way 3's row is written where the run took the way first, else way 3 is told busy once and its
// row is not written.
TEST_P(GorsHeldWays, AQueuedRowsWayIsTakenAgainAfterTheCommitOfALaterTake)
{
    UseCurrent();
    TwoWaysOfCurrentPeriods("tpl_switch_period", 2);
    InsertWay(1, "100", 0, 10, "3");
    context.ways[L"100 - 3"] = 10;
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (10, 10, '2000-01-01', "
         "'9999-12-31')");
    std::vector<VGorsRow> rows{SwitchOfDirection("100", "2", "1"), SwitchOfDirection("100", "3", "1")};
    for (const char* km : {"1", "2", "3"})
        rows.push_back(SwitchOfDirection("100", "1", km));
    WriteGorsRows(folder, "STR", SwitchesOfALaterTake(rows, {SwitchOfDirection("100", "3", "2")}));
    VGorsImporter importer = GorsSwitchImporter();
    importer.counts = CountsWithHooks;
    importer.tries = nullptr;
    const auto other = Connect();
    bool committed = false;
    VLogCapture log;
    const VEditorRun run =
        RunWhileTheEditorLiesInWait(importer, "10", L"2", L"2", [&] { committed = CommitOnWay(*other, "12"); });
    other->Disconnect();
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(committed);
    const std::vector<std::string> busy = ToldBusy(log, "3");
    ASSERT_LE(busy.size(), 1u) << ::testing::PrintToString(busy);
    EXPECT_TRUE(busy.empty() || run.held);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id group by 1 order by 1"),
              (std::vector<std::string>{busy.empty() ? "10|2" : "10|1", "11|3", "12|2"}));
    EXPECT_EQ(ToldBusy(log, "2"), std::vector<std::string>{});
}


// A kilometre package run of commit steps of two rows over ways 1 and 2 of current periods, the editor taking way 1
// after the first step's commit, at the second step's first row: a kilometre's row names its direction alone, and way
// 1's row of the second step, queued as the take after the commit refuses the way, goes nowhere, as a row of any other
// table does. Way 1 is told busy once, its row of the first step kept, and the run never waits for the editor.
TEST_P(GorsHeldWays, AKilometresRowQueuedForAWayRefusedAfterACommitIsNotWritten)
{
    UseCurrent();
    TwoWaysOfCurrentPeriods("tpl_nst_km_period", 0);
    const auto kilometre = [](const char* way, const char* km)
    { return VGorsRow{{"up_nom", "100"}, {"put_nom", way}, {"km", km}, {"begin_m", "0"}, {"end_m", "1200"}}; };
    WriteGorsRows(folder, "KM", {kilometre("1", "1"), kilometre("2", "1"), kilometre("2", "2"), kilometre("1", "2")});
    VGorsImporter importer = GorsKilometreImporter();
    importer.counts = CountsWithHooks;
    VLogCapture log;
    const VEditorRun run = RunWhileTheEditorTakes(importer, {"11"}, L"2", L"2", 30, 3);
    EXPECT_TRUE(run.ended && run.held) << run.ended << run.held;
    EXPECT_EQ(Rows("select p.adm_way_id, k.km from tpl_nst_km k join tpl_nst_km_period p on p.id = "
                   "k.tpl_nst_km_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1", "12|1", "12|2"}));
    EXPECT_EQ(ToldBusy(log, "1").size(), 1u) << ::testing::PrintToString(ToldBusy(log, "1"));
}

// A package run of one commit step over way 1 and way 2, which the run's table of ways lacks (another program made it
// after the table was read), so that its period is found and the way taken at its own row: another run takes way 2
// and commits there (its period of the way categories) as the run reaches way 1's second row, after the run's
// transaction began. Way 2's row meets that commit at its take; nothing holds the way any more, and its row is written
// after a take again, nothing told of it.
TEST_P(GorsHeldWays, AWayFirstMetMidStepThatMeetsAnotherRunsCommitIsWrittenAfterATakeAgain)
{
    UseCurrent();
    TwoWaysOfCurrentBracePeriods(100);
    context.ways.erase(L"100 - 2");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 1}, {"1", 2}, {"1", 3}, {"2", 1}}));
    VGorsImporter importer = GorsRailsBraceImporter();
    std::optional<bool> committed;
    VLogCapture log;
    EXPECT_TRUE(RunWithACommitOnWay2(importer, L"1", L"2", committed));
    EXPECT_EQ(committed, true);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|3", "12|1"}));
    for (const int level : {LogLevelWarn, LogLevelError})
        EXPECT_EQ(ToldOfWay(log, level, "2"), std::vector<std::string>{});
}
