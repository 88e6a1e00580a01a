#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiKmImport.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "dblib/dblib/VIBDatabase.h"


#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <stop_token>

namespace
{
using Lines = std::vector<std::string>;

// A section row of the entity's id attribute; extra attributes after the bounds.
VGorsRow Section(const std::string& idName, const std::string& id, const std::string& direction, const std::string& way,
                 const std::string& beginKm, const std::string& beginM, const std::string& endKm,
                 const std::string& endM, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"},       {"UP_NOM", direction}, {"PUT_NOM", way},  {idName, id},
                 {"BEGIN_KM", beginKm}, {"BEGIN_M", beginM},   {"END_KM", endKm}, {"END_M", endM}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

const std::string Bounds = "t.start_km, cast(t.start_m as integer), t.end_km, cast(t.end_m as integer)";

// The tables whose rows the database refuses in the tests of refused rows: the bolt slots, a row a source id, and the
// long rails, two rails a source id; the type of their rows in the file, and the count line of an import of one row
// of two.
struct VRefusedTable
{
    const VEkasuiImporter& importer;
    std::string table;
    std::string type;
    std::string countLine;
};
const VRefusedTable RefusedTables[] = {
    {BoltslotImporter, "apr_boltslot", "0", "Импортировано диаметров отверстий: 1 из 2"},
    {LongRailImporter, "apr_long_rails", "2", "Импортировано бесстыковых путей: 1 из 2"},
};
} // namespace

class EkasuiEntityImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, "О'Кей", 0, 2, "Главный №2");
    }

    // The ids of the way's periods in the table, with their dates.
    Lines Periods(const std::string& table, int way)
    {
        return Rows("select cast(start_date as varchar(10)), cast(end_date as varchar(10)) from " + table +
                    "_period where adm_way_id = " + std::to_string(way) + " order by start_date");
    }
};

TEST_F(EkasuiEntityImport, EachImporterStoresItsRowsUnderTheWaysCurrentPeriod)
{
    // A commit retaining after every other insert attempt.
    context.commitInterval = 1;
    const std::string cyrillic = "О'Кей";
    const std::string main = "Главный №2";
    struct Case
    {
        const VEkasuiImporter& importer;
        std::string file;
        std::string entity;
        std::string table;
        std::vector<VGorsRow> rows;
        std::string columns;
        Lines stored;
        std::string caption;
        std::string countLine;
    };
    const Case cases[] = {
        {BoltslotImporter,
         "NAKL",
         "nakl",
         "apr_boltslot",
         {Section("NAKLID", "101", "11000", "1", "10", "0", "10", "500", {{"TYPE", "0"}, {"ROWSTAMP", "9000000000"}}),
          Section("NAKLID", "102", cyrillic, main, "11", "100", "12", "0", {{"TYPE", "1"}}),
          Section("NAKLID", "103", "11000", "1", "20", "0", "21", "0", {{"TYPE", "2"}})},
         Bounds + ", t.enu_norma_diameter_id, t.rowstamp, t.bpd_id",
         {"11000|1|10|0|10|500|2|9000000000|101", cyrillic + "|" + main + "|11|100|12|0|1|1002|102"},
         "Диаметр отверстий",
         "диаметров отверстий: 2 из 3"},
        {ChamferedJointImporter,
         "UPSEXT",
         "upsext",
         "apr_cham_joint",
         {Section("UPSEXTID", "201", "11000", "1", "5", "10", "5", "90", {{"ROWSTAMP", "-7"}}),
          Section("UPSEXTID", "202", cyrillic, main, "6", "0", "6", "50")},
         Bounds + ", t.name, t.rowstamp, t.bpd_id",
         {"11000|1|5|10|5|90|NULL|-7|201", cyrillic + "|" + main + "|6|0|6|50|NULL|1002|202"},
         "Уравнительные приборы",
         "уравнительных приборов: 2 из 2"},
        {CrosstieImporter,
         "GB",
         "gb",
         "apr_crosstie",
         {Section("GBID", "301", "11000", "1", "1", "0", "2", "0", {{"TYPE", "1"}}),
          Section("GBID", "302", cyrillic, main, "3", "0", "4", "0", {{"TYPE", " 1"}}),
          Section("GBID", "303", "11000", "1", "5", "0", "6", "0")},
         Bounds + ", t.enu_crosstie_type_id, t.bpd_id",
         {"11000|1|1|0|2|0|1|301", cyrillic + "|" + main + "|3|0|4|0|2|302", "11000|1|5|0|6|0|2|303"},
         "Тип шпал",
         "типов шпал: 3 из 3"},
        {InsulatedJointImporter,
         "ISO",
         "iso",
         "apr_insulated_joint",
         {{{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ISOID", "401"}, {"KM", "-3"}, {"M", "40"}},
          {{"SITEID", "1"}, {"UP_NOM", cyrillic}, {"PUT_NOM", main}, {"ISOID", "402"}, {"KM", "7"}, {"M", "12"}}},
         "t.km, cast(t.m as integer), t.enu_point_object_type_id, t.enu_side_id, t.bpd_id",
         {"11000|1|-3|40|26|NULL|401", cyrillic + "|" + main + "|7|12|26|NULL|402"},
         "Изостыки",
         "изостыков: 2 из 2"},
        {LeftSideImporter,
         "LRR",
         "lrr",
         "apr_straight_side",
         {Section("LRRID", "501", "11000", "1", "8", "0", "9", "0", {{"TYPE", "5"}})},
         Bounds + ", t.enu_side_id, t.bpd_id",
         {"11000|1|8|0|9|0|-1|501"},
         "Левая рихтовочная нить",
         "участков с левой рихтовочной нитью: 1 из 1"},
        {LongRailImporter,
         "NAKL",
         "nakl_lr",
         "apr_long_rails",
         {Section("NAKLID", "601", "11000", "1", "10", "0", "12", "0", {{"TYPE", "2"}}),
          Section("NAKLID", "602", "11000", "1", "20", "0", "22", "0", {{"TYPE", "2"}}),
          Section("NAKLID", "603", "11000", "1", "30", "0", "31", "0", {{"TYPE", "02"}})},
         Bounds + ", '[' || t.num || ']', t.enu_side_id, t.bpd_id",
         // Each string once for each rail, without a number.
         {"11000|1|10|0|12|0|[ ]|1|601", "11000|1|10|0|12|0|[ ]|-1|601", "11000|1|20|0|22|0|[ ]|1|602",
          "11000|1|20|0|22|0|[ ]|-1|602"},
         "Бесстыковой путь",
         "бесстыковых путей: 2 из 3"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(WStringToUtf8(item.importer.name));
        Exec("delete from srv_report");
        std::filesystem::remove(folder / "NAKL.xml");
        Write(item.file, item.rows);
        Run(item.importer);
        EXPECT_EQ(Rows(PeriodRowsQuery(item.table, item.columns)), item.stored);
        EXPECT_EQ(Rows("select type_bug, code_bug, km, m, description from srv_report order by id"),
                  (Lines{"I|-1|NULL|NULL|" + item.caption + ": полный импорт",
                         "I|-1|NULL|NULL|Импортировано " + item.countLine}));
        EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = " + Quoted(item.entity)),
                  Lines{"2024-01-15T00:00:00"});
        // One open period per way, made by the import.
        EXPECT_EQ(Periods(item.table, 1), Lines{"1970-01-01|9999-12-31"});
    }
    EXPECT_NE(context.Summary().find(L" \u2022 бесстыковых путей: 2 из 3\n"), std::wstring::npos);
}

TEST_F(EkasuiEntityImport, ALongRailStringCountsByItsRightRail)
{
    // The second string starts where the first one does: both its rails are refused and reported, and it does not
    // count. A second full import stores the same rows again.
    Write("NAKL", {Section("NAKLID", "601", "11000", "1", "10", "0", "12", "0", {{"TYPE", "2"}}),
                   Section("NAKLID", "602", "11000", "1", "10", "0", "22", "0", {{"TYPE", "2"}}),
                   Section("NAKLID", "603", "11000", "1", "30", "0", "31", "0", {{"TYPE", "2"}})});
    for (int import = 0; import < 2; ++import)
    {
        Exec("delete from srv_report");
        Run(LongRailImporter);
        EXPECT_EQ(Rows(PeriodRowsQuery("apr_long_rails", Bounds + ", '[' || t.num || ']', t.enu_side_id, t.bpd_id")),
                  (Lines{"11000|1|10|0|12|0|[ ]|1|601", "11000|1|10|0|12|0|[ ]|-1|601", "11000|1|30|0|31|0|[ ]|1|603",
                         "11000|1|30|0|31|0|[ ]|-1|603"}));
        EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -32766"), Lines{"2"});
        EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id desc rows 1"),
                  Lines{"Импортировано бесстыковых путей: 2 из 3"});
    }
}

TEST_F(EkasuiEntityImport, AFullImportReplacesItsWaysOnlyOnceAValidRowOfTheWayIsRead)
{
    AddWay(1, "11000", 0, 3, "3");
    // Way 1: an ended period and a current one with a stale row; way 2: a current period whose only row in the
    // file is rejected; way 3: not in the file.
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date, end_date) values (1, 1, '2000-01-01', "
         "'2019-12-31')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (2, 1, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (3, 2, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (4, 3, '2020-01-01')");
    for (const auto& [period, bpd] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 4}})
        Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, "
             "enu_norma_diameter_id, bpd_id) values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 1, " + std::to_string(bpd) + ")");
    Write("NAKL", {Section("NAKLID", "201", "О'Кей", "Главный №2", "10", "0", "x", "0", {{"TYPE", "0"}}),
                   Section("NAKLID", "202", "11000", "1", "10", "0", "11", "0", {{"TYPE", "7"}}),
                   Section("NAKLID", "203", "11000", "1", "10", "0", "11", "0", {{"TYPE", "0"}}),
                   Section("NAKLID", "204", "11000", "1", "12", "0", "13", "0", {{"TYPE", "1"}})});
    const std::string query = "select t.bpd_id, t.apr_boltslot_period_id from apr_boltslot t order by t.bpd_id";
    Run(BoltslotImporter);
    const Lines first = Rows(query);
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(query), first) << "the same full file again duplicates nothing";
    EXPECT_EQ(first, (Lines{"1|1", "3|3", "4|4", "203|2", "204|2"}));
    EXPECT_EQ(Rows("select count(*) from apr_boltslot_period"), Lines{"4"}) << "no period is made";
}

