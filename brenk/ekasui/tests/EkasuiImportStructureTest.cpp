// A database made from the previous release's scripts (tests/data/release), which lacks the road column and the
// indexes of source ids, on the server and in a first-run file of the embedded engine: brought to what the imports
// need once, all of it, or else its files of those tables are not imported and no row of another road goes.

#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/SrvCodes.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <ibase.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

const std::string ReleaseScripts = TG_EKASUI_RELEASE_SQL_DIR;

// What the imports need of the structure: the road columns with their types, their foreign keys with the table they
// refer to and the rule of a deleted road, and the indexes of source ids.
const char StructureQuery[] =
    "select trim(f.rdb$relation_name) || ' ' || trim(f.rdb$field_name) || ' ' || t.rdb$field_type from "
    "rdb$relation_fields f join rdb$fields t on t.rdb$field_name = f.rdb$field_source where f.rdb$field_name = "
    "'EKASUI_ROAD_ID' union all select trim(c.rdb$relation_name) || ' FK ' || trim(p.rdb$relation_name) || ' ' || "
    "trim(r.rdb$delete_rule) from rdb$relation_constraints c join rdb$index_segments s on s.rdb$index_name = "
    "c.rdb$index_name join rdb$ref_constraints r on r.rdb$constraint_name = c.rdb$constraint_name join rdb$indices i "
    "on i.rdb$index_name = c.rdb$index_name join rdb$indices p on p.rdb$index_name = i.rdb$foreign_key where "
    "s.rdb$field_name = 'EKASUI_ROAD_ID' union all select trim(i.rdb$relation_name) || ' ' || trim(i.rdb$index_name) "
    "|| ' ' || coalesce(i.rdb$unique_flag, 0) from rdb$indices i join rdb$index_segments s on s.rdb$index_name = "
    "i.rdb$index_name where s.rdb$field_name = 'BPD_ID' order by 1";

VGorsRow Slot(const std::string& road, const std::string& id, const std::string& direction, const std::string& km,
              const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", road}, {"UP_NOM", direction}, {"PUT_NOM", "1"}, {"NAKLID", id}, {"BEGIN_KM", km},
                 {"BEGIN_M", "0"}, {"END_KM", km},        {"END_M", "500"}, {"TYPE", "0"}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

} // namespace

class EkasuiReleaseDatabase : public EkasuiDbTest, public ::testing::WithParamInterface<VDatabaseKind>
{
protected:
    void SetUp() override
    {
        // The structure of a database of today's scripts, to compare with.
        OpenTestDatabase("пакет ЕКАСУИ");
        fresh = Rows(StructureQuery);
        CloseTestDatabase();
        SetUpOfKind(GetParam(), ReleaseScripts);
        Exec("insert into adm_road (id, code, name) values (77, '77', 'Семьдесят седьмая')");
        Exec("insert into adm_road (id, code, name) values (78, '78', 'Семьдесят восьмая')");
        AddWay(1, "11000", 0, 1, "1");
        AddWay(3, "30078", 0, 3, "1");
    }

    // Road 78's rows on its direction without distance sections, then road 77's update of the same source ids.
    void ImportRoad78ThenUpdateRoad77()
    {
        Write("NAKL", {Slot("77", "301", "11000", "10"), Slot("77", "302", "11000", "12")});
        Run(BoltslotImporter);
        Write("NAKL", {Slot("78", "301", "30078", "20"), Slot("78", "302", "30078", "22")});
        Run(BoltslotImporter);
        UpdateRoad77();
    }

    // Road 77's update: 301 deleted, 302 moved from kilometre 12 to 14 of 11000 - 1.
    void UpdateRoad77()
    {
        const VGorsRow changed{{"HRONODATE", "2024-02-01T00:00:00"}};
        VGorsRow deleted = changed;
        deleted.emplace_back("ISDELETE", "1");
        VGorsRow updated = changed;
        updated.emplace_back("ISDELETE", "0");
        Write("NAKL", {Slot("77", "301", "11000", "10", deleted), Slot("77", "302", "11000", "14", updated)},
              "2024-02-01T00:00:00");
        Run(BoltslotImporter);
    }

