#include "brenk/ekasui/EkasuiParkImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <fstream>

namespace
{
using Lines = std::vector<std::string>;

VGorsRow Park(const std::string& upNom, const std::optional<std::string>& name)
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", upNom}, {"ROWSTAMP", "11"}};
    if (name)
        row.push_back({"NAME", *name});
    return row;
}

VGorsRow Way(const std::string& upNom, const std::string& number, const std::string& type)
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"NOM", number}, {"TYPE", type}, {"ROWSTAMP", "12"}};
}

VGorsRow Switch(const std::string& id, const std::string& upNom, const std::string& way, const std::string& number,
                const std::string& otb, const std::string& posh, const std::string& km = "3",
                const std::string& m = "40")
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"PUT_NOM", way}, {"STRID", id},  {"NOM", number},
            {"OTB", otb},    {"POSH", posh},    {"KM", km},       {"M", m},       {"ROWSTAMP", "13"}};
}

VGorsRow Joint(const std::string& id, const std::string& upNom, const std::string& way, const std::string& km)
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"PUT_NOM", way}, {"ISOID", id}, {"KM", km}, {"M", "20"}};
}

VGorsRow Structure(const std::string& id, const std::string& upNom, const std::string& way, const std::string& type)
{
    return {{"SITEID", "1"},     {"UP_NOM", upNom},  {"PUT_NOM", way},   {"ISSOEXTID", id}, {"TYPE", type},
            {"BEGIN_KM", "5"}, {"BEGIN_M", "100"}, {"END_KM", "5"}, {"END_M", "300"}};
}

VGorsRow Update(VGorsRow row, const std::string& hronodate)
{
    row.insert(row.begin() + 1, {{"ISDELETE", "1"}, {"HRONODATE", hronodate}});
    return row;
}

const std::string ParkName = "Парк 'Север'; --";

const std::string ParksQuery = "select s.code || p.code, p.name, p.enu_park_type_id from stw_park p join adm_station s "
                               "on s.id = p.adm_station_id order by 1";
const std::string WaysQuery = "select s.code || p.code, w.code, w.enu_way_type_id from stw_way w join "
                              "stw_park p on p.id = w.stw_park_id join adm_station s on s.id = p.adm_station_id "
                              "order by 1, 2";
const std::string ObjectsQuery =
    "select s.code || p.code, o.enu_object_type_id, o.name, o.len, o.bpd_id, w.code, t.enu_point_object_type_id, "
    "t.enu_side_id, t.km, cast(t.m as integer) from stw_object o join stw_park p on p.id = o.stw_park_id join "
    "adm_station s on s.id = p.adm_station_id left join stw_point_to_object t on t.stw_object_id = o.id left join "
    "stw_way w on w.id = t.stw_way_id order by o.enu_object_type_id, o.name, w.code";
} // namespace

class EkasuiParkImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("delete from adm_station");
        for (const auto& [code, name] : {std::pair{"123456", "Станция А"}, std::pair{"654321", "Станция Б"}})
            Exec("insert into adm_station (code, name, adm_road_id) select '" + std::string(code) + "', '" + name +
                 "', id from adm_road where code = '1'");
        // The way of the structures' axes.
        AddWay(10, "123456", 1, 10, "2");
    }

    // The package of one station layout: parks, ways, switches, joints and structures.
    void WritePackage()
    {
        Write("UP", {Park("12345601", ParkName), Park("65432102", ""), Park("654321030", "Девять знаков"),
                     Park("12345", "Коротко"), Park("77777701", "Нет станции")});
        Write("WAY", {Way("12345601", "1", "ПРИЕМО-ОТП."), Way("12345601", "3'А", "Приемо-отп"),
                      Way("123456", "2", "Прочий"), Way("12345", "9", "Прочий"), Way("99999901", "4", "Прочий")});
        Write("STR", {Switch("301", "12345601", "1", "5", "3", "2"), Switch("302", "12345601", "3'А", "5", "2", "1"),
                      Switch("303", "123456", "2", "7", "0", "1"), Switch("304", "12345601", "1", "8", "0", "0"),
                      Switch("305", "12345601", "нет", "9", "0", "1")});
        Write("ISO", {Joint("501", "12345601", "1", "10"), Joint("502", "12345601", "1", "1.5")});
        Write("ISSOEXT", {Structure("17", "123456", "2", "2"), Structure("18", "123456", "2", "7")});
    }

    std::vector<int> AuditCodes()
    {
        std::vector<int> codes;
        for (const std::string& row : Rows("select code_bug from srv_report where import_num = " +
                                           std::to_string(context.importNumber) + " and code_bug <> -1 order by id"))
            codes.push_back(std::stoi(row));
        return codes;
    }
};

