// A way's period made once, on the server and in a file of the embedded engine: by two programs that import one
// road's package at once, beside another program's edit of the way, ride of it or unsaved period, after a step that
// refused the way, and in every state of the way's periods around today. The database of the last release and its
// bring-up: GorsPeriodKeysBringUpTest.cpp; the rows that another program made meanwhile: GorsMadeMeanwhileTest.cpp.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WaysLook.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
// The rows of way 11's rails braces outside its first period.
const char RowsOutsideTheFirstPeriod[] =
    "select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id "
    "where p.adm_way_id = 11 and p.id <> (select min(id) from apr_rails_brace_period where adm_way_id = 11)";
} // namespace

TEST_P(GorsPeriodKeys, TwoProgramsImportingOneRoadAtOnceGiveTheWayOnePeriod)
{
    WithoutTheEngineLoaded(
        [this]
        {
            if (GetParam() == VDatabaseKind::Server)
            {
                UseCurrent();
                Exec("delete from apr_rails_brace_period");
            }
            else
            {
                // The engine is loaded in the programs alone, each its own, as two programs of the suite load it.
                file = (local.Path() / "Первая база.fdb").string();
                folder = root.Path() / "пакет ГОРС";
                std::filesystem::create_directories(folder);
                context.folder = platform::ToWide(folder);
                const auto made = RunProgramsAtOnce(1,
                                                    [this](int)
                                                    {
                                                        CreateEmbeddedDatabase(file, settings.user, TG_SQL_DIR);
                                                        {
                                                            VPassportDbTest::database = Connect();
                                                            Use(VPassportDbTest::database);
                                                            VPassportDbTest::database->Disconnect();
                                                        }
                                                        fb_shutdown(0, fb_shutrsn_app_stopped);
                                                        return 0;
                                                    });
                ASSERT_EQ(made, std::vector<int>{0});
            }
            // Enough rows that each program's transaction, begun before either commits, is open when the other makes
            // the period.
            WriteGorsRows(folder, "SCR", Braces(2000));
            const std::vector<int> codes =
                RunProgramsAtOnce(2,
                                  [this](int)
                                  {
                                      // The program's own context: the forked copy of the test's, over a connection of
                                      // its own.
                                      const auto own = Connect();
                                      context.database = own;
                                      VImportCounter progress;
                                      RunGorsImporter(context, progress, GorsRailsBraceImporter());
                                      own->Disconnect();
                                      if (GetParam() == VDatabaseKind::Embedded)
                                          fb_shutdown(0, fb_shutrsn_app_stopped);
                                      return 0;
                                  });
            EXPECT_EQ(codes, (std::vector<int>{0, 0}));
            if (GetParam() == VDatabaseKind::Embedded)
            {
                ShutDownTheEngineAtExit();
                database = Connect();
            }
            EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
            EXPECT_EQ(Rows(RowsOutsideTheFirstPeriod), std::vector<std::string>{"0"});
            // The rows of one program at least, whole.
            const std::string rows = Rows("select count(*) from apr_rails_brace").at(0);
            EXPECT_TRUE(rows == "2000" || rows == "4000") << rows;
        });
}

// An import's transaction begun before another program changed and committed the way's row (the editor's or admin's
// edit of the way) still makes the way's period: only a period of the table made meanwhile refuses the way.
TEST_P(GorsPeriodKeys, AWayChangedMeanwhileByAnotherProgramStillGetsItsPeriod)
{
    struct Case
    {
        const char* name;
        // What the other program commits after the import's transaction began.
        std::function<void(VIBDatabase&, VIBTransaction&)> change;
        VPeriodAnswer answer;
    };
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const auto sql = [](const char* text)
    { return [text](VIBDatabase& other, VIBTransaction& changing) { other.ExecuteSql(changing, text); }; };
    const auto period = [this](VIBDatabase& other, VIBTransaction& changing)
    {
        ASSERT_EQ(
            FindCurrentPeriod(other, changing, context.ways, PeriodTableOf("APR_RAILS_BRACE"), L"100", L"1").answer,
            VPeriodAnswer::Found);
    };
    const std::vector<Case> cases{
        {"the way's EKASUI id set", sql("update adm_way set ekasui_id = 'E-11' where id = 11"), VPeriodAnswer::Found},
        {"the way's end set", sql("update adm_way set end_date = '2999-12-31' where id = 11"), VPeriodAnswer::Found},
        {"the way renamed", sql("update adm_way set code = '1а' where id = 11"), VPeriodAnswer::Found},
        {"the way's period made", period, VPeriodAnswer::Failed},
    };
    UseRelease();
    const auto other = Connect();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        test.change(*other, changing);
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1").answer, test.answer);
        database->Commit(import);
        EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
        Exec("delete from apr_rails_brace_period");
        Exec("update adm_way set code = '1' where id = 11");
    }
    other->Disconnect();
}