TEST_F(EkasuiEntityImport, AnUpdatePackageTakesItsNewerRowsInPlaceOfTheStoredOnes)
{
    Write("GB", {Section("GBID", "1", "11000", "1", "1", "0", "2", "0", {{"TYPE", "1"}}),
                 Section("GBID", "2", "11000", "1", "3", "0", "4", "0", {{"TYPE", "1"}}),
                 Section("GBID", "3", "11000", "1", "5", "0", "6", "0", {{"TYPE", "1"}})});
    Run(CrosstieImporter);
    // The stored version of the full import filters the update: rows changed before it are left out.
    Write(
        "GB",
        {Section("GBID", "1", "11000", "1", "1", "0", "2", "500",
                 {{"TYPE", "2"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-01-20T10:00:00"}}),
         Section("GBID", "2", "11000", "1", "3", "0", "4", "0",
                 {{"ISDELETE", "1"}, {"HRONODATE", "2024-01-10T10:00:00"}}),
         Section("GBID", "3", "11000", "1", "5", "0", "6", "0", {{"ISDELETE", "1"}, {"HRONODATE", "2024-01-15T00:00"}}),
         Section("GBID", "4", "О'Кей", "Главный №2", "7", "0", "8", "0",
                 {{"TYPE", "1"}, {"HRONODATE", "2024-03-01 08:15"}}),
         // No full date and time, so not told from the stored version: left out, and said so.
         Section("GBID", "6", "11000", "1", "9", "0", "10", "0",
                 {{"TYPE", "2"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-01"}}),
         Section("GBID", "7", "11000", "1", "11", "0", "12", "0", {{"TYPE", "2"}, {"ISDELETE", "0"}}),
         Section("GBID", "8", "11000", "1", "13", "0", "14", "0",
                 {{"TYPE", "2"}, {"ISDELETE", "0"}, {"HRONODATE", "abc"}})},
        "2024-02-01T00:00:00");
    Run(CrosstieImporter);
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_crosstie", "t.bpd_id, cast(t.end_m as integer), t.enu_crosstie_type_id")),
              (Lines{"11000|1|1|500|2", "11000|1|2|0|1", "О'Кей|Главный №2|4|0|1"}));
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id"),
              (Lines{"Тип шпал: полный импорт", "Импортировано типов шпал: 3 из 3", "Тип шпал: обновление",
                     "Импортировано типов шпал: 2 из 7"}));
    EXPECT_EQ(Rows("select type_bug || '|' || description from srv_report where code_bug = -7 order by id"),
              (Lines{"W|Неполная дата изменения записи (HRONODATE): «2024-01». Запись не загружена.",
                     "W|Неполная дата изменения записи (HRONODATE): «NULL». Запись не загружена.",
                     "W|Неполная дата изменения записи (HRONODATE): «abc». Запись не загружена."}));
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'gb'"), Lines{"2024-02-01T00:00:00"});
}

TEST_F(EkasuiEntityImport, RejectedRowsLeaveAuditRowsWithTheirOwnKilometreAndMetre)
{
    std::vector<VGorsRow> rows =
        EkasuiStampedRows({Section("GBID", "1", "11000", "1", "5", "100", "5", "900", {{"ROWSTAMP", "77"}}),
                           Section("GBID", "x", "11000", "1", "6", "200", "6", "900", {{"ROWSTAMP", "78"}}),
                           Section("GBID", "3", "11000", "1", "7", "300", "7", "12.5", {{"ROWSTAMP", "79"}}),
                           {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"GBID", "4"}, {"BEGIN_M", "1"}},
                           Section("GBID", "5", "11000", "1", "8", "0", "8", "900", {{"ROWSTAMP", "abc"}})});
    // A row without its ROWSTAMP is kept as one whose ROWSTAMP is no number.
    rows.push_back(Section("GBID", "6", "11000", "1", "9", "0", "9", "900"));
    WriteEkasuiRows(folder / "GB.xml", "GB", rows);
    Run(CrosstieImporter);
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Тип шпал: полный импорт",
                              "E|-4|6|200|78|Ошибочный ID у записи с ROWSTAMP = 78",
                              "E|-7|7|300|79|Ошибочный конечный метр: 12.5 Направление-путь: 11000 - 1",
                              "E|-7|NULL|NULL|1004|Ошибочный начальный километр: NULL Направление-путь: 11000 - 1",
                              "W|-7|8|0|NULL|GB: ROWSTAMP не является целым числом: abc",
                              "W|-7|9|0|NULL|GB: ROWSTAMP не является целым числом: NULL",
                              "I|-1|NULL|NULL|NULL|Импортировано типов шпал: 3 из 6"}));
    EXPECT_EQ(Rows("select adm_way_id from srv_report where code_bug in (-4, -7) order by id"),
              (Lines{"1", "1", "1", "1", "1"}));
    EXPECT_EQ(Rows("select bpd_id, rowstamp from apr_crosstie order by bpd_id"), (Lines{"1|77", "5|NULL", "6|NULL"}));
}

