/*
 * Checks the importers of subgrade deformations, way codes, GNSS points and structures from source
 * rows to stored rows and audit. The helpers build rows as name and value texts, a test hands them
 * over with Write, and Run then lets one importer read them into the database. The results are
 * read back with SQL as lines joined by "|", from the target tables and from the audit table
 * srv_report. The database lasts through a test, so a second Run meets the rows and audit of the
 * first, and the order of Write, Run and the checks matters. Packages written with a later date,
 * whose rows carry ISDELETE and HRONODATE, act as updates; the others act as full imports.
 */
#include "brenk/ekasui/EkasuiWayObjectImporters.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/gors/EkasuiWayIdsCsv.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

namespace
{
using Lines = std::vector<std::string>;

// The apostrophe would end an SQL literal early if the direction were spliced into a statement
// unescaped, and the letters beyond ASCII show a wrong conversion of the text on its way to the
// database and back.
const std::string Cyrillic = "О'Кей";
const std::string Main = "Главный №2";
// A text attribute that breaks SQL built by splicing.
const std::string Hostile = "просадка'; delete from adm_way --";

// A row of the way, its source id and the attributes after them.
VGorsRow Row(const std::string& idName, const std::string& id, const std::string& direction, const std::string& way,
             const VGorsRow& rest)
{
    // All values are texts, so a test can give an id such as "12a" that is no number. The name of
    // the id attribute is a parameter because it differs by entity: DZPID, GNSSID or ISSOEXTID.
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {idName, id}};
    row.insert(row.end(), rest.begin(), rest.end());
    return row;
}

// The bounds stay texts for the same reason: "12a" or "x" must reach the importer unread. Nothing
// here checks that the begin lies before the end, and some tests rely on giving them reversed.
VGorsRow Bounds(const std::string& beginKm, const std::string& beginM, const std::string& endKm,
                const std::string& endM, const VGorsRow& rest = {})
{
    VGorsRow row{{"BEGIN_KM", beginKm}, {"BEGIN_M", beginM}, {"END_KM", endKm}, {"END_M", endM}};
    row.insert(row.end(), rest.begin(), rest.end());
    return row;
}

// The structure runs from metre 0 to metre 100 of one kilometre. Tests give different kilometres
// to structures that share a way, which keeps them apart in the tables and in the audit.
VGorsRow Structure(const std::string& id, const std::string& direction, const std::string& way,
                   std::optional<std::string> type, const std::string& beginKm, const VGorsRow& rest = {})
{
    VGorsRow extra = Bounds(beginKm, "0", beginKm, "100", rest);
    // No type means that the row has no TYPE attribute at all, which is another case than a TYPE
    // with an empty value.
    if (type)
        extra.insert(extra.begin(), {"TYPE", *type});
    return Row("ISSOEXTID", id, direction, way, extra);
}

// A way code row: the way named by NOM alone.
VGorsRow WayCode(const std::string& id, const std::string& direction, const std::string& way,
                 std::optional<std::string> code, const VGorsRow& rest = {})
{
    // SITEID has to stay the first pair: the test of two roads changes the road of a finished row
    // through row.front().
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"NOM", way}, {"WAYID", id}};
    // A missing ASSETNUM and an empty one are different inputs, and the audit tells them apart:
    // the first is reported as NULL, the second as an empty text.
    if (code)
        row.emplace_back("ASSETNUM", *code);
    row.insert(row.end(), rest.begin(), rest.end());
    return row;
}

// The rows of a table under its periods: the head's columns, direction, way, then the columns.
std::string UnderPeriods(const std::string& table, const std::string& columns, const std::string& head = {})
{
    // Works only for tables that follow one naming scheme: apr_gnss is joined to apr_gnss_period
    // through apr_gnss_period_id. The joins are inner, so a row whose period has no way would be
    // missing from the result instead of showing NULL. A non-empty head must end with a comma,
    // since the direction code follows it directly.
    return "select " + head + "d.code, w.code, " + columns + " from " + table + " t join " + table + "_period p on p.id = t." +
           table + "_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = "
           "w.adm_direction_id";
}

