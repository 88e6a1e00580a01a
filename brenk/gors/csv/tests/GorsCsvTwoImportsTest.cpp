// Two GORS CSV imports at once over connections of their own, on both kinds of database: the period updates of two
// ways whose tables name them in opposite orders, and whole imports whose files walked first and ahead name the same
// ways in opposite orders, with what such an import asks of the server alone.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using GorsCsvTwoImports = GorsCsvBothKindsTest;

// One import's period update on a connection of its own, in a transaction that stays open until the test ends it.
struct VPeriodUpdate
{
    VIBDatabase connection;
    VIBTransaction transaction;
    std::map<PeriodKey, std::int64_t> made;
    std::string error;
};
} // namespace

// The first import holds the first way it takes until the second has made or been refused its first period; then
// both go on. Each takes the ways in the order of their ids, so the first takes both and the second is refused only
// what the first holds: neither is left holding a way that the other is refused for. Taken in the tables' order, each
// held the way the other wanted next, and both were refused one. So too where the reads of every way at once fail
// and each way's own query runs.
TEST_P(GorsCsvTwoImports, TheImportThatTakesTheFirstWayMakesAllItsPeriodsAndNoneWaitsForTheOther)
{
    AddWay(1, kDirection, 0, 12, "2");
    AddSection(2, 12, 1, "5, 0", "12, 500");
    // Periods that ended long ago, so that the reads of every way at once meet rows: a day that the database refuses
    // fails them then.
    for (const char* table : {"tpl_nst_km_period", "tpl_switch_period"})
        for (const char* way : {"11", "12"})
            Exec(std::string("insert into ") + table + " (adm_way_id, start_date, end_date) values (" + way +
                 ", '2000-01-01', '2001-01-01')");
    const std::chrono::year_month_day today = DayOf(VDateTime::Now());
    for (const bool atOnce : {true, false})
    {
        SCOPED_TRACE(atOnce ? "at once" : "each way's own query");
        VPeriodUpdate first;
        VPeriodUpdate second;
        for (VPeriodUpdate* update : {&first, &second})
        {
            ConnectAnother(update->connection);
            update->connection.StartTransaction(update->transaction);
        }
        std::atomic<int> firstKeys = 0;
        std::atomic<int> secondKeys = 0;
        std::atomic<bool> stuck = false;
        const auto run = [&](VPeriodUpdate& update, std::set<PeriodKey> keys, std::atomic<int>& done,
                             const std::function<bool()>& mayGoOn)
        {
            try
            {
                update.made = UpdatePeriods(
                    update.connection, update.transaction, keys, {},
                    [&]
                    {
                        if (done++ == 1 && !WaitFor(mayGoOn))
                            stuck = true;
                    },
                    atOnce ? today : RefusedFormOf(today));
            }
            catch (const std::exception& thrown)
            {
                update.error = thrown.what();
            }
        };
        // The first import's tables name way 12 first, the second's way 11.
        VTestThread one(run, std::ref(first),
                        std::set<PeriodKey>{{"tpl_nst_km_period", "", 12}, {"tpl_switch_period", "", 11}},
                        std::ref(firstKeys), [&] { return secondKeys >= 2; });
        const bool firstHolds = WaitFor([&] { return firstKeys >= 2; });
        VTestThread two(run, std::ref(second),
                        std::set<PeriodKey>{{"tpl_nst_km_period", "", 11}, {"tpl_switch_period", "", 12}},
                        std::ref(secondKeys), [] { return true; });
        two.Join();
        one.Join();
        for (VPeriodUpdate* update : {&first, &second})
        {
            update->connection.Rollback(update->transaction);
            update->connection.Disconnect();
        }
        ASSERT_TRUE(firstHolds);
        EXPECT_FALSE(stuck);
        EXPECT_EQ(first.error, "");
        EXPECT_EQ(second.error, "");
        EXPECT_EQ(first.made.size(), 2u);
        EXPECT_EQ(second.made.size(), 0u);
        EXPECT_EQ(Rows("select count(*) from tpl_nst_km_period"), std::vector<std::string>{"2"});
        EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"2"});
    }
    Exec("delete from tpl_nst_km_period");
    Exec("delete from tpl_switch_period");
}

namespace
{
// The ways of the whole imports, of direction kDirection on track distance 7 over km 5 to 12.5: way 11 and these.
constexpr std::array<int, 4> kWays{11, 12, 13, 14};

std::string WayCode(int way)
{
    return way == 11 ? std::string(kWay) : std::to_string(way);
}

// A file of the ways in their order: the non-standard kilometres (walked first) or the switches (walked ahead).
VGorsCsvTable FileOf(const std::vector<int>& ways, bool switches)
{
    std::vector<VGorsCsvWay> named;
    for (const int way : ways)
        named.push_back(
            {"Москва — Курск",
             kDirection,
             WayCode(way),
             {{"7", switches ? std::vector<std::vector<std::string>>{{"", "", std::to_string(way), "6.100", "1/11",
                                                                      "прш", "Вправо", ""}}
                             : std::vector<std::vector<std::string>>{{"", "", "6", std::to_string(900 + way), ""}}}}});
    return {switches ? "Стрелочные переводы" : "Нестандартные километры", 2, named, {}};
}

// How many ways the transaction holds: their own rows of the ways' changes that it locked or made.
std::size_t WaysHeldIn(VIBDatabase& connection, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    connection.QueryCachedWithParams(
        transaction, "select count(*) from srv_way_change where id < 0 and rdb$record_version = current_transaction",
        {}, rows);
    return static_cast<std::size_t>(rows.GetField(0, 0).GetInt());
}
} // namespace

