/*
 * Checks how PLAN packages become break points in apr_crv_points, and which audit rows they leave
 * in srv_report. A point finds its way by direction and way number and keeps its source id in
 * bpd_id, while points entered by hand have none. That difference carries the tests: a full import
 * replaces whatever points a way has, an update touches just the points whose source id it names.
 */
#include "brenk/ekasui/EkasuiCurvePointImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"

namespace
{
using Lines = std::vector<std::string>;

const std::string Apostrophe = "О'Кей; --";
const std::string MainWay = "Главный №2";

// A break point; extra attributes after its position.
VGorsRow Point(const std::string& id, const std::string& direction, const std::string& way, const std::string& km,
               const std::string& m, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {"PLANID", id}, {"KM", km}, {"M", m}};
    // Extras are appended and replace nothing, so they must not name one of the six attributes
    // above, which would then stand in the row twice.
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

const std::string Stored = "select adm_way_id, bpd_id, km, cast(m as integer), cast(izn as integer), "
                           "cast(riht as integer), cast(shab as integer), ptype, cast(urov as numeric(9, 2)), "
                           "rowstamp from apr_crv_points order by adm_way_id, bpd_id, id";
} // namespace

class EkasuiCurvePointImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Apostrophe, 0, 2, MainWay);
        AddWay(1, "11000", 0, 3, "3");
    }

    // A break point entered in the database editor.
    void Enter(int way, int km)
    {
        // bpd_id is left out and stays NULL, which is how the expected lines tell an entered point
        // from an imported one.
        Exec("insert into apr_crv_points (adm_way_id, ptype, km, m, riht) values (" + std::to_string(way) + ", 0, " +
             std::to_string(km) + ", 0, 500)");
    }
};

// Points 1 to 3 are stored, 4 and 5 refused for their type and kilometre. UROV reads with a comma
// or a point, 12.50 either way, but 1,2,3 becomes NULL, as do RIHT 350.5 and the empty SHAB,
// without an audit row. Type 7 is stored as it comes. Point 3 names no ROWSTAMP; its 1003 is the
// stamp of the third row written.
TEST_F(EkasuiCurvePointImport, StoresEveryPointTypeAndLeavesUnreadableOptionalValuesNull)
{
    Write("PLAN",
          {Point("1", "11000", "1", "10", "100",
                 {{"IZN", "3"}, {"RIHT", "350"}, {"SHAB", "1530"}, {"TYPE", "0"}, {"UROV", "12,5"}, {"ROWSTAMP", "5"}}),
           Point("2", Apostrophe, MainWay, "11", "0", {{"TYPE", "1"}, {"UROV", "12.5"}, {"ROWSTAMP", "x"}}),
           Point("3", "11000", "1", "12", "0", {{"RIHT", "350.5"}, {"SHAB", ""}, {"TYPE", "7"}, {"UROV", "1,2,3"}}),
           // A point type that does not read is told in the program log alone.
           Point("4", "11000", "1", "13", "0", {{"TYPE", "x"}}),
           Point("5", "11000", "1", "x", "0", {{"TYPE", "0"}, {"ROWSTAMP", "55"}})});
    Run(CurvePointImporter);
    EXPECT_EQ(Rows(Stored), (Lines{"1|1|10|100|3|350|1530|0|12.50|5", "1|3|12|0|NULL|NULL|NULL|7|NULL|1003",
                                   "2|2|11|0|NULL|NULL|NULL|1|12.50|NULL"}));
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Точки излома кривых: полный импорт",
                              "W|-7|11|0|NULL|PLAN: ROWSTAMP не является целым числом: x",
                              "E|-7|NULL|NULL|55|Ошибочный километр: x Направление-путь: 11000 - 1",
                              "I|-1|NULL|NULL|NULL|Импортировано точек излома кривых: 3 из 5"}));
}

TEST_F(EkasuiCurvePointImport, AFullImportReplacesThePointsOfItsWaysOnlyOnceAValidRowOfTheWayIsRead)
{
    // Way 1: points entered in the editor; way 2: a point whose only row in the file is rejected; way 3: not in the
    // file.
    Enter(1, 1);
    Enter(2, 2);
    Enter(3, 3);
    Write("PLAN", {Point("1", "11000", "1", "10", "0", {{"TYPE", "0"}}),
                   Point("2", Apostrophe, MainWay, "x", "0", {{"TYPE", "0"}}),
                   Point("3", "11000", "1", "11", "0", {{"TYPE", "1"}}),
                   // A way that cannot be had is reported at its first row only.
                   Point("4", "11000", "9", "1", "0", {{"TYPE", "0"}}),
                   Point("5", "11000", "9", "2", "0", {{"TYPE", "0"}})});
    const std::string query = "select adm_way_id, km, bpd_id from apr_crv_points order by adm_way_id, km";
    Run(CurvePointImporter);
    const Lines first = Rows(query);
    EXPECT_EQ(first, (Lines{"1|10|1", "1|11|3", "2|2|NULL", "3|3|NULL"}));
    Run(CurvePointImporter);
    EXPECT_EQ(Rows(query), first) << "the same full file again duplicates nothing";
    // The audit is not cleared between the two runs, so two lines are expected, one for each: both
    // name kilometre 1, and the row at kilometre 2 adds none.
    EXPECT_EQ(Rows("select code_bug, km, m, adm_way_id, description from srv_report where code_bug = -17"),
              (Lines{"-17|1|0|NULL|Не удалось определить ID пути 9 направления 11000",
                     "-17|1|0|NULL|Не удалось определить ID пути 9 направления 11000"}))
        << "one report per run";
}

TEST_F(EkasuiCurvePointImport, AnUpdatePackageDeletesByIdNeverByWay)
{
    Write("PLAN", {Point("1", "11000", "1", "10", "0", {{"TYPE", "0"}}),
                   Point("2", "11000", "1", "11", "0", {{"TYPE", "0"}})});
    Run(CurvePointImporter);
    // Entered after the full import, which would have removed it. The update that follows has rows
    // for the same way, and the point must outlast them.
    Enter(1, 1);
    Write("PLAN",
          {Point("2", "11000", "1", "11", "0", {{"TYPE", "0"}, {"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00"}}),
           Point("1", "11000", "1", "10", "50", {{"TYPE", "1"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00"}}),
           Point("3", Apostrophe, MainWay, "5", "0", {{"TYPE", "0"}, {"HRONODATE", "2024-02-01T00:00"}})},
          "2024-02-02T00:00:00");
    Run(CurvePointImporter);
    // Point 2 is deleted, point 1 moves to metre 50 with type 1, and point 3, without an ISDELETE,
    // is taken as a new row. The deletion does not count, hence 2 of 3.
    EXPECT_EQ(Rows("select adm_way_id, km, cast(m as integer), ptype, bpd_id from apr_crv_points "
                   "order by adm_way_id, km"),
              (Lines{"1|1|0|0|NULL", "1|10|50|1|1", "2|5|0|0|3"}));
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id").back(),
              "Импортировано точек излома кривых: 2 из 3");
}