// The structures of the three tables, a letter for the table first.
std::string Structures()
{
    // The three selects are joined by union all, so they must give the same number of columns with
    // matching types. That is why the tunnels, which are read without a kind, pass a NULL cast to
    // integer. The sort goes by position: column 1 is the letter, 2 and 3 are direction and way,
    // and 4 is the source id.
    const auto table = [](const std::string& letter, const std::string& name, const std::string& kind)
    {
        return UnderPeriods(name,
                            "t.bpd_id, t.start_km, cast(t.end_m as integer), t.name, " + kind +
                                ", t.enu_point_object_type_id, t.rowstamp",
                            "'" + letter + "', ");
    };
    return table("b", "bld_bridge_section", "t.enu_bridge_type_id") + " union all " +
           table("t", "bld_tunnel_section", "cast(null as integer)") + " union all " +
           table("c", "apr_crossings", "t.enu_side_id") + " order by 4, 1";
}

// The inner join with adm_road leaves out codes that belong to no road, so tests that store such
// codes look for them with a query of their own. Sorting by t.id after the source id keeps the
// order fixed when two codes share one source id.
const std::string WayCodes = "select d.code, w.code, r.code, t.ekasui_id, t.bpd_id from adm_ekasui_code t join adm_way "
                             "w on w.id = t.adm_way_id join adm_direction d on d.id = w.adm_direction_id join adm_road "
                             "r on r.id = t.adm_road_id order by t.bpd_id, t.id";
} // namespace

class EkasuiWayObjectImport : public EkasuiDbTest
{
protected:
    // Way 1 has plain ASCII names and way 2 the awkward ones, so a file naming both covers both
    // kinds of text. The ids are fixed because tests insert periods and codes for way 1 directly
    // by its number.
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Cyrillic, 0, 2, Main);
    }

    // The way-identifier CSV that gives way 11000 - 1 of road 1 the identifier, loaded as the editor loads it, and a
    // curve of the way code it made.
    void LoadWayIdsCsvWithACurve(const std::string& identifier)
    {
        // The file name itself has Cyrillic letters and a space, so the load also depends on the
        // path being passed on as wide text.
        const std::filesystem::path csv = folder / "пути ЕКАСУИ.csv";
        WritePassportCsv(csv, {{"Код дороги", "Идентификатор главного пути в ЕКАСУИ", "Код направления", "Номер пути"},
                               {"1", identifier, "11000", "1"}});
        // The load runs in its own transaction, which must be committed before the curve is added:
        // the insert selects from adm_ekasui_code and has to see the new code. It adds one curve
        // per code in the table, so the helper gives a single curve only if no code was stored
        // before.
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        ImportEkasuiWayIdsCsv(database, transaction, platform::ToWide(csv), nullptr);
        database->Commit(transaction);
        Exec("insert into apr_ekasui_curve (adm_ekasui_code_id, curve_id) select id, 'кривая' from adm_ekasui_code");
    }
};

