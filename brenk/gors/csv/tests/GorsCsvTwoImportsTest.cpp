// Two GORS CSV imports at once over connections of their own, on both kinds of database: the period updates of two
// ways whose tables name them in opposite orders.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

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

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvTwoImports,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
