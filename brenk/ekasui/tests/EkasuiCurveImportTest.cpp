/*
 * Runs the curve importer on small CURVES packages against a test database and checks the rows
 * left in apr_ekasui_curve and the audit rows in srv_report. The fixture puts a curve under each
 * identifier beforehand, so a result shows what an import kept as well as what it replaced. Where
 * a test runs the importer twice, the second run meets the rows and the package version that the
 * first one stored, so the order of the runs matters. Check constraints and a trigger bring about
 * refusals by the server.
 */
#include "brenk/ekasui/EkasuiCurveImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

const std::string Hostile = "Б'2; --";

// A curve of the way identifier with its length, radius and side; an extra attribute after its bounds takes the
// place of one of these, "-" leaves it out.
VGorsRow Curve(const std::string& id, const std::string& assetnum, const std::string& kmn,
               const VGorsRow& extra = {})
{
    // KMN and MN become the start of the stored curve and KMK its end kilometre. The end stays at
    // 20 also for starts such as 30 or 70, and the tests expect those curves to be stored all the
    // same.
    VGorsRow row{{"SITEID", "1"}, {"CURVEID", id}, {"ASSETNUM", assetnum}, {"KMN", kmn}, {"MN", "100"},
                 {"KMK", "20"},   {"MK", "0"},     {"L", "300"},           {"R", "600"}, {"NAPR", "1"}};
    for (const auto& [name, value] : extra)
    {
        const auto same =
            std::find_if(row.begin(), row.end(), [&name = name](const auto& item) { return item.first == name; });
        // The old attribute goes before the new one is appended, so a name stands in the row once:
        // {"R", "650"} takes the place of 600, {"R", "-"} leaves no R, and ISDELETE, which the row
        // lacks, is just added.
        if (same != row.end())
            row.erase(same);
        if (value != "-")
            row.emplace_back(name, value);
    }
    return row;
}

const std::string Stored = "select adm_ekasui_code_id, curve_id, start_km, cast(start_m as integer), end_km, "
                           "cast(len as integer), cast(radius as integer), napr, changedate from apr_ekasui_curve "
                           "order by adm_ekasui_code_id, curve_id";
} // namespace

// Four identifiers on three ways: 3 and 4 share way 3 but belong to different roads. Curve gives
// its rows SITEID 1, so C-3, which road 2 alone has, cannot be found for them, while D-4 can.
class EkasuiCurveImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        // The third argument, 1 here and 0 for the ways of direction 11000, sets this way apart in
        // the direction filter test: StationOnly takes it, MainOnly the others.
        AddWay(2, "О'Кей", 1, 2, "Главный №2");
        AddWay(1, "11000", 0, 3, "3");
        Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
        // Identifiers 1, 2 and 4 of the import road, 3 of the other road.
        for (const auto& [id, way, road, assetnum] :
             {std::tuple{1, 1, "1", "A-1"}, {2, 2, "1", Hostile.c_str()}, {3, 3, "2", "C-3"}, {4, 3, "1", "D-4"}})
            Exec("insert into adm_ekasui_code (id, adm_way_id, adm_road_id, ekasui_id) values (" +
                 std::to_string(id) + ", " + std::to_string(way) + ", (select id from adm_road where code = '" +
                 road + "'), " + Quoted(assetnum) + ")");
        // The same curve_id under all four identifiers lets a test tell a deletion within one road
        // from a deletion by curve_id alone.
        for (const int code : {1, 2, 3, 4})
            Exec("insert into apr_ekasui_curve (adm_ekasui_code_id, curve_id, start_km, start_m, end_km, end_m) "
                 "values (" + std::to_string(code) + ", 'stored', 1, 0, 2, 0)");
    }
};