TEST_F(EkasuiWayObjectImport, EachImporterStoresItsRowsAndTheSameFullFileAgainDuplicatesNothing)
{
    // One importer with its input and everything expected of it: the lines that the query gives,
    // and the caption and count that end up in the audit texts. The importer is held by reference,
    // so it must outlive the array of cases.
    struct Case
    {
        const VEkasuiImporter& importer;
        std::string file;
        std::string entity;
        std::vector<VGorsRow> rows;
        std::string query;
        Lines stored;
        std::string caption;
        std::string countLine;
    };
    // A row without ROWSTAMP is stored with 1000 plus its place in the file: the second DZP row
    // gets 1002 and the fifth 1005, the rejected fourth still counting. Fractions are scaled and
    // rounded in the query so that no floating point text is compared: metre "123,45" is read with
    // its comma and comes back as 12345. Of the ten structures, types 0, 1, 2, 4 and 6 become
    // bridges, 3 a tunnel and 5 a crossing, which gives 7 of 10.
    const Case cases[] = {
        {SubgradeImporter,
         "DZP",
         "dzp",
         {Row("DZPID", "11", "11000", "1", Bounds("10", "0", "10", "500", {{"NAME", Hostile}, {"ROWSTAMP", "900"}})),
          Row("DZPID", "12", Cyrillic, Main, Bounds("11", "100", "12", "0", {{"NAME", ""}})),
          Row("DZPID", "13", "11000", "1", Bounds("12", "0", "13", "0")),
          Row("DZPID", "12a", "11000", "1", Bounds("14", "0", "15", "0")),
          // Kilometres and metres are stored as given, the end before the start too.
          Row("DZPID", "14", "11000", "1", Bounds("20", "0", "19", "0"))},
         UnderPeriods("apr_deform_subgrade", "t.bpd_id, t.start_km, cast(t.start_m as integer), t.end_km, "
                                             "cast(t.end_m as integer), t.comment, t.rowstamp") +
             " order by t.bpd_id",
         {"11000|1|11|10|0|10|500|" + Hostile + "|900", Cyrillic + "|" + Main + "|12|11|100|12|0|NULL|1002",
          "11000|1|13|12|0|13|0|NULL|1003", "11000|1|14|20|0|19|0|NULL|1005"},
         "Деформация земляного полотна",
         "деформаций земляного полотна: 4 из 5"},
        {EkasuiCodeImporter,
         "WAY",
         "ekasui_code",
         {WayCode("21", "11000", "1", Hostile), WayCode("22", Cyrillic, Main, "ЕК-22"),
          // A second code of a way read before: the way is replaced once, both codes stay.
          WayCode("23", "11000", "1", "ЕК-23")},
         WayCodes,
         {"11000|1|1|" + Hostile + "|21", Cyrillic + "|" + Main + "|1|ЕК-22|22", "11000|1|1|ЕК-23|23"},
         "Коды путей ЕКАСУИ",
         "кодов пути ЕКАСУИ: 3 из 3"},
        {GnssImporter,
         "GNSS",
         "gnss",
         {Row("GNSSID", "31", "11000", "1",
              {{"KM", "5"}, {"M", "123,45"}, {"LAT", "55,75"}, {"LON", "37.5"}, {"HGT", "150,25"}, {"ROWSTAMP", "7"}}),
          // Coordinates are stored as read, beyond the degrees' ranges too.
          Row("GNSSID", "32", Cyrillic, Main, {{"KM", "-1"}, {"M", "0"}, {"LAT", "91"}, {"LON", "-200"}, {"HGT", "0"}})},
         UnderPeriods("apr_gnss", "t.bpd_id, t.km, cast(round(t.m * 100) as integer), cast(round(t.latitude * 100) "
                                  "as integer), cast(round(t.longitude * 100) as integer), cast(round(t.altitude * "
                                  "100) as integer), t.rowstamp") +
             " order by t.bpd_id",
         {"11000|1|31|5|12345|5575|3750|15025|7", Cyrillic + "|" + Main + "|32|-1|0|9100|-20000|0|1002"},
         "ГНСС",
         "ГНСС: 2 из 2"},
        {StructureImporter,
         "ISSOEXT",
         "isso",
         {Structure("41", "11000", "1", "0", "1", {{"ROWSTAMP", "55"}}), Structure("42", "11000", "1", "1", "2"),
          Structure("43", Cyrillic, Main, "2", "3"), Structure("44", "11000", "1", "4", "4"),
          Structure("45", "11000", "1", "6", "5"), Structure("46", "11000", "1", "3", "6"),
          Structure("47", Cyrillic, Main, "5", "7"),
          // Codes of no structure the suite keeps: skipped without a word.
          Structure("48", "11000", "1", "7", "8"), Structure("49", "11000", "1", " 3", "9"),
          Structure("50", "11000", "1", std::nullopt, "10")},
         Structures(),
         {"b|11000|1|41|1|100|NULL|1|100|55", "b|11000|1|42|2|100|NULL|1|100|1002",
          "b|" + Cyrillic + "|" + Main + "|43|3|100|NULL|1|100|1003", "b|11000|1|44|4|100|NULL|1|100|1004",
          "b|11000|1|45|5|100|NULL|1|100|1005", "t|11000|1|46|6|100|NULL|NULL|100|1006",
          "c|" + Cyrillic + "|" + Main + "|47|7|100||0|41|1007"},
         "Искусственные сооружения",
         "искусственных сооружений: 7 из 10"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(WStringToUtf8(item.importer.name));
        Write(item.file, item.rows);
        Run(item.importer);
        const Lines first = Rows(item.query);
        EXPECT_EQ(first, item.stored);
        // Only the information rows of the first run are removed, so the next check sees those of
        // the second run alone. The error rows stay, because the check after the loop counts them
        // over both runs.
        Exec("delete from srv_report where code_bug = -1");
        Run(item.importer);
        EXPECT_EQ(Rows(item.query), first) << "the same full file again";
        EXPECT_EQ(Rows("select type_bug, code_bug, km, m, description from srv_report where code_bug = -1 order by id"),
                  (Lines{"I|-1|NULL|NULL|" + item.caption + ": полный импорт",
                         "I|-1|NULL|NULL|Импортировано " + item.countLine}));
        EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = " + Quoted(item.entity)),
                  Lines{"2024-01-15T00:00:00"});
    }
    // Two ways are left after all the cases: no importer made a way of its own, and the delete
    // inside the hostile text was stored as text and not executed.
    EXPECT_EQ(Rows("select count(*) from adm_way"), Lines{"2"});
    EXPECT_EQ(Rows("select entity, type_bug, code_bug, description from srv_report where code_bug <> -1"),
              (Lines{"dzp|E|-4|Ошибочный ID у записи с ROWSTAMP = 1004",
                     "dzp|E|-4|Ошибочный ID у записи с ROWSTAMP = 1004"}))
        << "one row of a bad id per run, nothing else";
}

