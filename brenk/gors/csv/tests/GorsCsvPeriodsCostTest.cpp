// The period update of the GORS passport CSV import on many ways at once, and its repairs of many ways, on both kinds
// of database: the requests they send.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
class GorsCsvPeriodsCost : public GorsCsvBothKindsTest
{
protected:
    // Ways 100 to 120, of the structure after the other ways given (codes that sort before theirs, no line of the
    // file), each with a repair line: way 100's project evaluated once the first import made it, then the requests
    // of way 100's line alone against those of ways 101 to 120 in one file.
    void ExpectRepairsOfTwentyWaysReadTogether(int otherWays)
    {
        Exec("execute block as declare way integer = 0; begin while (way < " + std::to_string(otherWays) +
             ") do begin insert into adm_way (id, adm_direction_id, code) values (10000 + :way, 1, '0' || lpad(:way, "
             "5, '0')); insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (10000 + "
             ":way, 10000 + :way, '2000-01-01', '9999-12-31'); insert into tpl_dist_section "
             "(tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m) values (10000 + :way, "
             "1, 5, 0, 12, 500); way = way + 1; end end");
        const std::vector<std::string> line{"", "", "6.0", "6.900", "Средний ремонт пути", "15.06.2021", ""};
        std::vector<VGorsCsvWay> ways;
        for (int way = 100; way <= 120; ++way)
        {
            const std::string code = std::to_string(way);
            AddWay(1, kDirection, 0, way, code);
            AddSection(way, way, 1, "5, 0", "12, 500");
            ways.push_back({"Москва — Курск", kDirection, code, {{"7", {line}}}});
        }
        const auto requestsOf = [&](std::size_t first, std::size_t count)
        {
            const std::vector<VGorsCsvWay> of(ways.begin() + static_cast<std::ptrdiff_t>(first),
                                              ways.begin() + static_cast<std::ptrdiff_t>(first + count));
            const std::wstring path = Write("ремонты.csv", {"Виды ремонта", 2, of, {}});
            const std::uint64_t before = database->Requests();
            const VGorsCsvTotals totals = Import({path});
            EXPECT_EQ(totals.rows, count);
            EXPECT_EQ(totals.failures, 0u);
            return static_cast<std::int64_t>(database->Requests() - before);
        };
        // The first import makes the ways' periods of the repairs; then way 100's project, evaluated, is kept by its
        // line.
        requestsOf(0, ways.size());
        Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2022-01-01' from repair_project "
             "where adm_way_id = 100");
        const std::int64_t one = requestsOf(0, 1);
        const std::int64_t twenty = requestsOf(1, 20);
        EXPECT_LE(twenty - one, 10) << "one way: " << one << ", twenty: " << twenty;
        EXPECT_EQ(Rows("select count(*), count(distinct p.adm_way_id), sum((select count(*) from repair_estim e where "
                       "e.repair_project_id = p.id)) from repair_project p where p.adm_way_id between 100 and 120"),
                  std::vector<std::string>{"21|21|1"});
    }
};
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

// A way of forty periods of a table costs the period update's read of its latest periods about the records of one
// look at the way's periods: each period is read once, not the way's periods again at every period for the latest end
// and for those that hold today. The update gives the way's last period, which holds today.
TEST_P(GorsCsvPeriodsCost, AWayOfFortyPeriodsHasEachReadOnce)
{
    Exec("execute block as declare first integer = 1900; begin while (first < 1939) do begin insert into "
         "tpl_switch_period (adm_way_id, start_date, end_date) values (11, cast(:first || '-01-01' as date), "
         "cast((:first + 1) || '-01-01' as date)); first = first + 1; end end");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '1939-01-01', '9999-12-31')");
    const auto reads = [&] { return RecordsRead("TPL_SWITCH_PERIOD"); };
    const long long start = reads();
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period where adm_way_id = 11"), std::vector<std::string>{"40"});
    const long long look = reads() - start;
    VIBTransaction import;
    database->StartTransaction(import);
    const long long before = reads();
    const std::map<PeriodKey, std::int64_t> current =
        UpdatePeriods(*database, import, {{"tpl_switch_period", "", 11}}, {}, [] {});
    const long long update = reads() - before;
    database->Rollback(import);
    EXPECT_LE(update, 3 * look) << "the update: " << update << ", one look: " << look;
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(Rows("select id from tpl_switch_period where start_date = '1939-01-01'"),
              std::vector<std::string>{std::to_string(current.begin()->second)});
}

// The repairs of twenty ways cost the import few more requests than those of one way: the days of the ways' evaluated
// projects, which tell whether a line's project is kept, are read some dozens of ways a query, not a query a way. The
// project kept for its evaluation stays with it, and every other way gets its line's project.
TEST_P(GorsCsvPeriodsCost, RepairsOfTwentyWaysReadTheirEvaluatedProjectsTogether)
{
    ExpectRepairsOfTwentyWaysReadTogether(0);
}

