// The cost of taking the ways a step writes, on the server and in a file of the embedded engine: the requests of
// many ways against one, whether their periods are new or not, the looks at what other programs committed of new ways,
// a held way among free ones, a way another import took meanwhile, and the ways of a package run taken again after each
// of its commits.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WayChangeRows.h"
#include "brenk/passport/WaysLook.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBKeptStatements.h"
#include "uilib/common/tests/WxTestApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The look at the ways that a step takes costs its statements by the dozen: the round trips of taking forty ways
// looked at ahead, past the locks that the ways' periods take anyway, are few more than those of one way, whether the
// ways are free or the transaction's own already.
TEST_P(GorsPeriodKeys, TakingManyWaysLookedAtAheadCostsAboutTheLookOfOne)
{
    UseCurrent();
    const std::vector<std::int64_t> many = NewWays(100, 40);
    const std::vector<std::int64_t> single = NewWays(200, 3);
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    VIBTransaction import;
    database->StartTransaction(import);
    const auto sent = [&](const std::function<void()>& work)
    {
        const std::uint64_t before = database->Requests();
        work();
        return static_cast<std::int64_t>(database->Requests() - before);
    };
    const auto lock = [&](std::int64_t way)
    { return sent([&] { ASSERT_TRUE(LockWayForItsPeriods(*database, import, braces, way, L"Период")); }); };
    // The round trips of taking the ways past those of their locks alone.
    const auto look = [&](const std::vector<std::int64_t>& ways, std::int64_t eachLock)
    {
        return sent(
                   [&]
                   {
                       const VWaysLooked looked = LookAtWays(*database, import, ways);
                       for (const std::int64_t way : ways)
                           ASSERT_TRUE(TakeWayForImport(*database, import, braces, way, L"Период", nullptr, &looked))
                               << way;
                   }) -
               static_cast<std::int64_t>(ways.size()) * eachLock;
    };
    // The statements of a lock prepared first.
    lock(single[0]);
    const std::int64_t freeLock = lock(single[1]);
    const std::int64_t one = look({single[2]}, freeLock);
    const std::int64_t forty = look(many, freeLock);
    EXPECT_LE(forty, 2 * one) << "one way: " << one << ", a free way's lock: " << freeLock;
    const std::int64_t ownLock = lock(single[0]);
    const std::int64_t ownOne = look({single[1]}, ownLock);
    const std::int64_t ownForty = look(many, ownLock);
    EXPECT_LE(ownForty, 2 * ownOne) << "one way: " << ownOne << ", an own way's lock: " << ownLock;
    database->Rollback(import);
}

// New ways, without their own rows of changes, have what other programs committed of them read by at most two
// transactions begun for the ways of a take's statement, not one a way: forty such ways (two statements) given their
// new periods begin at most three transactions on the server more than one such way, and every way gets its period,
// in each of two tables (the second finds the ways' own rows that the first made, and looks at none).
TEST_P(GorsPeriodKeys, NewWaysTakenTogetherBeginAtMostTwoLooksAtWhatOthersCommittedAStatement)
{
    UseCurrent();
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_RAILS_BRACE"), PeriodTableOf("___SPEED_SAPSAN___")};
    const auto next = [this] { return std::stoll(Rows("select mon$next_transaction from mon$database").at(0)); };
    // The transactions begun while the ways get their periods in both tables; each way given one in each.
    const auto begun = [&](const std::vector<std::int64_t>& ways)
    {
        VIBTransaction import;
        database->StartTransaction(import);
        const std::int64_t before = next();
        for (const VPeriodTable& table : tables)
        {
            VWaysLooked looked = LookAtWays(*database, import, ways);
            EXPECT_EQ(MakeNewPeriodsOfWays(*database, import, table, ways, looked).size(), ways.size())
                << table.dataTable;
        }
        const std::int64_t after = next();
        database->Rollback(import);
        return after - before;
    };
    const std::int64_t one = begun(NewWays(200, 1));
    const std::int64_t forty = begun(NewWays(100, 40));
    // One a way: 39 more.
    EXPECT_LE(forty - one, 3) << "one way: " << one << ", forty: " << forty;
}

