/*
 * Checks the import of station boundaries from two package files: STR, which holds the switches,
 * and STANKM, which holds the station axes. The switches of a station on one way give the span
 * between the lowest and the highest coordinate, and the axis row supplies the axis, the source id
 * and the rowstamp. The tests write both files, run the importer and compare the stored rows and
 * the audit as lines of text. Database and context persist between the runs of one test, so a
 * later run starts from what an earlier one stored.
 */
#include "brenk/ekasui/EkasuiStationBoundaryImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using Lines = std::vector<std::string>;

// Pasted into SQL text unescaped, this code would close its literal at the apostrophe and turn its
// tail into a comment. As a direction code it passes through the importer's lookups, which must
// find it unchanged.
const std::string Station = "Ст'Б; --";

// A switch of the station on the direction and way.
VGorsRow Switch(const std::string& station, const std::string& direction, const std::string& way, const std::string& km,
                const std::string& m, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {"ST_KOD", station}, {"KM", km},
                 {"M", m},        {"ROWSTAMP", "7"}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// The axis of the station on the direction.
VGorsRow Axis(const std::string& code, const std::string& direction, const std::string& km, const std::string& m,
              const std::string& id, const VGorsRow& extra = {})
{
    // PUT_NOM is fixed at 1, yet such a row also yields a boundary on way 2 when the station has
    // switches there: the switches choose the ways. The rowstamp follows from the id, so 501 gives
    // 900501 and an audit row can be matched to its source row.
    VGorsRow row{{"SITEID", "1"}, {"CODE", code}, {"UP_NOM", direction}, {"PUT_NOM", "1"},
                 {"KM", km},      {"M", m},       {"STANKMID", id},      {"ROWSTAMP", "900" + id}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// Each line reads station, direction, way, start, end, axis, rowstamp, source id and object type.
// The cast shows metres as whole numbers. Expected lists must follow the order by direction, way
// and start, which does not keep a station's rows together.
const std::string Stored = "select st.code, d.code, w.code, s.start_km, cast(s.start_m as integer), s.end_km, "
                           "cast(s.end_m as integer), s.axis_km, cast(s.axis_m as integer), s.rowstamp, s.bpd_id, "
                           "s.enu_point_object_type_id from tpl_station_section s join adm_station st on st.id = "
                           "s.adm_station_id join tpl_station_section_period p on p.id = "
                           "s.tpl_station_section_period_id join adm_way w on w.id = p.adm_way_id join adm_direction "
                           "d on d.id = w.adm_direction_id order by d.code, w.code, s.start_km, s.start_m";
} // namespace

// Two boundaries of station 43, at kilometres 30 to 31 on ways 1 and 3, serve as markers: whether
// they survive shows which periods an import emptied, and a count of 2 means that nothing was
// stored or removed. Way 2 starts with no period, so the import has to create one there.
class EkasuiStationBoundaryImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("delete from adm_station");
        AddWay(1, "11000", 0, 1, "1");
        AddWay(1, "11000", 0, 2, "2");
        AddWay(2, Station, 1, 3, "1");
        Exec("insert into adm_nod (id, adm_road_id, code, name) values (1, (select id from adm_road where code = "
             "'1'), '1', 'По умолчанию')");
        for (const std::string code : {"42", "43"})
            Exec("insert into adm_station (code, name, adm_road_id, adm_nod_id, enu_station_type_id) values ('" + code +
                 "', 'Станция " + code + "', (select id from adm_road where code = '1'), 1, 1)");
        // A boundary of station 43 in the current period of each of ways 1 and 3.
        for (const int way : {1, 3})
        {
            Exec("insert into tpl_station_section_period (adm_way_id, start_date) values (" + std::to_string(way) +
                 ", '2000-01-01')");
            Exec("insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, "
                 "start_m, end_km, end_m, axis_km, axis_m, bpd_id) values ((select id from "
                 "tpl_station_section_period where adm_way_id = " +
                 std::to_string(way) + "), (select id from adm_station where code = '43'), 30, 0, 31, 0, 30, 500, 1)");
        }
        // The name with which a missing station 77 is created. Station 99 has no entry, which is
        // what makes its creation fail in the first test.
        context.directionNames[L"77"] = L"Станция «Ю'; --»";
    }
};

