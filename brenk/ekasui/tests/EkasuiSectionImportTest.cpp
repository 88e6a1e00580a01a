/*
 * Runs the five section and tag importers against a test database and compares what they leave
 * there with expected text. A test writes source rows to a package file with Write, passes an
 * importer to Run, then reads the data tables, the audit table srv_report or the versions in
 * srv_ekasui back as lines joined by bars. The database and the import context live for the whole
 * test, so a second Run meets the rows, periods and version that the first one stored. Several
 * tests rely on this to tell replacing from adding.
 */
#include "brenk/ekasui/EkasuiRailTypeImport.h"
#include "brenk/ekasui/EkasuiRfidImport.h"
#include "brenk/ekasui/EkasuiWayCategoryImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

// The apostrophe would end an SQL literal early if a statement pasted the value in undoubled, so
// rows on this direction test quoting as well as non-ASCII text.
const std::string Cyrillic = "О'Кей";
// A way's number is text, not an integer: this one has letters, a space and a sign.
const std::string Main = "Главный №2";

// A section row of the id attribute on the way; more attributes after the bounds.
VGorsRow Section(const std::string& idName, const std::string& id, const std::string& direction,
                 const std::string& way, const std::string& beginKm, const std::string& beginM,
                 const std::string& endKm, const VGorsRow& extra = {})
{
    // END_M is fixed at 0, and ROWSTAMP is left out unless the caller passes it in extra.
    VGorsRow row{{"SITEID", "1"},       {"UP_NOM", direction}, {"PUT_NOM", way}, {idName, id},
                 {"BEGIN_KM", beginKm}, {"BEGIN_M", beginM},   {"END_KM", endKm}, {"END_M", "0"}};
    // The extra attributes are appended, not merged: a name that the row already has would stand
    // in it twice.
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// A tag row on the way.
VGorsRow Tag(const std::string& id, const std::string& direction, const std::string& way, const std::string& km,
             const std::string& m, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {"RFIDID", id}, {"KM", km}, {"M", m}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// Columns of the data table, which PeriodRowsQuery calls t. The cast drops the decimals, so that
// metre 5 reads back as "5". The end metre is not selected.
const std::string Bounds = "t.start_km, cast(t.start_m as integer), t.end_km";
} // namespace

// Gives the tests two ways on different directions: id 1 is way "1" of 11000, id 2 is Main of
// Cyrillic. Statements that name adm_way_id directly depend on these ids.
class EkasuiSectionImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Cyrillic, 0, 2, Main);
    }
};

