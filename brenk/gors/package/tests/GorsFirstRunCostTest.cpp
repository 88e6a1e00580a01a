// The requests of a package's first run through the import driver, on the server and in a first-run file of the
// embedded engine: its directions, ways and way categories, as the import dialog runs them, into a road that has
// none of them yet.

#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class GorsFirstRunCost : public GorsWayCategoryDbTest
{
protected:
    // What a first run costs: the requests that it sends, and the transactions that the database begins meanwhile
    // (its own, those begun by its statements on the server, and those of its connections made for it).
    struct VCost
    {
        std::int64_t requests = 0;
        std::int64_t transactions = 0;
    };

    // The number of the next transaction of the test's database, counted by the database whoever begins it.
    std::int64_t NextTransaction() { return std::stoll(Rows("select current_transaction from rdb$database").at(0)); }

    // The cost of a first run of the direction with so many ways and so many category rows in all, half a kilometre
    // each, the ways' rows one block after another; the run's rows checked.
    VCost FirstRun(const std::string& direction, std::size_t ways, std::size_t rows)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "UP", {{{"up_nom", direction}, {"type", "Направление"}, {"name", "Проверочное"}}});
        std::vector<VGorsRow> wayRows;
        for (std::size_t way = 1; way <= ways; ++way)
            wayRows.push_back({{"up_nom", direction}, {"nom", std::to_string(way)}});
        WriteGorsRows(folder, "WAY", wayRows);
        std::vector<VGorsRow> categories;
        const std::size_t perWay = rows / ways;
        for (std::size_t row = 0; row < rows; ++row)
        {
            const std::size_t step = row % perWay;
            const std::string km = std::to_string(step / 2 + 1);
            categories.push_back({{"up_nom", direction},
                                  {"put_nom", std::to_string(row / perWay + 1)},
                                  {"begin_km", km},
                                  {"begin_m", step % 2 == 0 ? "0" : "500"},
                                  {"end_km", km},
                                  {"end_m", step % 2 == 0 ? "499" : "999"},
                                  {"cat", std::to_string(row % 5 + 1)}});
        }
        WriteGorsRows(folder, "CAT", categories);
        std::vector<bool> checked;
        for (const VGorsImporter* importer : GorsImporters())
            checked.push_back(importer == &GorsDirectionImporter() || importer == &GorsWayImporter() ||
                              importer == &GorsWayCategoryImporter());
        VModalDialogRecorder boxes;
        const std::int64_t begun = NextTransaction();
        const std::uint64_t before = database->Requests();
        EXPECT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
        VCost cost{static_cast<std::int64_t>(database->Requests() - before), 0};
        // Less the transaction of the count itself.
        cost.transactions = NextTransaction() - begun - 1;
        EXPECT_EQ(Rows("select count(*), count(distinct p.adm_way_id) from apr_waycat c join apr_waycat_period p on "
                       "p.id = c.apr_waycat_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d on "
                       "d.id = w.adm_direction_id where d.code = '" +
                       direction + "'"),
                  std::vector<std::string>{std::to_string(rows) + "|" + std::to_string(ways)});
        return cost;
    }
};
} // namespace

// A first run's work besides its rows costs a few hundred requests and a few dozen transactions however many ways the
// package has: the run of ten ways costs a few requests more than that of one way with as many rows (a way's own
// statements, its take or its period, sent one by one: about twenty a way more) and at most one transaction more a
// way (the take reads what other programs committed of a new way in a transaction of the server's own), and its
// requests stay under the bound that the run's statements prepared once for all its transactions keep (about 200;
// prepared anew for each use: 12 more).
TEST_P(GorsFirstRunCost, AFirstRunCostsItsRowsAndAFewHundredRequestsHoweverManyWays)
{
    PrepareDriverRuns();
    // A database without directions, as a first import finds it (the generators' ids then free); four commit steps
    // of categories, as a large package has.
    Exec("delete from adm_direction");
    context.ways.clear();
    context.commitCadence = 100;
    const VCost one = FirstRun("2000", 1, 400);
    const VCost ten = FirstRun("3000", 10, 400);
    const std::string told =
        "one way: " + std::to_string(one.requests) + " requests, " + std::to_string(one.transactions) +
        " transactions; ten ways: " + std::to_string(ten.requests) + ", " + std::to_string(ten.transactions);
    EXPECT_LE(ten.requests - one.requests, 20) << told;
    EXPECT_LE(ten.transactions, one.transactions + 9) << told;
    // Its share of the hold of the ways until the run's end: a start, a request a group of ways, an end.
    EXPECT_LE(ten.requests, 211) << told;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsFirstRunCost, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