    // The bolt slots of road 77 on 11000 - 1 and of road 78 on 30078 - 1 with the same source ids, as the previous
    // release's imports stored them: a source id, no road; and the stored versions of the roads.
    void StoreAsTheReleaseDid(const std::vector<int>& versionedRoads)
    {
        Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (10, 1, '2000-01-01')");
        Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (30, 3, '2000-01-01')");
        for (const char* row : {"10, 10, 301", "10, 12, 302", "30, 20, 301", "30, 22, 302"})
            Exec(std::string("insert into apr_boltslot (apr_boltslot_period_id, start_km, bpd_id, start_m, end_km, "
                             "end_m) values (") +
                 row + ", 0, 30, 0)");
        for (const int road : versionedRoads)
            Exec("insert into srv_ekasui (adm_road_id, entity, ekasui_ver) values (" + std::to_string(road) +
                 ", 'up', '2024-01-15T00:00:00')");
    }

    // A distance of the road with a section from kilometre 0 to the end one on the way in a period of the dates.
    void AddDistanceSection(int road, int way, int endKm, const std::string& start, const std::string& end)
    {
        const std::string id = std::to_string(++sections);
        Exec("insert into adm_distantion (id, adm_road_id, code, name) values (" + id + ", " + std::to_string(road) +
             ", '" + id + "', 'Дистанция " + id + "')");
        Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (" + id + ", " +
             std::to_string(way) + ", '" + start + "', '" + end + "')");
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (" +
             id + ", " + id + ", 0, 0, " + std::to_string(endKm) + ", 0)");
    }

    // The structure brought up with nothing to mark, then the rows stored as the release did (as a kill between
    // the columns' commit and the marking leaves them) and a speed of road 77, which is marked before the bolt
    // slots.
    void BringUpThenStoreAsTheReleaseDid()
    {
        ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());
        StoreAsTheReleaseDid({77});
        Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (10, 1, '2000-01-01')");
        Exec("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, bpd_id) values "
             "(10, 10, 0, 11, 0, 80, 401)");
    }

    Lines Unmarked()
    {
        return Rows("select (select count(*) from apr_speed where ekasui_road_id is null) || ' ' || (select count(*) "
                    "from apr_boltslot where ekasui_road_id is null) from rdb$database");
    }

    Lines BoltSlots() { return Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km, t.ekasui_road_id")); }

    int sections = 0;
    Lines fresh;
};

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiReleaseDatabase,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

TEST_P(EkasuiReleaseDatabase, IsBroughtOnceToTheStructureOfANewDatabase)
{
    ASSERT_NE(Rows(StructureQuery), fresh);
    const std::wstring told = BringUpEkasuiImportStructure(*database);
    EXPECT_TRUE(told.starts_with(L"Структура БД дополнена для импорта ЕКАСУИ: столбец ekasui_road_id в таблицах "
                                 L"tpl_nst_km, tpl_switch,"))
        << WStringToUtf8(told);
    EXPECT_NE(told.find(L"индексов bpd_id: 43."), std::wstring::npos) << WStringToUtf8(told);
    EXPECT_EQ(Rows(StructureQuery), fresh);
    EXPECT_EQ(BringUpEkasuiImportStructure(*database), L"");
}

TEST_P(EkasuiReleaseDatabase, OnceBroughtUpAnUpdateOfOneRoadKeepsAnotherRoadsRows)
{
    ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());
    ImportRoad78ThenUpdateRoad77();
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km, t.ekasui_road_id")),
              (Lines{"30078|1|301|20|78", "30078|1|302|22|78", "11000|1|302|14|77"}));
}

// Rows that both roads' packages stored before the road column, on a database that stored the versions of both: no
// distance section tells whose they are, they stay without a road, and road 77's update replaces its own rows of
// its source ids on its way alone.
TEST_P(EkasuiReleaseDatabase, AnUpdateOfOneRoadKeepsTheRowsAnotherRoadStoredBeforeTheRoadColumn)
{
    StoreAsTheReleaseDid({77, 78});
    const std::wstring told = BringUpEkasuiImportStructure(*database);
    EXPECT_NE(told.find(L"индексов bpd_id: 43. Строк ЕКАСУИ, сохранённых до столбца дороги, отнесено к сохранившей их "
                        L"дороге: 0, без дороги: 4 (обновление удаляет такую строку только на пути своей строки)."),
              std::wstring::npos)
        << WStringToUtf8(told);
    UpdateRoad77();
    EXPECT_EQ(BoltSlots(), (Lines{"30078|1|301|20|NULL", "30078|1|302|22|NULL", "11000|1|302|14|77"}));
}