TEST_F(EkasuiSectionImport, EachImporterStoresItsRowsAndTheSameFullFileAgainDuplicatesNothing)
{
    // One importer with its input file and the traces it must leave in the titles, the data table,
    // the audit and the version table.
    struct Case
    {
        const VEkasuiImporter& importer;
        std::string title;
        std::string file;
        // Key of the importer in srv_ekasui and in its audit rows. It cannot be derived from the
        // file name: FRAGS goes with "class".
        std::string entity;
        std::string table;
        std::vector<VGorsRow> rows;
        std::string columns;
        // Expected rows in the order of their source ids, not grouped by way. A row written
        // without ROWSTAMP is expected with 1000 plus its place in the file, so the second one has
        // 1002.
        Lines stored;
        // Kept apart from title because the two can differ: the tags are listed as "RFID-метки",
        // but their audit line begins with "RFID".
        std::string caption;
        std::string countLine;
    };
    // Brace and rail types are translated on the way in: SCR type 0 is stored as 15 and 10 as 14,
    // RLT type 2 as 4. Categories and classes are stored as they come, -2 included. The stamp
    // 9000000000 exceeds 32 bits, and the tag metres show that "12,5" and "1e2" are both read as
    // numbers, giving 12.50 and 100.00.
    const Case cases[] = {
        {RailsBraceImporter,
         "Тип скреплений",
         "SCR",
         "scr",
         "apr_rails_brace",
         // The code table is applied whether or not the enumeration holds the id; start and end are not compared.
         {Section("SCRID", "1", "11000", "1", "12", "5", "10", {{"TYPE", "0"}, {"ROWSTAMP", "9000000000"}}),
          Section("SCRID", "2", Cyrillic, Main, "1", "0", "2", {{"TYPE", "10"}}),
          Section("SCRID", "3", "11000", "1", "20", "0", "21", {{"TYPE", "2"}}),
          Section("SCRID", "4", "11000", "1", "22", "0", "23", {{"TYPE", "5"}})},
         Bounds + ", t.enu_brace_type_id, t.rowstamp, t.bpd_id",
         {"11000|1|12|5|10|15|9000000000|1", Cyrillic + "|" + Main + "|1|0|2|14|1002|2", "11000|1|20|0|21|4|1003|3",
          "11000|1|22|0|23|20|1004|4"},
         "Тип скреплений",
         "типов скреплений: 4 из 4"},
        {RailsSectionsImporter,
         "Тип рельсов",
         "RLT",
         "rlt",
         "apr_rails_sections",
         {Section("RLTID", "11", "11000", "1", "1", "0", "2", {{"TYPE", "0"}}),
          Section("RLTID", "12", "11000", "1", "3", "0", "4", {{"TYPE", "2"}}),
          Section("RLTID", "13", Cyrillic, Main, "5", "0", "6", {{"TYPE", "3"}, {"ROWSTAMP", "-4"}})},
         Bounds + ", t.enu_rails_type_id, t.rowstamp, t.bpd_id",
         {"11000|1|1|0|2|1|1001|11", "11000|1|3|0|4|4|1002|12", Cyrillic + "|" + Main + "|5|0|6|5|-4|13"},
         "Тип рельсов",
         "типов рельсов: 3 из 3"},
        {WayCategoryImporter,
         "Категория пути",
         "CAT",
         "cat",
         "apr_waycat",
         {Section("CATID", "21", "11000", "1", "1", "0", "2", {{"CAT", "5"}}),
          Section("CATID", "22", Cyrillic, Main, "3", "100", "4", {{"CAT", "-2"}})},
         Bounds + ", t.enu_waycat_id, t.rowstamp, t.bpd_id",
         {"11000|1|1|0|2|5|1001|21", Cyrillic + "|" + Main + "|3|100|4|-2|1002|22"},
         "Категория пути",
         "категорий пути: 2 из 2"},
        {WayClassImporter,
         "Класс пути",
         "FRAGS",
         "class",
         "apr_wayclass",
         {Section("FRAGSID", "31", "11000", "1", "1", "0", "2", {{"CLASS", "3"}, {"ROWSTAMP", "8"}}),
          Section("FRAGSID", "32", Cyrillic, Main, "5", "0", "6", {{"CLASS", "1"}})},
         Bounds + ", t.enu_wayclass_id, t.rowstamp, t.bpd_id",
         {"11000|1|1|0|2|3|8|31", Cyrillic + "|" + Main + "|5|0|6|1|1002|32"},
         "Класс пути",
         "классов путей: 2 из 2"},
        {RfidImporter,
         "RFID-метки",
         "RFID",
         "rfid",
         "apr_rfid",
         // The metre keeps two decimals, rounded half away from zero; a tag without ID is named by the text NULL.
         {Tag("41", "11000", "1", "7", "12,5", {{"ID", "E200'; -- Метка"}}),
          Tag("42", "11000", "1", "8", "0.125", {{"ID", "A1"}, {"ROWSTAMP", "5"}}),
          Tag("43", Cyrillic, Main, "-1", "-0.125", {{"ID", "B2"}}), Tag("44", "11000", "1", "9", "1e2")},
         "t.km, cast(t.m as numeric(9, 2)), t.name, t.rowstamp, t.bpd_id",
         {"11000|1|7|12.50|E200'; -- Метка|1001|41", "11000|1|8|0.13|A1|5|42",
          Cyrillic + "|" + Main + "|-1|-0.13|B2|1003|43", "11000|1|9|100.00|NULL|1004|44"},
         "RFID",
         "RFID-меток: 4 из 4"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(WStringToUtf8(item.importer.name));
        EXPECT_EQ(WStringToUtf8(EkasuiEntityTitles().at(item.importer.slot)), item.title);
        // The count must be exactly 1: an importer left out of the list gives 0, one listed twice
        // gives 2.
        EXPECT_EQ(std::count_if(EkasuiImporters().begin(), EkasuiImporters().end(),
                                [&](const VEkasuiImporter& listed) { return listed.name == item.importer.name; }),
                  1);
        Write(item.file, item.rows);
        // The first run fills an empty table, the second meets its own rows. If it added instead
        // of replacing, the brace table would hold 8 rows, not 4.
        for (int run = 0; run < 2; ++run)
        {
            // Without this the second run's audit would follow the first's, and the comparison
            // below would see four lines instead of two.
            Exec("delete from srv_report");
            Run(item.importer);
            EXPECT_EQ(Rows(PeriodRowsQuery(item.table, item.columns)), item.stored) << "run " << run;
            // Comparing the complete audit also proves that no row was refused or warned about:
            // just the opening line and the count remain.
            EXPECT_EQ(Rows("select type_bug, code_bug, km, m, entity, description from srv_report order by id"),
                      (Lines{"I|-1|NULL|NULL|" + item.entity + "|" + item.caption + ": полный импорт",
                             "I|-1|NULL|NULL|" + item.entity + "|Импортировано " + item.countLine}));
        }
        // The version that Write gives a file when the test passes none.
        EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = " + Quoted(item.entity)),
                  Lines{"2024-01-15T00:00:00"});
        // Counted after both runs: the first makes a period for each of the two ways, the second
        // finds and reuses them.
        EXPECT_EQ(Rows("select count(*) from " + item.table + "_period"), (Lines{"2"})) << "one period per way";
    }
    // Equal neighbours would pass, so this proves the ascending order of the slots but not that
    // they are unique.
    EXPECT_TRUE(std::is_sorted(EkasuiImporters().begin(), EkasuiImporters().end(),
                               [](const VEkasuiImporter& a, const VEkasuiImporter& b) { return a.slot < b.slot; }));
}

