// Every importer of a GORS package run by the import driver as the dialog runs it, each alone on a package of the
// passport test kit that holds rows it must refuse (texts too long for their columns among them): the result
// box's count line gives what was written over what was read, the table holds what was written, and each refused
// row has its audit row.

#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/GorsCurvePointImport.h"
#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsRepairImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsStationImport.h"
#include "brenk/gors/package/GorsStructureImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <algorithm>
#include <cwchar>
#include <functional>

namespace
{
// Drives the import with a single importer switched on and compares three things: the text of the
// box, the rows in the tables and the audit rows. SetUp stores the directions, ways and NOD that
// the package rows lean on. Way and Section build those rows, a test writes them to an emptied
// package folder, and Import runs the driver and hands back the box's text. The first test starts
// from tables without the imported data, the second from tables that already hold a row of the
// same way. The cases of a test share one database and run in order, so a case's query must count
// only what its own importer stores.
class GorsImportCounts : public GorsDbTest
{
protected:
    void SetUp() override
    {
        PrepareDriverRuns();
        GorsDbTest::SetUp();
        // Ids above those that the generators give the imported directions and ways.
        AddWay(1001, "100", 0, 1011, "1");
        // Code 77 is the one that the station case's rows carry in code and st_kod.
        AddWay(1007, "77", 1, 1071, "1");
        // The road is looked up by its code rather than by an id. With no road of code 1 the
        // select is empty, and the insert adds nothing without an error.
        Exec("insert into adm_nod (adm_road_id, code, name) select id, '1', 'По умолчанию' from adm_road where code = "
             "'1'");
    }
    // The order of the list matters: the section tables are emptied before the units they refer
    // to, and adm_pchu before adm_distantion.
    void TearDown() override
    {
        // The sections keep their units, and the distances their NODs, from going with the roads.
        for (const char* table : {"tpl_pchu_section", "tpl_dist_section", "adm_pchu", "adm_distantion", "tpl_station_section",
                                  "adm_station"})
            Exec(std::string("delete from ") + table);
        GorsDbTest::TearDown();
    }