TEST_F(EkasuiWayObjectImport, AValueThatOnlyWarnsKeepsItsRowWithNullThere)
{
    // The letter takes two bytes in UTF-8, so 255 of them are 510 bytes. The name of 255 letters
    // is kept and the one of 256 is not, which shows that the limit counts characters and not
    // bytes.
    const auto letters = [](std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "я";
        return text;
    };
    const std::string longName = letters(256);
    Write("DZP", {Row("DZPID", "1", "11000", "1", Bounds("3", "40", "3", "90", {{"NAME", longName}})),
                  Row("DZPID", "2", "11000", "1", Bounds("4", "0", "4", "90", {{"NAME", letters(255)}}))});
    Run(SubgradeImporter);
    EXPECT_EQ(Rows("select bpd_id, char_length(comment) from apr_deform_subgrade order by bpd_id"),
              (Lines{"1|NULL", "2|255"}));
    // The ids are out of order on purpose: the table is read by source id, the audit in file
    // order. Point 3 is the second row and so has ROWSTAMP 1002, while point 2 gives "x" and is
    // stored with NULL. Metre 123,6 appears in the audit as 124.
    Write("GNSS",
          {Row("GNSSID", "1", "11000", "1", {{"KM", "9"}, {"M", "123,6"}, {"LAT", "1"}, {"LON", "2"}, {"HGT", "?"}}),
           Row("GNSSID", "3", "11000", "1", {{"KM", "9"}, {"M", "300"}, {"LAT", "1"}, {"LON", "2"}}),
           Row("GNSSID", "2", "11000", "1",
               {{"KM", "9"}, {"M", "200"}, {"LAT", "1"}, {"LON", "2"}, {"HGT", "abc"}, {"ROWSTAMP", "x"}}),
           Row("GNSSID", "4", "11000", "1", {{"KM", "9"}, {"M", "400"}, {"LAT", "1"}, {"LON", "2"}, {"HGT", ""}})});
    Run(GnssImporter);
    EXPECT_EQ(Rows("select bpd_id, altitude, rowstamp from apr_gnss order by bpd_id"),
              (Lines{"1|NULL|1001", "2|NULL|NULL", "3|NULL|1002", "4|NULL|1004"}));
    EXPECT_EQ(Rows("select entity, type_bug, code_bug, km, m, description from srv_report where code_bug <> -1 "
                   "order by id"),
              (Lines{"dzp|W|-7|3|40|Слишком длинный комментарий: " + longName + " Направление-путь: 11000 - 1",
                     "gnss|W|-7|9|124|Ошибочная высота: ? Направление-путь: 11000 - 1",
                     "gnss|W|-7|9|300|Ошибочная высота: NULL Направление-путь: 11000 - 1",
                     "gnss|W|-7|9|200|Ошибочная высота: abc Направление-путь: 11000 - 1",
                     "gnss|W|-7|9|200|GNSS: ROWSTAMP не является целым числом: x",
                     "gnss|W|-7|9|400|Ошибочная высота:  Направление-путь: 11000 - 1"}))
        << "a missing height is warned about as NULL, an empty one as itself; the audit carries the row's own metre";
}