// The looks of a run's takes at what other programs committed begin no transaction that writes: a run of five steps
// (the connection keeping its statements, as the drivers' runs do), each taking three new ways for their periods and
// committing, begins as many transactions as the same steps over ways whose own rows are stored, which need no look,
// and one more at most, the run's one transaction of looks (one or two looks a step in transactions of their own: five
// to ten more). Every way is taken, the new ones with their periods.
TEST_P(GorsPeriodKeys, TheLooksOfARunsStepsBeginNoTransactionsOfTheirOwn)
{
    UseCurrent();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const auto next = [this] { return std::stoll(Rows("select mon$next_transaction from mon$database").at(0)); };
    const auto steps = [&](int first)
    {
        std::vector<std::vector<std::int64_t>> ways;
        for (int step = 0; step < 5; ++step)
            ways.push_back(NewWays(first + 10 * step, 3));
        return ways;
    };
    // The transactions that the run begins, its steps' among them; whether the ways got new periods.
    const auto run = [&](const std::vector<std::vector<std::int64_t>>& ways, bool periodsMade)
    {
        const VIBKeptStatements kept(*database);
        const std::int64_t before = next();
        for (const std::vector<std::int64_t>& stepWays : ways)
        {
            VIBTransaction step;
            database->StartTransaction(step);
            const std::vector<way_change::VWayTaken> taken =
                way_change::TakeWays(*database, step, braces.periodTable, braces.trainType, stepWays, stepWays);
            EXPECT_EQ(taken.size(), stepWays.size());
            for (const way_change::VWayTaken& way : taken)
            {
                EXPECT_EQ(way.take, way_change::VWayTake::Taken) << way.wayId;
                EXPECT_EQ(way.period.has_value(), periodsMade) << way.wayId;
            }
            database->Commit(step);
        }
        return next() - before;
    };
    const std::vector<std::vector<std::int64_t>> stored = steps(400);
    run(stored, true);
    const std::int64_t reference = run(stored, false);
    const std::int64_t looked = run(steps(500), true);
    EXPECT_LE(looked - reference, 1) << "without looks: " << reference << ", new ways: " << looked;
}

// A package's ways cost the import a few statements for them all, whether they lack a period of its table or go into
// their current one: the round trips of an import of forty such ways, a row each, are few more than those of one,
// each way's lookup, its take and its new period made beside the others'. Each way gets its one period, with its row,
// and keeps it when the package comes again.
TEST_P(GorsPeriodKeys, APackageOfFortyWaysCostsTheRequestsOfAboutOneWhetherTheirPeriodsAreNewOrNot)
{
    UseCurrent();
    context.clearData = true;
    const auto import = [&](const std::vector<std::int64_t>& ways) { return RequestsOfABracesRun(ways, 1); };
    const std::vector<std::int64_t> single = NewWays(200, 1);
    const std::vector<std::int64_t> many = NewWays(100, 40);
    const std::int64_t one = import(single);
    const std::int64_t forty = import(many);
    // Fewer than one request a way (a request a way: the ways' lookups or periods made one by one); the statements of
    // new ways in the run's takes (the locks, the look, the own rows, the look again, the settling) are a few for them
    // all, no transaction begun for a look.
    EXPECT_LE(forty - one, 39 / 2) << "one way: " << one << ", forty: " << forty;
    const std::int64_t oneAgain = import(single);
    const std::int64_t fortyAgain = import(many);
    // Past its take, each way's stored row is read and replaced by its row: about six requests a way.
    EXPECT_LE(fortyAgain - oneAgain, 39 * 7) << "one way again: " << oneAgain << ", forty: " << fortyAgain;
    EXPECT_EQ(Rows("select count(*), count(distinct p.adm_way_id), count(r.id) from apr_rails_brace_period p left join "
                   "apr_rails_brace r on r.apr_rails_brace_period_id = p.id where p.end_date = '9999-12-31'"),
              std::vector<std::string>{"41|41|41"});
}