// Six station rows give three boundaries: station 42 gets one on each of its two ways, station 77
// gets one, and the other four rows yield none.
TEST_F(EkasuiStationBoundaryImport, AFullImportStoresEachStationsSpanOnTheWaysOfItsDirection)
{
    // On way 1 station 42 has switches at 5 km 900 m, 6 km 100 m and 5 km 950 m, so the span is
    // 5/900 to 6/100 and the last switch changes nothing. On way 2 the span is expected as 7/13 to
    // 7/300, with 12,5 rounded; the deleted switch would have moved its end to 9/0.
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100"),
                  Switch("42", "11000", "1", "5", "950"),
                  // A comma metre; a switch deleted in EKASUI does not widen the span.
                  Switch("42", "11000", "2", "7", "12,5"), Switch("42", "11000", "2", "7", "300"),
                  Switch("42", "11000", "2", "9", "0", {{"ISDELETE", "1"}}),
                  // Another direction than the station row's.
                  Switch("42", Station, "1", "1", "0"), Switch("42", Station, "1", "2", "0"),
                  // A single switch: the boundary reaches its mirror about the axis.
                  Switch("77", "11000", "1", "10", "400"), Switch("4x", "11000", "1", "1", "0"),
                  Switch("42", "11000", "1", "x", "0"), Switch("42", "11000", "1", "1", "inf")});
    // Station 77 has one switch at 10 km 400 m, 100 m before its axis at 10 km 500 m, so the other
    // end is taken 100 m past the axis, at 10 km 600 m.
    Write("STANKM", {Axis("42", "11000", "6", "0", "501"),
                     // The code is the number: "077" is the station 77, created from the package's name.
                     Axis("077", "11000", "10", "500", "502"), Axis("43", "11000", "1", "0", "503"),
                     Axis("99", "11000", "1", "0", "504"), Axis("4x", "11000", "1", "0", "505"),
                     // A later row of the created station finds it; its direction has no switches of it.
                     Axis("77", Station, "10", "500", "506")});
    Run(StationBoundaryImporter);
    const Lines first = Rows(Stored);
    // Way 1's period was replaced whole; way 3's, which no boundary reaches, keeps its row.
    EXPECT_EQ(first,
              (Lines{"42|11000|1|5|900|6|100|6|0|900501|501|100", "77|11000|1|10|400|10|600|10|500|900502|502|100",
                     "42|11000|2|7|13|7|300|6|0|900501|501|100", "43|" + Station + "|1|30|0|31|0|30|500|NULL|1|NULL"}));
    // Switch errors come first, because the spans must be complete before a station row can use
    // them. A bad kilometre or metre leaves both coordinate columns NULL, while a bad station code
    // keeps 1 km 0 m. The second row of station 77 is not reported, since that station has
    // switches on 11000; station 43 has none at all.
    EXPECT_EQ(
        Audit(),
        (Lines{"I|-1|NULL|NULL|NULL|Границы станций: полный импорт", "E|-7|1|0|7|У стрелки ошибочный код станции: 4x",
               "E|-7|NULL|NULL|7|У стрелки ошибочный километр: x", "E|-7|NULL|NULL|7|У стрелки ошибочный метр: inf",
               "E|-14|1|0|900503|Не удалось определить границы станции с кодом 43 (нет стрелок в БД ЕКАСУИ)",
               "E|-12|1|0|900504|Не удается создать станцию с кодом 99 на направлении 11000. Нет названия в "
               "БПД ЕКАСУИ.",
               "E|-7|1|0|900505|Ошибочный код станции: 4x",
               "W|-15|10|500|900502|Границы станции с кодом 77 на пути 1 направления 11000 вычислены по "
               "стрелке и оси!",
               "I|-1|NULL|NULL|NULL|Импортировано границ станций: 3 из 3"}));
    // Progress counts the station rows, rejected ones included, and not the switches.
    EXPECT_EQ(progress->Look().done, 6u);
    EXPECT_EQ(Rows("select code, name, enu_station_type_id, adm_nod_id from adm_station where code = '77'"),
              Lines{"77|Станция «Ю'; --»|1|1"});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows(Stored), first) << "the same full package again leaves the same rows";
    EXPECT_EQ(Rows("select count(*) from adm_station"), Lines{"3"});
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'stankm'"), Lines{"2024-01-15T00:00:00"});
}

