// The loaders of the GORS conversion, each on an export of the passport test kit, read back from the real server.

#include "brenk/gors/export/tests/GorsExportTestSupport.h"

#include "brenk/gors/export/GorsExportKinds.h"
#include "brenk/gors/export/GorsExportLoaders.h"

#include <algorithm>

namespace
{
// Writes small kv_*.xml exports, runs the loaders on them and compares the tables with rows worked
// out by hand. One test takes all kinds through the list of kinds; the others look closer at
// bridges and crossings, kilometres and curves. Most tests convert more than once, because a later
// run has to match what an earlier one stored: an unchanged file must leave the same ids, a
// changed one must replace only what differs. Values read back are text joined by bars, with NULL
// spelled out.
bool Mentions(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
}

// The four ends come first and the further attributes after them. A row that must lack one of the
// ends is written out by hand instead, since an empty text is not the same as a missing attribute.
VGorsRow Range(const std::string& startKm, const std::string& startM, const std::string& endKm, const std::string& endM,
               VGorsRow more = {})
{
    VGorsRow row{{"KMN", startKm}, {"MN", startM}, {"KMK", endKm}, {"MK", endM}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

// The rows of a table of the way 1 through its period table, with their ids.
std::string TableQuery(const std::string& table, const std::string& periodTable, const std::string& columns)
{
    // The link column takes its name from the period table, not from the data table. That matters
    // for the curves, where apr_zline_plan and apr_zline_level both hang on apr_zline_period. The
    // id comes first, for WithoutIds to cut off.
    return "select t.id, " + columns + " from " + table + " t join " + periodTable + " p on p.id = t." + periodTable +
           "_id where p.adm_way_id = 90 order by t.id";
}

std::vector<std::string> WithoutIds(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        row.erase(0, row.find('|') + 1);
    return rows;
}

// A query that lists ids and the rows expected from it once the ids are cut off.
struct VTableCheck
{
    std::string query;
    std::vector<std::string> rows;
};
} // namespace

TEST_F(GorsExportTest, EveryKindLoadsItsRowsAndASecondRunChangesNothing)
{
    // A row of another GORS way, put into each file below. Its TYPE would make it a bridge in
    // kv_most.xml, so a loader that ignored PUTGL_ID would show an extra row.
    const VGorsRow other{{"PUTGL_ID", "8"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "1"}, {"MK", "9"}, {"TYPE", "б"}};
    WriteGorsExport(folder / "kv_ups.xml", {WayRow(Range("3", "10", "3", "35")), other});
    // Both decimal marks are read: "1520,5" is stored as 1520.5 and "1.25" as 1.25. The fourth
    // measure has no attribute here and is expected as NULL.
    WriteGorsExport(
        folder / "kv_ku.xml",
        {WayRow(Range("4", "0", "5", "100", {{"MO_S", "1520,5"}, {"MO_U", "-3"}, {"SKO_S", "1.25"}})), other});
    // Only the exact text "1" gives the sleeper type "ЖБ (до 96)"; "01", though the same number,
    // and a missing GOD both give "ЖБ".
    WriteGorsExport(folder / "kv_gb.xml",
                    {WayRow(Range("1", "0", "1", "500", {{"GOD", "1"}})),
                     WayRow(Range("2", "0", "2", "500", {{"GOD", "01"}})), WayRow(Range("3", "0", "3", "500")), other});
    WriteGorsExport(
        folder / "kv_p_kriv.xml",
        {WayRow(Range(
             "7", "100", "7", "900",
             {{"BOOL_KRIV", "-1"}, {"L1", "60"}, {"L2", "70"}, {"R", "650,5"}, {"IZNOS", "2"}, {"SHIR", "1530"}})),
         other});
    WriteGorsExport(folder / "kv_u_kriv.xml",
                    {WayRow(Range("7", "50", "7", "950", {{"LU1", "80"}, {"LU2", "90"}, {"VOZV", "75"}})), other});
    // TYPE sorts the rows into three tables. Both spellings, "тоннель" and "туннель", are tunnels,
    // and a tunnel without MK is still stored, with a null end. The crossing must be spelled
    // exactly: "Переезд" with a capital and "переезд " with a trailing blank are expected in no
    // table.
    WriteGorsExport(folder / "kv_most.xml", {WayRow(Range("10", "900", "11", "100", {{"TYPE", "балластный"}})),
                                             WayRow(Range("20", "0", "20", "300", {{"TYPE", "тоннель"}})),
                                             WayRow({{"KMN", "21"}, {"MN", "0"}, {"KMK", "21"}, {"TYPE", "туннель"}}),
                                             WayRow(Range("5", "120", "5", "145", {{"TYPE", "переезд"}})),
                                             WayRow(Range("6", "0", "6", "20", {{"TYPE", "Переезд"}})),
                                             WayRow(Range("6", "0", "6", "20", {{"TYPE", "переезд "}})), other});
    // Kilometre 107 stands in both files on purpose. It is stored twice, once with its length 990
    // and once as a missing kilometre of length 0 with null metres, and neither row replaces the
    // other.
    WriteGorsExport(folder / "kv_kmnest.xml",
                    {WayRow({{"KM", "105"}, {"L", "1020"}}), WayRow({{"KM", "107"}, {"L", "990"}}), other});
    WriteGorsExport(folder / "kv_nesykm.xml", {WayRow({{"KM", "106"}}), WayRow({{"KM", "107"}}), other});
    WriteGorsExport(folder / "kv_ril.xml", {WayRow(Range("30", "0", "31", "250")), other});

    const std::vector<VTableCheck> checks{
        {TableQuery("apr_cham_joint", "apr_cham_joint_period", "start_km, start_m, end_km, end_m"), {"3|10|3|35"}},
        {TableQuery("apr_check_sections", "apr_check_sections_period",
                    "start_km, end_m, avg_width, avg_level, sko_width, sko_level"),
         {"4|100|1520.5|-3|1.25|NULL"}},
        {TableQuery("apr_crosstie", "apr_crosstie_period",
                    "start_km, (select name from enu_crosstie_type e where e.id = t.enu_crosstie_type_id)"),
         {"1|ЖБ (до 96)", "2|ЖБ", "3|ЖБ"}},
        {TableQuery("apr_zline_plan", "apr_zline_period",
                    "enu_side_id, crv_start_km, crv_start_m, crv_end_m, crv_len_1, "
                    "crv_len_2, radius, wear, width"),
         {"-1|7|100|900|60|70|650.5|2|1530"}},
        {TableQuery("apr_zline_level", "apr_zline_period",
                    "lvl_start_km, lvl_start_m, lvl_end_m, lvl_len_1, lvl_len_2, lvl"),
         {"7|50|950|80|90|75"}},
        {TableQuery("bld_bridge_section", "bld_bridge_section_period",
                    "axis_km, axis_m, brlength, '[' || name || ']', enu_bridge_type_id, "
                    "enu_point_object_type_id"),
         {"11|0|200|[]|1|37"}},
        {TableQuery("bld_tunnel_section", "bld_tunnel_section_period",
                    "start_km, start_m, end_km, end_m, enu_point_object_type_id"),
         {"20|0|20|300|35", "21|0|21|NULL|35"}},
        {TableQuery("apr_crossings", "apr_crossings_period", "km, m, len, enu_side_id, enu_point_object_type_id"),
         {"5|132|25|0|41"}},
        {TableQuery("tpl_nst_km", "tpl_nst_km_period", "km, len, start_m, end_m"),
         {"105|1020|0|1020", "107|990|0|990", "106|0|NULL|NULL", "107|0|NULL|NULL"}},
        {TableQuery("apr_straight_side", "apr_straight_side_period", "start_km, end_km, end_m, enu_side_id"),
         {"30|31|250|-1"}},
    };
    // Takes the loaders from the program's own list of kinds, in its order, with a conversion of
    // its own for each.
    const auto convertAll = [this]
    {
        for (const VGorsExportKind& kind : GorsExportKinds())
            Convert(kind.load);
    };
    convertAll();
    std::vector<std::vector<std::string>> first;
    for (const VTableCheck& check : checks)
    {
        // Kept with the ids, as the state that the second run has to reproduce.
        first.push_back(Rows(check.query));
        EXPECT_EQ(WithoutIds(first.back()), check.rows) << check.query;
    }
    convertAll();
    // Equal ids show that the second run matched the stored rows, derived values such as middles
    // and fixed columns included, and did not write them anew.
    for (std::size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(Rows(checks[i].query), first[i]) << checks[i].query;
}

// Ends are turned into metres at 1000 to the kilometre. From 10 km 900 to 11 km 100 is 10900 to
// 11100: middle 11000, so 11|0, length 200. A half metre is dropped: 5120 to 5145 has its middle
// at 5132.5, stored as 132. Reversed ends give a negative length, 5002 to 4990 being -12, and a
// negative metre reaches back into the kilometre before: 7990 to 8004 has its middle at 7997, so
// 7|997.
TEST_F(GorsExportTest, BridgesAndCrossingsStandAtTheirMiddlesWithTheirLengths)
{
    struct Case
    {
        VGorsRow range;
        std::string stored;
    };
    // Middle kilometre, middle metre, length.
    const std::vector<Case> cases{
        {Range("10", "900", "11", "100"), "11|0|200"}, {Range("5", "120", "5", "145"), "5|132|25"},
        {Range("5", "120", "5", "120"), "5|120|0"},    {Range("5", "2", "4", "990"), "4|996|-12"},
        {Range("8", "-10", "8", "4"), "7|997|14"},     {Range("9", "990", "10", "15"), "10|2|25"},
    };
    for (const Case& item : cases)
    {
        // The first type is stored as a bridge and the second as a crossing; the same numbers must
        // come out of both.
        for (const char* type : {"б/б", "переезд"})
        {
            VGorsRow row = item.range;
            row.emplace_back("TYPE", type);
            // The file holds this one row only, so the conversion also has to delete what the case
            // before stored. The queries below read the whole table and would show a leftover as a
            // second row.
            WriteGorsExport(folder / "kv_most.xml", {WayRow(row)});
            Convert(LoadBridgesAndTunnels);
            const std::string query = std::string(type) == "б/б"
                                          ? "select axis_km, axis_m, brlength from bld_bridge_section"
                                          : "select km, m, len from apr_crossings";
            EXPECT_EQ(Rows(query), std::vector<std::string>{item.stored}) << type << ' ' << item.stored;
        }
    }
}

TEST_F(GorsExportTest, EveryBridgeAndCrossingOfAWayIsStoredWithItsSectionAndASecondRunChangesNothing)
{
    // Three bridges and two crossings in one file, so that more than one row goes into each table.
    // The bridge at 13 km 500 starts and ends at the same metre.
    WriteGorsExport(folder / "kv_most.xml", {WayRow(Range("10", "900", "11", "100", {{"TYPE", "б"}})),
                                             WayRow(Range("12", "0", "12", "40", {{"TYPE", "б/б"}})),
                                             WayRow(Range("13", "500", "13", "500", {{"TYPE", "б"}})),
                                             WayRow(Range("5", "120", "5", "145", {{"TYPE", "переезд"}})),
                                             WayRow(Range("6", "0", "6", "20", {{"TYPE", "переезд"}}))});
    const char bridges[] = "select axis_km, axis_m, brlength, start_km, start_m, end_km, end_m from "
                           "bld_bridge_section order by axis_km";
    const char crossings[] = "select km, m, len, start_km, start_m, end_km, end_m from apr_crossings order by km";
    Convert(LoadBridgesAndTunnels);
    // A section that does not end after its start keeps no section (the table's check would refuse it).
    EXPECT_EQ(Rows(bridges), (std::vector<std::string>{"11|0|200|10|900|11|100", "12|20|40|12|0|12|40",
                                                        "13|500|0|NULL|NULL|NULL|NULL"}));
    // The section is stored as the file gives it, beside the middle worked out from it: 6 km 0 to
    // 6 km 20 has its middle at 6|10 and the length 20.
    EXPECT_EQ(Rows(crossings), (std::vector<std::string>{"5|132|25|5|120|5|145", "6|10|20|6|0|6|20"}));
    // Both tables in one list, as one loader fills them from one file.
    const std::vector<std::string> stored = Rows("select id from bld_bridge_section union all select id from apr_crossings");
    Convert(LoadBridgesAndTunnels);
    EXPECT_EQ(Rows("select id from bld_bridge_section union all select id from apr_crossings"), stored);
}

TEST_F(GorsExportTest, ABridgeOrCrossingWithoutAWholeCoordinateIsPassedOverAlone)
{
    // The middle needs both ends in whole metres. Kilometre 2 has no MK, kilometre 3 has half a
    // metre, which other kinds accept as a decimal, and kilometre 4 has text that is no number.
    // The sound rows stand first and last, to show that a bad row stops neither those before it
    // nor those after it.
    WriteGorsExport(folder / "kv_most.xml", {WayRow(Range("1", "0", "1", "100", {{"TYPE", "б"}})),
                                             WayRow({{"KMN", "2"}, {"MN", "0"}, {"KMK", "2"}, {"TYPE", "б"}}),
                                             WayRow(Range("3", "0,5", "3", "10", {{"TYPE", "переезд"}})),
                                             WayRow(Range("4", "0", "4", "1'; --", {{"TYPE", "переезд"}})),
                                             WayRow(Range("5", "0", "5", "10", {{"TYPE", "переезд"}}))});
    const auto lines = Convert(LoadBridgesAndTunnels);
    // A missing attribute is written as NULL in the line, with the type of the object in brackets.
    EXPECT_TRUE(Mentions(lines, L"Ошибочная координата MK: NULL (б) Направление-путь: " + WayKey));
    EXPECT_TRUE(Mentions(lines, L"Ошибочная координата MN: 0,5 (переезд)"));
    EXPECT_TRUE(Mentions(lines, L"Ошибочная координата MK: 1'; -- (переезд)"));
    EXPECT_EQ(Rows("select axis_km from bld_bridge_section"), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select km from apr_crossings"), std::vector<std::string>{"5"});
}

TEST_F(GorsExportTest, WithoutTheMissingKilometresTheNonStandardOnesLoadAndTheStoredMissingOnesStay)
{
    const char kilometres[] = "select km, len from tpl_nst_km order by km, len";
    WriteGorsExport(folder / "kv_kmnest.xml", {WayRow({{"KM", "105"}, {"L", "1020"}})});
    WriteGorsExport(folder / "kv_nesykm.xml", {WayRow({{"KM", "106"}})});
    Convert(LoadKilometres);
    ASSERT_EQ(Rows(kilometres), (std::vector<std::string>{"105|1020", "106|0"}));

    // The next file changes 105 into 108 while the file of missing kilometres is gone altogether.
    // The two files share one table, so the loader has to replace the rows of the first without
    // deleting those that only the second could confirm.
    WriteGorsExport(folder / "kv_kmnest.xml", {WayRow({{"KM", "108"}, {"L", "1050"}})});
    std::filesystem::remove(folder / "kv_nesykm.xml");
    const auto missing = Convert(LoadKilometres);
    EXPECT_TRUE(Mentions(missing, L"Не найден файл " + platform::ToWide(folder / "kv_nesykm.xml")));
    // 105 is deleted and 108 inserted as usual; 106, of length 0, stays because nothing was read
    // that could speak against it.
    EXPECT_EQ(Rows(kilometres), (std::vector<std::string>{"106|0", "108|1050"}));

    WriteGorsExport(folder / "kv_kmnest.xml", {WayRow({{"KM", "109"}, {"L", "1010"}})});
    // This time the file exists but has no rows. The stored 106 is treated the same way, and only
    // the message differs.
    WriteGorsExport(folder / "kv_nesykm.xml", 0, {}, VGorsExportOptions{.withData = false});
    const auto empty = Convert(LoadKilometres);
    EXPECT_TRUE(Mentions(empty, L"Файл " + platform::ToWide(folder / "kv_nesykm.xml") + L" не содержит строк"));
    EXPECT_EQ(Rows(kilometres), (std::vector<std::string>{"106|0", "109|1010"}));
}

TEST_F(GorsExportTest, TheKilometresOfAConversionHaveTheCachedStartsOfTheirWay)
{
    // The kilometres whose cached start is not the one that the database computes from the lengths before them, and
    // those of a length without one.
    const char stale[] = "select n.km, n.len, n.abs_start from tpl_nst_km n join tpl_nst_km_period p on p.id = "
                         "n.tpl_nst_km_period_id where n.abs_start is distinct from (select b.abscoord from "
                         "get_abscoord_base(p.adm_way_id, n.km, n.start_m, p.start_date) b) or (n.len > 0 and "
                         "n.abs_start is null)";
    const char kilometres[] = "select km, len from tpl_nst_km order by km";
    // The rows run from the highest kilometre down, and 104 comes from the other file. A start
    // computed while the rows go in would miss the lengths of lower kilometres that arrive later,
    // so the starts are right only if they are brought up to date after the inserts.
    WriteGorsExport(folder / "kv_kmnest.xml", {WayRow({{"KM", "107"}, {"L", "990"}}),
                                               WayRow({{"KM", "105"}, {"L", "1020"}}),
                                               WayRow({{"KM", "103"}, {"L", "1100"}})});
    WriteGorsExport(folder / "kv_nesykm.xml", {WayRow({{"KM", "104"}})});
    Convert(LoadKilometres);
    ASSERT_EQ(Rows(kilometres), (std::vector<std::string>{"103|1100", "104|0", "105|1020", "107|990"}));
    // No row may be stale. The query asks for null starts separately, because a null start beside
    // a null computed one is not distinct and would pass unnoticed.
    EXPECT_EQ(Rows(stale), std::vector<std::string>{});
    // A kilometre that the export no longer has moves the starts after it.
    WriteGorsExport(folder / "kv_kmnest.xml",
                    {WayRow({{"KM", "107"}, {"L", "990"}}), WayRow({{"KM", "105"}, {"L", "1020"}})});
    Convert(LoadKilometres);
    // 105 and 107 are unchanged in the file and match their stored rows, yet their starts must
    // move now that the 1100 metres of 103 are gone.
    ASSERT_EQ(Rows(kilometres), (std::vector<std::string>{"104|0", "105|1020", "107|990"}));
    EXPECT_EQ(Rows(stale), std::vector<std::string>{});
}

TEST_F(GorsExportTest, TheCurveLoaderNamesAMissingFileAndLoadsTheOther)
{
    // Only the level file is written. Its row has no LU1 and LU2 either, and is loaded all the
    // same.
    WriteGorsExport(folder / "kv_u_kriv.xml", {WayRow(Range("7", "50", "7", "950", {{"VOZV", "75"}}))});
    const auto lines = Convert(LoadCurves);
    EXPECT_TRUE(Mentions(lines, L"Не найден файл " + platform::ToWide(folder / "kv_p_kriv.xml")));
    EXPECT_EQ(Rows("select lvl_start_km, lvl from apr_zline_level"), std::vector<std::string>{"7|75"});
    std::filesystem::remove(folder / "kv_u_kriv.xml");
    // With both files gone there is one line for each and no other.
    EXPECT_EQ(Convert(LoadCurves).size(), 2u);
}