TEST_F(EkasuiWayObjectImport, RejectedPointsLeaveAuditRowsAtTheirOwnRoundedMetre)
{
    // An empty latitude here leaves the LAT attribute out, so point 3 is reported with NULL and
    // not with an empty text.
    const auto point = [](const std::string& id, const std::string& m, const std::string& lat,
                          const std::string& lon)
    {
        VGorsRow row = Row("GNSSID", id, "11000", "1", {{"KM", "7"}, {"M", m}, {"LON", lon}, {"HGT", "1"}});
        if (!lat.empty())
            row.emplace_back("LAT", lat);
        return row;
    };
    Write("GNSS", {point("1", "100,5", "1", "2"), point("2", "1,234,5", "1", "2"), point("3", "300", "", "2"),
                   point("4", "400,4", "1", "inf"), point("5", "500", "0x10", "2"),
                   // The table keeps one point per place of a period: the second is refused by the server.
                   point("6", "100.5", "3", "4"), point("7", "-2,5", "1", "2")});
    Run(GnssImporter);
    // The metres are compared in tenths: 100,5 is stored as 100.5 and gives 1005, and the negative
    // -2,5 gives -25. Both the comma and the point are read as the decimal sign, but "1,234,5" is
    // no number.
    EXPECT_EQ(Rows("select bpd_id, cast(m * 10 as integer) from apr_gnss order by bpd_id"),
              (Lines{"1|1005", "7|-25"}));
    // Point 2 has neither kilometre nor metre in its audit row, since its metre could not be read.
    // The others carry their place with the metre rounded, so 400,4 becomes 400.
    EXPECT_EQ(Rows("select type_bug, code_bug, km, m, description from srv_report where code_bug = -7 order by id"),
              (Lines{"E|-7|NULL|NULL|Ошибочный метр: 1,234,5 Направление-путь: 11000 - 1",
                     "E|-7|7|300|Ошибочная широта: NULL Направление-путь: 11000 - 1",
                     "E|-7|7|400|Ошибочная долгота: inf Направление-путь: 11000 - 1",
                     "E|-7|7|500|Ошибочная широта: 0x10 Направление-путь: 11000 - 1"}));
    // A refusal by the server is logged with the server's own code, below -32000, and with the
    // statement. Only the start of the line is compared: kilometre 7 and metre 101, the rounded
    // 100.5 of point 6. The statement after it is left open.
    const Lines refused = Rows("select km, m, sql_string from srv_report where code_bug < -32000");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front().substr(0, 6), "7|101|");
    // Of the seven points four are rejected for their values and one is refused by the server. The
    // refused one does not count as imported, which leaves 2.
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id").back(),
              "Импортировано ГНСС: 2 из 7");
}

TEST_F(EkasuiWayObjectImport, WayCodesGoOnTheirWaysBesideTheStoredOnesAndCreateTheWaysTheDatabaseLacks)
{
    // The driver's way resolution: missing ways (and the directions that the package names) are created.
    context.resolveWay = CreatingWayResolver(context);
    // The ways made by the import are numbered after the fixed ids of the test.
    Exec("alter table adm_way alter column id restart with 100");
    AddWay(3, "22000", 0, 3, "1");
    // A code of the road on way 1, which the file names with another code (a full import deletes nothing: it
    // stays); one of no road on a way that it does not name.
    Exec("insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id, bpd_id) select 1, id, 'старый', 1 from "
         "adm_road where code = '1'");
    Exec("insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id, bpd_id) values (3, null, 'другой', 3)");
    Write("WAY", {WayCode("11", "11000", "1", "ЕК-11", {{"ROWSTAMP", "5"}}),
                  // Not in ADM_WAY, of a known direction: the way is made.
                  WayCode("12", "11000", "5", "ЕК-12"),
                  // A direction that neither the database nor the package names: reported once.
                  WayCode("13", "99999", "1", "ЕК-13"), WayCode("14", "99999", "1", "ЕК-14"),
                  WayCode("15", Cyrillic, Main, "", {{"ROWSTAMP", "8"}}), WayCode("16", Cyrillic, Main, std::nullopt),
                  WayCode("17", Cyrillic, Main, std::string(41, 'K')), WayCode("x", "11000", "1", "ЕК-18")});
    Run(EkasuiCodeImporter);
    // Way 5 of direction 11000 now exists, made for code 12. Both codes of way 1 are there, the
    // old one with source id 1 and the new one with 11.
    EXPECT_EQ(Rows(WayCodes), (Lines{"11000|1|1|старый|1", "11000|1|1|ЕК-11|11", "11000|5|1|ЕК-12|12"}));
    EXPECT_EQ(Rows("select ekasui_id from adm_ekasui_code where adm_road_id is null"), Lines{"другой"})
        << "a way that the file does not name keeps its code";
    // The fifth column is the ROWSTAMP of the rejected row: 8 where the row gives it, 1006 for the
    // sixth row, which does not. The two rows of direction 99999 share one message without a
    // ROWSTAMP. Eight rows less these two, three bad identifiers and one bad id leave 2.
    EXPECT_EQ(Audit(),
              (Lines{"I|-1|NULL|NULL|NULL|Коды путей ЕКАСУИ: полный импорт",
                     "E|-17|NULL|NULL|NULL|Не удалось определить ID пути 1 направления 99999",
                     "E|-7|NULL|NULL|8|Ошибочный идентификатор пути ЕКАСУИ:  Направление-путь: " + Cyrillic + " - " +
                         Main,
                     "E|-7|NULL|NULL|1006|Ошибочный идентификатор пути ЕКАСУИ: NULL Направление-путь: " + Cyrillic +
                         " - " + Main,
                     "E|-7|NULL|NULL|1007|Ошибочный идентификатор пути ЕКАСУИ: " + std::string(41, 'K') +
                         " Направление-путь: " + Cyrillic + " - " + Main,
                     "E|-4|NULL|NULL|1008|Ошибочный ID у записи с ROWSTAMP = 1008",
                     "I|-1|NULL|NULL|NULL|Импортировано кодов пути ЕКАСУИ: 2 из 8"}));

    // An update package: a deleted code goes, a changed one takes the place of the stored one.
    const std::pair<std::string, std::string> changed{"HRONODATE", "2024-02-01T00:00:00"};
    // The three rows cover the cases of an update: 11 is deleted, 12 is stored already and gets a
    // new identifier, and 19 is not stored yet and is added. The old code on way 1 stays, because
    // its source id 1 is not in the package.
    Write("WAY",
          {WayCode("11", "11000", "1", "ЕК-11", {{"ISDELETE", "1"}, changed}),
           WayCode("12", "11000", "5", "ЕК-12 новый", {{"ISDELETE", "0"}, changed}),
           WayCode("19", Cyrillic, Main, "ЕК-19", {{"ISDELETE", "0"}, changed})},
          "2024-02-01T00:00:00");
    Run(EkasuiCodeImporter);
    EXPECT_EQ(Rows(WayCodes),
              (Lines{"11000|1|1|старый|1", "11000|5|1|ЕК-12 новый|12", Cyrillic + "|" + Main + "|1|ЕК-19|19"}));
    EXPECT_EQ(Rows("select count(*) from adm_ekasui_code where adm_road_id is null"), Lines{"1"});
}

