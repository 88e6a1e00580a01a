// The rows that a road's package stores on another road's stretch of a way, on the server and in a file of the
// embedded engine: the same package again replaces them, and leaves that road's own rows as they are.

#include "brenk/gors/package/tests/GorsHeldWaysFixture.h"

#include <random>
#include <set>

class GorsRowsOnAnotherRoad : public GorsPeriodKeys
{
};

// Ways 11 (of the run's table of ways) and 12 (made after the table was read), each running through road 1 up to a
// kilometre and through road 2 from there on, with rows of road 2's own on its stretch; road 1's package of brace
// rows on both stretches, some at the starts of road 2's rows, run three times.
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
    const std::string rows = "select r.id, p.adm_way_id, r.start_km, r.end_km, r.enu_brace_type_id, "
                             "coalesce(r.ekasui_road_id, 0) from apr_rails_brace r join apr_rails_brace_period p on "
                             "p.id = r.apr_rails_brace_period_id";
    for (const int way : {11, 12})
        Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (" +
             std::to_string(way) + ", " + std::to_string(way) + ", '2000-01-01', '9999-12-31')");
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        Exec("delete from apr_rails_brace");
        Exec("delete from tpl_dist_section");
        Exec("delete from tpl_dist_section_period");
        std::vector<std::pair<std::string, int>> package;
        for (const int way : {11, 12})
        {
            const int border = pick(2, 8);
            const std::string period = std::to_string(70 + way);
            Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (" + period + ", " +
                 std::to_string(way) + ", '2000-01-01')");
            Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                 "end_km, end_m) values (" +
                 period + ", 71, 0, 0, " + std::to_string(border) + ", 0)");
            Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                 "end_km, end_m) values (" +
                 period + ", 72, " + std::to_string(border) + ", 0, 20, 0)");
            // Road 2's own rows, as its package stored them, and road 1's package's of both stretches.
            std::set<int> own;
            for (int i = pick(1, 4); i > 0; --i)
                own.insert(pick(border, 18));
            for (const int km : own)
                Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                     "enu_brace_type_id) values (" +
                     std::to_string(way) + ", " + std::to_string(km) + ", 0, " + std::to_string(km + 1) + ", 0, 7)");
            std::set<int> kms;
            for (int i = pick(2, 6); i > 0; --i)
                kms.insert(pick(0, 18));
            kms.insert(pick(border, 18));
            kms.insert(*own.begin());
            for (const int km : kms)
                package.emplace_back(way == 11 ? "1" : "12", km);
        }
        std::vector<VGorsRow> braces;
        for (const auto& [way, km] : package)
            for (const VGorsRow& row : BracesOfWays({{way.c_str(), km}}))
                braces.push_back(row);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "SCR", braces);
        const std::vector<std::string> roadTwo = Rows(rows + " where r.enu_brace_type_id = 7 order by r.id");
        std::vector<std::string> first;
        for (int run = 1; run <= 3; ++run)
        {
            SCOPED_TRACE(run);
            --context.importNumber;
            Run(GorsRailsBraceImporter());
            const std::vector<std::string> left = Rows(rows + " order by p.adm_way_id, r.start_km, r.id");
            if (run == 1)
                first = left;
            EXPECT_EQ(left, first);
            EXPECT_EQ(Rows(rows + " where r.enu_brace_type_id = 7 order by r.id"), roadTwo);
        }
        // Each row of the package once beside road 2's rows.
        EXPECT_EQ(first.size(), package.size() + roadTwo.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsRowsOnAnotherRoad,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