TEST_F(EkasuiStationBoundaryImport, AStationRowWithoutItsRowstampIsWarnedAboutAndStoredWithNone)
{
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
    VGorsRow axis = Axis("42", "11000", "6", "0", "501");
    std::erase_if(axis, [](const auto& attribute) { return attribute.first == "ROWSTAMP"; });
    // Written directly, so that the row reaches the importer with no ROWSTAMP at all. Switches
    // passed to Write without one in the switch import tests come back with a number, such as 1002
    // for the second row.
    WriteEkasuiRows(folder / "STANKM.xml", "STANKM", {axis});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows(Stored), (Lines{"42|11000|1|5|900|6|100|6|0|NULL|501|100",
                                   "43|" + Station + "|1|30|0|31|0|30|500|NULL|1|NULL"}));
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Границы станций: полный импорт",
                              "W|-7|6|0|NULL|STANKM: ROWSTAMP не является целым числом: NULL",
                              "I|-1|NULL|NULL|NULL|Импортировано границ станций: 1 из 1"}));
}

TEST_F(EkasuiStationBoundaryImport, AnUpdatePackagePutsEachBoundaryInPlaceOfTheStoredOne)
{
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
    Write("STANKM", {Axis("42", "11000", "6", "0", "501")});
    Run(StationBoundaryImporter);
    // The new span of id 501, 5/800 to 6/200, is wider than the stored 5/900 to 6/100 at both
    // ends, so keeping either old end fails the comparison.
    Write("STR",
          {Switch("42", "11000", "1", "5", "800", {{"ISDELETE", "0"}}),
           Switch("42", "11000", "1", "6", "200", {{"ISDELETE", "0"}}),
           Switch("42", Station, "1", "1", "0", {{"ISDELETE", "0"}}),
           Switch("42", Station, "1", "2", "0", {{"ISDELETE", "0"}})},
          "2024-02-01T00:00:00");
    // The station's row on the direction with an apostrophe, a semicolon and a comment mark in its code.
    Write("STANKM",
          {Axis("42", "11000", "6", "10", "501", {{"ISDELETE", "0"}}), Axis("42", Station, "1", "500", "507")},
          "2024-02-01T00:00:00");
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Run(StationBoundaryImporter);
        // Station 43 still stands on way 3 beside the new boundary of station 42. A full import
        // would have emptied that period, so this row shows that an update replaces single
        // boundaries and not whole periods.
        EXPECT_EQ(Rows(Stored), (Lines{"42|11000|1|5|800|6|200|6|10|900501|501|100",
                                       "42|" + Station + "|1|1|0|2|0|1|500|900507|507|100",
                                       "43|" + Station + "|1|30|0|31|0|30|500|NULL|1|NULL"}));
        EXPECT_EQ(Rows("select description from srv_report where type_bug <> 'I'"), Lines{});
    }
}

TEST_F(EkasuiStationBoundaryImport, AnImportLeavesAnotherRoadsBoundariesOfTheSameWay)
{
    // Road 2's station holds a boundary of the same source id on way 1.
    Exec("insert into adm_road (id, code, name) values (2, '2', 'Вторая')");
    // Station 900 belongs to road 2, but its boundary lies in the same period of way 1 and shares
    // id 501 with the package. Neither period nor id is therefore enough to pick the rows to
    // remove; the station's road counts as well.
    Exec("insert into adm_station (id, code, name, adm_road_id, enu_station_type_id) values (900, '88', 'Чужая', 2, "
         "1)");
    Exec("insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, "
         "end_m, axis_km, axis_m, bpd_id) values ((select id from tpl_station_section_period where adm_way_id = 1), "
         "900, 50, 0, 51, 0, 50, 500, 501)");
    const std::string foreign = "select bpd_id, start_km from tpl_station_section where adm_station_id = 900";
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
    Write("STANKM", {Axis("42", "11000", "6", "0", "501")});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows(foreign), Lines{"501|50"});
    // The first run was a full import, which clears by period. This update replaces by boundary,
    // so both ways of removing rows are tried against the foreign one.
    Write("STR",
          {Switch("42", "11000", "1", "5", "800", {{"ISDELETE", "0"}}),
           Switch("42", "11000", "1", "6", "200", {{"ISDELETE", "0"}})},
          "2024-02-01T00:00:00");
    Write("STANKM", {Axis("42", "11000", "6", "10", "501", {{"ISDELETE", "0"}})}, "2024-02-01T00:00:00");
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows(foreign), Lines{"501|50"});
    EXPECT_EQ(Rows("select start_km, cast(start_m as integer) from tpl_station_section where bpd_id = 501 and "
                   "adm_station_id <> 900"),
              Lines{"5|800"});
}