// Two imports whose files walked first (the non-standard kilometres) and ahead (the switches) name the same ways in
// opposite orders, from a seed, over ways of current periods that no program wrote yet: each import, once its periods
// of the files walked first are brought up to date, waits there until the other has brought up its own too, or until
// it holds every way. Each takes the ways of its files ahead with those of
// the files walked first, in the order of the ids, so the first holds all of them, goes on and commits, and the other
// waits a moment for it: neither is refused a way, and each way holds both imports' rows. Taken only as each file's
// periods were made, each import held the ways of its first file, which the other's files ahead name, and both were
// refused them.
TEST_P(GorsCsvTwoImports, ImportsWhoseFilesNameTheWaysInOppositeOrdersAreRefusedByNeither)
{
    for (const int way : kWays)
        if (way != 11)
        {
            AddWay(1, kDirection, 0, way, WayCode(way));
            AddSection(way, way, 1, "5, 0", "12, 500");
        }
    // Current periods of every way, and ways that no program wrote yet: the import that waits for the other's commit
    // began its transaction before it, and its snapshot could lock no row that the other one wrote.
    for (const int way : kWays)
        for (const char* table : {"tpl_nst_km_period", "tpl_switch_period"})
            Exec(std::string("insert into ") + table + " (adm_way_id, start_date, end_date) values (" +
                 std::to_string(way) + ", '2020-01-01', '9999-12-31')");
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        std::vector<int> order(kWays.begin(), kWays.end());
        std::shuffle(order.begin(), order.end(), random);
        const auto split = static_cast<std::ptrdiff_t>(1 + random() % (kWays.size() - 1));
        const std::vector<int> firstOfOne(order.begin(), order.begin() + split);
        const std::vector<int> aheadOfOne(order.begin() + split, order.end());
        const std::vector<int> firstOfTwo(aheadOfOne.rbegin(), aheadOfOne.rend());
        const std::vector<int> aheadOfTwo(firstOfOne.rbegin(), firstOfOne.rend());
        SCOPED_TRACE("seed " + std::to_string(seed) + ", ways " + ::testing::PrintToString(order) + " split at " +
                     std::to_string(split));
        for (const char* table : {"tpl_nst_km", "tpl_switch", "srv_way_change"})
            Exec(std::string("delete from ") + table);
        struct VImport
        {
            std::vector<std::wstring> paths;
            boost::shared_ptr<VIBDatabase> connection;
            VGorsCsvTotals totals;
            std::string error;
            std::atomic<bool> atTheDeletes = false;
            bool stuck = false;
        };
        std::array<VImport, 2> imports;
        imports[0].paths = {Write("первый км.csv", FileOf(firstOfOne, false)),
                            Write("первый стрелки.csv", FileOf(aheadOfOne, true))};
        imports[1].paths = {Write("второй км.csv", FileOf(firstOfTwo, false)),
                            Write("второй стрелки.csv", FileOf(aheadOfTwo, true))};
        const auto run = [&](std::size_t index)
        {
            VImport& import = imports[index];
            VImport& other = imports[1 - index];
            VIBTransaction lent;
            try
            {
                import.connection->StartTransaction(lent);
                VHookAtABar progress(
                    3,
                    [&]
                    {
                        import.atTheDeletes = true;
                        import.stuck = !WaitFor([&]
                                                { return other.atTheDeletes || WaysHeldIn(*import.connection, lent) ==
                                                                                   kWays.size();
                    });
            });
            import.totals = ImportGorsPassportCsv(*import.connection, lent, import.paths, &progress);
            import.connection->Commit(lent);
        } catch (const std::exception& thrown)
        {
            import.error = thrown.what();
        }
        // The other one waits no more for this one.
        import.atTheDeletes = true;
    };
    for (VImport& import : imports)
        import.connection = ConnectAnother();
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    {
        VTestThread one(run, std::size_t{0});
        VTestThread two(run, std::size_t{1});
    }
    for (VImport& import : imports)
    {
        import.connection->Disconnect();
        EXPECT_EQ(import.error, "");
        EXPECT_FALSE(import.stuck);
        EXPECT_EQ(import.totals.rows, kWays.size());
        EXPECT_EQ(import.totals.failures, 0u) << "a way refused: " << ::testing::PrintToString(LogSince(logStart));
    }
    std::vector<std::string> both;
    for (const int way : kWays)
        both.push_back(std::to_string(way) + "|1|1");
    EXPECT_EQ(Rows("select p.adm_way_id, count(distinct k.id), count(distinct s.id) from tpl_nst_km_period p join "
                   "tpl_nst_km k on k.tpl_nst_km_period_id = p.id join tpl_switch_period q on q.adm_way_id = "
                   "p.adm_way_id join tpl_switch s on s.tpl_switch_period_id = q.id group by 1 order by 1"),
              both);
}
for (const char* table : {"tpl_nst_km", "tpl_switch", "tpl_nst_km_period", "tpl_switch_period"})
    Exec(std::string("delete from ") + table);
}