TEST_F(EkasuiWayObjectImport, AFullWayCodeImportOfOneRoadLeavesTheOtherRoadsCodesOfTheWayWithTheirCurves)
{
    Exec("insert into adm_road (code, name) values ('2', 'Вторая')");
    const auto ofSecondRoad = [](VGorsRow row)
    {
        // The front pair is SITEID, so this moves the row to road 2 and leaves its way, source id
        // and code alone.
        row.front().second = "2";
        return row;
    };
    // Both roads give way 1 a code, of the same source id.
    const std::vector<VGorsRow> first{WayCode("21", "11000", "1", "ЕК-1")};
    const std::vector<VGorsRow> second{ofSecondRoad(WayCode("21", "11000", "1", "ЕК-2"))};
    Write("WAY", first);
    Run(EkasuiCodeImporter);
    Write("WAY", second);
    Run(EkasuiCodeImporter);
    // A code of no road (its road was deleted) on the same way, and a curve on each code.
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (1, 'ничей')");
    // Each curve is named after the code it hangs on, so the later join shows at once if a curve
    // has been lost or moved to another code.
    Exec("insert into apr_ekasui_curve (adm_ekasui_code_id, curve_id) select id, 'кривая ' || ekasui_id from "
         "adm_ekasui_code");
    // The left join keeps the code of no road in the result, shown as "-". The database id is
    // selected too, so a code that was deleted and inserted again with the same values would still
    // make the comparison fail.
    const std::string codes = "select t.id, coalesce(r.code, '-'), t.ekasui_id, t.bpd_id from adm_ekasui_code t left "
                              "join adm_road r on r.id = t.adm_road_id order by t.id";
    const Lines stored = Rows(codes);
    ASSERT_EQ(stored.size(), 3u);
    // Both roads are imported again in turn, because either import could harm the codes of the
    // other: they share the way and the source id 21, and only the road tells them apart.
    for (const auto* file : {&first, &second})
    {
        Write("WAY", *file);
        Run(EkasuiCodeImporter);
        EXPECT_EQ(Rows(codes), stored);
        EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано кодов пути ЕКАСУИ: 1 из 1");
    }
    EXPECT_EQ(Rows("select c.curve_id, e.ekasui_id from apr_ekasui_curve c join adm_ekasui_code e on e.id = "
                   "c.adm_ekasui_code_id order by 1"),
              (Lines{"кривая ЕК-1|ЕК-1", "кривая ЕК-2|ЕК-2", "кривая ничей|ничей"}));

    // An update package of a road deletes that road's code of the source id alone.
    const VGorsRow deleted{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    Write("WAY", {ofSecondRoad(WayCode("21", "11000", "1", "ЕК-2", deleted))}, "2024-02-01T00:00:00");
    Run(EkasuiCodeImporter);
    // The code of road 1 has the same source id 21 and the same way as the deleted one, so its
    // survival shows that the delete is limited by road.
    EXPECT_EQ(Rows("select coalesce(r.code, '-'), t.ekasui_id from adm_ekasui_code t left join adm_road r on r.id = "
                   "t.adm_road_id order by t.id"),
              (Lines{"1|ЕК-1", "-|ничей"}));
}

TEST_F(EkasuiWayObjectImport, AWayCodeOfTheWayIdCsvThatTheFileGivesAgainKeepsItsIdAndItsCurve)
{
    LoadWayIdsCsvWithACurve("ЕК-1");
    const std::string codes = "select id, ekasui_id, bpd_id from adm_ekasui_code";
    const Lines loaded = Rows(codes);
    ASSERT_EQ(loaded.size(), 1u);
    // The id is given by the database and not known beforehand, so it is cut from the line up to
    // the first "|". The source id is still NULL at this point, as the CSV has none.
    const std::string id = loaded.front().substr(0, loaded.front().find('|'));
    EXPECT_EQ(loaded.front(), id + "|ЕК-1|NULL");

    // The package's code of the same way and identifier takes the loaded one's place, with its source id.
    Write("WAY", {WayCode("21", "11000", "1", "ЕК-1")});
    // The two runs take different paths: the first meets a code without a source id and has to
    // match it by way and identifier, the second meets the code already carrying 21. The database
    // id must survive both, since the curve refers to it.
    for (int run = 0; run < 2; ++run)
    {
        Run(EkasuiCodeImporter);
        EXPECT_EQ(Rows(codes), Lines{id + "|ЕК-1|21"});
        EXPECT_EQ(Rows("select e.ekasui_id, c.curve_id from apr_ekasui_curve c join adm_ekasui_code e on e.id = "
                       "c.adm_ekasui_code_id"),
                  Lines{"ЕК-1|кривая"});
        EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано кодов пути ЕКАСУИ: 1 из 1");
    }
}

TEST_F(EkasuiWayObjectImport, AFullImportNamingAWayWithAnotherIdentifierKeepsTheWayIdCsvCodeAndItsCurve)
{
    LoadWayIdsCsvWithACurve("CSV1B");
    const Lines loaded = Rows("select id from adm_ekasui_code");
    ASSERT_EQ(loaded.size(), 1u);

    Write("WAY", {WayCode("22", "11000", "1", "ЕК-9")});
    Run(EkasuiCodeImporter);
    // Unlike the case of an equal identifier, the loaded code is neither overwritten nor removed:
    // the way ends up with two codes, and the curve stays on the older one.
    EXPECT_EQ(Rows("select ekasui_id, bpd_id from adm_ekasui_code order by id"), (Lines{"CSV1B|NULL", "ЕК-9|22"}));
    EXPECT_EQ(Rows("select c.adm_ekasui_code_id, c.curve_id from apr_ekasui_curve c"),
              Lines{loaded.front() + "|кривая"});
    EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано кодов пути ЕКАСУИ: 1 из 1");
}

TEST_F(EkasuiWayObjectImport, StructuresKeepTheirThreeTablesApart)
{
    // Way 1: two current bridge periods; a stored crossing of its current crossing period, which the file gives
    // no crossing for. (The fixed ids stay clear of the periods that the import makes.)
    Exec("insert into bld_bridge_section_period (id, adm_way_id, start_date) values (1001, 1, '2020-01-01')");
    // An end date of 9999-12-30 still counts as current, so way 1 has two current bridge periods
    // and no bridge can be assigned to one of them. Structures 1 and 2 both fail for this, with a
    // single message at the place of the first.
    Exec("insert into bld_bridge_section_period (id, adm_way_id, start_date, end_date) values (1002, 1, "
         "'2021-01-01', '9999-12-30')");
    Exec("insert into apr_crossings_period (id, adm_way_id, start_date) values (1001, 1, '2020-01-01')");
    Exec("insert into apr_crossings (apr_crossings_period_id, start_km, start_m, end_km, end_m, name, bpd_id) "
         "values (1001, 90, 0, 90, 10, 'стоящий', 9)");
    Write("ISSOEXT", {Structure("1", "11000", "1", "1", "1"), Structure("2", "11000", "1", "2", "2"),
                      Structure("3", "11000", "1", "3", "3"),
                      Row("ISSOEXTID", "4", "11000", "1",
                          {{"TYPE", "3"}, {"BEGIN_KM", "4"}, {"BEGIN_M", "12a"}, {"END_KM", "4"}, {"END_M", "100"}}),
                      // A bridge's and a crossing's rejected bound says which is not loaded.
                      Row("ISSOEXTID", "8", "11000", "1",
                          {{"TYPE", "1"}, {"BEGIN_KM", "4"}, {"BEGIN_M", "12a"}, {"END_KM", "4"}, {"END_M", "100"}}),
                      Row("ISSOEXTID", "9", "11000", "1",
                          {{"TYPE", "5"}, {"BEGIN_KM", "4"}, {"BEGIN_M", "0"}, {"END_KM", "4"}, {"END_M", "x"}}),
                      Structure("5", Cyrillic, Main, "5", "5"), Structure("6", Cyrillic, Main, "1", "6"),
                      // A bridge that ends before it starts is refused by the table.
                      Row("ISSOEXTID", "7", Cyrillic, Main,
                          {{"TYPE", "0"}, {"BEGIN_KM", "8"}, {"BEGIN_M", "0"}, {"END_KM", "7"}, {"END_M", "0"}})});
    Run(StructureImporter);
    // Bridge 6 is stored because way 2 has no doubled period, and tunnel 3 because the doubled
    // periods of way 1 concern bridges alone. The stored crossing 9 stays, although the file has a
    // rejected crossing with the same source id on that way.
    EXPECT_EQ(Rows("select 'b', bpd_id from bld_bridge_section union all select 't', bpd_id from bld_tunnel_section "
                   "union all select 'c', bpd_id from apr_crossings order by 2"),
              (Lines{"t|3", "c|5", "b|6", "c|9"}));
    EXPECT_EQ(Rows("select type_bug, code_bug, km, m, description from srv_report where code_bug not in (-1, "
                   "-32766, -32767) order by id"),
              (Lines{"E|-6|1|0|Не удалось определить период мостов пути 1 направления 11000 (несколько текущих "
                     "периодов)",
                     // A tunnel's value alone.
                     "E|-7|NULL|NULL|Ошибочный начальный метр: 12a",
                     "E|-7|NULL|NULL|Ошибочный начальный метр: 12a. Путь 1, направление 11000. Данный мост не "
                     "загружен.",
                     "E|-7|4|0|Ошибочный конечный метр: x. Путь 1, направление 11000. Данный переезд не загружен."}));
    // The table's refusal of bridge 7 is logged at the begin of the bridge, kilometre 8 and metre
    // 0, and not at its end.
    EXPECT_EQ(Rows("select km, m from srv_report where code_bug < -32000"), Lines{"8|0"});

    // An update package deletes from the table of its row's TYPE only.
    Exec("insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, "
         "enu_bridge_type_id, bpd_id) values (1001, 50, 0, 50, 10, 1, 5)");
    // Source id 5 now exists both as a bridge and as a crossing. The deleted row has TYPE 5, so
    // crossing 5 must go and bridge 5 must stay. Row 3 replaces its tunnel, which shows in the
    // ROWSTAMP changing from 1003 to 12.
    Write("ISSOEXT",
          {Structure("5", Cyrillic, Main, "5", "5", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00"}}),
           Structure("3", "11000", "1", "3", "3",
                     {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00"}, {"ROWSTAMP", "12"}})},
          "2024-02-01T00:00:00");
    Run(StructureImporter);
    EXPECT_EQ(Rows("select 'b', bpd_id, rowstamp from bld_bridge_section union all select 't', bpd_id, rowstamp from "
                   "bld_tunnel_section union all select 'c', bpd_id, rowstamp from apr_crossings order by 2, 1"),
              (Lines{"t|3|12", "b|5|NULL", "b|6|1008", "c|9|NULL"}));
}