// An E line means that the row is not stored. A W line, for a ROWSTAMP that is no integer, means
// that the row is stored with a NULL stamp.
TEST_F(EkasuiSectionImport, RejectedValuesAreReportedOnceWithTheirLabelAndTheRowsOwnPosition)
{
    struct Case
    {
        const VEkasuiImporter& importer;
        std::string file;
        std::vector<VGorsRow> rows;
        // The audit lines expected between the opening line and the count, which are cut off
        // before comparing.
        Lines audit;
        // A query here, unlike the field of the same name in the test above; its expected result
        // stands in the array after the cases.
        std::string stored;
    };
    // A row is reported for its first bad value alone: brace row 3 has both metre "x" and type
    // "z", and only the metre appears. A start that cannot be read leaves both km and m NULL,
    // though the kilometre was a valid 7, while a bad end keeps the start, as 7 and 0 in the
    // second category row. The audit rounds metres to integers: tag 3 at "12,5" is reported at 13
    // but stored as 12.50.
    const Case cases[] = {
        {RailsBraceImporter,
         "SCR",
         {Section("SCRID", "1", "11000", "1", "5", "10", "6", {{"TYPE", "11"}, {"ROWSTAMP", "71"}}),
          Section("SCRID", "2", "11000", "1", "6", "20", "7", {{"TYPE", "-1"}}),
          Section("SCRID", "3", "11000", "1", "7", "x", "8", {{"TYPE", "z"}}),
          Section("SCRID", "4", "11000", "1", "8", "0", "9", {{"TYPE", "1"}, {"ROWSTAMP", "7.5"}})},
         {"E|-7|5|10|71|Ошибочный тип: 11 Направление-путь: 11000 - 1",
          "E|-7|6|20|1002|Ошибочный тип: -1 Направление-путь: 11000 - 1",
          "E|-7|NULL|NULL|1003|Ошибочный начальный метр: x Направление-путь: 11000 - 1",
          "W|-7|8|0|NULL|SCR: ROWSTAMP не является целым числом: 7.5"},
         "select bpd_id, enu_brace_type_id, rowstamp from apr_rails_brace"},
        {RailsSectionsImporter,
         "RLT",
         {Section("RLTID", "1", "11000", "1", "5", "0", "6", {{"TYPE", "4"}}),
          // The table refuses a section that ends before it starts: the insert's audit row has the row's position.
          Section("RLTID", "2", "11000", "1", "9", "300", "8", {{"TYPE", "1"}}),
          Section("RLTID", "3", "11000", "1", "10", "0", "11", {{"TYPE", "1"}})},
         {"E|-7|5|0|1001|Ошибочный тип рельсов: 4 Направление-путь: 11000 - 1", "E|-32766|9|300|NULL|"},
         "select bpd_id, enu_rails_type_id, rowstamp from apr_rails_sections"},
        {WayCategoryImporter,
         "CAT",
         {Section("CATID", "1", "11000", "1", "5", "0", "6", {{"CAT", "5a"}}),
          Section("CATID", "2", "11000", "1", "7", "0", "x", {{"CAT", "1"}}),
          Section("CATID", "3", "11000", "1", "8", "0", "9", {{"CAT", "1"}, {"ROWSTAMP", "r"}})},
         {"E|-7|5|0|1001|Ошибочная категория пути: 5a Направление-путь: 11000 - 1",
          "E|-7|7|0|1002|Ошибочный конечный километр: x Направление-путь: 11000 - 1",
          "W|-7|8|0|NULL|CAT: ROWSTAMP не является целым числом: r"},
         "select bpd_id, enu_waycat_id, rowstamp from apr_waycat"},
        {WayClassImporter,
         "FRAGS",
         {Section("FRAGSID", "1", "11000", "1", "5", "0", "6", {{"CLASS", "II"}}),
          Section("FRAGSID", "3", "11000", "1", "8", "0", "9", {{"CLASS", "1"}, {"ROWSTAMP", "r"}})},
         {"E|-7|5|0|1001|Ошибочный класс пути: II Направление-путь: 11000 - 1",
          "W|-7|8|0|NULL|FRAGS: ROWSTAMP не является целым числом: r"},
         "select bpd_id, enu_wayclass_id, rowstamp from apr_wayclass"},
        {RfidImporter,
         "RFID",
         {Tag("1", "11000", "1", "x", "1", {{"ID", "A"}}), Tag("2", "11000", "1", "4", "1,2,5", {{"ID", "B"}}),
          Tag("3", "11000", "1", "7", "12,5", {{"ID", "C"}, {"ROWSTAMP", "r"}}),
          Tag("4", "11000", "1", "8", "1", {{"ID", std::string(256, 'D')}})},
         {"E|-7|NULL|NULL|1001|Ошибочный километр: x Направление-путь: 11000 - 1",
          "E|-7|NULL|NULL|1002|Ошибочный метр: 1,2,5 Направление-путь: 11000 - 1",
          "W|-7|7|13|NULL|RFID: ROWSTAMP не является целым числом: r",
          "E|-7|8|1|1004|Ошибочный идентификатор метки: " + std::string(256, 'D') +
              " Направление-путь: 11000 - 1"},
         "select bpd_id, cast(m as numeric(9, 2)), rowstamp from apr_rfid"},
    };
    // Paired with cases by index, so a new case needs its entry at the same place. "4|7|NULL" is
    // brace row 4: type 1 translated to 7, stamp "7.5" dropped. "3|2|1003" shows that the rail
    // import goes on after the table refused row 2.
    const Lines stored[] = {{"4|7|NULL"}, {"3|2|1003"}, {"3|1|NULL"}, {"3|1|NULL"}, {"3|12.50|NULL"}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& item = cases[i];
        SCOPED_TRACE(WStringToUtf8(item.importer.name));
        Exec("delete from srv_report");
        Write(item.file, item.rows);
        Run(item.importer);
        Lines audit = Audit();
        // Must be an ASSERT: it leaves the test on a shorter audit, where erase and pop_back below
        // would act on an empty vector.
        ASSERT_GE(audit.size(), 2u);
        audit.erase(audit.begin());
        audit.pop_back();
        // The refused insert's description is the server's text: only its start is compared.
        for (std::string& line : audit)
            if (line.starts_with("E|-32766|"))
            {
                std::size_t end = 0;
                for (int field = 0; field < 5; ++field)
                    end = line.find('|', end) + 1;
                // Five passes put end just behind the fifth bar, so "E|-32766|9|300|NULL|" plus
                // the server's text is cut to its first 20 characters.
                line.resize(end);
            }
        EXPECT_EQ(audit, item.audit);
        EXPECT_EQ(Rows(item.stored), stored[i]);
    }
}

