// The GORS passport CSV import of a track distance whose sections alternate with its neighbour's and with gaps of
// no distance, on both kinds of database: the distance's stored speeds, repairs, insulated joints and bridges go (an
// evaluated repair stays), those of the neighbour, of the gaps and beyond the sections stay; with thousands of
// alternations as with a few, and a few alternations give the same rows whether the distance's deletes spell their
// conditions or choose the rows by id.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

namespace
{
// A place along the way in metres from km 0 (of kilometres of 1000 m) as "km, m".
std::string At(int metres)
{
    return std::to_string(metres / 1000) + ", " + std::to_string(metres % 1000);
}

std::string Row(int from, int to)
{
    return std::to_string(from / 1000) + "|" + std::to_string(from % 1000) + "|" + std::to_string(to / 1000) + "|" +
           std::to_string(to % 1000);
}

std::string Point(int at)
{
    return std::to_string(at / 1000) + "|" + std::to_string(at % 1000);
}

// The speeds, the joints, the bridges and the repairs, each as the tables hold them.
using VTables = std::vector<std::vector<std::string>>;

// The sections of distances 7 and 8 from km 13 on, drawn from the seed, with the stored speeds, joints and bridges
// about each of distance 7's, and a repair at each speed: those that its files replace and those that stay.
struct VAlternation
{
    std::vector<std::string> inserts;
    VTables left{{"5|0|6|0"}, {"6|100"}, {"10|488|10|512"}, {"5|0|6|0"}};