// A fault in an optional value costs that value, a fault in the key costs the curve. Length abc,
// the absent radius, NAPR 70000 and the empty change date are stored as NULL with an audit row
// each, and their two curves count. A bad start kilometre, an unknown or empty identifier or an
// empty curve id refuses the whole row, which leaves 2 of 8.
TEST_F(EkasuiCurveImport, AFullImportReplacesTheCurvesOfTheWaysItReadsAValidCurveOf)
{
    Write("CURVES", {Curve("Кривая 'Ю'; --", "A-1", "12",
                           {{"L", "abc"}, {"R", "650"}, {"NAPR", "-1"}, {"CHANGEDATE", "2024-01-01"}}),
                     Curve("c2", "A-1", "13", {{"L", "300"}, {"R", "-"}, {"NAPR", "70000"}, {"CHANGEDATE", ""}}),
                     // Way 2's only curve is rejected: its stored curve stays.
                     Curve("c3", Hostile, "abc"),
                     // Known under the other road only: reported once.
                     Curve("c4", "C-3", "1"), Curve("c5", "C-3", "2"),
                     // The way cache tells letter cases apart.
                     Curve("c6", "a-1", "3"), Curve("", "A-1", "4"), Curve("c8", "", "5")});
    Run(CurveImporter);
    const Lines first = Rows(Stored);
    EXPECT_EQ(first, (Lines{"1|c2|13|100|20|300|NULL|NULL|NULL", "1|Кривая 'Ю'; --|12|100|20|NULL|650|-1|2024-01-01",
                            "2|stored|1|0|2|NULL|NULL|NULL|NULL", "3|stored|1|0|2|NULL|NULL|NULL|NULL",
                            "4|stored|1|0|2|NULL|NULL|NULL|NULL"}));
    // The audit rows follow the order of the file's rows and take their position from KMN and MN.
    // Where KMN does not read, as in c3, the metre is NULL too, although MN is 100.
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Кривые: полный импорт",
                              "E|-7|12|100|NULL|Ошибочная длина: abc Код направления-пути: A-1",
                              // A radius that the row lacks is no number.
                              "E|-7|13|100|NULL|Ошибочный радиус: NULL Код направления-пути: A-1",
                              "E|-7|13|100|NULL|Ошибочный NAPR: 70000 Код направления-пути: A-1",
                              "E|-20|13|100|NULL|Пустой CHANGEDATE. Код направления - пути: A-1",
                              "E|-7|NULL|NULL|NULL|Ошибочный начальный километр: abc Код направления-пути: " + Hostile,
                              "E|-21|1|100|NULL|Идентификатор пути ЕКАСУИ не найден: C-3. CURVEID: c4",
                              "E|-21|3|100|NULL|Идентификатор пути ЕКАСУИ не найден: a-1. CURVEID: c6",
                              "E|-20|4|100|NULL|Пустой код кривой.",
                              "E|-20|5|100|NULL|Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = 'c8'",
                              "I|-1|NULL|NULL|NULL|Импортировано кривых ЕКАСУИ: 2 из 8"}));
    Run(CurveImporter);
    EXPECT_EQ(Rows(Stored), first) << "the same full file again leaves the same rows";
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'ekasui_curve'"), Lines{"2024-01-15T00:00:00"});
}

TEST_F(EkasuiCurveImport, ATextTooLongForItsColumnIsRefusedAndTheRestIsWritten)
{
    // The columns take 40 characters: a longer identifier refuses its curve, a longer change date is left out.
    std::string longText;
    // 41 letters are one over the limit, which counts letters and not bytes: in UTF-8 each of
    // these takes two.
    for (int i = 0; i < 41; ++i)
        longText += "Ж";
    Write("CURVES", {Curve(longText, "A-1", "12"), Curve("c2", "A-1", "13", {{"CHANGEDATE", longText}}),
                     Curve("c3", "A-1", "14")});
    Run(CurveImporter);
    EXPECT_EQ(Rows(Stored), (Lines{"1|c2|13|100|20|300|600|1|NULL", "1|c3|14|100|20|300|600|1|NULL",
                                   "2|stored|1|0|2|NULL|NULL|NULL|NULL", "3|stored|1|0|2|NULL|NULL|NULL|NULL",
                                   "4|stored|1|0|2|NULL|NULL|NULL|NULL"}));
    const Lines audit = Audit();
    EXPECT_NE(std::find(audit.begin(), audit.end(),
                        "E|-7|12|100|NULL|Ошибочный код кривой: " + longText + " Код направления-пути: A-1"),
              audit.end());
    EXPECT_NE(std::find(audit.begin(), audit.end(),
                        "E|-7|13|100|NULL|Ошибочный CHANGEDATE: " + longText + " Код направления-пути: A-1"),
              audit.end());
    EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|Импортировано кривых ЕКАСУИ: 2 из 3");
}

