// The rows that a road's package stores on another road's stretch of a way, on the server and in a file of the
// embedded engine: the same package again replaces them, and leaves that road's own rows as they are.

#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/tests/GorsHeldWaysFixture.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

class GorsRowsOnAnotherRoad : public GorsPeriodKeys
{
};

// Ways 11 (of the run's table of ways) and 12 (made after the table was read), each running through road 1 up to a
// kilometre and through road 2 from there on, with rows of road 2's own on its stretch; road 1's package of rows on
// both stretches (of braces some at the starts of road 2's rows: their table has no key of the start) and past every
// section, run three times: each run leaves the rows of the first and is told as done.
TEST_P(GorsRowsOnAnotherRoad, TheSamePackageAgainLeavesWhatItsFirstRunLeft)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "12");
    ASSERT_FALSE(context.ways.contains(L"100 - 12"));
    Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 71, id, '7', 'ПЧ-7' from adm_road where "
         "code = '1'");
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 72, id, '8', 'ПЧ-8' from adm_road where "
         "code = '2'");
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        VGorsRow attributes;
        std::string periodTable;
        // Road 2's row over the kilometre of way, as its package stored it.
        std::function<std::string(int way, int km)> own;
        // Whether the package gives rows at the starts of road 2's rows: not where the table keys the start.
        bool sharedStarts;
        // The tables that the package writes.
        std::vector<std::string> tables;
    };
    const auto kmRow = [](int way, int km)
    { return std::to_string(way) + ", " + std::to_string(km) + ", 0, " + std::to_string(km + 1) + ", 0"; };
    const Case cases[] = {
        {GorsRailsBraceImporter(),
         "SCR",
         {{"type", "0"}},
         "apr_rails_brace_period",
         [&](int way, int km)
         {
             return "insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                    "enu_brace_type_id) values (" +
                    kmRow(way, km) + ", 7)";
         },
         true,
         {"apr_rails_brace"}},
        {GorsSpeedImporter(),
         "VUS",
         {{"vpass", "120"}, {"vgr", "80"}, {"vpor", "60"}, {"vsaps", "200"}},
         "apr_speed_period",
         [&](int way, int km)
         {
             return "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values (" +
                    kmRow(way, km) + ", 60)";
         },
         false,
         {"apr_speed", "apr_speed_tr"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        for (const int way : {11, 12})
            Exec("insert into " + test.periodTable + " (id, adm_way_id, start_date, end_date) values (" +
                 std::to_string(way) + ", " + std::to_string(way) + ", '2000-01-01', '9999-12-31')");
        for (const unsigned seed : {1u, 2u, 3u, 4u})
        {
            SCOPED_TRACE(seed);
            std::mt19937 random(seed);
            const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
            for (const std::string& table : test.tables)
                Exec("delete from " + table);
            Exec("delete from tpl_dist_section");
            Exec("delete from tpl_dist_section_period");
            std::vector<VGorsRow> package;
            for (const int way : {11, 12})
            {
                const int border = pick(2, 8);
                const std::string period = std::to_string(70 + way);
                Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (" + period + ", " +
                     std::to_string(way) + ", '2000-01-01')");
                Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, "
                     "start_m, end_km, end_m) values (" +
                     period + ", 71, 0, 0, " + std::to_string(border) + ", 0)");
                Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, "
                     "start_m, end_km, end_m) values (" +
                     period + ", 72, " + std::to_string(border) + ", 0, 20, 0)");
                std::set<int> own;
                for (int i = pick(1, 4); i > 0; --i)
                    own.insert(pick(border, 18));
                for (const int km : own)
                    Exec(test.own(way, km));
                std::set<int> kms;
                for (int i = pick(2, 6); i > 0; --i)
                    kms.insert(pick(0, 18));
                kms.insert(pick(border, 18));
                // A row past every distance section of the way, as long kilometres that users' packages give.
                const int beyond[] = {20, 25, 3000, 10234};
                kms.insert(beyond[pick(0, 3)]);
                if (test.sharedStarts)
                    kms.insert(*own.begin());
                else
                    for (const int km : own)
                        kms.erase(km);
                for (const int km : kms)
                {
                    VGorsRow row = GorsKilometreRows(km, km + 1, test.attributes.front()).front();
                    row.insert(row.end(), test.attributes.begin() + 1, test.attributes.end());
                    row[1].second = way == 11 ? "1" : "12";
                    package.push_back(row);
                }
            }
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteGorsRows(folder, test.file, package);
            const auto stored = [&]
            {
                std::vector<std::string> rows;
                for (const std::string& table : test.tables)
                    for (const std::string& row : Rows("select * from " + table + " order by id"))
                        rows.push_back(table + "|" + row);
                return rows;
            };
            const std::vector<std::string> roadTwo = stored();
            std::vector<std::string> first;
            for (int run = 1; run <= 3; ++run)
            {
                SCOPED_TRACE(run);
                --context.importNumber;
                Run(test.importer);
                // Told as done: a row on road 2's stretch is warned of, and none refused.
                for (const std::string& told : Audit())
                    EXPECT_NE(told.rfind("E|", 0), 0u) << told;
                const std::vector<std::string> left = stored();
                if (run == 1)
                    first = left;
                EXPECT_EQ(left, first);
                // Road 2's rows, the first in the order of the ids, untouched.
                EXPECT_TRUE(std::equal(roadTwo.begin(), roadTwo.end(), left.begin()));
            }
            // Each row of the package once (of speeds, its train type's too) beside road 2's rows.
            EXPECT_EQ(first.size(), package.size() * test.tables.size() + roadTwo.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsRowsOnAnotherRoad,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