    // The driver with only this importer checked; the one box it shows, and its title when asked for.
    wxString Import(const VGorsImporter& importer, wxString* title = nullptr)
    {
        const auto& importers = GorsImporters();
        std::vector<bool> checked(importers.size(), false);
        // The importer is found by its address, and its position in the list is the index of its
        // flag. It therefore has to be one of the objects that GorsImporters() lists: for another
        // one find gives the end, an index outside the flags.
        checked[std::find(importers.begin(), importers.end(), &importer) - importers.begin()] = true;
        // Made before the run, because the box is shown while the driver is still working and has
        // to be caught then.
        VModalDialogRecorder boxes;
        // EXPECT and not ASSERT, as a fatal check can only stand in a function that returns void.
        // Execution goes on after a failure, which is why the lines below ask whether there is a
        // box before they read it.
        EXPECT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
        EXPECT_EQ(boxes.GetDialogs().size(), 1u);
        if (title != nullptr && !boxes.GetDialogs().empty())
            *title = boxes.GetDialogs().back().title;
        // Without a box the caller gets an empty text, so its search for the count line fails as
        // well and names the case.
        return boxes.GetDialogs().empty() ? wxString() : boxes.GetDialogs().back().message;
    }
};

// Puts the direction and way numbers in front of the given columns. The defaults name way 1011 of
// SetUp, so a row built without them belongs to a way that exists.
VGorsRow Way(VGorsRow values, const char* direction = "100", const char* way = "1")
{
    VGorsRow row{{"up_nom", direction}, {"put_nom", way}};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

// A section of the way from the kilometre on, with the attribute.
VGorsRow Section(const char* beginKm, const char* attribute, const char* value)
{
    // The end is fixed at kilometre 90, so sections of one case overlap: those from 1 and from 2
    // share everything from 2 to 90, and both still count as written. A stored row meant to stay
    // clear of them must lie beyond 90.
    return Way({{"begin_km", beginKm}, {"begin_m", "0"}, {"end_km", "90"}, {"end_m", "0"}, {attribute, value}});
}
} // namespace

// The box's count line, the stored rows and the audit are checked independently for each case, so
// a row that was lost silently shows up as a difference between them.
TEST_F(GorsImportCounts, EveryImporterWritesWhatItCountsAndGivesEachRefusedRowItsAuditRow)
{
    // 300 letters are 45 more than the 255 that the direction's name and the way's code may have.
    // The switch case tests its limit more closely, with 33 digits for a column of 32.
    std::string longName;
    for (int i = 0; i < 300; ++i)
        longName += "Ы";
    // An aggregate filled by position: the order of the members is the order of the values in the
    // table below. The last two have defaults, so a case with one package file simply ends before
    // them.
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        std::vector<VGorsRow> rows;
        // The line of the result box, the refused row's audit row (its start), the stored rows.
        std::wstring count;
        // Compared as the beginning of an audit row, so a message that quotes a 300-letter text
        // can be given by its first letters. A case with several refusals names one of them here;
        // the others are covered by the number of audit rows.
        std::string refusal;
        // Must give one row with one number. An importer that fills two tables adds up two
        // subselects over rdb$database, which has exactly one row.
        std::string stored;
        std::string storedCount;
        // A second package file, read by the importer beside the first.
        const char* otherFile = nullptr;
        std::vector<VGorsRow> otherRows = {};
    };
    // The number read isn't always the number of package rows. In the speed case three rows give
    // 5: the ordinary speeds of a row count once, and vsaps and vlast once more each, so 2 + 2 +
    // 1. The bad vlast and the bad kilometre are refused, which leaves 3. The two NAKL importers
    // share a file and pass over each other's types: the bolt slot case has four rows but reads 3,
    // as type 2 isn't its own, and the long rails case likewise leaves out type 0.
    const Case cases[] = {
        {GorsDirectionImporter(), "UP",
         {{{"up_nom", "300"}, {"type", "Направление"}, {"name", "Тверь"}},
          {{"up_nom", "301"}, {"type", "Станция"}, {"name", "Клин"}},
          {{"up_nom", "302"}, {"type", "Направление"}, {"name", longName}}},
         L"направлений: 2 из 3", "E|-7|Текст длиннее 255 знаков для столбца ADM_DIRECTION.name: ЫЫЫ",
         "select count(*) from adm_direction where code starting with '30'", "2"},
        {GorsWayImporter(), "WAY",
         {{{"up_nom", "100"}, {"nom", "2"}}, {{"up_nom", "100"}, {"nom", "3"}}, {{"up_nom", "999"}, {"nom", "1"}},
          {{"up_nom", "100"}, {"nom", longName}}},
         L"путей: 2 из 4", "E|-7|Текст длиннее 255 знаков для столбца ADM_WAY.code: ",
         "select count(*) from adm_way where adm_direction_id = 1001 and code <> '1'", "2"},
        {GorsKilometreImporter(), "KM",
         {Way({{"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}}), Way({{"km", "6"}, {"begin_m", "0"}, {"end_m", "900"}}),
          Way({{"km", "12a"}, {"begin_m", "0"}, {"end_m", "1000"}})},
         L"нестандартных километров: 2 из 3", "E|-7|Ошибочный номер километра: 12a",
         "select count(*) from tpl_nst_km", "2"},
        {GorsAdministrationImporter(), "PODR",
         {{{"type", "ПЧ"}, {"num", "ПЧ-2"}, {"climate", "1"}, {"id", "2"}},
          {{"type", "ПЧУ"}, {"num", "У1"}, {"climate", "1"}, {"id", "10"}, {"parent_id", "2"}},
          {{"type", "ПЧУ"}, {"num", "У2"}, {"climate", "1"}, {"id", "11"}, {"parent_id", "99"}}},
         L"ПЧУ: 1 из 2 (границ 1 из 1)", "E|-11|Нет ПЧ ID99. ПЧУ №У2 не загружен.",
         "select count(*) from adm_pchu", "1", "PODRGR",
         {Way({{"type", "ПЧУ"}, {"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "50"}, {"end_m", "0"}, {"id", "10"}})}},
        {GorsStructureImporter(), "ISSOEXT",
         {Section("1", "type", "0"), Section("2", "type", "3"), Section("x", "type", "0"), Section("4", "type", "7")},
         L"искусственных сооружений: 2 из 4", "E|-7|Ошибочный начальный километр: x",
         "select (select count(*) from bld_bridge_section) + (select count(*) from bld_tunnel_section) from "
         "rdb$database",
         "2"},
        {GorsStationImporter(), "STANKM",
         {Way({{"code", "77"}, {"km", "12"}, {"m", "500"}}), Way({{"code", "x"}, {"km", "12"}, {"m", "500"}})},
         L"границ станций: 1 из 2", "E|-7|Ошибочный код станции: x", "select count(*) from tpl_station_section", "1",
         "STR",
         {Way({{"st_kod", "77"}, {"km", "12"}, {"m", "250"}}), Way({{"st_kod", "77"}, {"km", "13"}, {"m", "10"}})}},
        {GorsSwitchImporter(), "STR",
         {Way({{"otb", "2"}, {"posh", "1"}, {"type", "5"}, {"km", "10"}, {"m", "100"}, {"nom", "1"}}),
          Way({{"otb", "3"}, {"posh", "2"}, {"type", "6"}, {"km", "11"}, {"m", "200"}, {"nom", "2"}}),
          Way({{"otb", "3"}, {"posh", "2"}, {"type", "6"}, {"km", "x"}, {"m", "200"}, {"nom", "3"}}),
          Way({{"otb", "3"}, {"posh", "2"}, {"type", "6"}, {"km", "12"}, {"m", "200"}, {"nom", std::string(33, '7')}})},
         L"стрелок: 2 из 4", "E|-7|Текст длиннее 32 знаков для столбца TPL_SWITCH.num: 777",
         "select count(*) from tpl_switch", "2"},
        {GorsSpeedImporter(), "VUS",
         {Way({{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"vpass", "120"}, {"vgr", "80"},
               {"vpor", "60"}, {"vsaps", "200"}}),
          Way({{"begin_km", "2"}, {"begin_m", "0"}, {"end_km", "3"}, {"end_m", "0"}, {"vpass", "100"}, {"vgr", "80"},
               {"vpor", "60"}, {"vlast", "быстро"}}),
          Way({{"begin_km", "x"}, {"begin_m", "0"}, {"end_km", "3"}, {"end_m", "0"}, {"vpass", "100"},
               {"vgr", "80"}, {"vpor", "60"}})},
         L"скоростей: 3 из 5", "E|-7|Ошибочная скорость (Ласточка): быстро",
         "select (select count(*) from apr_speed) + (select count(*) from apr_speed_tr) from rdb$database", "3"},
        {GorsCrosstieImporter(), "GB", {Section("1", "type", "1"), Section("2", "type", "2"), Section("x", "type", "1")},
         L"типов шпал: 2 из 3", "E|-7|Ошибочный начальный километр: x", "select count(*) from apr_crosstie", "2"},
        {GorsLeftSideImporter(), "LRR", {Section("1", "type", "1"), Section("2", "type", "1"), Section("x", "type", "1")},
         L"участков с левой рихтовочной нитью: 2 из 3", "E|-7|Ошибочный начальный километр: x",
         "select count(*) from apr_straight_side", "2"},
        {GorsWayCategoryImporter(), "CAT", {Section("1", "cat", "3"), Section("2", "cat", "4"), Section("3", "cat", "3a")},
         L"категорий пути: 2 из 3", "E|-7|Ошибочная категория пути: 3a", "select count(*) from apr_waycat", "2"},
        {GorsRailsBraceImporter(), "SCR",
         {Section("1", "type", "10"), Section("2", "type", "0"), Section("x", "type", "10")},
         L"типов скреплений: 2 из 3", "E|-7|Ошибочный начальный километр: x", "select count(*) from apr_rails_brace",
         "2"},
        {GorsBoltslotImporter(), "NAKL",
         {Section("1", "type", "0"), Section("2", "type", "1"), Section("x", "type", "1"), Section("4", "type", "2")},
         L"диаметров отверстий: 2 из 3", "E|-7|Ошибочный начальный километр: x", "select count(*) from apr_boltslot",
         "2"},
        {GorsLongRailsImporter(), "NAKL",
         {Section("1", "type", "2"), Section("2", "type", "2"), Section("x", "type", "2"), Section("4", "type", "0")},
         L"бесстыковых путей: 2 из 3", "E|-7|Ошибочный начальный километр: x",
         "select count(*) from apr_long_rails where enu_side_id = 1", "2"},
        {GorsRailsSectionsImporter(), "RLT", {Section("1", "type", "3"), Section("2", "type", "0"), Section("3", "type", "4")},
         L"типов рельсов: 2 из 3", "E|-7|Ошибочный тип рельсов: 4", "select count(*) from apr_rails_sections", "2"},
        {GorsRepairImporter(), "REM",
         {Way({{"type", "3"}, {"daterem", "2020-06-01"}, {"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}}),
          Way({{"type", "1"}, {"daterem", "2020-06-02"}, {"begin_km", "3"}, {"begin_m", "0"}, {"end_km", "4"}, {"end_m", "0"}}),
          Way({{"type", "12"}, {"daterem", "2020-06-03"}, {"begin_km", "5"}, {"begin_m", "0"}, {"end_km", "6"},
               {"end_m", "0"}})},
         L"ремонтов: 2 из 3", "E|-18|Ошибочный тип ремонта: 12", "select count(*) from repair_project", "2"},
        {GorsCurvePointImporter(), "PLAN",
         {Way({{"type", "0"}, {"km", "7"}, {"m", "10"}, {"riht", "12"}}), Way({{"type", "1"}, {"km", "7"}, {"m", "20"}}),
          Way({{"type", "2"}, {"km", "7"}, {"m", "30"}})},
         L"точек излома кривых: 2 из 3", "E|-18|Неверное значение типа точки излома: 2",
         "select count(*) from apr_crv_points", "2"},
    };
    // An importer added to the driver's list stops the test here until the table has a case for
    // it.
    ASSERT_EQ(std::size(cases), GorsImporters().size()) << "every importer has its case";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(WStringToUtf8(test.importer.function));
        // Files of the case before would otherwise stay in the package; STR and NAKL, for
        // instance, are used by two cases each. Removing a folder that doesn't exist is no error,
        // so the first case needs no exception.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, test.file, test.rows);
        if (test.otherFile != nullptr)
            WriteGorsRows(folder, test.otherFile, test.otherRows);
        wxString title;
        const wxString box = Import(test.importer, &title);
        // The bullet and the line break pin down the whole line. A line that went on with a note
        // about stored rows not replaced wouldn't match, so this also checks that no such note
        // appears.
        EXPECT_NE(box.find(L"\u2022 " + test.count + L"\n"), wxString::npos) << box;
        // A row refused is a run not done, also when it had no stored row to keep.
        EXPECT_EQ(title, wxString(L"Импорт выполнен не полностью"));
        EXPECT_EQ(Rows(test.stored), std::vector<std::string>{test.storedCount});
        const auto audit = Audit();
        // rfind from position 0 can only match at the start, which makes it a test for a prefix.
        // The refused row may stand anywhere among the audit rows.
        EXPECT_TRUE(std::any_of(audit.begin(), audit.end(),
                                [&](const std::string& row) { return row.rfind(test.refusal, 0) == 0; }))
            << ::testing::PrintToString(audit);
        // Each row read and not written has its own audit row.
        int written = 0;
        int read = 0;
        // Reads the two numbers after the colon from the expected line, so they needn't be given
        // twice. For "ПЧУ: 1 из 2 (границ 1 из 1)" it takes 1 and 2 and stops before the bracket,
        // leaving the bounds out of the sum.
        ASSERT_EQ(std::swscanf(test.count.substr(test.count.find(L": ") + 2).c_str(), L"%d из %d", &written, &read), 2);
        // Rows of kind E and W both count as refusals, and other kinds are passed over. For the
        // ways this is 4 - 2 = 2: the unknown direction 999 and the code that is too long. The
        // equality needs the audit rows of this run alone, since the earlier cases had refusals
        // too.
        EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                                [](const std::string& row) { return row.rfind("E|", 0) == 0 || row.rfind("W|", 0) == 0; }),
                  read - written)
            << ::testing::PrintToString(audit);
    }
}

// The table holds a row before the import, and the package brings one that a check refuses. Where
// another row is accepted, it must be stored beside the old one and not instead of it.
TEST_F(GorsImportCounts, ARowRefusedByACheckKeepsItsStoredRowsInEveryImporterThatReplacesThem)
{
    // Kilometres 1 to 2, clear of the stored speed at 5 to 6 and the stored repair at 40 to 41.
    const VGorsRow range{{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}};
    // Takes its rows by value, so the shared range stays as it is for the next case.
    const auto with = [](VGorsRow row, VGorsRow more)
    {
        row.insert(row.end(), more.begin(), more.end());
        return Way(row);
    };
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        // The stored row of way 1011 (an earlier package's), in a period of its own where the table has periods, off
        // the metres of the accepted row, which would take it.
        std::vector<std::string> stored;
        std::vector<VGorsRow> rows;
        std::string query;
        // The table's whole content after the run, columns joined by a bar, in the order of the
        // query. For the speeds, "1|120" is the accepted row and "5|40" the earlier one; a missing
        // or an extra row fails alike.
        std::vector<std::string> after;
        // Only the beginning of the line: the check below adds the part about the rows not
        // replaced.
        std::wstring count;
    };
    // The queries have no filter by way or period, which works because the four cases use
    // different tables. The bridge is stored at 95 to 96, past the end at 90 that Section gives
    // its rows. The repair case has no accepted row at all, so 0 of 1 is written and only the row
    // at 40 remains.
    const Case cases[] = {
        {GorsSpeedImporter(),
         "VUS",
         {"insert into apr_speed_period (id, adm_way_id, start_date) values (50, 1011, '2000-01-01')",
          "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values (50, 5, 0, 6, "
          "0, 40)"},
         {with(range, {{"vpass", "120"}}),
          Way({{"begin_km", "x"}, {"begin_m", "0"}, {"end_km", "6"}, {"end_m", "0"}, {"vpass", "100"}})},
         "select start_km, speed1 from apr_speed order by 1",
         {"1|120", "5|40"},
         L"скоростей: 1 из 2"},
        {GorsSwitchImporter(),
         "STR",
         {"insert into tpl_switch_period (id, adm_way_id, start_date) values (51, 1011, '2000-01-01')",
          "insert into tpl_switch (tpl_switch_period_id, km, m, num) values (51, 20, 5, 'старая')"},
         {Way({{"otb", "2"}, {"posh", "1"}, {"type", "5"}, {"km", "10"}, {"m", "100"}, {"nom", "1"}}),
          Way({{"otb", "2"}, {"posh", "1"}, {"type", "5"}, {"km", "x"}, {"m", "5"}, {"nom", "2"}})},
         "select km, m, num from tpl_switch order by 1",
         {"10|100|1", "20|5|старая"},
         L"стрелок: 1 из 2"},
        {GorsStructureImporter(),
         "ISSOEXT",
         {"insert into bld_bridge_section_period (id, adm_way_id, start_date) values (52, 1011, '2000-01-01')",
          "insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m) values "
          "(52, 95, 0, 96, 0)"},
         {Section("1", "type", "0"), Section("x", "type", "0")},
         "select start_km from bld_bridge_section order by 1",
         {"1", "95"},
         L"искусственных сооружений: 1 из 2"},
        {GorsRepairImporter(),
         "REM",
         {"insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, enu_repair_type_id, "
          "bpd_id) values (1011, 40, 0, 41, 0, '2019-05-01', 1, 0)"},
         {with(range, {{"type", "12"}, {"daterem", "2020-06-01"}})},
         "select start_km from repair_project order by 1",
         {"40"},
         L"ремонтов: 0 из 1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(WStringToUtf8(test.importer.function));
        // Run in the order given, as the second statement of a pair names the id of the period
        // that the first one inserts.
        for (const std::string& sql : test.stored)
            Exec(sql);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, test.file, test.rows);
        wxString title;
        const wxString box = Import(test.importer, &title);
        EXPECT_EQ(Rows(test.query), test.after);
        // The same kind of line as in the first test, but here it must go on with the count of
        // what was not replaced and the note that the former data were kept.
        EXPECT_NE(
            box.find(L"\u2022 " + test.count + L", не заменено из-за отказа проверки: 1 (прежние данные сохранены)\n"),
            wxString::npos)
            << box;
        EXPECT_EQ(title, wxString(L"Импорт выполнен не полностью"));
    }
}