// The distance sections of the latest period of a row's way give it their road where they are of one road; a row
// on no section of that period stays without one, and the marking run again marks nothing more.
TEST_P(EkasuiReleaseDatabase, RowsStoredBeforeTheRoadColumnTakeTheRoadOfTheDistanceSectionAtTheirStart)
{
    StoreAsTheReleaseDid({77, 78});
    AddDistanceSection(77, 1, 50, "2000-01-01", "9999-12-31");
    AddDistanceSection(77, 3, 100, "1990-01-01", "2000-01-01");
    AddDistanceSection(78, 3, 21, "2000-01-01", "9999-12-31");
    const std::wstring told = BringUpEkasuiImportStructure(*database);
    EXPECT_NE(told.find(L"отнесено к сохранившей их дороге: 3, без дороги: 1 "), std::wstring::npos)
        << WStringToUtf8(told);
    const Lines marked{"11000|1|301|10|77", "30078|1|301|20|78", "11000|1|302|12|77", "30078|1|302|22|NULL"};
    EXPECT_EQ(BoltSlots(), marked);
    EXPECT_EQ(BringUpEkasuiImportStructure(*database), L"");
    EXPECT_EQ(BoltSlots(), marked);
    UpdateRoad77();
    EXPECT_EQ(BoltSlots(), (Lines{"30078|1|301|20|78", "30078|1|302|22|NULL", "11000|1|302|14|77"}));
}

// Only road 77's versions stored: every row of a source id without a road is road 77's; a row made by hand (no
// source id) and a GORS package's (source id 0) are no road's.
TEST_P(EkasuiReleaseDatabase, WithOneRoadsVersionsStoredEveryRowOfASourceIdIsThatRoads)
{
    StoreAsTheReleaseDid({77});
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, bpd_id) values (30, 40, "
         "0, 40, 500, null)");
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, bpd_id) values (30, 41, "
         "0, 41, 500, 0)");
    const std::wstring told = BringUpEkasuiImportStructure(*database);
    EXPECT_NE(told.find(L"отнесено к сохранившей их дороге: 4, без дороги: 0 "), std::wstring::npos)
        << WStringToUtf8(told);
    EXPECT_EQ(BoltSlots(), (Lines{"30078|1|NULL|40|NULL", "30078|1|0|41|NULL", "11000|1|301|10|77", "30078|1|301|20|77",
                                  "11000|1|302|12|77", "30078|1|302|22|77"}));
}

// Another program holds an uncommitted change of a row to mark: the marking waits for it a few seconds at most, then
// tells that the rows were not marked and marks none (the speed marked before the held bolt slot is undone); the
// next import marks them all.
TEST_P(EkasuiReleaseDatabase, RowsThatAnotherProgramHoldsAreMarkedByTheNextImport)
{
    BringUpThenStoreAsTheReleaseDid();
    const auto other = ConnectAnother();
    VIBTransaction writing;
    other->StartTransaction(writing);
    other->ExecuteImmediate(writing, "update apr_boltslot set start_m = start_m where start_km = 22");
    auto marking = std::async(std::launch::async, [this] { return BringUpEkasuiImportStructure(*database); });
    // A marking that waited on without end is let go by the end of the change, so that the test can fail.
    const bool bounded = marking.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    other->Rollback(writing);
    const std::wstring told = marking.get();
    other->Disconnect();
    ASSERT_TRUE(bounded) << "the marking waited for the other program's change without a limit";
    EXPECT_EQ(told, L"Строки ЕКАСУИ, сохранённые до столбца дороги, не отнесены к дорогам: другая программа держит "
                    L"неподтверждённые изменения в БД, ожидание 5 с истекло; без дороги: 5 (обновление удаляет такую "
                    L"строку только на пути своей строки).");
    EXPECT_EQ(Unmarked(), Lines{"1 4"});
    EXPECT_EQ(BringUpEkasuiImportStructure(*database),
              L"Строк ЕКАСУИ, сохранённых до столбца дороги, отнесено к сохранившей их дороге: 5, без дороги: 0 "
              L"(обновление удаляет такую строку только на пути своей строки).");
    EXPECT_EQ(Unmarked(), Lines{"0 0"});
}

// A program killed while it marks the rows (here while it waits for a held bolt slot, after the speed) leaves every
// row as it was; the next import marks them.
TEST_P(EkasuiReleaseDatabase, AMarkingKilledMidwayLeavesEveryRowForTheNextImport)
{
    if (GetParam() == VDatabaseKind::Embedded)
        GTEST_SKIP() << "the killed program connects to the server";
    BringUpThenStoreAsTheReleaseDid();
    const bool held = RunKilledWhileHolding(
        "update apr_boltslot set start_m = start_m where start_km = 22",
        [](const boost::shared_ptr<VIBDatabase>& own) { BringUpEkasuiImportStructure(*own); },
        [this] { return AnotherConnectionRuns("update apr_boltslot set ekasui_road_id"); });
    ASSERT_TRUE(held);
    EXPECT_EQ(Unmarked(), Lines{"1 4"});
    EXPECT_NE(BringUpEkasuiImportStructure(*database).find(L"отнесено к сохранившей их дороге: 5, без дороги: 0 "),
              std::wstring::npos);
    EXPECT_EQ(Unmarked(), Lines{"0 0"});
}