TEST_F(EkasuiEntityImport, AFileThatCannotBeImportedEndsWithOneAuditRowAndTouchesNothing)
{
    const auto broken = [this]
    {
        Write("ISO",
              {{{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ISOID", "1"}, {"KM", "1"}, {"M", "1"}},
               {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ISOID", "2"}, {"KM", "2"}, {"M", "2"}}});
        // The file breaks off after its first row.
        const auto path = folder / "ISO.xml";
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << text.substr(0, text.find("<iso", text.find("<iso") + 1) + 12);
    };
    struct Case
    {
        std::string name;
        std::function<void()> write;
        std::string audit;
    };
    const std::string notLoaded = "E|-3|Файл ISO.xml не загружен.";
    const Case cases[] = {
        {"missing", [] {}, "E|-2|Файл ISO.xml не существует."},
        {"other root",
         [this] {
             WriteEkasuiRows(folder / "ISO.xml", "ISOX", {{{"SITEID", "1"}}});
         },
         notLoaded},
        {"other first row",
         [this]
         { std::ofstream(folder / "iso.xml") << "<iso_RESULT VersionDate=\"1\"><row SITEID=\"1\"/></iso_RESULT>"; },
         notLoaded},
        {"broken", broken, notLoaded},
        {"unknown road",
         [this] {
             Write("ISO", {{{"SITEID", "9"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ISOID", "1"}}});
         },
         "E|-23|В БД ВЕЛТА отсутствуют дорога с номером 9"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        Exec("delete from srv_report");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        item.write();
        const std::wstring summary = context.Summary();
        Run(InsulatedJointImporter);
        // A file that does not load is named in the summary too.
        EXPECT_EQ(context.Summary(), summary + (item.audit == notLoaded ? L" • Файл ISO.xml не загружен.\n" : L""));
        const Lines audit = Rows("select type_bug, code_bug, description from srv_report");
        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit.front().substr(0, item.audit.size()), item.audit);
        EXPECT_EQ(Rows("select count(*) from apr_insulated_joint"), Lines{"0"});
        EXPECT_EQ(Rows("select count(*) from srv_ekasui"), Lines{"0"});
    }
}

// A file of rows past the first piece the parser is handed, cut at any byte of its head, of a row and of its end, or
// whole with one row's attributes malformed (in the first piece, which the parser read whole, and in a later one,
// which the count before the import reads without attributes): refused whole with its parser's message before any
// row is stored.
TEST_F(EkasuiEntityImport, AFileCutAnywhereOrWithMalformedAttributesIsRefusedWholeBeforeAnyRowIsStored)
{
    std::vector<VGorsRow> rows;
    for (int i = 1; i <= 1500; ++i)
        rows.push_back({{"SITEID", "1"},
                        {"UP_NOM", "11000"},
                        {"PUT_NOM", "1"},
                        {"ISOID", std::to_string(i)},
                        {"KM", std::to_string(i)},
                        {"M", "1"}});
    Write("ISO", rows);
    const auto path = folder / "ISO.xml";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Where each row's line begins, and where the root's end tag ends.
    std::vector<std::size_t> starts;
    for (std::size_t at = text.find("\n  <"); at != std::string::npos; at = text.find("\n  <", at + 1))
        starts.push_back(at + 1);
    ASSERT_EQ(starts.size(), rows.size());
    const std::size_t end = text.find('>', text.rfind("</")) + 1;
    const auto run = [&](const std::string& written)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << written;
        Exec("delete from srv_report");
        Run(InsulatedJointImporter);
        return Rows("select count(*) from apr_insulated_joint");
    };
    ASSERT_EQ(run(text), Lines{"1500"});
    Exec("delete from apr_insulated_joint");
    Exec("delete from srv_ekasui");
    const auto refused = [&](const std::string& written)
    {
        EXPECT_EQ(run(written), Lines{"0"});
        const Lines audit = Rows("select type_bug, code_bug, description from srv_report");
        EXPECT_EQ(audit.size(), 1u);
        EXPECT_TRUE(!audit.empty() && audit.front().starts_with("E|-3|Файл ISO.xml не загружен.")) << audit.front();
        EXPECT_EQ(Rows("select count(*) from srv_ekasui"), Lines{"0"});
    };
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < starts[2]; ++at)
        cuts.push_back(at);
    for (std::size_t at = starts[1000]; at < starts[1001]; ++at)
        cuts.push_back(at);
    for (std::size_t at = starts.back(); at < end; ++at)
        cuts.push_back(at);
    for (const std::size_t at : cuts)
    {
        SCOPED_TRACE(at);
        refused(text.substr(0, at));
    }
    const std::string malformed[] = {"M=\"1\" M=\"2\"", "M=1", "M=\"<\"",         "M=\"&x;\"",
                                     "M=\"&#0;\"",      "M",   "M=\"1\"KM=\"1\"", "M=\"1"};
    for (const std::size_t row : {1u, 1200u})
        for (const std::string& attributes : malformed)
        {
            SCOPED_TRACE(std::to_string(row) + " " + attributes);
            std::string written = text;
            const std::size_t m = written.find(" M=\"1\"", starts[row]);
            written.replace(m + 1, 5, attributes);
            refused(written);
        }
}

TEST_F(EkasuiEntityImport, PeriodLookupsTakeAPeriodStartingTodayAndReportTwoCurrentOnes)
{
    AddWay(1, "11000", 0, 3, "3");
    Exec("insert into apr_straight_side_period (id, adm_way_id, start_date) values (101, 1, current_date)");
    Exec("insert into apr_straight_side_period (id, adm_way_id, start_date, end_date) values (102, 2, '2020-01-01', "
         "'9999-12-31')");
    Exec("insert into apr_straight_side_period (id, adm_way_id, start_date, end_date) values (103, 2, '2021-01-01', "
         "'9999-12-30')");
    Exec("insert into apr_straight_side_period (id, adm_way_id, start_date, end_date) values (104, 3, '2000-01-01', "
         "'2023-12-31')");
    Write("LRR", {Section("LRRID", "1", "11000", "1", "1", "0", "2", "0"),
                  Section("LRRID", "2", "О'Кей", "Главный №2", "1", "0", "2", "0"),
                  Section("LRRID", "3", "О'Кей", "Главный №2", "3", "0", "4", "0"),
                  Section("LRRID", "4", "11000", "3", "1", "0", "2", "0"),
                  Section("LRRID", "5", "11000", "9", "1", "0", "2", "0")});
    Run(LeftSideImporter);
    EXPECT_EQ(
        Rows("select t.bpd_id, iif(p.id = 101, 1, 0), cast(p.start_date as varchar(10)), cast(p.end_date as "
             "varchar(10)) "
             "from apr_straight_side t join apr_straight_side_period p on p.id = t.apr_straight_side_period_id "
             "order by t.bpd_id"),
        (Lines{"1|1|" + Rows("select cast(current_date as varchar(10)) from rdb$database").front() + "|9999-12-31",
               "4|0|2024-01-01|9999-12-31"}));
    EXPECT_EQ(Rows("select code_bug, km, m, description from srv_report where type_bug = 'E' order by id"),
              (Lines{"-6|1|0|Не удалось определить период левой рихтовочной нити пути Главный №2 направления О'Кей "
                     "(несколько текущих периодов)",
                     "-6|1|0|Не удалось определить период левой рихтовочной нити пути 9 направления 11000"}));
    EXPECT_EQ(Rows("select count(*) from apr_straight_side_period"), Lines{"5"}) << "one period made, for way 3";
}

TEST_F(EkasuiEntityImport, AFailingAuditRowIsLoggedAndTheImportGoesOn)
{
    Exec("insert into apr_insulated_joint_period (id, adm_way_id, start_date) values (1, 1, '2020-01-01')");
    // A way table that names a way no longer in the database: the audit row of the way's bad row is refused.
    context.ways[L"11000 - 2"] = 999999;
    Write("ISO", {{{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "2"}, {"ISOID", "1"}, {"KM", "x"}, {"M", "1"}},
                  {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ISOID", "2"}, {"KM", "2"}, {"M", "2"}}});
    Run(InsulatedJointImporter);
    EXPECT_EQ(Rows("select bpd_id, apr_insulated_joint_period_id from apr_insulated_joint"), Lines{"2|1"});
    EXPECT_EQ(Rows("select description from srv_report order by id"),
              (Lines{"Изостыки: полный импорт", "Импортировано изостыков: 1 из 2"}));
}

TEST_F(EkasuiEntityImport, TheWorkerWaitsForTheGoAndReportsWhatBreaksItOff)
{
    // Stopped before the go: the worker ends without running the importer.
    static bool ran = false;
    const VEkasuiImporter counting{
        0, L"Counting", L"x", L"", {L""}, false, [](VEkasuiImportContext&, VIBTransaction&) { ran = true; }};
    {
        VImportCounter counter;
        const VTestThread worker([this, &counting, &counter](std::stop_token stop)
                                 { RunEkasuiImporter(stop, context, counter, counting); },
                                 "the import");
        ASSERT_TRUE(WaitFor([this] { return context.Running(); })) << "the importer did not start";
    }
    EXPECT_FALSE(ran);
    EXPECT_FALSE(context.Running());

    const VEkasuiImporter failing{
        7, L"Failing", L"fail", L"", {L""}, false, [](VEkasuiImportContext&, VIBTransaction&) {
            throw std::runtime_error("сбой");
        }};
    Run(failing);
    EXPECT_EQ(Rows("select entity, type_bug, code_bug, description from srv_report"),
              Lines{"fail|E|-32765|Импорт прерван ошибкой: сбой"});
    EXPECT_EQ(context.Summary(), L" \u2022 Тип шпал: Импорт прерван ошибкой: сбой\n");
}

// A stop while the audit rows of rows refused one after another wait to go together, in a full import of the
// kilometres, whose scope undoes a run broken off: the stop is told, nothing of the run stays, and the log tells
// no audit row refused. The import's held audit rows wait, on a connection of its own, for an audit row of the test's
// that is not committed, on an id that they come to.
TEST_F(EkasuiEntityImport, AStopWhileTheAuditRowsOfRefusedRowsWaitTellsNoRefusedAuditRow)
{
    std::vector<VGorsRow> rows;
    for (int i = 1; i <= 200; ++i)
        rows.push_back({{"SITEID", "1"},
                        {"UP_NOM", "11000"},
                        {"PUT_NOM", "1"},
                        {"KMID", std::to_string(i)},
                        {"KM", std::to_string(i)},
                        {"LENGTH", "x"},
                        {"BEGIN_M", "0"},
                        {"END_M", "1000"}});
    Write("KM", rows);
    const Lines generator = Rows("select trim(rdb$generator_name) from rdb$relation_fields "
                                 "where rdb$relation_name = 'SRV_REPORT' and rdb$field_name = 'ID'");
    ASSERT_EQ(generator.size(), 1u);
    const long long last = std::stoll(Rows("select gen_id(" + generator[0] + ", 0) from rdb$database").at(0));
    const boost::shared_ptr<VIBDatabase> own = ConnectAnother();
    context.database = own;
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(
        hold, ("insert into srv_report (id, description) values (" + std::to_string(last + 40) + ", 'held')").c_str());
    const VLogCapture log;
    context.ResetForImporter();
    progress = std::make_unique<VImportCounter>();
    VTestThread worker([this](std::stop_token stop) { RunEkasuiImporter(stop, context, *progress, KmImporter); },
                       "the import");
    const bool started = WaitFor([this] { return context.Running(); });
    context.Go();
    // The block of the held audit rows at work on the import's connection, waiting for the test's row.
    const auto blockWaits = [this]
    {
        return Rows("select count(*) from mon$statements where mon$state = 1 and mon$sql_text starting with "
                    "'EXECUTE BLOCK' and mon$sql_text containing 'INSERT INTO SRV_REPORT'") == Lines{"1"};
    };
    const bool waiting = started && WaitFor(blockWaits);
    worker.RequestStop();
    database->Rollback(hold);
    worker.Join();
    own->Disconnect();
    context.database = database;
    ASSERT_TRUE(waiting);
    EXPECT_NE(context.Summary().find(ImportStoppedText), std::wstring::npos) << WStringToUtf8(context.Summary());
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = " + std::to_string(srv_code::InvalidValue)),
              Lines{"0"});
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("VSrvReporter"), std::string::npos) << line;
}

TEST(EkasuiVersions, UpdateRowsPassFromTheStoredVersionOn)
{
    struct Case
    {
        std::wstring hronoDate;
        std::wstring threshold;
        bool passes;
    };
    const Case cases[] = {
        {L"2024-03-01T12:30:45", L"2024-03-01 12:30", true},
        {L"2024-03-01T12:30:45", L"2024-03-01 12:31", false},
        {L"2024-02-29T23:59", L"2024-03-01 00:00", false},
        {L"NULL", L"2024-03-01 00:00", false},
        {L"2024-03-01T12:30", L"2024-03-01T12:30:00", true},
        {L"2024-01-15T10:00:00", L"2024-01-15T00:00:00", true},
        {L"2000-01-01", L"", true},
        {L"2000-01-01", L"2024-03", true},
        // A package's version against the stored one of "up".
        {L"2024-05-01T10:20:30", L"", true},
        {L"2024-05-01T10:20:30", L"2024-05-01 10:20", true},
        {L"2024-05-01T10:20:30", L"2024-05-01 10:21", false},
        {L"2024-06-01T00:00:00", L"2024-05-01 10:21", true},
        // A short date reads nothing past its end.
        {L"2024-05-01", L"2024-05-01 10:20", false},
        {L"", L"2024-05-01 10:20", false},
        // Only a full date and time is after a stored version, compared as dates: not a text that sorts after it.
        {L"abc", L"2024-01-01T00:00:00", false},
        {L"2024-06", L"2024-01-01T00:00:00", false},
        {L"2024-13-01T00:00", L"2024-01-01T00:00:00", false},
        {L"2024-06-01 08:00", L"2024-06-01", true},
        {L"9abc-01-01T00:00", L"2024-01-01T00:00:00", false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(IsAfterHronoDate(item.hronoDate, item.threshold), item.passes)
            << WStringToUtf8(item.hronoDate) << " / " << WStringToUtf8(item.threshold);
}

TEST_F(EkasuiEntityImport, AnUpdateOfOneRoadLeavesAnotherRoadsRowsOfTheSameSourceIds)
{
    // Road 2 holds the rows of the same source ids on a direction of its own, within its distance's borders.
    AddRoadTwoOverWayTwo();
    const std::string other = "О'Кей";
    const std::string otherWay = "Главный №2";
    const auto ofSecondRoad = [](VGorsRow row)
    {
        row.front().second = "2";
        return row;
    };
    Write("NAKL", {Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", {{"TYPE", "0"}}),
                   Section("NAKLID", "302", "11000", "1", "12", "0", "13", "0", {{"TYPE", "0"}})});
    Run(BoltslotImporter);
    Write("NAKL", {ofSecondRoad(Section("NAKLID", "301", other, otherWay, "20", "0", "21", "0", {{"TYPE", "0"}})),
                   ofSecondRoad(Section("NAKLID", "302", other, otherWay, "22", "0", "23", "0", {{"TYPE", "0"}}))});
    Run(BoltslotImporter);
    const std::string rows = PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km");
    ASSERT_EQ(Rows(rows).size(), 4u);

    const VGorsRow changed{{"TYPE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow deleted = changed;
    deleted.emplace_back("ISDELETE", "1");
    VGorsRow updated = changed;
    updated.emplace_back("ISDELETE", "0");
    Write("NAKL",
          {Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", deleted),
           Section("NAKLID", "302", "11000", "1", "14", "0", "15", "0", updated)},
          "2024-02-01T00:00:00");
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(rows),
              (Lines{other + "|" + otherWay + "|301|20", other + "|" + otherWay + "|302|22", "11000|1|302|14"}));
    EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано диаметров отверстий: 1 из 2");
}

TEST_F(EkasuiEntityImport, AnUpdateRowThatTheDatabaseRefusesLeavesTheStoredRowsOfItsSourceId)
{
    // A commit retaining after every insert attempt, as after the savepoint of a row.
    context.commitInterval = 1;
    // The long rails' left rail is refused at km 12 alone: the right one, taken before it, goes with it.
    Exec("alter table apr_long_rails add constraint tg_no_left_12 check (not (enu_side_id = -1 and start_km = 12))");
    for (const VRefusedTable& test : RefusedTables)
    {
        SCOPED_TRACE(test.table);
        Exec("delete from srv_ekasui");
        Write("NAKL", {Section("NAKLID", "401", "11000", "1", "10", "0", "11", "0", {{"TYPE", test.type}}),
                       Section("NAKLID", "402", "11000", "1", "20", "0", "21", "0", {{"TYPE", test.type}})});
        Run(test.importer);
        const std::string rows = PeriodRowsQuery(test.table, "t.bpd_id, t.start_km, t.end_km");
        const Lines stored = Rows(rows);
        ASSERT_EQ(stored.size(), test.table == "apr_boltslot" ? 2u : 4u);

        // The bolt slot 401 ends before it begins, which the table's check refuses; 402 is taken.
        const VGorsRow changed{{"TYPE", test.type}, {"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
        Write("NAKL",
              {Section("NAKLID", "401", "11000", "1", "12", "0", test.type == "0" ? "11" : "13", "0", changed),
               Section("NAKLID", "402", "11000", "1", "22", "0", "23", "0", changed)},
              "2024-02-01T00:00:00");
        Exec("delete from srv_report");
        Run(test.importer);
        Lines expected;
        for (const std::string& row : stored)
            expected.push_back(row.find("|401|") != std::string::npos ? row : "11000|1|402|22|23");
        EXPECT_EQ(Rows(rows), expected);
        const Lines audit = Audit();
        ASSERT_GE(audit.size(), 2u);
        EXPECT_EQ(audit[audit.size() - 2].substr(0, 19), "E|-32766|12|0|NULL|") << "the refusal is told at the row";
        EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|" + test.countLine);
    }
}

TEST_F(EkasuiEntityImport, ARowThatTheDatabaseRefusesLeavesTheStoredRowsItWasToReplace)
{
    // A commit retaining after every third insert attempt: one falls due between the two rails of a string.
    context.commitInterval = 1;
    Exec("alter table apr_boltslot add constraint tg_no_slot_12 check (start_km <> 12)");
    Exec("alter table apr_long_rails add constraint tg_no_left_12 check (not (enu_side_id = -1 and start_km = 12))");
    const std::string other = "О'Кей";
    const std::string otherWay = "Главный №2";
    for (const VRefusedTable& test : RefusedTables)
    {
        SCOPED_TRACE(test.table);
        Exec("delete from srv_ekasui");
        const VGorsRow type{{"TYPE", test.type}};
        Write("NAKL", {Section("NAKLID", "702", other, otherWay, "20", "0", "21", "0", type),
                       Section("NAKLID", "701", "11000", "1", "10", "0", "11", "0", type)});
        Run(test.importer);
        const std::string rows = PeriodRowsQuery(test.table, "t.bpd_id, t.start_km");
        const Lines stored = Rows(rows);
        ASSERT_EQ(stored.size(), test.table == "apr_boltslot" ? 2u : 4u);
        Lines expected;
        for (const std::string& row : stored)
            expected.push_back(row.find("|701|") != std::string::npos ? row : other + "|" + otherWay + "|702|22");

        // The full file's one row of way 1 is refused by the table's check, after the row of way 2 was taken:
        // way 1 keeps its stored rows, and a second run changes nothing and tells only the refusal again.
        Write("NAKL",
              {Section("NAKLID", "702", other, otherWay, "22", "0", "23", "0", type),
               Section("NAKLID", "701", "11000", "1", "12", "0", "13", "0", type)},
              "2024-02-01T00:00:00");
        Lines firstAudit;
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            Exec("delete from srv_report");
            Run(test.importer);
            EXPECT_EQ(Rows(rows), expected);
            const Lines audit = Audit();
            ASSERT_GE(audit.size(), 2u);
            EXPECT_EQ(audit[audit.size() - 2].substr(0, 19), "E|-32766|12|0|NULL|") << "the refusal is told at the row";
            EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|" + test.countLine);
            EXPECT_EQ(Rows("select count(*) from srv_report where type_bug = 'E'"), Lines{"1"});
            if (run == 0)
                firstAudit = audit;
            else
                EXPECT_EQ(audit, firstAudit);
        }

        // An update whose row refused in the same way comes after a row taken: the source id's stored rows stay.
        const VGorsRow changed{{"TYPE", test.type}, {"ISDELETE", "0"}, {"HRONODATE", "2024-03-01T00:00:00"}};
        Write("NAKL",
              {Section("NAKLID", "702", other, otherWay, "22", "0", "23", "0", changed),
               Section("NAKLID", "701", "11000", "1", "12", "0", "13", "0", changed)},
              "2024-03-01T00:00:00");
        Exec("delete from srv_report");
        Run(test.importer);
        EXPECT_EQ(Rows(rows), expected);
        EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|" + test.countLine);
    }
}

TEST_F(EkasuiEntityImport, ARoadsFileReplacesOnlyItsOwnStretchOfAWayThatTwoRoadsShare)
{
    // Way 1 runs on road 1 to kilometre 50 and on road 2 from there.
    Exec("insert into adm_road (id, code, name) values (2, '2', 'Вторая')");
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (100, (select id from adm_road where code = "
         "'1'), '4', 'Своя НОД')");
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (200, 2, '5', 'Вторая НОД')");
    Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (100, (select id from adm_road "
         "where code = '1'), 100, '6', 'Своя')");
    Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (200, 2, 200, '7', 'Чужая')");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (100, 1, '2000-01-01')");
    for (const auto& [distance, start, end] : {std::tuple{100, 0, 50}, {200, 50, 100}})
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
             "end_km, end_m) values (100, " +
             std::to_string(distance) + ", " + std::to_string(start) + ", 0, " + std::to_string(end) + ", 0)");
    const auto ofSecondRoad = [](VGorsRow row)
    {
        row.front().second = "2";
        return row;
    };
    const VGorsRow type{{"TYPE", "0"}};
    const std::string rows = PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km");
    Write("NAKL", {Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", type),
                   Section("NAKLID", "302", "11000", "1", "20", "0", "21", "0", type)});
    Run(BoltslotImporter);
    // Road 2's full file of the way, with a source id that road 1 has too.
    Write("NAKL", {ofSecondRoad(Section("NAKLID", "301", "11000", "1", "60", "0", "61", "0", type)),
                   ofSecondRoad(Section("NAKLID", "303", "11000", "1", "70", "0", "71", "0", type))});
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(rows), (Lines{"11000|1|301|10", "11000|1|301|60", "11000|1|302|20", "11000|1|303|70"}));

    // Road 1's update deletes its own 301 and moves its 302; road 2's rows stay.
    const VGorsRow changed{{"TYPE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow deleted = changed;
    deleted.emplace_back("ISDELETE", "1");
    VGorsRow updated = changed;
    updated.emplace_back("ISDELETE", "0");
    Write("NAKL",
          {Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", deleted),
           Section("NAKLID", "302", "11000", "1", "25", "0", "26", "0", updated)},
          "2024-02-01T00:00:00");
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(rows), (Lines{"11000|1|301|60", "11000|1|302|25", "11000|1|303|70"}));
    // Road 1's full file again: its stretch as the file gives it, road 2's stretch as it was.
    Write("NAKL", {Section("NAKLID", "302", "11000", "1", "20", "0", "21", "0", type)});
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(rows), (Lines{"11000|1|301|60", "11000|1|302|20", "11000|1|303|70"}));

    // The non-standard kilometres start at their number and their first metre.
    const auto km = [](const std::string& road, const std::string& id, const std::string& number)
    {
        return VGorsRow{{"SITEID", road}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"KMID", id},
                        {"KM", number},   {"LENGTH", "1100"},  {"BEGIN_M", "1"}, {"END_M", "1100"}};
    };
    const std::string kilometres = PeriodRowsQuery("tpl_nst_km", "t.bpd_id, t.km");
    Write("KM", {km("1", "1", "10")});
    Run(KmImporter);
    Write("KM", {km("2", "2", "60")});
    Run(KmImporter);
    Write("KM", {km("1", "3", "11")});
    Run(KmImporter);
    EXPECT_EQ(Rows(kilometres), (Lines{"11000|1|2|60", "11000|1|3|11"}));
}

// Road 78's rows on a direction of its own that has no distance sections: road 77's update deletes and replaces
// only the rows that road 77's packages stored, whatever the sections say.
TEST_F(EkasuiEntityImport, AnUpdateLeavesAnotherRoadsRowsOnADirectionWithoutSections)
{
    Exec("insert into adm_road (id, code, name) values (77, '77', 'Семьдесят седьмая')");
    Exec("insert into adm_road (id, code, name) values (78, '78', 'Семьдесят восьмая')");
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (770, 77, '4', 'По умолчанию')");
    Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (770, 77, 770, '7', 'ПЧ')");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (770, 1, '2000-01-01')");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (770, 770, 0, 0, 100, 0)");
    AddWay(3, "30078", 0, 3, "1");
    const auto ofRoad = [](const std::string& road, VGorsRow row)
    {
        row.front().second = road;
        return row;
    };
    const VGorsRow type{{"TYPE", "0"}};
    Write("NAKL", {ofRoad("77", Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", type)),
                   ofRoad("77", Section("NAKLID", "302", "11000", "1", "12", "0", "13", "0", type))});
    Run(BoltslotImporter);
    Write("NAKL", {ofRoad("78", Section("NAKLID", "301", "30078", "1", "20", "0", "21", "0", type)),
                   ofRoad("78", Section("NAKLID", "302", "30078", "1", "22", "0", "23", "0", type))});
    Run(BoltslotImporter);
    const std::string rows = PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km");
    ASSERT_EQ(Rows(rows), (Lines{"11000|1|301|10", "30078|1|301|20", "11000|1|302|12", "30078|1|302|22"}));

    const VGorsRow changed{{"TYPE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow deleted = changed;
    deleted.emplace_back("ISDELETE", "1");
    VGorsRow updated = changed;
    updated.emplace_back("ISDELETE", "0");
    Write("NAKL",
          {ofRoad("77", Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", deleted)),
           ofRoad("77", Section("NAKLID", "302", "11000", "1", "14", "0", "15", "0", updated))},
          "2024-02-01T00:00:00");
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(rows), (Lines{"30078|1|301|20", "30078|1|302|22", "11000|1|302|14"}));
    EXPECT_EQ(Rows("select bpd_id, ekasui_road_id from apr_boltslot order by ekasui_road_id, bpd_id"),
              (Lines{"302|77", "301|78", "302|78"}));
}

// An update's rows of one way go to the server together: a deleted row, a source id given twice (the later row
// wins) and a row that the database refuses (its stored row stays) end as they would row by row.
TEST_F(EkasuiEntityImport, AnUpdateOfAWaysRowsEndsAsItsRowsOneByOne)
{
    Exec("alter table apr_boltslot add constraint tg_no_slot_33 check (start_km <> 33)");
    const VGorsRow type{{"TYPE", "0"}};
    Write("NAKL", {Section("NAKLID", "501", "11000", "1", "10", "0", "11", "0", type),
                   Section("NAKLID", "502", "11000", "1", "20", "0", "21", "0", type),
                   Section("NAKLID", "503", "11000", "1", "30", "0", "31", "0", type)});
    Run(BoltslotImporter);
    const VGorsRow changed{{"TYPE", "0"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow deleted = changed;
    deleted[1].second = "1";
    Write("NAKL",
          {Section("NAKLID", "501", "11000", "1", "11", "0", "12", "0", changed),
           Section("NAKLID", "502", "11000", "1", "20", "0", "21", "0", deleted),
           Section("NAKLID", "503", "11000", "1", "33", "0", "34", "0", changed),
           Section("NAKLID", "501", "11000", "1", "12", "0", "13", "0", changed)},
          "2024-02-01T00:00:00");
    Exec("delete from srv_report");
    Run(BoltslotImporter);
    Exec("alter table apr_boltslot drop constraint tg_no_slot_33");
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")),
              (Lines{"11000|1|501|12", "11000|1|503|30"}));
    const Lines audit = Audit();
    ASSERT_GE(audit.size(), 2u);
    EXPECT_EQ(audit[audit.size() - 2].substr(0, 19), "E|-32766|33|0|NULL|");
    EXPECT_EQ(audit.back(), "I|-1|NULL|NULL|NULL|Импортировано диаметров отверстий: 2 из 4");
}

// The audit rows of an update come in the order of its rows, as they would row by row: a row of a way that the
// database refuses before the warnings of the next rows, one of an incomplete change date on the same way and one
// of a direction whose type is unknown.
TEST_F(EkasuiEntityImport, AnUpdatesAuditRowsFollowTheOrderOfItsRows)
{
    Exec("alter table apr_boltslot add constraint tg_no_slot_33 check (start_km <> 33)");
    const VGorsRow type{{"TYPE", "0"}};
    Write("NAKL", {Section("NAKLID", "501", "11000", "1", "10", "0", "11", "0", type)});
    Run(BoltslotImporter);
    const VGorsRow changed{{"TYPE", "0"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    VGorsRow incomplete = changed;
    incomplete[2].second = "2024-02-01";
    Write("NAKL",
          {Section("NAKLID", "501", "11000", "1", "33", "0", "34", "0", changed),
           Section("NAKLID", "502", "11000", "1", "40", "0", "41", "0", incomplete),
           Section("NAKLID", "503", "99999", "1", "50", "0", "51", "0", changed)},
          "2024-02-01T00:00:00");
    context.filter = VEkasuiFilter::MainOnly;
    Run(BoltslotImporter);
    Exec("alter table apr_boltslot drop constraint tg_no_slot_33");
    Lines codes;
    for (const std::string& line : Audit())
        if (!line.starts_with("I|"))
            codes.push_back(line.substr(0, line.find('|', 2)));
    EXPECT_EQ(codes, (Lines{"E|-32766", "W|" + std::to_string(srv_code::InvalidValue),
                            "W|" + std::to_string(srv_code::DirectionUnknown)}));
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")), Lines{"11000|1|501|10"});
}

// NAKL rows whose TYPE an update changes between a bolt slot (0, 1) and a long-rail string (2): the row takes the
// place of its source id's stored row in the other table, within its road; a row the database refuses keeps it, and
// a deleting row deletes the source id in both.
TEST_F(EkasuiEntityImport, ANaklRowThatChangesItsTypeReplacesItsRowInTheOtherTable)
{
    Exec("insert into adm_road (id, code, name) values (2, '2', 'Вторая')");
    Exec("alter table apr_long_rails add constraint tg_no_rail_33 check (start_km <> 33)");
    const auto row = [](const std::string& road, const std::string& id, const std::string& direction,
                        const std::string& way, const std::string& km, const std::string& type, VGorsRow extra = {})
    {
        extra.emplace_back("TYPE", type);
        VGorsRow nakl = Section("NAKLID", id, direction, way, km, "0", km, "500", extra);
        nakl.front().second = road;
        return nakl;
    };
    const auto runBoth = [this]
    {
        Run(BoltslotImporter);
        Run(LongRailImporter);
    };
    const std::string other = "О'Кей";
    const std::string otherWay = "Главный №2";
    Write("NAKL", {row("2", "801", other, otherWay, "50", "0"), row("2", "802", other, otherWay, "60", "2")});
    runBoth();
    Write("NAKL", {row("1", "801", "11000", "1", "10", "0"), row("1", "802", "11000", "1", "20", "2"),
                   row("1", "803", "11000", "1", "30", "1"), row("1", "804", "11000", "1", "40", "0")});
    runBoth();

    const VGorsRow changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    const VGorsRow deleted{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    Write("NAKL",
          {row("1", "801", "11000", "1", "11", "2", changed), row("1", "802", "11000", "1", "21", "1", changed),
           row("1", "803", "11000", "1", "33", "2", changed), row("1", "804", "11000", "1", "40", "2", deleted)},
          "2024-02-01T00:00:00");
    runBoth();
    Exec("alter table apr_long_rails drop constraint tg_no_rail_33");
    const std::string columns = "t.bpd_id, t.start_km, t.ekasui_road_id";
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", columns + ", t.enu_norma_diameter_id")),
              (Lines{other + "|" + otherWay + "|801|50|2|2", "11000|1|802|21|1|1", "11000|1|803|30|1|1"}));
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_long_rails", columns + ", t.enu_side_id")),
              (Lines{"11000|1|801|11|1|1", "11000|1|801|11|1|-1", other + "|" + otherWay + "|802|60|2|1",
                     other + "|" + otherWay + "|802|60|2|-1"}));
    EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано бесстыковых путей: 1 из 4");
}

// A database whose table lost the road column that tells which road stored its rows: the table's file is not
// imported, rather than by the distance sections that cannot tell the roads apart, until the structure is brought
// up again, which adds that column alone.
class EkasuiEntityImportOnAnEarlierSchema : public EkasuiEntityImport
{
protected:
    void SetUp() override
    {
        EkasuiEntityImport::SetUp();
        for (const std::string& key :
             Rows("select trim(c.rdb$constraint_name) from rdb$relation_constraints c join rdb$index_segments s on "
                  "s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = 'APR_BOLTSLOT' and "
                  "c.rdb$constraint_type = 'FOREIGN KEY' and s.rdb$field_name = 'EKASUI_ROAD_ID'"))
            Exec("alter table apr_boltslot drop constraint " + key);
        Exec("alter table apr_boltslot drop ekasui_road_id");
    }
    // The later tests of the program find the column again.
    void TearDown() override
    {
        // A set-up that the server refused made no connection.
        if (database)
            BringUpEkasuiImportStructure(*database);
        EkasuiEntityImport::TearDown();
    }
};

TEST_F(EkasuiEntityImportOnAnEarlierSchema, AFileOfATableWithoutTheRoadColumnWaitsForTheStructure)
{
    const VGorsRow type{{"TYPE", "0"}};
    Write("NAKL", {Section("NAKLID", "301", "11000", "1", "10", "0", "11", "0", type)});
    Run(BoltslotImporter);
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"0"});
    EXPECT_EQ(Audit().back(), "E|" + std::to_string(srv_code::FileNotLoaded) +
                                  "|NULL|NULL|NULL|Файл NAKL.xml не загружен. В таблице apr_boltslot БД нет столбца "
                                  "ekasui_road_id дороги, сохранившей строку.");

    EXPECT_EQ(BringUpEkasuiImportStructure(*database),
              L"Структура БД дополнена для импорта ЕКАСУИ: столбец ekasui_road_id в таблицах apr_boltslot; индексов "
              L"bpd_id: 0.");
    Run(BoltslotImporter);
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km, t.ekasui_road_id")),
              Lines{"11000|1|301|10|1"});
}