TEST_F(EkasuiParkImport, AFullPackageStoresTheLayoutAndAgainDuplicatesNothing)
{
    WritePackage();
    Run(ParkImporter);

    const Lines parks{"12345600|Станция А|3", "12345601|" + ParkName + "|3", "65432102|Станция Б|3",
                      "65432130|Девять знаков|3"};
    EXPECT_EQ(Rows(ParksQuery), parks);
    const Lines ways{"12345600|2|8", "12345601|1|2", "12345601|3'А|8"};
    EXPECT_EQ(Rows(WaysQuery), ways);
    // One switch on two ways of a park; a structure with its length and its axis.
    const Lines objects{"12345601|1|5|NULL|301|1|13|1|3|40",      "12345601|1|5|NULL|301|3'А|12|-1|3|40",
                        "12345600|1|7|NULL|303|2|10|0|3|40",       "12345601|3|501|NULL|501|1|26|0|10|20",
                        "12345600|9|Мост балластный 17|200|17|2|100|0|5|200"};
    EXPECT_EQ(Rows(ObjectsQuery), objects);
    const std::wstring summary = context.Summary();
    for (const wchar_t* line : {L" • парков: 3 из 3\n", L"     • добавлено фиктивных парков: 1 из 2\n",
                                L"     • путей: 3 из 4\n", L"     • стрелок: 3 из 5\n",
                                L"     • изостыков: 1 из 2\n", L"     • искусственных сооружений: 1 из 2\n"})
        EXPECT_NE(summary.find(line), std::wstring::npos) << WStringToUtf8(line);
    // The park "00" of the station Б shares its name with the park 02 that took the station's name.
    const std::vector<int> first{-20, -28, -32766, -29, -18, -30, -7, -18};
    EXPECT_EQ(AuditCodes(), first);
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -29"),
              Lines{"Парк 99999901 не найден в БД ВЕЛТА. Путь 4 не загружен."});
    EXPECT_EQ(Rows("select description, km, m from srv_report where code_bug = -7"),
              Lines{"Ошибочный километр: 1.5 Направление-путь: 12345601 - 1|NULL|NULL"});

    // The same package again, a way's kind changed: the stored rows take it in place, with their ids; no row is
    // refused that was not refused before, and every row is counted again.
    const Lines ids = Rows("select id from stw_park union all select id from stw_way union all select id from "
                           "stw_object union all select id from stw_point_to_object");
    Write("WAY", {Way("12345601", "1", "Прочий"), Way("12345601", "3'А", "Приемо-отп"), Way("123456", "2", "Прочий"),
                  Way("12345", "9", "Прочий"), Way("99999901", "4", "Прочий")});
    context.importNumber = -2;
    const std::size_t before = context.Summary().size();
    Run(ParkImporter);
    EXPECT_EQ(Rows(ParksQuery), parks);
    EXPECT_EQ(Rows(WaysQuery), (Lines{"12345600|2|8", "12345601|1|8", "12345601|3'А|8"}));
    EXPECT_EQ(Rows(ObjectsQuery), objects);
    EXPECT_EQ(Rows("select id from stw_park union all select id from stw_way union all select id from stw_object "
                   "union all select id from stw_point_to_object"),
              ids);
    EXPECT_EQ(AuditCodes(), first);
    const std::wstring again = context.Summary().substr(before);
    for (const wchar_t* line : {L" • парков: 3 из 3\n", L"     • путей: 3 из 4\n", L"     • стрелок: 3 из 5\n",
                                L"     • изостыков: 1 из 2\n", L"     • искусственных сооружений: 1 из 2\n"})
        EXPECT_NE(again.find(line), std::wstring::npos) << WStringToUtf8(line);
}

