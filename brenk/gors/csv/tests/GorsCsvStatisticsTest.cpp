// The index statistics that the GORS passport CSV import renews once its rows are in, on the server and in a
// first-run file of the embedded engine: those of a table that it filled, and of no table that it does not write, and
// of none whose change only the rows of a block that the server undid would make much.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using GorsCsvStatistics = GorsCsvBothKindsTest;
} // namespace

TEST_P(GorsCsvStatistics, TheImportRenewsTheStatisticsOfATableItFillsAndOfNoTableItDoesNotWrite)
{
    constexpr int Categories = 3000;
    // Distance 7 over the categories' kilometres too.
    AddSection(1, 11, 1, "13, 0", std::to_string(Categories + 30) + ", 0");
    Exec("delete from apr_waycat");
    Exec("delete from srv_error_types");
    const auto indexesOf = [this](const std::string& table)
    {
        return Rows("select trim(rdb$index_name) || ' ' || coalesce(rdb$statistics, -1) from rdb$indices where "
                    "rdb$relation_name = '" +
                    table + "' order by 1");
    };
    // The statistics of the categories taken while they have no rows, and those of a table the import does not
    // write, whose rows grow after.
    for (const char* table : {"APR_WAYCAT", "SRV_ERROR_TYPES"})
        for (const std::string& index : indexesOf(table))
            Exec("set statistics index " + index.substr(0, index.find(' ')));
    Exec("execute block as declare i integer = 0; begin while (i < 300) do begin insert into srv_error_types "
         "(constr_name) values ('нетронутая'); i = i + 1; end end");
    const std::vector<std::string> untouched = indexesOf("SRV_ERROR_TYPES");

    VGorsCsvDistance distance{"7", {}};
    for (int km = 20; km < 20 + Categories; ++km)
        distance.rows.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
    const VGorsCsvTotals totals =
        Import({Write("категории пути.csv", {"Категория пути", 2, {Way({std::move(distance)})}, {}})});
    EXPECT_EQ(totals.failures, 0u);
    ASSERT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{std::to_string(Categories)});
    EXPECT_NEAR(
        std::stod(Rows("select min(rdb$statistics) from rdb$indices where rdb$relation_name = 'APR_WAYCAT'").at(0)),
        1.0 / Categories, 1e-6);
    EXPECT_EQ(indexesOf("SRV_ERROR_TYPES"), untouched);
    Exec("delete from apr_waycat");
    Exec("delete from srv_error_types");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsCsvStatistics, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// A second import of the categories into their table emptied (its rows collected) after the first took its
// statistics: the table found empty holds the rows that went in, so the look after the rows reads none of them to
// count the change, as the first import read none, and the statistics stay those of the rows.
TEST_P(GorsCsvStatistics, ASecondImportIntoTheTableEmptiedReadsNoneOfItsRowsToSeeItsChange)
{
    constexpr int Categories = 3000;
    AddSection(1, 11, 1, "13, 0", std::to_string(Categories + 30) + ", 0");
    Exec("delete from apr_waycat");
    VGorsCsvDistance distance{"7", {}};
    for (int km = 20; km < 20 + Categories; ++km)
        distance.rows.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
    const std::wstring path = Write("категории пути.csv", {"Категория пути", 2, {Way({std::move(distance)})}, {}});
    const std::int32_t relation =
        std::stoi(Rows("select rdb$relation_id from rdb$relations where rdb$relation_name = 'APR_WAYCAT'").at(0));
    // The rows of the table that the connection read one after another during an import.
    const auto readByImport = [&]
    {
        const auto read = [&]
        {
            const auto counts = context.database->RelationCounts(isc_info_read_seq_count).second;
            return counts.contains(relation) ? counts.at(relation) : std::int64_t{0};
        };
        const std::int64_t before = read();
        EXPECT_EQ(Import({path}).failures, 0u);
        return read() - before;
    };
    const std::int64_t first = readByImport();
    const auto statistics = [this]
    { return Rows("select min(rdb$statistics) from rdb$indices where rdb$relation_name = 'APR_WAYCAT'").at(0); };
    const std::string taken = statistics();
    EXPECT_NEAR(std::stod(taken), 1.0 / Categories, 1e-6);
    Exec("delete from apr_waycat");
    ASSERT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
    EXPECT_EQ(readByImport(), first);
    EXPECT_EQ(statistics(), taken);
    Exec("delete from apr_waycat");
}

// A second import into the categories' table emptied, of 2,999 rows where the first gave 2,000: a change short of the
// much that renews. The server undoes the block of the import's 1,000th category once (a trigger's passing refusal),
// whose rows then run again one by one and go in, no pass taken back: the connection's inserts count that block's
// rows twice, but the look weighs the rows that the table holds, and the statistics stay those of the first import.
TEST_P(GorsCsvStatistics, ABlockTheServerUndidOnceCountsNoInsertsForTheLookAfterTheRows)
{
    AddSection(1, 11, 1, "13, 0", "3030, 0");
    Exec("delete from apr_waycat");
    const auto categories = [this](int count)
    {
        VGorsCsvDistance distance{"7", {}};
        for (int km = 20; km < 20 + count; ++km)
            distance.rows.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
        return Write("категории пути.csv", {"Категория пути", 2, {Way({std::move(distance)})}, {}});
    };
    const auto statistics = [this]
    { return Rows("select min(rdb$statistics) from rdb$indices where rdb$relation_name = 'APR_WAYCAT'").at(0); };
    EXPECT_EQ(Import({categories(2000)}).failures, 0u);
    const std::string taken = statistics();
    EXPECT_NEAR(std::stod(taken), 1.0 / 2000, 1e-6);
    Exec("delete from apr_waycat");
    ASSERT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
    Exec("create sequence tg_test_undone_once");
    Exec("create exception tg_test_undone_once 'passing'");
    Exec("create trigger tg_test_undone_once for apr_waycat before insert as begin if (gen_id(tg_test_undone_once, "
         "1) = 1000) then exception tg_test_undone_once; end");
    const VGorsCsvTotals totals = Import({categories(2999)});
    const std::int64_t attempts = std::stoll(Rows("select gen_id(tg_test_undone_once, 0) from rdb$database").at(0));
    for (const char* drop : {"drop trigger tg_test_undone_once", "drop exception tg_test_undone_once",
                             "drop sequence tg_test_undone_once"})
        Exec(drop);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"2999"});
    EXPECT_GT(attempts, 2999) << "the block was undone and its rows ran again";
    EXPECT_EQ(statistics(), taken);
    Exec("delete from apr_waycat");
}