// An import alone whose files ahead name other ways than its files walked first asks the server no more than one
// whose files ahead name the same ways: the ways ahead go with the first ones' look and take, and the files ahead's
// update meets them taken, with no look of its own. The hold of the import's ways until its end costs the other ways at
// most two requests more (a group of ways, whose refusals it reads, in place of the insert of one way's hold row).
TEST_P(GorsCsvTwoImports, TheWaysOfTheFilesAheadTakenFirstCostNoRequest)
{
    AddWay(1, kDirection, 0, 12, "12");
    AddSection(12, 12, 1, "5, 0", "12, 500");
    const std::vector<std::wstring> sameWays = {Write("км.csv", FileOf({11}, false)),
                                                Write("те же стрелки.csv", FileOf({11}, true))};
    const std::vector<std::wstring> otherWays = {sameWays[0], Write("другие стрелки.csv", FileOf({12}, true))};
    const auto requests = [&](const std::vector<std::wstring>& paths)
    {
        VGorsCsvTotals totals;
        const std::int64_t asked = RequestsOfBegunImport(paths, totals);
        EXPECT_EQ(totals.rows, 2u);
        EXPECT_EQ(totals.failures, 0u);
        return asked;
    };
    // The first imports make the periods; the later ones replace the same rows.
    requests(sameWays);
    requests(otherWays);
    const std::int64_t same = requests(sameWays);
    const std::int64_t other = requests(otherWays);
    EXPECT_LE(other, same + 2);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|1", "12|1"}));
    for (const char* table : {"tpl_nst_km", "tpl_switch", "tpl_nst_km_period", "tpl_switch_period"})
        Exec(std::string("delete from ") + table);
}

// A station's lines end a direction's: a direction line without a code after them names no way to the walk, and
// the import leaves that way free, as it leaves every way that its files ahead load nothing of.
TEST_P(GorsCsvTwoImports, AWayThatOnlyAStationsLinesAheadNameIsNotTaken)
{
    AddWay(1, kDirection, 0, 12, "12");
    AddSection(12, 12, 1, "5, 0", "12, 500");
    const std::vector<std::wstring> paths = {Write("км.csv", FileOf({11}, false)),
                                             Write("стрелки и станция.csv", FileOf({11}, true))};
    std::ofstream(platform::ToPath(paths[1]), std::ios::binary | std::ios::app)
        << "Станция: Узловая\nНапр.:;Путь 12\n;;12;6.100;1/11;прш;Вправо;\n";
    VIBTransaction lent;
    database->StartTransaction(lent);
    const VGorsCsvTotals totals = ImportGorsPassportCsv(*database, lent, paths, nullptr);
    const std::size_t held = WaysHeldIn(*database, lent);
    database->Commit(lent);
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(held, 1u);
    for (const char* table : {"tpl_nst_km", "tpl_switch", "tpl_nst_km_period", "tpl_switch_period"})
        Exec(std::string("delete from ") + table);
}

// A way that the editor's unsaved edit holds, named only by a file ahead, is refused as busy with that file's rows
// of it; the rows of the files walked first and the file ahead's rows of the other way go in.
TEST_P(GorsCsvTwoImports, AWayHeldByTheEditorNamedOnlyAheadLeavesTheOtherRowsIn)
{
    AddWay(1, kDirection, 0, 12, "12");
    AddSection(12, 12, 1, "5, 0", "12, 500");
    const std::vector<std::wstring> paths = {Write("км.csv", FileOf({11}, false)),
                                             Write("стрелки.csv", FileOf({11, 12}, true))};
    const boost::shared_ptr<VIBDatabase> editor = ConnectAnother();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (12, "
                                "'2000-01-01', '2001-01-01')");
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    VIBTransaction lent;
    database->StartTransaction(lent);
    const VGorsCsvTotals totals = ImportGorsPassportCsv(*database, lent, paths, nullptr);
    database->Commit(lent);
    editor->Rollback(unsaved);
    editor->Disconnect();
    EXPECT_EQ(totals.rows, 3u);
    const std::vector<std::wstring> told = LogSince(logStart);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [](const std::wstring& line) { return line.find(L"путь занят") != std::wstring::npos; }))
        << ::testing::PrintToString(told);
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|1"}));
    EXPECT_EQ(Rows("select p.adm_way_id, count(*) from tpl_nst_km s join tpl_nst_km_period p on p.id = "
                   "s.tpl_nst_km_period_id group by 1 order by 1"),
              (std::vector<std::string>{"11|1"}));
    for (const char* table : {"tpl_nst_km", "tpl_switch", "tpl_nst_km_period", "tpl_switch_period"})
        Exec(std::string("delete from ") + table);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvTwoImports,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