    VAlternation(unsigned seed, int alternations)
    {
        std::mt19937 draw(seed);
        const auto length = [&](int least, int spread) { return least + static_cast<int>(draw() % spread); };
        const auto section = [&](int distance, int from, int to)
        {
            inserts.push_back("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, "
                              "start_m, end_km, end_m) values (1, " +
                              std::to_string(distance) + ", " + At(from) + ", " + At(to) + ")");
        };
        // A stored row of the table (its place among the tables left) with the columns' values before its place and
        // after it.
        const auto row = [&](std::size_t table, const std::string& head, const std::string& place,
                             const std::string& tail, std::string shown, bool stays)
        {
            inserts.push_back(head + place + tail);
            if (stays)
                left[table].push_back(std::move(shown));
        };
        int project = 1000;
        const auto repair = [&](int from, int to, bool stays)
        {
            row(3,
                "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
                "enu_repair_type_id) values (" +
                    std::to_string(++project) + ", 11, ",
                At(from) + ", " + At(to), ", '2010-01-01', '2010-02-01', 1)", Row(from, to), stays);
        };
        const auto speed = [&](int from, int to, bool stays)
        {
            row(0,
                "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
                "speed3) values (51, ",
                At(from) + ", " + At(to), ", 40, 40, 40)", Row(from, to), stays);
            repair(from, to, stays);
        };
        const auto joint = [&](int at, bool stays)
        {
            row(1,
                "insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, enu_point_object_type_id) "
                "values (50, ",
                At(at), ", 26)", Point(at), stays);
        };
        // A bridge goes with both its ends in the distance's sections, also across a stretch between two of them.
        const auto bridge = [&](int from, int to, bool stays)
        {
            row(2,
                "insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, "
                "name) values (52, ",
                At(from) + ", " + At(to), ", 'старый')", Row(from, to), stays);
        };
        int at = 13000;
        for (int n = 0; n < alternations; ++n)
        {
            const int start = at;
            const int end = start + length(200, 600);
            section(1, start, end);
            speed(start + 50, end - 50, false);
            joint(start + 20, false);
            bridge(start + 60, start + 90, false);
            if (n == 0)
            {
                // An evaluated project is kept.
                repair(start + 100, start + 120, true);
                inserts.push_back("insert into repair_estim (repair_project_id, date_estim) values (" +
                                  std::to_string(project) + ", '2011-01-01')");
            }
            const bool neighbour = draw() % 3 != 0;
            at = end + (neighbour ? length(200, 600) : length(100, 400));
            const bool last = n + 1 == alternations;
            if (neighbour)
            {
                // On the border the neighbour's stretch holds the point, and a speed that ends on it is its own.
                section(2, end, at);
                speed(end - 30, end + 30, true);
                joint(end, true);
                speed(end + 50, at - 50, true);
                joint(end + 20, true);
                bridge(end - 40, end + 40, true);
                bridge(end + 60, end + 90, true);
                if (!last)
                {
                    speed(at - 30, at + 30, true);
                    bridge(end - 10, at + 10, false);
                }
            }
            else
            {
                // A gap of no distance: a speed from the section into it is the section's.
                speed(end - 30, end + 30, false);
                joint(end, false);
                speed(end + 20, at - 20, true);
                joint(end + 10, true);
                bridge(end - 40, end + 40, true);
                if (!last)
                {
                    speed(at - 20, at + 20, false);
                    bridge(end - 10, at + 10, false);
                }
            }
        }
        speed(at + 100, at + 300, true);
        joint(at + 100, true);
        bridge(at + 100, at + 150, true);
    }
};

class GorsCsvAlternation : public GorsCsvBothKindsTest
{
protected:
    void SetUp() override
    {
        GorsCsvBothKindsTest::SetUp();
        AddDistance(2, "8");
        AddDistance(3, "9");
        Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (51, 11, '2000-01-01')");
        Exec("insert into apr_insulated_joint_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
        Exec("insert into bld_bridge_section_period (id, adm_way_id, start_date) values (52, 11, '2000-01-01')");
    }

    // The statements in blocks of a text the server takes.
    void ExecAll(const std::vector<std::string>& statements)
    {
        std::string block;
        for (const std::string& statement : statements)
        {
            block += statement + ";\n";
            if (block.size() > 30000)
                Exec("execute block as begin\n" + std::exchange(block, {}) + "end");
        }
        if (!block.empty())
            Exec("execute block as begin\n" + block + "end");
    }

    // Distance 9 of as many sections far beyond the others: foreign stretches of distance 7 that take none of its
    // rows, enough for its deletes to choose their rows by id.
    void AddFarDistance()
    {
        std::vector<std::string> sections;
        for (int n = 0; n < static_cast<int>(kMostSpelledStretches); ++n)
            sections.push_back("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, "
                               "start_km, start_m, end_km, end_m) values (1, 3, " +
                               std::to_string(900000 + 2 * n) + ", 0, " + std::to_string(900001 + 2 * n) + ", 0)");
        ExecAll(sections);
    }

    // Imports distance 7's speed, joint and bridge (all in its first section); the rows left.
    VTables ImportDistance7(std::size_t failures = 0)
    {
        const std::wstring bridges =
            Write("мосты.csv", {"Мосты и тоннели", 2, {Way({{"7", {{"", "", "10", "500", "25", "б", ""}}}})}, {}});
        const std::wstring speeds =
            Write("скорости.csv", {"Установленные по приказу начальника дороги скорости движения",
                                   2,
                                   {Way({{"7", {{"", "", "5", "0", "6", "0", "1", "1", "120", "80", "60", ""}}}})},
                                   {}});
        const std::wstring joints = Write("изостыки.csv", {"Изостыки", 2, {Way({{"7", {{"", "", "6.100", ""}}}})}, {}});
        const std::wstring repairs = Write(
            "ремонты.csv",
            {"Виды ремонта", 2, {Way({{"7", {{"", "", "5.0", "6.0", "Средний ремонт пути", "15.06.2021", ""}}}})}, {}});
        const VGorsCsvTotals totals = Import({speeds, joints, bridges, repairs});
        EXPECT_EQ(totals.rows, 4u);
        EXPECT_EQ(totals.failures, failures);
        return {Rows("select start_km, start_m, end_km, end_m from apr_speed order by 1, 2"),
                Rows("select km, m from apr_insulated_joint order by 1, 2"),
                Rows("select start_km, start_m, end_km, end_m from bld_bridge_section order by 1, 2, 3, 4"),
                Rows("select start_km, start_m, end_km, end_m from repair_project order by 1, 2")};
    }
};
} // namespace

TEST_P(GorsCsvAlternation, ThousandsOfAlternationsReplaceOnlyTheDistancesRows)
{
    const VAlternation alternation(20270104, 2500);
    ExecAll(alternation.inserts);
    EXPECT_EQ(ImportDistance7(), alternation.left);
}

TEST_P(GorsCsvAlternation, SpelledConditionsAndRowsChosenByIdLeaveTheSameRows)
{
    const VAlternation alternation(7, 6);
    ExecAll(alternation.inserts);
    const auto spelled = ImportDistance7();
    EXPECT_EQ(spelled, alternation.left);
    Exec("delete from apr_speed");
    Exec("delete from apr_speed_tr");
    Exec("delete from apr_insulated_joint");
    Exec("delete from bld_bridge_section");
    Exec("delete from repair_estim");
    Exec("delete from repair_project");
    Exec("delete from tpl_dist_section where start_km >= 13");
    ExecAll(alternation.inserts);
    AddFarDistance();
    EXPECT_EQ(ImportDistance7(), spelled);
}

// A stored row of an unknown metre whose kilometre lies inside the distance's section is the distance's: the spelled
// conditions take it, and so does the choice by id.
TEST_P(GorsCsvAlternation, RowsOfAnUnknownMetreInsideTheSectionGoOnBothPaths)
{
    const std::vector<std::string> unknown{
        "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        "values (51, 7, null, 8, 0, 40, 40, 40)",
        "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        "values (51, 9, 0, 10, null, 40, 40, 40)",
        "insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, enu_point_object_type_id) "
        "values (50, 11, null, 26)"};
    for (const bool byId : {false, true})
    {
        SCOPED_TRACE(byId ? "by id" : "spelled");
        Exec("delete from apr_speed");
        Exec("delete from apr_insulated_joint");
        ExecAll(unknown);
        if (byId)
            AddFarDistance();
        const VTables left = ImportDistance7();
        EXPECT_EQ(left[0], std::vector<std::string>{"5|0|6|0"});
        EXPECT_EQ(left[1], std::vector<std::string>{"6|100"});
    }
}

// Rows whose ends lie on the borders of the sections and of the neighbour's stretches, a metre before them and a
// metre after, across a neighbour's stretch too, and of an unknown metre at a border's kilometre: the spelled
// conditions and the choice by id leave the same rows.
TEST_P(GorsCsvAlternation, RowsOnTheBordersLeaveTheSameRowsOnBothPaths)
{
    std::vector<std::string> sections;
    for (const std::string& insert : VAlternation(11, 8).inserts)
        if (insert.starts_with("insert into tpl_dist_section"))
            sections.push_back(insert);
    ExecAll(sections);
    std::vector<int> borders;
    for (const std::string& border :
         Rows("select cast(start_km * 1000 + start_m as integer) from tpl_dist_section where start_km >= 13 union "
              "select cast(end_km * 1000 + end_m as integer) from tpl_dist_section where start_km >= 13 order by 1"))
        borders.push_back(std::stoi(border));
    std::vector<std::string> rows;
    std::set<int> unknownAt;
    for (std::size_t n = 0; n + 2 < borders.size(); ++n)
    {
        const std::string km = std::to_string(borders[n] / 1000);
        // One row of an unknown metre a kilometre: the tables key a row by its start.
        if (unknownAt.insert(borders[n] / 1000).second)
        {
            rows.push_back(
                "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
                "speed3) values (51, " +
                km + ", null, " + At(borders[n + 1]) + ", 40, 40, 40)");
            rows.push_back("insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, "
                           "enu_point_object_type_id) values (50, " +
                           km + ", null, 26)");
        }
        for (const int shift : {-1, 0, 1})
        {
            const int at = borders[n] + shift;
            rows.push_back("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, "
                           "speed2, speed3) values (51, " +
                           At(at) + ", " + At(borders[n + 1] + shift) + ", 40, 40, 40)");
            rows.push_back("insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, "
                           "enu_point_object_type_id) values (50, " +
                           At(at) + ", 26)");
            // Across the next stretch from the border itself, to a metre about the next border from beside it.
            const int to = shift == 0 ? borders[n + 2] : borders[n + 1] - shift;
            rows.push_back("insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, "
                           "end_m, name) values (52, " +
                           At(at) + ", " + At(to) + ", 'старый')");
        }
    }
    ExecAll(rows);
    const VTables spelled = ImportDistance7();
    Exec("delete from apr_speed");
    Exec("delete from apr_insulated_joint");
    Exec("delete from bld_bridge_section");
    Exec("delete from repair_project");
    ExecAll(rows);
    AddFarDistance();
    EXPECT_EQ(ImportDistance7(), spelled);
    // The same files again change nothing and tell no failure.
    EXPECT_EQ(ImportDistance7(), spelled);
    // Not all of them go, nor all stay.
    const auto speeds = static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [](const std::string& row) { return row.starts_with("insert into apr_speed "); }));
    EXPECT_GT(spelled[0].size(), 1u);
    EXPECT_LT(spelled[0].size(), speeds);
}