// The structure left as the release made it: no row goes in and none goes, and the file's line says why.
TEST_P(EkasuiReleaseDatabase, WithoutTheRoadColumnAFileIsNotImportedAndKeepsEveryRow)
{
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (30, 3, '2000-01-01')");
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, bpd_id) values "
         "(30, 20, 0, 20, 500, 301)");
    ImportRoad78ThenUpdateRoad77();
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")), Lines{"30078|1|301|20"});
    const std::string notLoaded = std::to_string(srv_code::FileNotLoaded);
    EXPECT_EQ(Audit().back(), "E|" + notLoaded +
                                  "|NULL|NULL|NULL|Файл NAKL.xml не загружен. В таблице apr_boltslot БД нет столбца "
                                  "ekasui_road_id дороги, сохранившей строку.");
    EXPECT_NE(context.Summary().find(L"В таблице apr_boltslot БД нет столбца ekasui_road_id"), std::wstring::npos);
}

// Another program connected and reading the tables in a transaction that stays open: the server adds the columns,
// their foreign keys and the indexes all the same.
TEST_P(EkasuiReleaseDatabase, IsBroughtUpWhileAnotherConnectionReadsTheTables)
{
    const auto other = ConnectAnother();
    VIBTransaction reading;
    other->StartTransaction(reading);
    VIBDataHandlerParameter rows;
    other->QueryWithParams(reading, "select count(*) from apr_boltslot join adm_road r on r.id = 77", {}, rows);
    const std::wstring told = BringUpEkasuiImportStructure(*database);
    other->Rollback(reading);
    other->Disconnect();
    EXPECT_TRUE(told.starts_with(L"Структура БД дополнена для импорта ЕКАСУИ:")) << WStringToUtf8(told);
    EXPECT_EQ(Rows(StructureQuery), fresh);
}

// Another program holds an uncommitted change of a road, which the foreign keys to ADM_ROAD wait for: the bring-up
// waits for it a few seconds at most, then tells that the structure was not brought up and changes nothing; the file
// of a table without the road column is then not imported, and the next import once that change has ended brings the
// structure up.
TEST_P(EkasuiReleaseDatabase, WaitsForAnotherProgramsUncommittedChangeOfARoadOnlyAFewSeconds)
{
    const auto other = ConnectAnother();
    VIBTransaction writing;
    other->StartTransaction(writing);
    other->ExecuteImmediate(writing, "update adm_road set name = name where id = 77");
    const Lines before = Rows(StructureQuery);
    auto bringUp = std::async(std::launch::async, [this] { return BringUpEkasuiImportStructure(*database); });
    // A bring-up that waited on without end is let go by the end of the change, so that the test can fail.
    const bool bounded = bringUp.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // Meanwhile the files of the tables without the road column are not imported, and no import waits.
    if (bounded)
    {
        Write("NAKL", {Slot("77", "301", "11000", "10")});
        Run(BoltslotImporter);
    }
    other->Rollback(writing);
    const std::wstring told = bringUp.get();
    other->Disconnect();
    ASSERT_TRUE(bounded) << "the bring-up waited for the other program's change without a limit";
    EXPECT_TRUE(told.starts_with(L"Структура БД для импорта ЕКАСУИ не дополнена: другая программа держит "
                                 L"неподтверждённые изменения в БД, ожидание 5 с истекло. Нет столбца"))
        << WStringToUtf8(told);
    EXPECT_NE(told.find(L" Нет столбца ekasui_road_id в таблицах: tpl_nst_km, "), std::wstring::npos)
        << WStringToUtf8(told);
    EXPECT_EQ(Rows(StructureQuery), before);
    EXPECT_EQ(Audit().back(), "E|" + std::to_string(srv_code::FileNotLoaded) +
                                  "|NULL|NULL|NULL|Файл NAKL.xml не загружен. В таблице apr_boltslot БД нет столбца "
                                  "ekasui_road_id дороги, сохранившей строку.");
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"0"});
    EXPECT_TRUE(BringUpEkasuiImportStructure(*database).starts_with(L"Структура БД дополнена для импорта ЕКАСУИ:"));
    EXPECT_EQ(Rows(StructureQuery), fresh);
}