TEST_F(EkasuiStationBoundaryImport, AFullImportEmptiesAPeriodOnlyForAValidBoundaryOfIt)
{
    // No boundary of this package is valid, so both fixture rows must survive. If way 1's period
    // were emptied before validation, station 43's row would be lost.
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100"),
                  Switch("42", "11000", "2", "7", "0"), Switch("42", "11000", "2", "8", "0"),
                  // A single switch on the axis has no mirror.
                  Switch("43", "11000", "1", "20", "0")});
    // An axis metre must be whole, although a switch may stand at 12,5. Station 43's one switch
    // lies exactly on its axis at 20 km 0 m, so the mirror would be the same point and leave no
    // span.
    Write("STANKM", {// The axis is refused on both ways, a bad id on both: way 1 keeps station 43's boundary.
                     Axis("42", "11000", "6", "0,5", "501"), Axis("42", "11000", "6", "0", "x"),
                     Axis("43", "11000", "20", "0", "503")});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows(Stored),
              (Lines{"43|11000|1|30|0|31|0|30|500|NULL|1|NULL", "43|" + Station + "|1|30|0|31|0|30|500|NULL|1|NULL"}));
    // Each refusal of station 42's rows appears twice, once for each way on which it has switches.
    // The bad id x is reported through the rowstamp 900x built from it. Refused boundaries do not
    // enter the total, hence 0 of 0.
    EXPECT_EQ(
        Audit(),
        (Lines{"I|-1|NULL|NULL|NULL|Границы станций: полный импорт",
               "E|-7|NULL|NULL|900501|Ошибочный метр оси станции: 0,5. Код станции: 42",
               "E|-7|NULL|NULL|900501|Ошибочный метр оси станции: 0,5. Код станции: 42",
               "E|-4|6|0|NULL|Ошибочный ID у записи с ROWSTAMP = 900x",
               "E|-4|6|0|NULL|Ошибочный ID у записи с ROWSTAMP = 900x",
               "E|-15|20|0|900503|Не удалось определить границы станции с кодом 43 на пути 1 направления 11000 "
               "(в БД ЕКАСУИ только одна стрелка)",
               "D|-15|20|0|900503|MirroredCoord: -2147483648 км -2147483648 м | Coord: 20 км 0 м | Axis: 20 км 0 м",
               "I|-1|NULL|NULL|NULL|Импортировано границ станций: 0 из 0"}));
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'stankm'"), Lines{"2024-01-15T00:00:00"});
}

TEST_F(EkasuiStationBoundaryImport, APackageWithoutAWholeSwitchFileChangesNothing)
{
    const std::filesystem::path switches = folder / "STR.xml";
    struct Case
    {
        const char* name;
        std::function<void()> write;
        // The audit rows; the last one up to the parser's own words.
        Lines audit;
    };
    // A missing file stops the import before its opening audit row, while the other two failures
    // come after that row. The number of expected rows thus tells the cases apart, and the summary
    // check below relies on it.
    const Case cases[] = {
        {"missing", [] {}, {"E|-2|NULL|NULL|NULL|Файлы STANKM.xml и/или STR.xml не существуют."}},
        {"another root",
         [&]
         {
             Write("STRX", {Switch("42", "11000", "1", "5", "900")});
             std::filesystem::rename(folder / "STRX.xml", switches);
         },
         {"I|-1|NULL|NULL|NULL|Границы станций: полный импорт", "E|-3|NULL|NULL|NULL|Файл STR.xml не загружен."}},
        // Spans of the switches before the break would be short of the later ones.
        {"broken off",
         [&]
         {
             Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
             std::filesystem::resize_file(switches, std::filesystem::file_size(switches) - 30);
         },
         {"I|-1|NULL|NULL|NULL|Границы станций: полный импорт", "E|-3|NULL|NULL|NULL|Файл STR.xml не загружен. "}},
    };
    Write("STANKM", {Axis("42", "11000", "6", "0", "501")});
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        Exec("delete from srv_report");
        std::filesystem::remove(switches);
        item.write();
        const std::wstring summary = context.Summary();
        Run(StationBoundaryImporter);
        // A switch file that does not load is named in the summary too.
        EXPECT_EQ(context.Summary(), summary + (item.audit.size() > 1 ? L" • Файл STR.xml не загружен.\n" : L""));
        const Lines audit = Audit();
        // The sizes must agree before the next checks: std::equal reads one audit row for each
        // expected one it compares, and back() needs a row to exist.
        ASSERT_EQ(audit.size(), item.audit.size());
        EXPECT_TRUE(std::equal(item.audit.begin(), item.audit.end() - 1, audit.begin()));
        EXPECT_EQ(audit.back().rfind(item.audit.back(), 0), 0u) << audit.back();
        EXPECT_EQ(Rows("select count(*) from tpl_station_section"), Lines{"2"});
    }
}

