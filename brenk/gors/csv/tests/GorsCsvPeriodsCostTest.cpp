// The period update of the GORS passport CSV import on many ways at once, on both kinds of database: the requests it
// sends.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
using GorsCsvPeriodsCost = GorsCsvBothKindsTest;
} // namespace

// Forty ways whose switch rows go into their switch periods valid today cost the period update few more requests than
// one such way: each way is taken for its rows (another program's hold of it refuses it after a moment) with the
// others, a few dozen ways a statement, not one way after another. Each way keeps its one period, given to its rows.
TEST_P(GorsCsvPeriodsCost, FortyWaysWhosePeriodsExistCostAboutTheRequestsOfOne)
{
    std::vector<std::int32_t> ways;
    for (std::int32_t way = 100; way < 142; ++way)
    {
        AddWay(1, kDirection, 0, way, std::to_string(way));
        Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + std::to_string(way) +
             ", '2000-01-01', '9999-12-31')");
        ways.push_back(way);
    }
    VIBTransaction import;
    database->StartTransaction(import);
    std::size_t given = 0;
    const auto requestsOf = [&](std::vector<std::int32_t>::const_iterator first, std::size_t count)
    {
        std::set<PeriodKey> keys;
        for (std::size_t i = 0; i < count; ++i)
            keys.insert({"tpl_switch_period", "", *(first + static_cast<std::ptrdiff_t>(i))});
        const std::uint64_t before = database->Requests();
        given += UpdatePeriods(*database, import, keys, {}, [] {}).size();
        return static_cast<std::int64_t>(database->Requests() - before);
    };
    // The statements prepared first.
    requestsOf(ways.begin(), 1);
    const std::int64_t one = requestsOf(ways.begin() + 1, 1);
    const std::int64_t forty = requestsOf(ways.begin() + 2, 40);
    // A few statements for them all, the latest periods of the ways read together.
    EXPECT_LE(forty - one, 20) << "one way: " << one << ", forty: " << forty;
    EXPECT_EQ(given, 42u);
    database->Rollback(import);
    EXPECT_EQ(Rows("select count(*), count(distinct adm_way_id) from tpl_switch_period where adm_way_id >= 100"),
              std::vector<std::string>{"42|42"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvPeriodsCost,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