// The editor's unsaved period holds no other program's work on the way outside its tables, on a way with rows and on
// one without any yet: a ride of the way registered (kesp, repair, admin) and admin's edit of the way go on at once
// while the user has not saved.
TEST_P(GorsPeriodKeys, AnUnsavedPeriodHoldsNoRideNorEditOfTheWay)
{
    UseRelease();
    const auto other = Connect();
    for (const bool wayHasRows : {true, false})
    {
        SCOPED_TRACE(wayHasRows ? "a way with rows" : "a way without rows");
        if (wayHasRows)
            Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', "
                 "'2001-01-01')");
        VIBTransaction editor;
        database->StartTransaction(editor);
        ASSERT_EQ(
            FindCurrentPeriod(*database, editor, context.ways, PeriodTableOf("APR_RAILS_BRACE"), L"100", L"1").answer,
            VPeriodAnswer::Found);
        std::atomic<bool> done = false;
        std::string failure;
        VTestThread working(
            [&]
            {
                // A work that waits for the editor's rows is refused at once.
                VIBTransaction work;
                other->StartTransactionWaitingAtMost(work, 1);
                try
                {
                    other->ExecuteSql(work, "insert into msr_trail (adm_way_id, filename) values (11, 'ride.c4f')");
                    other->ExecuteSql(work, "update adm_way set ekasui_id = 'E-11' where id = 11");
                    other->Commit(work);
                }
                catch (const std::exception& error)
                {
                    failure = error.what();
                    other->Rollback(work);
                }
                done = true;
            });
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, std::chrono::seconds(30)));
        working.Join();
        EXPECT_EQ(failure, "");
        database->Commit(editor);
        EXPECT_EQ(Rows("select count(*) from msr_trail where adm_way_id = 11"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
        Exec("delete from msr_trail");
        Exec("delete from apr_rails_brace_period");
        Exec("delete from apr_curve_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// The editor's unsaved edit of a way (its transaction holds the way's record of changes through the trigger) holds
// an import that makes the way's period a moment once: the import waits once, refuses the way with the reason, keeps
// its stored rows and imports the other ways; every later period of the way in the same work is refused without a
// wait. The ways' stored rows are of periods that have ended.
TEST_P(GorsPeriodKeys, AWayHeldByTheEditorsUnsavedEditIsRefusedAfterOneShortWait)
{
    UseCurrent();
    VLogCapture log;
    std::int64_t afterTheRun = 0;
    const VHeldRun run = RunBracesOfTwoWaysWhileTheEditorHoldsOne(
        "1970-01-01", "2000-01-01", 50, Braces(3),
        [&]
        {
            // Another period of the way in the same work: refused at once, with the reason.
            afterTheRun = RecordWaits(*database);
            VIBTransaction again;
            database->StartTransaction(again);
            for (const char* table : {"APR_RAILS_BRACE", "APR_CROSSTIE", "APR_WAYCAT"})
                EXPECT_EQ(FindCurrentPeriod(*database, again, context.ways, PeriodTableOf(table), L"100", L"1").answer,
                          VPeriodAnswer::Failed)
                    << table;
            database->Rollback(again);
            afterTheRun = RecordWaits(*database) - afterTheRun;
        });
    EXPECT_TRUE(run.endedWhileHeld);
    EXPECT_EQ(run.waits, 1);
    EXPECT_EQ(afterTheRun, 1);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|50", "12|1", "12|2", "12|3", "12|50"}));
    std::size_t told = 0;
    for (const std::string& text : log.Texts(LogLevelWarn))
        told += text.find("путь занят другой программой") != std::string::npos &&
                text.find("100 - 1") != std::string::npos;
    EXPECT_EQ(told, 4u);
}

// A way's periods that the transaction removed itself are no other program's: the way held by another program is
// told busy, not its periods made meanwhile.
TEST_P(GorsPeriodKeys, AWayHeldAfterItsOwnPeriodsWereRemovedIsToldBusy)
{
    UseCurrent();
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'9999-12-31')");
    // The way without a record of changes: the import's removal and the editor's period make each their own.
    Exec("delete from srv_way_change");
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    VIBTransaction import;
    database->StartTransactionWaitingAtMost(import, 1);
    database->ExecuteSql(import, "delete from apr_rails_brace_period where adm_way_id = 11");
    const auto editor = Connect();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    ASSERT_TRUE(LockWayForItsPeriods(*editor, unsaved, braces, 11, L"Период"));
    std::wstring refusal;
    EXPECT_FALSE(LockWayForItsPeriods(*database, import, braces, 11, L"Период", &refusal));
    EXPECT_NE(refusal.find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(refusal);
    editor->Rollback(unsaved);
    editor->Disconnect();
    database->Rollback(import);
}

// A way refused while another program held it is refused so for the rest of the import's step only: the step, in
// which the import wrote other ways' rows, committed retaining its transaction or beginning it again, and the other
// program done with the way, the import takes the way for its next period.
TEST_P(GorsPeriodKeys, AWayRefusedInAStepIsTakenInTheNextOnceTheOtherProgramLetItGo)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    // The way's record of changes, which the editor's edit holds.
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'2000-01-01')");
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    for (const auto& [retaining, start] : {std::pair{true, L"2000-01-01"}, std::pair{false, L"2001-01-01"}})
    {
        VIBTransaction unsaved;
        VIBTransaction import;
        const auto editor = HoldWayElevenInTheEditor(unsaved, &import);
        EXPECT_FALSE(TakeWayForImport(*database, import, braces, 11, L"Период")) << retaining;
        database->ExecuteSqlWithParams(import,
                                       "insert into apr_crosstie_period (adm_way_id, start_date, end_date) values (12, "
                                       "cast(? as date), '9999-12-31')",
                                       {MakeTextParam(start)});
        editor->Rollback(unsaved);
        editor->Disconnect();
        if (retaining)
            database->CommitRetaining(import);
        else
        {
            database->Commit(import);
            database->StartTransaction(import);
        }
        std::wstring refusal;
        EXPECT_TRUE(TakeWayForImport(*database, import, braces, 11, L"Период", &refusal))
            << retaining << " " << WStringToUtf8(refusal);
        database->Rollback(import);
    }
}

// The periods of ways before, on and after today, open, closed and without an end, from a seed: an import's lookup of
// each way's current period, alone and as a step looks at its ways together, finds the one that holds today (its first
// and last days included), tells two that hold it a conflict, and otherwise makes one open period from the day after
// the latest ended one or the latest start of a period without an end (which holds no day), 1970-01-01 without
// either, or where a period without an end begins that day (today), the day before the first of the days up to it
// that periods begin on one after the other: never refused by the table's key of the way and start, in a table of
// its own and in the train types' one beside another train type's periods.
TEST_P(GorsPeriodKeys, EveryStateOfAWaysPeriodsAroundTodayGivesItOneCurrentPeriod)
{
    // A period in days from today; an open one ends on 9999-12-31, an endless one has no end.
    struct VDays
    {
        int start;
        std::optional<int> end;
        bool endless = false;
    };
    // 1970-01-01.
    constexpr int Epoch = std::numeric_limits<int>::min();
    const std::vector<int> days{Epoch, -800, -400, -30, -2, -1, 0, 1, 2, 30};
    // Up to three periods of a way, each from one of the days to a later one or open, overlapping at times, of
    // starts of their own (the key's).
    const auto periodsOf = [&](std::mt19937& random)
    {
        std::vector<VDays> periods;
        for (int count = std::uniform_int_distribution<int>(0, 3)(random); count > 0; --count)
        {
            const std::size_t first = std::uniform_int_distribution<std::size_t>(0, days.size() - 1)(random);
            const std::size_t last = std::uniform_int_distribution<std::size_t>(first + 1, days.size())(random);
            periods.push_back({days[first], last == days.size() ? std::nullopt : std::optional<int>(days[last])});
            periods.back().endless = last == days.size() && random() % 2 == 0;
        }
        std::sort(periods.begin(), periods.end(), [](const VDays& a, const VDays& b) { return a.start < b.start; });
        periods.erase(std::unique(periods.begin(), periods.end(),
                                  [](const VDays& a, const VDays& b) { return a.start == b.start; }),
                      periods.end());
        return periods;
    };
    const auto date = [](std::optional<int> day)
    {
        return !day ? std::string("date '9999-12-31'")
                    : *day == Epoch ? std::string("date '1970-01-01'") : "current_date + " + std::to_string(*day);
    };
    UseCurrent();
    // The first row's numbers of the query in the transaction.
    const auto numbers = [this](VIBTransaction& transaction, const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        database->QueryWithParams(transaction, sql.c_str(), {}, rows);
        std::vector<std::int64_t> values;
        for (std::size_t column = 0; column < rows.GetColumnCount(); ++column)
            values.push_back(rows.GetField(0, column).GetInt());
        return values;
    };
    const std::vector<std::int64_t> ways = NewWays(20, 4);
    for (const std::int64_t way : ways)
        context.ways[L"100 - " + std::to_wstring(way)] = way;
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_RAILS_BRACE"), PeriodTableOf("___SPEED_STRIJ___")};
    // The ways whose new period could not begin the day after: a period without an end begins then.
    int stepped = 0;
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        std::mt19937 random(seed);
        const VPeriodTable& table = tables[seed % tables.size()];
        const bool together = seed % 4 < 2;
        const std::string train = table.trainType ? ", enu_type_train_id" : "";
        const auto insert = [&](std::int64_t way, const VDays& period, const std::string& type)
        {
            Exec("insert into " + table.periodTable + " (adm_way_id, start_date, end_date" + train + ") values (" +
                 std::to_string(way) + ", " + date(period.start) + ", " +
                 (period.endless ? std::string("null") : date(period.end)) + type + ")");
        };
        std::vector<std::vector<VDays>> generated;
        for (const std::int64_t way : ways)
        {
            generated.push_back(periodsOf(random));
            // The first way's periods, at every seed, may as well be one that ended yesterday and one without an end
            // that begins today: the day after the one leaves no day after it.
            if (way == ways.front() && random() % 2 == 0)
                generated.back() = {{-30, -1}, {0, std::nullopt, true}};
            for (const VDays& period : generated.back())
                insert(way, period, table.trainType ? ", " + std::to_string(*table.trainType) : "");
            if (table.trainType)
                for (const VDays& period : periodsOf(random))
                    insert(way, period, ", 4");
        }
        VIBTransaction import;
        database->StartTransaction(import);
        VWaysLooked looked = LookAtWays(*database, import, ways);
        std::vector<VPeriodWay> asked;
        for (const std::int64_t way : ways)
            asked.push_back({L"100", std::to_wstring(way), way});
        const auto current = CurrentPeriodsOfWays(*database, import, table, asked);
        const auto made = together ? MakeNewPeriodsOfWays(*database, import, table, ways, looked)
                                   : std::unordered_map<std::int64_t, std::int64_t>();
        for (std::size_t i = 0; i < ways.size(); ++i)
        {
            const std::wstring code = std::to_wstring(ways[i]);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", way " + std::to_string(ways[i]) +
                         (together ? ", looked at together" : ", alone"));
            std::vector<std::int64_t> ids = current[i].value_or(std::vector<std::int64_t>());
            if (const auto found = made.find(ways[i]); found != made.end())
                ids = {found->second};
            const VPeriodLookup lookup =
                together ? FindCurrentPeriod(*database, import, context.ways, table, L"100", code, ids, &looked)
                         : FindCurrentPeriod(*database, import, context.ways, table, L"100", code);
            const auto holding = std::count_if(generated[i].begin(), generated[i].end(),
                                               [](const VDays& p) { return !p.endless && p.start <= 0 && (!p.end || *p.end >= 0); });
            if (holding > 1)
            {
                EXPECT_EQ(lookup.answer, VPeriodAnswer::Conflict);
                continue;
            }
            ASSERT_EQ(lookup.answer, VPeriodAnswer::Found);
            const std::string kind =
                table.trainType ? " and enu_type_train_id = " + std::to_string(*table.trainType) : "";
            const std::string count =
                "select count(*) from " + table.periodTable + " where adm_way_id = " + std::to_string(ways[i]) + kind;
            EXPECT_EQ(numbers(import, count + " and start_date <= current_date and current_date <= end_date"),
                      std::vector<std::int64_t>{1});
            EXPECT_EQ(numbers(import, count),
                      std::vector<std::int64_t>{static_cast<std::int64_t>(generated[i].size()) + (holding == 0)});
            if (holding == 1)
                continue;
            // Made: from the day after the latest ended period or the latest start of one without an end, or from
            // 1970-01-01, and open.
            std::optional<int> latest;
            for (const VDays& period : generated[i])
                if (const std::optional<int> day = period.endless ? std::optional<int>(period.start) : period.end;
                    day && *day < 0)
                    latest = std::max(latest.value_or(*day), *day);
            const std::vector<std::int64_t> stored =
                numbers(import, "select start_date - current_date, date '1970-01-01' - current_date, iif(end_date = "
                                "date '9999-12-31', 1, 0) from " +
                                    table.periodTable + " where id = " + std::to_string(lookup.id));
            int start = !latest ? stored[1] : (*latest == Epoch ? stored[1] : *latest) + 1;
            const auto begins = [&](int day)
            {
                return std::any_of(generated[i].begin(), generated[i].end(),
                                   [&](const VDays& p) { return (p.start == Epoch ? stored[1] : p.start) == day; });
            };
            stepped += begins(start);
            while (begins(start))
                --start;
            EXPECT_EQ(stored[0], start);
            EXPECT_EQ(stored[2], 1);
        }
        database->Rollback(import);
        Exec("delete from " + table.periodTable);
    }
    EXPECT_GT(stepped, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsPeriodKeys, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