// After each commit of a package run the ways are taken again, those whose rows have not come yet with the step's
// first ones while they fit in one statement: a run of a step a way over 20 or 40 ways, two rows each, costs a few
// requests a step more than the same steps over the rows of one way, not requests by the way at every step.
TEST_P(GorsPeriodKeys, TakingTheWaysAgainAfterEachCommitCostsAFewRequestsAStepHoweverManyWait)
{
    UseCurrent();
    context.commitCadence = 0;
    int start = 300;
    for (const int count : {20, 40})
    {
        SCOPED_TRACE(count);
        const std::vector<std::int64_t> single = NewWays(start, 1);
        const std::vector<std::int64_t> many = NewWays(start + 1, count);
        start += 100;
        const std::int64_t one = RequestsOfABracesRun(single, 2 * static_cast<std::size_t>(count));
        const std::int64_t all = RequestsOfABracesRun(many, 2);
        // A step a way: past the ways' own lookups ahead and rows, a few requests a step (about two; a take of each
        // way alone at every step: about 36 a step for 20 ways, 55 for 40).
        EXPECT_LE(all - one, 4 * count) << "one way: " << one << ", the ways: " << all;
        EXPECT_EQ(Rows("select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                       "r.apr_rails_brace_period_id where p.adm_way_id >= " +
                       std::to_string(many.front())),
                  std::vector<std::string>{std::to_string(2 * count)});
    }
}