// The update moves c1 from A-1 to D-4, so its curve under A-1 must go although the new row names
// another identifier. c2 is deleted, c9 is older than the version of the full import, the deletion
// of "missing" finds nothing, and "stored" goes under identifier 4 but stays under 3. Deletions do
// not count, hence 1 of 5.
TEST_F(EkasuiCurveImport, AnUpdatePackageDeletesAndReplacesCurvesByTheirIdentifier)
{
    Write("CURVES", {Curve("c1", "A-1", "12"), Curve("c2", Hostile, "13")});
    Run(CurveImporter);
    Write("CURVES",
          {Curve("c1", "D-4", "30", {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
           Curve("c2", Hostile, "13", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
           // Changed before the stored version: left out.
           Curve("c9", "A-1", "40", {{"ISDELETE", "0"}, {"HRONODATE", "2024-01-01T00:00:00"}}),
           Curve("missing", "A-1", "40", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
           // The other road keeps its curve of the same identifier.
           Curve("stored", "D-4", "50", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-02T00:00:00");
    Run(CurveImporter);
    // A row without its change date stores the text that stands for it; the stored row of the other road has none.
    EXPECT_EQ(Rows("select adm_ekasui_code_id, curve_id, start_km, coalesce(changedate, '-') from apr_ekasui_curve "
                   "order by adm_ekasui_code_id, curve_id"),
              (Lines{"3|stored|1|-", "4|c1|30|NULL"}));
    EXPECT_EQ(Rows("select description from srv_report where type_bug <> 'I'"), Lines{});
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id").back(),
              "Импортировано кривых ЕКАСУИ: 1 из 5");
}

// One file goes through each filter: c1 and c5 lie on way 1, c4 on way 3 and c2 on way 2. In the
// last case c5 is therefore stored for way 1 although way 3 was chosen.
TEST_F(EkasuiCurveImport, TheDirectionFilterTakesTheWaysOfItsKindOrTheChosenWay)
{
    struct Case
    {
        VEkasuiFilter filter;
        std::wstring direction;
        std::wstring way;
        Lines stored;
    };
    const Case cases[] = {
        {VEkasuiFilter::MainOnly, {}, {}, {"1|c1", "4|c4", "5|c5"}},
        {VEkasuiFilter::StationOnly, {}, {}, {"2|c2"}},
        // The chosen way's identifier (D-4) matches the identifiers of either letter case.
        {VEkasuiFilter::OneWay, L"11000", L"3", {"4|c4", "5|c5"}},
    };
    // A second identifier of way 1 that differs from way 3's in its letter case alone.
    Exec("insert into adm_ekasui_code (id, adm_way_id, adm_road_id, ekasui_id) values (5, 1, "
         "(select id from adm_road where code = '1'), 'd-4')");
    Write("CURVES",
          {Curve("c1", "A-1", "1"), Curve("c2", Hostile, "2"), Curve("c4", "D-4", "4"), Curve("c5", "d-4", "5")});
    for (const Case& item : cases)
    {
        SCOPED_TRACE(static_cast<int>(item.filter));
        Exec("delete from apr_ekasui_curve");
        // The context outlives the case, so each one sets all three fields, empty strings
        // included; otherwise a direction or way could stay from the case before.
        context.filter = item.filter;
        context.filterDirection = item.direction;
        context.filterWay = item.way;
        Run(CurveImporter);
        EXPECT_EQ(Rows("select adm_ekasui_code_id, curve_id from apr_ekasui_curve order by curve_id"), item.stored);
    }
}

TEST_F(EkasuiCurveImport, ACurveThatTheDatabaseRefusesIsReportedAtItsOwnRowAndTheOthersAreStored)
{
    // A check passes when its condition is unknown, so the fixture's curves with their NULL radius
    // do not break it. The server folds the unquoted name to upper case, which is how the search
    // in the audit text below spells it.
    Exec("alter table apr_ekasui_curve add constraint tg_no_radius_13 check (radius <> 13)");
    std::vector<VGorsRow> curves;
    for (int km = 1; km <= 70; ++km)
        curves.push_back(Curve("c" + std::to_string(km), "A-1", std::to_string(km),
                               {{"R", km == 6 || km == 66 ? "13" : "600"}}));
    // This row fails the importer's own check and not the server's. Placed last, it shows that its
    // audit row does not overtake the refusals at 6 and 66.
    curves.push_back(Curve("", "A-1", "71"));
    Write("CURVES", curves);
    Run(CurveImporter);
    EXPECT_EQ(Rows("select count(*), min(start_km), max(start_km) from apr_ekasui_curve where adm_ekasui_code_id = 1 "
                   "and radius = 600"),
              Lines{"68|1|70"});
    // Each refusal at its own row, with the database's words and the statement's values.
    EXPECT_EQ(Rows("select km, m, iif(position('TG_NO_RADIUS_13' in description) > 0, 'check', description), "
                   "iif(position(', 13, ' in sql_string) > 0, 'values', sql_string) from srv_report where code_bug = "
                   "-32766 order by id"),
              (Lines{"6|100|check|values", "66|100|check|values"}));
    const Lines audit = Audit();
    EXPECT_EQ(audit[audit.size() - 2], "E|-20|71|100|NULL|Пустой код кривой.") << "after the refusals of the rows before";
    EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|Импортировано кривых ЕКАСУИ: 68 из 71");
}

// c1 is to move from kilometre 12 to 30, but its radius of 13 is refused, so it must still be
// found at 12 with radius 600: removing the old curve must not outlast the refused insert. c2
// moves from 13 to 31 in the same run.
TEST_F(EkasuiCurveImport, AnUpdateRowThatTheDatabaseRefusesLeavesTheStoredCurveOfItsIdentifier)
{
    Exec("alter table apr_ekasui_curve add constraint tg_no_radius_13 check (radius <> 13)");
    Write("CURVES", {Curve("c1", "A-1", "12"), Curve("c2", "A-1", "13")});
    Run(CurveImporter);
    const VGorsRow changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow refused = changed;
    refused.emplace_back("R", "13");
    Write("CURVES", {Curve("c1", "A-1", "30", refused), Curve("c2", "A-1", "31", changed)}, "2024-02-02T00:00:00");
    Run(CurveImporter);
    EXPECT_EQ(Rows("select curve_id, start_km, cast(radius as integer) from apr_ekasui_curve where "
                   "adm_ekasui_code_id = 1 order by curve_id"),
              (Lines{"c1|12|600", "c2|31|600"}));
    const Lines audit = Audit();
    ASSERT_GE(audit.size(), 2u);
    EXPECT_EQ(audit[audit.size() - 2].substr(0, 18), "E|-32766|30|100|NU");
    EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|Импортировано кривых ЕКАСУИ: 1 из 2");
}

// An update curve whose stored curves the database keeps is reported at its own row, also when the rows of its
// way went to the server together and come again one by one once the next way's row is read.
TEST_F(EkasuiCurveImport, AnUpdateCurveWhoseStoredCurvesCannotGoIsReportedAtItsOwnRow)
{
    Write("CURVES", {Curve("c1", "A-1", "12"), Curve("c2", Hostile, "13")});
    Run(CurveImporter);
    Exec("create exception tg_curve_kept 'Удаление запрещено'");
    Exec("create trigger tg_keep_c1 for apr_ekasui_curve before delete as begin if (old.curve_id = 'c1') then "
         "exception tg_curve_kept; end");
    const VGorsRow deleted{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    const VGorsRow changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    // The trigger keeps c1, so its deletion fails and the curve stays at 12; c2, on another way,
    // is replaced and moves from 13 to 40.
    Write("CURVES", {Curve("c1", "A-1", "12", deleted), Curve("c2", Hostile, "40", changed)}, "2024-02-02T00:00:00");
    Run(CurveImporter);
    // The trigger goes first, since the server does not drop an exception that a trigger still
    // uses.
    Exec("drop trigger tg_keep_c1");
    Exec("drop exception tg_curve_kept");
    EXPECT_EQ(Rows("select km, m from srv_report where type_bug = 'W'"), Lines{"12|100"});
    EXPECT_EQ(Rows("select adm_ekasui_code_id, curve_id, start_km from apr_ekasui_curve where curve_id <> 'stored' "
                   "order by 1"),
              (Lines{"1|c1|12", "2|c2|40"}));
}

// The stored curves of an identifier make way only if the database takes at least one new curve; a
// readable row is not enough. c1 is the single row of A-1 and is refused, so "stored" stays there.
// D-4 loses c4 but gets c5, which replaces its stored curve.
TEST_F(EkasuiCurveImport, AFullImportWhoseCurvesOfAWayTheDatabaseRefusesKeepsTheWaysStoredCurves)
{
    Exec("alter table apr_ekasui_curve add constraint tg_no_radius_13 check (radius <> 13)");
    // Way 1's one curve is refused; identifier 4's first curve is refused, its second taken.
    Write("CURVES", {Curve("c1", "A-1", "12", {{"R", "13"}}), Curve("c4", "D-4", "14", {{"R", "13"}}),
                     Curve("c5", "D-4", "15")});
    Lines first;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Exec("delete from srv_report");
        Run(CurveImporter);
        EXPECT_EQ(Rows("select adm_ekasui_code_id, curve_id, start_km from apr_ekasui_curve order by "
                       "adm_ekasui_code_id, curve_id"),
                  (Lines{"1|stored|1", "2|stored|1", "3|stored|1", "4|c5|15"}));
        const Lines audit = Audit();
        EXPECT_EQ(Rows("select km from srv_report where type_bug = 'E' order by id"), (Lines{"12", "14"}));
        EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|Импортировано кривых ЕКАСУИ: 1 из 3");
        if (run == 0)
            first = audit;
        else
            EXPECT_EQ(audit, first) << "a second run tells the same";
    }
}