// The stations the import creates belong to the road's one default НОД; a road with two has none to give them.
TEST_F(EkasuiStationBoundaryImport, ARoadWithTwoDefaultNodsIsReportedAndChangesNothing)
{
    // Differs from the first НОД in id and code alone. Station 42 already exists and needs no НОД,
    // yet the import stops for the whole package.
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (2, (select id from adm_road where code = '1'), "
         "'2', 'По умолчанию')");
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
    Write("STANKM", {Axis("42", "11000", "6", "0", "501")});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Границы станций: полный импорт",
                              "E|-9|NULL|NULL|NULL|НОД отсутствует в БД ВЕЛТА"}));
    EXPECT_EQ(Rows("select count(*) from tpl_station_section"), Lines{"2"});
}

TEST_F(EkasuiStationBoundaryImport, AWayWithTwoCurrentPeriodsIsReportedOnceAndKeepsItsRows)
{
    for (const char* start : {"2000-01-01", "2010-01-01"})
        Exec(std::string("insert into tpl_station_section_period (adm_way_id, start_date) values (2, '") + start +
             "')");
    Write("STR", {Switch("42", "11000", "2", "5", "0"), Switch("42", "11000", "2", "5", "500"),
                  Switch("43", "11000", "2", "7", "0"), Switch("43", "11000", "2", "7", "500")});
    Write("STANKM", {Axis("42", "11000", "5", "200", "501"), Axis("43", "11000", "7", "200", "503")});
    Run(StationBoundaryImporter);
    // Both stations have a valid span on way 2, but the ambiguous period is reported once, at axis
    // kilometre 5 of the first; kilometre 7 gets no row.
    EXPECT_EQ(Rows("select code_bug, km, description from srv_report where type_bug = 'E'"),
              Lines{"-6|5|Не удалось определить период границ станций пути 2 направления 11000"});
    EXPECT_EQ(Rows("select count(*) from tpl_station_section_period where adm_way_id = 2"), Lines{"2"});
    EXPECT_EQ(Rows("select count(*) from tpl_station_section"), Lines{"2"});
}

TEST_F(EkasuiStationBoundaryImport, TheDirectionFilterTakesTheSwitchesOfItsKindOrTheChosenWay)
{
    struct Case
    {
        VEkasuiFilter filter;
        std::wstring direction;
        std::wstring way;
        Lines stored;
        Lines errors;
    };
    const Lines none;
    const Case cases[] = {
        {VEkasuiFilter::MainOnly, {}, {}, {"11000|1|5|900", "11000|2|7|0"}, none},
        // The station's switches are all filtered out.
        {VEkasuiFilter::StationOnly,
         {},
         {},
         {},
         {"-14|Не удалось определить границы станции с кодом 42 (нет стрелок в БД ЕКАСУИ)"}},
        {VEkasuiFilter::OneWay, L"11000", L"2", {"11000|2|7|0"}, none},
    };
    Write("STR", {Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100"),
                  Switch("42", "11000", "2", "7", "0"), Switch("42", "11000", "2", "8", "0")});
    Write("STANKM", {Axis("42", "11000", "6", "0", "501")});
    for (const Case& item : cases)
    {
        SCOPED_TRACE(static_cast<int>(item.filter));
        // Removes the fixture's boundaries and those of the previous filter, so the stored list
        // shows just what the current filter let through.
        Exec("delete from tpl_station_section");
        Exec("delete from srv_report");
        context.filter = item.filter;
        context.filterDirection = item.direction;
        context.filterWay = item.way;
        Run(StationBoundaryImporter);
        EXPECT_EQ(Rows("select d.code, w.code, s.start_km, cast(s.start_m as integer) from tpl_station_section s "
                       "join tpl_station_section_period p on p.id = s.tpl_station_section_period_id join adm_way w "
                       "on w.id = p.adm_way_id join adm_direction d on d.id = w.adm_direction_id order by w.code"),
                  item.stored);
        EXPECT_EQ(Rows("select code_bug, description from srv_report where type_bug = 'E'"), item.errors);
    }
}