// Among free ways looked at together, one of them edited by the import itself, only the way that the editor's unsaved
// edit holds is refused, after one short wait, with its reason; the others are taken, and the held way's later periods
// in the work are refused at once.
TEST_P(GorsPeriodKeys, AHeldWayAmongFreeOnesLookedAtTogetherIsTheOnlyOneRefused)
{
    UseCurrent();
    const std::vector<std::int64_t> ways = NewWays(100, 40);
    // Every way with passport data of its own already, which its record of changes tells.
    for (const std::int64_t way : ways)
        Exec("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" + std::to_string(way) +
             ", '1980-01-01', '1981-01-01')");
    const std::int64_t heldWay = ways[17];
    const auto editor = Connect();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSqlWithParams(unsaved,
                                 "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (?, "
                                 "'2000-01-01', '2001-01-01')",
                                 {MakeInt64Param(heldWay)});
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    VIBTransaction import;
    database->StartTransaction(import);
    // A way that the import has edited itself holds its record of changes, which holds the import off no way.
    database->ExecuteSqlWithParams(import,
                                   "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (?, "
                                   "'2000-01-01', '2001-01-01')",
                                   {MakeInt64Param(ways[3])});
    const std::int64_t waits = RecordWaits(*database);
    const VWaysLooked looked = LookAtWays(*database, import, ways);
    for (const std::int64_t way : ways)
    {
        std::wstring refusal;
        EXPECT_EQ(TakeWayForImport(*database, import, braces, way, L"Период", &refusal, &looked), way != heldWay)
            << way;
        EXPECT_EQ(refusal.find(L"путь занят другой программой") != std::wstring::npos, way == heldWay) << way;
    }
    EXPECT_EQ(RecordWaits(*database), waits + 1);
    const VWaysLooked again = LookAtWays(*database, import, {heldWay});
    std::wstring refusal;
    EXPECT_FALSE(TakeWayForImport(*database, import, braces, heldWay, L"Период", &refusal, &again));
    EXPECT_NE(refusal.find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(refusal);
    EXPECT_EQ(RecordWaits(*database), waits + 1);
    database->Rollback(import);
    editor->Rollback(unsaved);
    editor->Disconnect();
}

// A way that another import took for its periods and committed after this import's transaction began has an own row
// that this transaction can neither see nor make: only that way is taken again alone, in each table, after a look of a
// moment; the other ways of its statement are taken with it, and cost what they cost without it.
TEST_P(GorsPeriodKeys, AWayTakenMeanwhileByAnotherImportIsTheOnlyOneTakenAgainInEveryTable)
{
    UseCurrent();
    const std::vector<std::int64_t> ways = NewWays(100, 40);
    const std::int64_t takenMeanwhile = ways[17];
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_RAILS_BRACE"), PeriodTableOf("___SPEED_SAPSAN___")};
    // The requests of the ways taken for a new period in each table as an import's step takes them, in a transaction
    // begun before the work (another import's) that runs first; every way taken, and the periods made.
    const auto take = [&](const std::function<void()>& meanwhile, std::int64_t& made)
    {
        VIBTransaction import;
        database->StartTransaction(import);
        meanwhile();
        const std::uint64_t before = database->Requests();
        made = 0;
        for (const VPeriodTable& table : tables)
        {
            VWaysLooked looked = LookAtWays(*database, import, ways);
            made += static_cast<std::int64_t>(MakeNewPeriodsOfWays(*database, import, table, ways, looked).size());
            for (const std::int64_t way : ways)
                EXPECT_TRUE(TakeWayForImport(*database, import, {table.periodTable, table.trainType}, way, L"Период",
                                             nullptr, &looked))
                    << way;
        }
        const auto sent = static_cast<std::int64_t>(database->Requests() - before);
        database->Rollback(import);
        return sent;
    };
    std::int64_t made = 0;
    // The statements prepared first.
    take([] {}, made);
    const std::int64_t alone = take([] {}, made);
    EXPECT_EQ(made, 80);
    const std::int64_t withIt = take(
        [&]
        {
            const auto other = Connect();
            VIBTransaction importing;
            other->StartTransaction(importing);
            ASSERT_TRUE(LockWayForItsPeriods(*other, importing, {"APR_RAILS_BRACE_PERIOD", std::nullopt},
                                             takenMeanwhile, L"Период"));
            other->Commit(importing);
            other->Disconnect();
        },
        made);
    EXPECT_EQ(made, 78);
    // The way's take alone in each table: its statements (the locks, the look, the own row and settling) and a look of
    // a moment from a transaction of its own, about fifty requests (where the statement of its ways was refused, each
    // of them was taken again alone: 326).
    EXPECT_LE(withIt - alone, 2 * 55) << "without it: " << alone << ", with it: " << withIt;
}

// The take of a way whose own row is not among its rows of changes compares those rows with what a transaction begun
// now reads, a row at a time: its pages read grow with the rows, not with their square. Rows of changes pile up where
// programs that cannot see each other write one way; the way of eight times the rows costs about eight times the pages.
TEST_P(GorsPeriodKeys, TheTakeOfAWayOfManyRowsOfChangesCostsItsRowsOnce)
{
    UseCurrent();
    // The pages that the connection read so far (from the cache or the disk), as the server counts them.
    const auto fetches = [this]
    {
        VIBTransaction look;
        database->StartReadOnlyTransaction(look);
        VIBDataHandlerParameter read;
        database->QueryWithParams(look,
                                  "select i.mon$page_fetches from mon$attachments a join mon$io_stats i on "
                                  "i.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection",
                                  {}, read);
        database->Commit(look);
        return read.GetField(0, 0).GetInt();
    };
    // Way 11 given rows of changes up to the number, committed; the pages of its take in a transaction begun after.
    const auto take = [&](int rows)
    {
        Exec("execute block as declare i integer = 0; begin i = (select count(*) from srv_way_change where "
             "adm_way_id = 11); while (i < " +
             std::to_string(rows) +
             ") do begin insert into srv_way_change (adm_way_id) values (11); i = i + 1; end end");
        VIBTransaction import;
        database->StartTransaction(import);
        const std::int64_t before = fetches();
        EXPECT_TRUE(LockWayForItsPeriods(*database, import, {"APR_RAILS_BRACE_PERIOD", std::nullopt}, 11, L"Период"));
        const std::int64_t read = fetches() - before;
        database->Rollback(import);
        return read;
    };
    // The statements prepared first.
    take(2000);
    const std::int64_t few = take(2000);
    const std::int64_t many = take(16000);
    // A row compared by a search of the list of all rows: 17.6 times the pages (about 7.9 a row at a time).
    EXPECT_LE(many, 10 * few) << "2,000 rows: " << few << " pages, 16,000 rows: " << many;
}

// The ways whose rows have not come yet are taken with a step's first ones only where their rows come within that
// step: a run of many steps over ten ways, their rows one way after the other, locks about as many records as the
// same steps over one way's rows, not the ways still to come again at every step before theirs.
TEST_P(GorsPeriodKeys, TheWaysStillToComeAreTakenAgainOnlyByTheStepWhereTheirRowsCome)
{
    UseCurrent();
    context.commitCadence = 2;
    // The record locks that the connection's transactions made so far, as the server counts them.
    const auto locks = [this]
    {
        VIBTransaction look;
        database->StartReadOnlyTransaction(look);
        VIBDataHandlerParameter read;
        database->QueryWithParams(look,
                                  "select s.mon$record_locks from mon$attachments a join mon$record_stats s on "
                                  "s.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection",
                                  {}, read);
        database->Commit(look);
        return read.GetField(0, 0).GetInt();
    };
    const auto import = [&](const std::vector<std::int64_t>& ways, std::size_t rowsAWay)
    { return CostOfABracesRun(ways, rowsAWay, [&] { return static_cast<std::int64_t>(locks()); }); };
    // Thirty steps of four rows each.
    const std::vector<std::int64_t> single = NewWays(300, 1);
    const std::vector<std::int64_t> ten = NewWays(301, 10);
    const std::int64_t one = import(single, 120);
    const std::int64_t all = import(ten, 12);
    // The ways still to come taken again at every step: more than five times one way's locks (368 against 58 on the
    // server; 76 where only the step of their rows takes them).
    EXPECT_LE(all, 2 * one) << "one way: " << one << ", ten ways: " << all;
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id where p.adm_way_id >= 301"),
              std::vector<std::string>{"120"});
}