// So too where the ways of the file come after many others in the structure (a road's file in a database of many
// roads): the ways read with the one asked are those after it, which its file asks next, not the structure's first.
TEST_P(GorsCsvPeriodsCost, RepairsOfTwentyWaysAfterManyOthersOfTheStructureReadTheirEvaluatedProjectsTogether)
{
    ExpectRepairsOfTwentyWaysReadTogether(1300);
}

// A first run over twenty ways of four tables, which makes every way its period of each table, costs few more requests
// than a first run over one way: the new periods of a table are made for some dozens of ways a statement, on the days
// of each way's distance-section period, not by an insert a table a way. Each way then has its one period of each
// table, holding its rows.
TEST_P(GorsCsvPeriodsCost, AFirstRunOverTwentyWaysMakesTheirPeriodsTogether)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> kinds{
        {"Нестандартные километры", {"", "", "6", "900", ""}},
        {"Категория пути", {"", "", "6.0", "6.900", "3", ""}},
        {"Стыковые скрепления", {"", "", "6.0", "6.900", "болт 36мм", ""}},
        {"Содержание прямых участков пути по шаблону", {"", "", "6", "0", "6", "900", "1524", ""}},
    };
    const char* const tables[] = {"tpl_nst_km", "apr_waycat", "apr_boltslot", "apr_norma_width"};
    for (int way = 100; way <= 121; ++way)
    {
        AddWay(1, kDirection, 0, way, std::to_string(way));
        AddSection(way, way, 1, "5, 0", "12, 500");
    }
    // The requests of the first run over the ways from first on.
    const auto requestsOf = [&](int first, int count)
    {
        std::vector<std::wstring> paths;
        for (const auto& [title, line] : kinds)
        {
            std::vector<VGorsCsvWay> ways;
            for (int way = first; way < first + count; ++way)
                ways.push_back({"Москва — Курск", kDirection, std::to_string(way), {{"7", {line}}}});
            paths.push_back(Write(title + ".csv", {title, 2, ways, {}}));
        }
        const std::uint64_t before = database->Requests();
        const VGorsCsvTotals totals = Import(paths);
        EXPECT_EQ(totals.rows, kinds.size() * static_cast<std::size_t>(count));
        EXPECT_EQ(totals.failures, 0u);
        return static_cast<std::int64_t>(database->Requests() - before);
    };
    // The statements prepared first.
    requestsOf(121, 1);
    const std::int64_t one = requestsOf(100, 1);
    const std::int64_t twenty = requestsOf(101, 20);
    // Less than two requests a way more: an insert a table a way grows by four a way.
    EXPECT_LT(twenty - one, 2 * 19) << "one way: " << one << ", twenty: " << twenty;
    for (const std::string table : tables)
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(Rows("select count(*), count(distinct adm_way_id), cast(min(start_date) as varchar(10)), "
                       "cast(max(end_date) as varchar(10)) from " +
                       table + "_period where adm_way_id between 100 and 121"),
                  std::vector<std::string>{"22|22|2000-01-01|9999-12-31"});
        EXPECT_EQ(Rows("select count(*) from " + table + " t join " + table + "_period p on p.id = t." + table +
                       "_period_id where p.adm_way_id between 100 and 121"),
                  std::vector<std::string>{"22"});
    }
}

// The latest periods of ten ways of three tables are read by one statement of a marker a way of each table, 30 in all:
// its compile, before the first rows go, grows with its markers (the ten ways padded to sixteen a table were 48).
TEST_P(GorsCsvPeriodsCost, TheLatestPeriodsOfTenWaysOfThreeTablesAreReadWithAMarkerAWay)
{
    std::set<PeriodKey> keys;
    for (std::int32_t way = 100; way < 110; ++way)
    {
        AddWay(1, kDirection, 0, way, std::to_string(way));
        for (const char* table : {"tpl_nst_km_period", "apr_waycat_period", "apr_boltslot_period"})
            keys.insert({table, "", way});
    }
    VIBTransaction import;
    database->StartTransaction(import);
    EXPECT_EQ(UpdatePeriods(*database, import, keys, {}, [] {}).size(), keys.size());
    // The statement stays prepared in the transaction, which the monitoring tables show with its text (this query
    // among them).
    const std::vector<std::string> markers =
        Rows("select char_length(mon$sql_text) - char_length(replace(mon$sql_text, '?', '')) from mon$statements "
             "where mon$sql_text containing 'union all select 1, p.adm_way_id' and mon$sql_text not containing "
             "'mon$'");
    database->Rollback(import);
    EXPECT_EQ(markers, std::vector<std::string>{"30"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvPeriodsCost,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