TEST_F(EkasuiParkImport, AnUpdatePackageDeletesTheObjectsOfItsMarkedRowsOnly)
{
    WritePackage();
    Run(ParkImporter);
    // Marked deleted: the parks and ways stay; the switch 301 goes with its points, the joint 501 (changed before
    // the stored version) stays, and the joint's id deletes no switch.
    Write("UP", {Update(Park("12345601", ParkName), "2030-01-01T00:00:00")});
    Write("WAY", {Update(Way("12345601", "1", "Прочий"), "2030-01-01T00:00:00")});
    Write("STR", {Update(Switch("301", "12345601", "1", "5", "3", "2"), "2030-01-01T00:00:00"),
                  Update(Switch("303", "123456", "2", "7", "0", "1"), "2000-01-01T00:00:00")});
    Write("ISO", {Update(Joint("501", "12345601", "1", "10"), "2000-01-01T00:00:00"),
                  Update(Joint("301", "12345601", "1", "10"), "2030-01-01T00:00:00")});
    std::filesystem::remove(folder / "ISSOEXT.xml");
    context.importNumber = -2;
    Run(ParkImporter);

    EXPECT_EQ(Rows(ParksQuery).size(), 4u);
    EXPECT_EQ(Rows(WaysQuery).size(), 3u);
    EXPECT_EQ(Rows(ObjectsQuery), (Lines{"12345600|1|7|NULL|303|2|10|0|3|40", "12345601|3|501|NULL|501|1|26|0|10|20",
                                         "12345600|9|Мост балластный 17|200|17|2|100|0|5|200"}));
    EXPECT_EQ(Rows("select count(*) from stw_point_to_object where stw_object_id is null"), Lines{"0"});
}

TEST_F(EkasuiParkImport, AnUpdateDeletesOnlyTheObjectsOfItsOwnRoad)
{
    WritePackage();
    Run(ParkImporter);
    // Road 2's station has a switch of the same source id as road 1's switch 301.
    Exec("insert into adm_road (id, code, name) values (2, '2', 'Вторая')");
    Exec("insert into adm_station (id, code, name, adm_road_id) values (900, '900000', 'Чужая', 2)");
    Exec("insert into stw_park (id, adm_station_id, code, name) values (900, 900, '01', 'Чужой')");
    Exec("insert into stw_object (stw_park_id, enu_object_type_id, name, bpd_id) values (900, 1, '5', 301)");
    Write("UP", {Update(Park("12345601", ParkName), "2030-01-01T00:00:00")});
    Write("WAY", {Update(Way("12345601", "1", "Прочий"), "2030-01-01T00:00:00")});
    Write("STR", {Update(Switch("301", "12345601", "1", "5", "3", "2"), "2030-01-01T00:00:00")});
    Write("ISO", {Update(Joint("501", "12345601", "1", "10"), "2000-01-01T00:00:00")});
    std::filesystem::remove(folder / "ISSOEXT.xml");
    context.importNumber = -2;
    Run(ParkImporter);
    EXPECT_EQ(Rows("select p.code, o.name, o.bpd_id from stw_object o join stw_park p on p.id = o.stw_park_id "
                   "where o.enu_object_type_id = 1 order by p.code, o.name"),
              (Lines{"00|7|303", "01|5|301"}));
}

TEST_F(EkasuiParkImport, ARefusedPointLeavesNoObjectBehind)
{
    Write("UP", {Park("12345601", ParkName)});
    Write("WAY", {Way("12345601", "1", "Прочий")});
    Write("STR", {Switch("301", "12345601", "1", "5", "3", "2", "5000"), Switch("302", "12345601", "1", "6", "3", "2")});
    Exec("alter table stw_point_to_object add constraint test_point_km check (km < 1000)");
    Run(ParkImporter);
    Exec("alter table stw_point_to_object drop constraint test_point_km");

    EXPECT_EQ(Rows(ObjectsQuery), Lines{"12345601|1|6|NULL|302|1|13|1|3|40"});
    EXPECT_EQ(Rows("select km, m from srv_report where code_bug = -32766"), Lines{"5000|40"});
}

TEST_F(EkasuiParkImport, TheDirectionFilterHolds)
{
    WritePackage();
    // Main ways only: the driver passes the parks over; started all the same, the import writes nothing.
    context.filter = VEkasuiFilter::MainOnly;
    Run(ParkImporter);
    EXPECT_TRUE(Rows(ParksQuery).empty());
    EXPECT_EQ(AuditCodes(), std::vector<int>{-32765});
    EXPECT_NE(context.Summary().find(L"MAIN_ONLY"), std::wstring::npos);

    // One direction: the parks, ways and objects of its station only (its fictitious parks as every station's).
    context.filter = VEkasuiFilter::OneWay;
    context.filterDirection = L"654321";
    Run(ParkImporter);
    EXPECT_EQ(Rows(ParksQuery),
              (Lines{"12345600|Станция А|3", "65432102|Станция Б|3", "65432130|Девять знаков|3"}));
    EXPECT_TRUE(Rows(WaysQuery).empty());
    EXPECT_TRUE(Rows(ObjectsQuery).empty());
}