// A package run's take after a commit holds every way of the step at once, in the order of their ids, where the step
// spans more rows than its insert attempts: way 2's rows, then many that make no insert, then way 1's one row, a step
// after another (their first blocks taken when way 2's rows reach them). The looks at the ways that the run's takes
// begin are one a step, with rows of a direction that the import mode drops, and as many with rows of a way without a
// current period (two of them) or rows that the type's check refuses, which the run knows ahead too: not a second one
// a step for way 1 at its row, taken after way 2 (it was two a step).
TEST_P(GorsPeriodKeys, RowsThatMakeNoInsertLengthenTheStepThatItsFirstTakeHolds)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    InsertWay(1, "100", 0, 13, "3");
    context.ways[L"100 - 2"] = 12;
    context.ways[L"100 - 3"] = 13;
    context.directionTypes[L"200"] = 0;
    context.mode = VGorsImportMode::OneDirection;
    context.chosenDirectionCode = L"100";
    context.commitCadence = 150;
    for (const char* period : {"11, 11, '2000-01-01'", "12, 12, '2000-01-01'", "13, 13, '2000-01-01'",
                               "14, 13, '2001-01-01'"})
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") +
             period + ", '9999-12-31')");
    const auto brace = [](const char* direction, const char* way, int km, const char* type)
    {
        return VGorsRow{{"up_nom", direction},          {"put_nom", way},
                        {"begin_km", std::to_string(km)}, {"begin_m", "0"},
                        {"end_km", std::to_string(km + 1)}, {"end_m", "0"},
                        {"type", type}};
    };
    constexpr int Steps = 6;
    // The looks that a run of the steps begins, the rows that make no insert given by the kilometre.
    const auto looks = [&](const std::function<VGorsRow(int)>& none)
    {
        std::vector<VGorsRow> rows;
        int km = 1;
        for (int step = 0; step < Steps; ++step)
        {
            for (int row = 0; row < 151; ++row, ++km)
                rows.push_back(brace("100", "2", km, "0"));
            for (int row = 0; row < 200; ++row, ++km)
                rows.push_back(none(km));
            rows.push_back(brace("100", "1", km++, "0"));
        }
        WriteGorsRows(folder, "SCR", rows);
        Exec("delete from apr_rails_brace");
        const int level = VProgramLog::Instance().GetLevel();
        VProgramLog::Instance().SetLevel(LogLevelSql);
        VLogCapture log;
        --context.importNumber;
        {
            VImportCounter progress;
            RunGorsImporter(context, progress, GorsRailsBraceImporter());
        }
        VProgramLog::Instance().SetLevel(level);
        const std::vector<std::string> sql = log.Texts(LogLevelSql);
        return std::count_if(sql.begin(), sql.end(), [](const std::string& text)
                             { return text.find("'WAY_HELD_' || w.id") != std::string::npos; });
    };
    // The run's lookups ahead, one take a step after each commit (the last one's at the run's end): one at way 1's row
    // too where the step's extent missed its last rows (it was two a step).
    const auto dropped = looks([&](int km) { return brace("200", "2", km, "0"); });
    EXPECT_EQ(dropped, Steps + 1);
    struct Case
    {
        const char* name;
        std::function<VGorsRow(int)> none;
    };
    const Case cases[] = {
        {"rows of a way with two current periods", [&](int km) { return brace("100", "3", km, "0"); }},
        {"rows that the type's check refuses", [&](int km) { return brace("100", "2", km, "99"); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(looks(test.none), dropped);
        EXPECT_EQ(Rows("select p.adm_way_id, count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                       "r.apr_rails_brace_period_id group by 1 order by 1"),
                  (std::vector<std::string>{"11|" + std::to_string(Steps), "12|" + std::to_string(151 * Steps)}));
    }
}