// Emptying a period at the start of the file, or on a rejected row, would lose way 2's stored row
// with nothing to replace it.
TEST_F(EkasuiSectionImport, AFullImportEmptiesAWaysPeriodOnlyOnceAValidRowOfTheWayIsRead)
{
    // Way 1: a current period with a stale row and an ended one; way 2: a current period whose only row in the
    // file is rejected.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date, end_date) values (1, 1, '2000-01-01', "
         "'2019-12-31')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (2, 1, '2020-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (3, 2, '2020-01-01')");
    // One stored row per period, with the source id equal to the period's id, so the result shows
    // which periods were emptied.
    for (const auto& [period, bpd] : {std::pair{1, 1}, {2, 2}, {3, 3}})
        Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id, "
             "bpd_id) values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 1, " + std::to_string(bpd) + ")");
    // Row 101 is rejected and must not empty way 1; 103 is its first valid row and does. Row 104
    // must not empty it again, or 103 would be lost.
    Write("CAT", {Section("CATID", "101", "11000", "1", "x", "0", "11", {{"CAT", "1"}}),
                  Section("CATID", "102", Cyrillic, Main, "10", "0", "11", {{"CAT", "z"}}),
                  Section("CATID", "103", "11000", "1", "10", "0", "11", {{"CAT", "2"}}),
                  Section("CATID", "104", "11000", "1", "12", "0", "13", {{"CAT", "3"}})});
    const std::string query = "select bpd_id, apr_waycat_period_id, enu_waycat_id from apr_waycat order by bpd_id";
    for (int run = 0; run < 2; ++run)
    {
        Run(WayCategoryImporter);
        // Row 1 stays in the ended period and row 3 on way 2; row 2 has given way to 103 and 104.
        // The second run replaces those two with themselves.
        EXPECT_EQ(Rows(query), (Lines{"1|1|1", "3|3|1", "103|2|2", "104|2|3"})) << "run " << run;
    }
    // The new rows went into way 1's open period 2, and way 2 had no valid row.
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), Lines{"3"}) << "no period is made";
}

