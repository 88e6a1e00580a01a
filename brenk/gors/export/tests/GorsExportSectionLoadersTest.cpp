// The GORS conversion's loaders of norm, speed and test-run sections on exports of the passport test kit, read
// back from the real server.

#include "brenk/gors/export/tests/GorsExportTestSupport.h"

#include "baselib/strlib/VException.h"
#include "brenk/gors/export/GorsExportSectionLoaders.h"
#include "brenk/passport/VGorsXmlReader.h"

#include <algorithm>

namespace
{
// The part may stand anywhere in a line, so a check holds whatever text the loader logs around it.
// An empty list of lines gives false.
bool Mentions(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
}

// The metres are fixed, so Section("1", "2") runs from 1 km 100 m to 2 km 200 m, and tests tell
// sections apart by kilometre alone. The way's id is not set here: a row counts for the way once
// WayRow has put PUTGL_ID in front.
VGorsRow Section(const std::string& startKm, const std::string& endKm, VGorsRow more = {})
{
    VGorsRow row{{"KMN", startKm}, {"MN", "100"}, {"KMK", endKm}, {"MK", "200"}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

// One table name gives the table, its _period table and the _period_id column that joins them, so
// this serves just the tables that keep to that naming. The id comes first in each row because
// WithoutIds cuts the first column.
std::string PeriodRows(const std::string& table, const std::string& columns)
{
    return "select t.id, " + columns + " from " + table + " t join " + table + "_period p on p.id = t." + table +
           "_period_id where p.adm_way_id = 90 order by t.id";
}

// Test runs hold adm_way_id themselves, so no period is joined here. Dates are read as ten
// characters, such as 2019-05-12.
const char TestRuns[] = "select id, start_km, end_km, cast(start_date as varchar(10)), cast(end_date as varchar(10)), "
                        "speed1, enu_machine_type_id from apr_testrun where adm_way_id = 90 order by id";

// Cuts through the first '|', so "12|1|100" becomes "1|100". The server gives the ids, so expected
// values are written without them, while comparisons between two runs keep them. A row without '|'
// stays whole, as npos + 1 is 0.
std::vector<std::string> WithoutIds(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        row.erase(0, row.find('|') + 1);
    return rows;
}
} // namespace

TEST_F(GorsExportTest, NormsAndSpeedsLoadTheirValuesAndASecondRunChangesNothing)
{
    // A row of another way, whose NORMA is no number: if the loaders did not filter by PUTGL_ID,
    // it would show up as a sixth level row or a fifth width row.
    const VGorsRow other{{"PUTGL_ID", "8"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "2"}, {"MK", "0"}, {"NORMA", "x"}};
    // ID_NIT is matched so that -1 gives level 1 and 1 gives level 3; 0, a missing attribute and
    // "+1" all give 2. The "+1" row pins down that a sign in front is not the same as plain 1.
    WriteGorsExport(folder / "kv_uvn.xml",
                    {WayRow(Section("1", "2", {{"ID_NIT", "-1"}})), WayRow(Section("2", "3", {{"ID_NIT", "1"}})),
                     WayRow(Section("3", "4", {{"ID_NIT", "0"}})), WayRow(Section("4", "5")),
                     WayRow(Section("5", "6", {{"ID_NIT", "+1"}})), other});
    // A decimal comma is accepted, so "1530,0" finds width 3. A number without an entry of its
    // own, 1521, and a missing NORMA both store the section with NULL rather than dropping it.
    WriteGorsExport(folder / "kv_nsk.xml",
                    {WayRow(Section("1", "2", {{"NORMA", "1520"}})), WayRow(Section("2", "3", {{"NORMA", "1530,0"}})),
                     WayRow(Section("3", "4", {{"NORMA", "1521"}})), WayRow(Section("4", "5")), other});
    // The passenger speed is VPAS; a VPASS is no attribute of the export.
    WriteGorsExport(folder / "kv_vus.xml", {WayRow(Section("1", "2", {{"VPAS", "120"}, {"VGR", "80"}, {"VPOR", "70"}})),
                                            WayRow(Section("2", "3", {{"VPASS", "100"}, {"VGR", "80"}})), other});
    struct Check
    {
        std::string query;
        std::vector<std::string> rows;
    };
    const std::vector<Check> checks{
        {PeriodRows("apr_norma_level", "start_km, start_m, end_km, end_m, enu_norma_level_id"),
         {"1|100|2|200|1", "2|100|3|200|3", "3|100|4|200|2", "4|100|5|200|2", "5|100|6|200|2"}},
        {PeriodRows("apr_norma_width", "start_km, enu_norma_width_id"), {"1|1", "2|3", "3|NULL", "4|NULL"}},
        {PeriodRows("apr_speed", "start_km, speed1, speed2, speed3"), {"1|120|80|70", "2|NULL|80|NULL"}},
    };
    // Each loader runs in its own committed transaction, so the queries below see finished
    // results.
    const auto convert = [this]
    {
        for (const VLoad load : {LoadNormaLevel, LoadNormaWidth, LoadSpeeds})
            Convert(load);
    };
    convert();
    std::vector<std::vector<std::string>> first;
    for (const Check& check : checks)
    {
        // The rows are kept with their ids, for the comparison after the second run.
        first.push_back(Rows(check.query));
        EXPECT_EQ(WithoutIds(first.back()), check.rows) << check.query;
    }
    convert();
    // Ids are compared too: a second run that deleted the sections and inserted equal ones would
    // fail here, though the values matched.
    for (std::size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(Rows(checks[i].query), first[i]) << checks[i].query;
}

TEST_F(GorsExportTest, ARowThatCannotBeTakenKeepsTheStoredRowsOfItsSection)
{
    struct Case
    {
        VLoad load;
        const char* file;
        std::string query;
        VGorsRow good;
        VGorsRow bad;
        std::wstring line;
    };
    // Each bad row differs from its good one in a single attribute, and the expected line quotes
    // that value unchanged. 2020-02-30 has the form of a date but is no day of the calendar, so
    // checking the form alone would let it through.
    const std::vector<Case> cases{
        {LoadSpeeds,
         "kv_vus.xml",
         PeriodRows("apr_speed", "speed2"),
         {{"VPAS", "100"}, {"VGR", "80"}},
         {{"VPAS", "100"}, {"VGR", "8'; --0"}},
         L"Ошибочное значение VGR: 8'; --0"},
        {LoadNormaWidth,
         "kv_nsk.xml",
         PeriodRows("apr_norma_width", "enu_norma_width_id"),
         {{"NORMA", "1524"}},
         {{"NORMA", "широкая"}},
         L"Ошибочное значение NORMA: широкая"},
        {LoadTestRuns,
         "kv_pko.xml",
         TestRuns,
         {{"DATE_ND", "2020-02-01T00:00:00"}, {"V", "25"}},
         {{"DATE_ND", "2020-02-30"}, {"V", "25"}},
         L"Ошибочное значение DATE_ND: 2020-02-30"},
    };
    // Needed by LoadTestRuns, which throws when this dictionary is absent.
    WriteGorsExport(folder / "kv_predupr_spr.xml", {{{"KOD_PREDUPR", "1"}, {"Small_Naim", "обкатка 2"}}});
    for (const Case& item : cases)
    {
        WriteGorsExport(folder / item.file,
                        {WayRow(Section("1", "2", item.good)), WayRow(Section("5", "6", item.good))});
        Convert(item.load);
        const auto stored = Rows(item.query);
        // Must stop the test on failure, since stored[0] is read below.
        ASSERT_EQ(stored.size(), 2u) << item.file;
        // The first section now has a bad value and the second is gone from the export.
        WriteGorsExport(folder / item.file, {WayRow(Section("1", "2", item.bad))});
        EXPECT_TRUE(Mentions(Convert(item.load), item.line)) << item.file;
        // The first row survives with its old id although its new value was refused. The second is
        // removed, which shows that the bad row did not stop the rest of the conversion.
        EXPECT_EQ(Rows(item.query), std::vector<std::string>{stored[0]}) << item.file;
    }
}

TEST_F(GorsExportTest, TestRunsTakeTheMachineTypeOfTheirWarningKind)
{
    // Code 7 stands twice, and the first entry wins with type 3. Its name also shows that spaces
    // around it and a capital letter do not matter. Code 5 names a kind that gets no machine type.
    WriteGorsExport(folder / "kv_predupr_spr.xml", {{{"KOD_PREDUPR", "7"}, {"Small_Naim", " Обкатка 3 "}},
                                                    {{"KOD_PREDUPR", "7"}, {"Small_Naim", "обкатка 4"}},
                                                    {{"KOD_PREDUPR", "'; --"}, {"Small_Naim", "обкатка 4"}},
                                                    {{"KOD_PREDUPR", "5"}, {"Small_Naim", "обкатка 5"}}});
    const VGorsRow dates{{"DATE_ND", "2019-05-12T00:00:00"}, {"DATE_KD", "2030-01-01"}, {"V", "40"}};
    // A null code leaves H_ID_VPRED out of the row altogether. The end kilometre is one more than
    // the start, so "3" gives the section 3 to 4.
    const auto section = [&dates](const std::string& startKm, const char* code)
    {
        VGorsRow more = dates;
        if (code)
            more.emplace_back("H_ID_VPRED", code);
        return WayRow(Section(startKm, std::to_string(std::stoi(startKm) + 1), more));
    };
    // A stored section of the way that the export no longer has, and one of type 3 where the export has one
    // without a type.
    Exec("insert into apr_testrun (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, speed1) "
         "values (90, 50, 0, 51, 0, '1990-01-01', '1990-02-01', 10)");
    Exec("insert into apr_testrun (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, speed1, "
         "enu_machine_type_id) values (90, 5, 100, 6, 200, '2019-05-12', '2030-01-01', 40, 3)");
    WriteGorsExport(folder / "kv_pko.xml", {section("1", "7"),
                                            section("2", "7"),
                                            section("3", "'; --"),
                                            section("4", "5"),
                                            section("5", nullptr),
                                            section("6", "9"),
                                            {{"PUTGL_ID", "8"}, {"KMN", "x"}}});
    Convert(LoadTestRuns);
    const auto first = Rows(TestRuns);
    // Code 7 gives 3 and the code with the apostrophe gives 4. Codes 5 and 9, the latter not in
    // the dictionary, and the missing code give NULL. The section at 50 km is gone, and the one at
    // 5 km no longer has its type 3.
    EXPECT_EQ(WithoutIds(first),
              (std::vector<std::string>{"1|2|2019-05-12|2030-01-01|40|3", "2|3|2019-05-12|2030-01-01|40|3",
                                        "3|4|2019-05-12|2030-01-01|40|4", "4|5|2019-05-12|2030-01-01|40|NULL",
                                        "5|6|2019-05-12|2030-01-01|40|NULL", "6|7|2019-05-12|2030-01-01|40|NULL"}));
    Convert(LoadTestRuns);
    EXPECT_EQ(Rows(TestRuns), first);

    // Without the dictionary the conversion stops before anything changes.
    std::filesystem::remove(folder / "kv_predupr_spr.xml");
    // An empty export would make each stored section one to remove, so unchanged rows below prove
    // that the loader stopped before deleting.
    WriteGorsExport(folder / "kv_pko.xml", std::vector<VGorsRow>{});
    EXPECT_THROW(Convert(LoadTestRuns), VException);
    EXPECT_EQ(Rows(TestRuns), first);
}

TEST_F(GorsExportTest, AStoredTestRunIsKeptOnlyForTheSameDays)
{
    WriteGorsExport(folder / "kv_predupr_spr.xml", {{{"KOD_PREDUPR", "1"}, {"Small_Naim", "обкатка 2"}}});
    // The ids are set by hand so that the checks below can tell a kept row from one stored anew.
    Exec("insert into apr_testrun (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, speed1) "
         "values (70, 90, 1, 100, 2, 200, '2020-01-01', null, 25)");
    Exec("insert into apr_testrun (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, speed1) "
         "values (71, 90, 3, 100, 4, 200, '2020-01-02', '2020-03-01', 25)");
    Exec("insert into apr_testrun (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, speed1) "
         "values (72, 90, 5, 100, 6, 200, '2020-01-02', '2020-03-01', 25)");
    // The first row has no DATE_KD and matches the stored null end. The second starts on 3 January
    // against the stored 2nd. The third has the same days, with a time after the end date that
    // must not count as a difference.
    WriteGorsExport(folder / "kv_pko.xml",
                    {WayRow(Section("1", "2", {{"DATE_ND", "2020-01-01T00:00:00"}, {"V", "25"}})),
                     WayRow(Section("3", "4", {{"DATE_ND", "2020-01-03"}, {"DATE_KD", "2020-03-01"}, {"V", "25"}})),
                     WayRow(Section("5", "6", {{"DATE_ND", "2020-01-02"}, {"DATE_KD", "2020-03-01 12:00"}, {"V", "25"}}))});
    Convert(LoadTestRuns);
    auto rows = Rows(TestRuns);
    // Rows sort as text by their leading id, and the new row's id is expected ahead of 70 and 72.
    std::sort(rows.begin(), rows.end());
    // The section a day later is stored anew; the others keep their rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(WithoutIds({rows[0]}), std::vector<std::string>{"3|4|2020-01-03|2020-03-01|25|NULL"});
    // Row 71 must not have been changed in place to the new start date.
    EXPECT_NE(rows[0].substr(0, 3), "71|");
    EXPECT_EQ(rows[1], "70|1|2|2020-01-01|NULL|25|NULL");
    EXPECT_EQ(rows[2], "72|5|6|2020-01-02|2020-03-01|25|NULL");
}

TEST_F(GorsExportTest, TestRunsOfAWayThatIsMissingMakeTheWay)
{
    WriteGorsExport(folder / "kv_predupr_spr.xml", {{{"KOD_PREDUPR", "1"}, {"Small_Naim", "обкатка 2"}}});
    WriteGorsExport(folder / "kv_pko.xml",
                    {WayRow(Section("1", "2", {{"DATE_ND", "2020-01-01"}, {"H_ID_VPRED", "1"}}))});
    // Replaces the way's code after " - ", so the key ends in "- Ж" on the same direction. The
    // export rows still carry GorsWayId, so they match while the database has no such way yet.
    const std::wstring newKey = WayKey.substr(0, WayKey.size() - 1) + L"Ж";
    Convert(LoadTestRuns, {}, newKey);
    // The new way's id is not known beforehand, so the query covers the runs of all ways and shows
    // the code instead.
    EXPECT_EQ(Rows("select w.code, t.enu_machine_type_id from apr_testrun t join adm_way w on w.id = t.adm_way_id"),
              std::vector<std::string>{"Ж|2"});
}