TEST_F(EkasuiStationBoundaryImport, AStationThatCannotBeCreatedIsReportedAndTheRowsGoOn)
{
    // Unlike station 99 in the first test, this one has a name, but at 300 characters the database
    // refuses it.
    context.directionNames[L"78"] = std::wstring(300, L'Я');
    Write("STR", {Switch("78", "11000", "1", "1", "0"), Switch("78", "11000", "1", "2", "0"),
                  Switch("42", "11000", "1", "5", "900"), Switch("42", "11000", "1", "6", "100")});
    Write("STANKM", {Axis("78", "11000", "1", "500", "508"), Axis("42", "11000", "6", "0", "501")});
    Run(StationBoundaryImporter);
    EXPECT_EQ(Rows("select code_bug, km, m, rowstamp from srv_report where type_bug = 'E' order by id"),
              (Lines{"-32766|1|500|900508", "-13|1|500|900508"}));
    EXPECT_EQ(Rows("select count(*) from adm_station where code = '78'"), Lines{"0"});
    // Station 42 follows the failed row and is still stored. Way 1's period is still replaced
    // whole, so the fixture's boundary with id 1 is gone.
    EXPECT_EQ(Rows("select s.bpd_id from tpl_station_section s join tpl_station_section_period p on p.id = "
                   "s.tpl_station_section_period_id where p.adm_way_id = 1"),
              Lines{"501"});
}

TEST_F(EkasuiStationBoundaryImport, ABoundaryThatTheDatabaseRefusesLeavesTheStoredBoundariesItWasToReplace)
{
    // For kilometre 7 the switches stand at 6/900 and 7/100 around an axis at 7/0. The boundary on
    // the other direction is the same in each package and must go on being imported beside the
    // refused one.
    const auto package = [this](const std::string& km, const VGorsRow& extra, const std::string& version)
    {
        const std::string before = std::to_string(std::stoi(km) - 1);
        Write("STR",
              {Switch("42", "11000", "1", before, "900", extra), Switch("42", "11000", "1", km, "100", extra),
               Switch("42", Station, "1", "1", "0", extra), Switch("42", Station, "1", "2", "0", extra)},
              version);
        Write("STANKM", {Axis("42", "11000", km, "0", "501", extra), Axis("42", Station, "1", "500", "507", extra)},
              version);
    };
    package("7", {}, "2024-01-15T00:00:00");
    Run(StationBoundaryImporter);
    // The axes stored here are at kilometres 7 and 1, so the check added below accepts the
    // existing rows and refuses just the new boundary at kilometre 6.
    const Lines stored{"42|11000|1|6|900|7|100|7|0|900501|501|100",
                       "42|" + Station + "|1|1|0|2|0|1|500|900507|507|100"};
    ASSERT_EQ(Rows(Stored), stored);

    // Way 1's boundary at kilometre 6 is refused by the table's check: way 1 keeps its stored boundary, in a full
    // import run twice and in an update.
    Exec("alter table tpl_station_section add constraint tg_no_axis_6 check (axis_km <> 6)");
    const VGorsRow changed{{"ISDELETE", "0"}};
    // The first element names its type and so fixes the list as pairs of a VGorsRow and a const
    // char*; the bare braces after it are converted to that.
    for (const auto& [extra, version] :
         {std::pair{VGorsRow{}, "2024-02-01T00:00:00"}, {VGorsRow{}, "2024-02-01T00:00:00"},
          {changed, "2024-03-01T00:00:00"}})
    {
        SCOPED_TRACE(version + std::string(extra.empty() ? " full" : " update"));
        package("6", extra, version);
        Exec("delete from srv_report");
        Run(StationBoundaryImporter);
        // If the old row were removed for good before the insert is refused, way 1 would be empty
        // here.
        EXPECT_EQ(Rows(Stored), stored);
        EXPECT_EQ(Rows("select km from srv_report where type_bug = 'E'"), Lines{"6"}) << "the refusal, at the axis";
        EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано границ станций: 1 из 2");
    }
}