// A delete by id that the database refuses leaves every stored bridge of the distance as it was and its bridge not
// loaded, told with the refused statement; the speeds, joints and repairs go as they would.
TEST_P(GorsCsvAlternation, ARefusedDeleteOfARowChosenByIdLeavesItsUnitAndIsTold)
{
    const VAlternation alternation(7, 6);
    ExecAll(alternation.inserts);
    AddFarDistance();
    Exec("insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, name) "
         "values (52, 7, 0, 7, 50, 'упор')");
    const std::string bridges = "select start_km, start_m, end_km, end_m from bld_bridge_section order by 1, 2, 3, 4";
    const std::vector<std::string> stored = Rows(bridges);
    Exec("create exception tg_test_alternation_refused 'refused'");
    Exec("create trigger tg_test_alternation_refused for bld_bridge_section before delete as begin "
         "if (old.name = 'упор') then exception tg_test_alternation_refused; end");
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VTables left = ImportDistance7(1);
    Exec("drop trigger tg_test_alternation_refused");
    Exec("drop exception tg_test_alternation_refused");
    EXPECT_EQ(left[2], stored);
    for (const std::size_t table : {0u, 1u, 3u})
        EXPECT_EQ(left[table], alternation.left[table]) << table;
    // The refused delete's text, the server's message and the bridge not loaded, each told once.
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const wchar_t* told : {L"delete from bld_bridge_section where id = ?", L"TG_TEST_ALTERNATION_REFUSED refused",
                                L"мост 10:500 L=25 б: не загружена"})
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const std::wstring& line) { return line.find(told) != std::wstring::npos; }),
                  1)
            << WStringToUtf8(told);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvAlternation,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