TEST_F(EkasuiParkImport, AFileThatDoesNotLoadEndsTheRunOrItsObjectStage)
{
    WritePackage();
    std::ofstream(folder / "ISO.xml") << "<ISO_result><iso SITEID=\"1\"";
    std::ofstream(folder / "STR.xml", std::ios::trunc).close();
    Run(ParkImporter);
    // Switches not loaded and joints broken off: the structures still come.
    EXPECT_EQ(Rows(ObjectsQuery), Lines{"12345600|9|Мост балластный 17|200|17|2|100|0|5|200"});
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -3"), Lines{"2"});
    // The summary names both files.
    const std::wstring summary = context.Summary();
    for (const wchar_t* line : {L" • Файл STR.xml не загружен.\n", L" • Файл ISO.xml не загружен.\n"})
        EXPECT_NE(summary.find(line), std::wstring::npos) << WStringToUtf8(summary);

    // WAY.xml not loaded: no way, the object stages do not run.
    Exec("delete from stw_park");
    Exec("delete from srv_report");
    WritePackage();
    std::ofstream(folder / "WAY.xml", std::ios::trunc) << "<WAY_result>";
    Run(ParkImporter);
    EXPECT_EQ(Rows(ParksQuery).size(), 4u);
    EXPECT_TRUE(Rows(WaysQuery).empty());
    EXPECT_TRUE(Rows(ObjectsQuery).empty());
}

// A layout without parks and station ways (a road without stations) writes no row of its own: its stages' audit rows
// and versions go with the run's one commit, which takes as many transaction numbers as a run of an importer that
// writes one audit row and commits, counted in the same test; they are stored all the same.
TEST_F(EkasuiParkImport, ALayoutWithoutParksWaitsForTheDiskOnce)
{
    Exec("delete from adm_station");
    Write("UP", {{{"SITEID", "1"}, {"UP_NOM", "100"}, {"ROWSTAMP", "11"}}});
    Write("WAY", {{{"SITEID", "1"}, {"UP_NOM", "100"}, {"NOM", "1"}, {"ROWSTAMP", "12"}}});
    const auto numbers = [this](const VEkasuiImporter& importer)
    {
        const auto current = [this] { return std::stoll(Rows("select current_transaction from rdb$database").front()); };
        const long long before = current();
        Run(importer);
        return current() - before;
    };
    const VEkasuiImporter auditing{26,
                                   L"ImportAuditing",
                                   L"park",
                                   L"Подготовка...",
                                   {L"Импорт: "},
                                   false,
                                   [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                   {
                                       VSrvReporter reporter(context.updateMode, context.importNumber, "park",
                                                             context.database, transaction, &context.ways);
                                       reporter.ReportInfo(L"Строка аудита");
                                       context.database->Commit(transaction);
                                   }};
    // The first run of the test's connection learns what it keeps for the later ones.
    numbers(auditing);
    const long long reference = numbers(auditing);
    const long long layout = numbers(ParkImporter);
    EXPECT_EQ(layout, reference);
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано парков: 0 из' or "
                   "description starting with 'Импортировано путей: 0 из'"),
              Lines{"2"});
    EXPECT_EQ(Rows("select trim(entity) from srv_ekasui where entity in ('park', 'stw_way') order by 1"),
              (Lines{"park", "stw_way"}));
}

// A stage that refused every row of its file (a park of a station that the database lacks, on a road without
// stations), which the summary tells, keeps its audit rows when a later stage fails (the switches' commit refused, as
// on a full disk): the rollback takes back the later stage's work alone.
TEST_F(EkasuiParkImport, TheRefusalsOfAStageThatWroteNothingStayWhenALaterStageFails)
{
    Exec("delete from adm_station");
    Write("UP", {Park("12345601", ParkName)});
    Write("STR", {Switch("301", "12345601", "1", "5", "3", "2")});
    Exec("create or alter exception tg_switches_refused 'стрелки не сохраняются'");
    Exec("create or alter trigger tg_refuse_switches on transaction commit as begin if (exists (select 1 from "
         "srv_report where description starting with 'Импортировано стрелок')) then exception tg_switches_refused; "
         "end");
    Run(ParkImporter);
    Exec("drop trigger tg_refuse_switches");
    EXPECT_NE(context.Summary().find(L"парков: 0 из 1"), std::wstring::npos) << WStringToUtf8(context.Summary());
    EXPECT_EQ(AuditCodes(), (std::vector<int>{srv_code::StationUnknown, srv_code::ImportBroken}));
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано парков: 0 из 1'"),
              Lines{"1"});
}