// Unlike a full file, an update leaves rows it does not name: section 3 shares way 1 with the
// replaced section 1 and stays.
TEST_F(EkasuiSectionImport, AnUpdatePackageReplacesTheStoredRowsBySourceId)
{
    AddWay(1, "11000", 0, 3, "3");
    Write("SCR", {Section("SCRID", "1", "11000", "1", "1", "0", "2", {{"TYPE", "1"}}),
                  Section("SCRID", "2", "11000", "3", "3", "0", "4", {{"TYPE", "1"}}),
                  Section("SCRID", "3", "11000", "1", "5", "0", "6", {{"TYPE", "1"}})});
    Run(RailsBraceImporter);
    // Way 3 loses its period: the delete row of its section needs none.
    Exec("update apr_rails_brace_period set end_date = '2021-01-01' where adm_way_id = 3");
    // Later than the version 2024-01-15 stored by the full import, so the rows count as changed
    // since then.
    const std::string changed = "2024-01-20T10:00:00";
    // Section 1 changes its type, 2 is deleted and 5 is new. The delete row has neither bounds nor
    // type: the source id is enough to find the stored row.
    Write("SCR",
          {Section("SCRID", "1", "11000", "1", "1", "0", "2",
                   {{"TYPE", "2"}, {"ISDELETE", "0"}, {"HRONODATE", changed}}),
           {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "3"}, {"SCRID", "2"}, {"ISDELETE", "1"},
            {"HRONODATE", changed}},
           Section("SCRID", "5", Cyrillic, Main, "7", "0", "8", {{"TYPE", "3"}, {"HRONODATE", changed}})},
          "2024-02-01T00:00:00");
    const std::string query = PeriodRowsQuery("apr_rails_brace", "t.bpd_id, t.end_km, t.enu_brace_type_id");
    // Types after translation: 2 became 4, the untouched 1 is still 7, and 3 became 17.
    const Lines expected{"11000|1|1|2|4", "11000|1|3|6|7", Cyrillic + "|" + Main + "|5|8|17"};
    for (int run = 0; run < 2; ++run)
    {
        // The second time the stored version of the update would filter every row out.
        context.ignoreDates = run == 1;
        Run(RailsBraceImporter);
        EXPECT_EQ(Rows(query), expected) << "run " << run;
    }
    // The version is that of the package, not the rows' own change date of 2024-01-20.
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'scr'"), Lines{"2024-02-01T00:00:00"});
}

// No way of 11000 has an empty number, so no period can be found for these rows.
TEST_F(EkasuiSectionImport, AWayWithoutAPeriodIsReportedOnceAndItsRowsAreLeft)
{
    Write("RLT", {Section("RLTID", "1", "11000", "", "1", "0", "2", {{"TYPE", "1"}}),
                  Section("RLTID", "2", "11000", "", "3", "0", "4", {{"TYPE", "1"}}),
                  Section("RLTID", "3", "11000", "", "5", "0", "6", {{"TYPE", "3"}})});
    Run(RailsSectionsImporter);
    // Three rows give one error, at the first row's position 1 and 0, yet all three count in "0 из
    // 3". The two spaces in the message enclose the empty way number.
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Тип рельсов: полный импорт",
                              "E|-6|1|0|NULL|Не удалось определить период типов рельсов пути  направления 11000",
                              "I|-1|NULL|NULL|NULL|Импортировано типов рельсов: 0 из 3"}));
    EXPECT_EQ(Rows("select count(*) from apr_rails_sections"), Lines{"0"});
}
