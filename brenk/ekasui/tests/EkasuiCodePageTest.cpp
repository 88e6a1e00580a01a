// The texts of the station, park and administrative structure imports that the connection's code page (CP1251)
// lacks a character of: each row is refused with its audit row, never stored with a question mark, and the other
// rows of its file go in.

#include "brenk/ekasui/EkasuiAdmImport.h"
#include "brenk/ekasui/EkasuiParkImport.h"
#include "brenk/ekasui/EkasuiStationBoundaryImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/testkit/AdmPackageTestData.h"

#include "baselib/strlib/Strings.h"

#include <filesystem>
#include <functional>

namespace
{
using Lines = std::vector<std::string>;

// UP_NOM joins the six-digit station code and a two-digit park code: 12345602 is park 02 of
// station 123456.
VGorsRow Park(const std::string& upNom, const std::string& name)
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"NAME", name}};
}

// The way is tied to its park by the same UP_NOM that the park row carries.
VGorsRow Way(const std::string& upNom, const std::string& number)
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"NOM", number}, {"TYPE", "Прочий"}};
}

// ROWSTAMP is "13" followed by the id, so switch 301 appears in the audit as 13301 and an error
// can be traced to its row. The id itself is stored as bpd_id.
VGorsRow Switch(const std::string& id, const std::string& upNom, const std::string& way, const std::string& number,
                const std::string& km)
{
    return {{"SITEID", "1"}, {"UP_NOM", upNom}, {"PUT_NOM", way}, {"STRID", id}, {"NOM", number},
            {"OTB", "3"},    {"POSH", "2"},     {"KM", km},       {"M", "40"},   {"ROWSTAMP", "13" + id}};
}

// A switch of the station on the way of the direction, and the station's axis.
VGorsRow StationSwitch(const std::string& station, const std::string& km)
{
    // Here UP_NOM is the direction, not a station with its park as in Switch; the station is named
    // by ST_KOD, which must equal the CODE of its axis.
    return {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"ST_KOD", station}, {"KM", km}, {"M", "0"}};
}

// STANKMID ends up as the bpd_id of the station section, and ROWSTAMP is "900" before it, so id
// 501 is audited as 900501.
VGorsRow Axis(const std::string& code, const std::string& km, const std::string& id)
{
    return {{"SITEID", "1"}, {"CODE", code}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"},
            {"KM", km},      {"M", "500"},   {"STANKMID", id},    {"ROWSTAMP", "900" + id}};
}

// A package whose one row has "Ω" in a stored text, the importer of it, what it stores and its error rows.
struct VCodePageCase
{
    std::string what;
    // Deferred because the folder is emptied before each case: files written while the list is
    // being built would be lost.
    std::function<void()> write;
    // Held by reference, so the importer must outlive the list of cases.
    const VEkasuiImporter& importer;
    // A query for the rows the import should leave, whose lines are compared with expectedStored
    // in order.
    std::string stored;
    Lines expectedStored;
    Lines errors;
};
} // namespace

// Gives the cases a fixed direction, way and administrative node, and a way to return to one known
// station between imports that share a single test database.
class EkasuiCodePage : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        // Exactly one node may remain, since Clear creates a station for each row of adm_nod; a
        // second node would give two stations with the code 123456.
        Exec("delete from adm_nod");
        Exec("insert into adm_nod (adm_road_id, code, name) select id, '1', 'По умолчанию' from adm_road where code "
             "= '1'");
    }

    // Every case starts from the station 123456 alone and an empty package folder.
    void Clear()
    {
        // Rows that point to others go first: stw_way holds a park id and tpl_station_section a
        // station id, so parks and stations come later. The units and distances of the
        // administrative import are not cleared, so a case placed after that one would find them.
        for (const char* table : {"srv_report", "srv_ekasui", "stw_point_to_object", "stw_object", "stw_way",
                                  "stw_park", "tpl_station_section", "tpl_station_section_period", "adm_station"})
            Exec(std::string("delete from ") + table);
        Exec("insert into adm_station (code, name, adm_road_id, adm_nod_id, enu_station_type_id) select '123456', "
             "'Станция А', adm_road_id, id, 1 from adm_nod");
        // Files of the previous case must go as well: the park case writes no STR, and would
        // otherwise import the switches left by the case before it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
};

TEST_F(EkasuiCodePage, ATextThatTheCodePageLacksIsRefusedWithItsAuditRowAndTheOtherRowsGoIn)
{
    const std::vector<VCodePageCase> cases{
        {"a station that the station boundaries create",
         [this]
         {
             // Each station gets two switches with its axis between them: 10 and 11 around 10 km
             // 500 m for station 77. The codes are plain text here; the "Ω" comes from the
             // station's name in the context.
             Write("STR", {StationSwitch("77", "10"), StationSwitch("77", "11"), StationSwitch("78", "20"),
                           StationSwitch("78", "21")});
             Write("STANKM", {Axis("77", "10", "501"), Axis("78", "20", "502")});
         },
         StationBoundaryImporter,
         "select s.code, s.name, t.bpd_id from adm_station s left join tpl_station_section t on t.adm_station_id "
         "= s.id order by s.code",
         {"123456|Станция А|NULL", "78|Станция Я|502"},
         {"E|-7|10|500|900501|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца ADM_STATION.name: "
          "Станция ?"}},
        {"a station object",
         [this]
         {
             Write("UP", {Park("12345601", "Парк")});
             Write("WAY", {Way("12345601", "1")});
             // The two switches differ in number, id and kilometre, so the refusal of "5Ω" can be
             // told from the storing of "6". The audit text shows "5?" because it cannot hold the
             // character either, which is why it also names the code point.
             Write("STR", {Switch("301", "12345601", "1", "5Ω", "3"), Switch("302", "12345601", "1", "6", "4")});
         },
         ParkImporter,
         "select o.name, o.bpd_id from stw_object o order by o.name",
         {"6|302"},
         {"E|-7|3|40|13301|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца stw_object.name: 5?"}},
        {"a park and a station way",
         [this]
         {
             // Park and way are refused independently: park 01 for its name, and way "1Ω" inside
             // park 02, which is itself stored. Park 00 in the result has no row in the package
             // and bears the station's name.
             Write("UP", {Park("12345601", "Парк Ω"), Park("12345602", "Парк Б")});
             Write("WAY", {Way("12345602", "1Ω"), Way("12345602", "2")});
         },
         ParkImporter,
         "select p.code, p.name, w.code from stw_park p left join stw_way w on w.stw_park_id = p.id order by p.code",
         {"00|Станция А|NULL", "02|Парк Б|2"},
         {"E|-7|NULL|NULL|NULL|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца stw_park.name: Парк "
          "?",
          "E|-7|NULL|NULL|1001|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца stw_way.code: 1?"}},
        {"an administrative unit",
         [this]
         {
             // Both ПЧУ rows name unit 20 as their parent, so the refused "1Ω" differs from the
             // accepted "2" by its code and not by its place in the structure.
             WriteAdmPackage(folder,
                             {{"ИЧ", "10", "", "15"},
                              {"ПЧ", "20", "", "7"},
                              {"ПЧУ", "30", "20", "1Ω", "3", "Сидоров", "301"},
                              {"ПЧУ", "31", "20", "2", "3", "Петров", "302"}},
                             {{"ПЧ", "20", "11000", "1", "50", "0", "100", "0", "1002"}});
         },
         AdmImporter,
         "select d.code, u.code, u.fio from adm_pchu u join adm_distantion d on d.id = u.adm_distantion_id order by "
         "u.code",
         {"7|2|Петров"},
         {"E|-7|NULL|NULL|NULL|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца ADM_PCHU.code: 1?"}},
    };
    // The station import takes the names of new stations from this map by code, so it has to be
    // filled before the first run.
    context.directionNames[L"77"] = L"Станция Ω";
    context.directionNames[L"78"] = L"Станция Я";
    for (const VCodePageCase& item : cases)
    {
        // All cases fail at the same source lines, so the trace is what tells which one did.
        SCOPED_TRACE(item.what);
        // Clear has to come before write, as it deletes the package folder.
        Clear();
        item.write();
        Run(item.importer);
        EXPECT_EQ(Rows(item.stored), item.expectedStored);
        // Information and warning rows are left out, so a case lists its refusals alone, in the
        // order they were written.
        EXPECT_EQ(Rows("select type_bug, code_bug, km, m, rowstamp, description from srv_report where type_bug = "
                       "'E' order by id"),
                  item.errors);
    }
}

TEST_F(EkasuiCodePage, ARoadCodeThatTheCodePageLacksNamesNoStoredRoad)
{
    // The code would reach the server as "?", the code of a stored road.
    Exec("insert into adm_road (id, code, name, start_date) values (3, '?', 'Вопрос', '2000-01-01')");
    // The last field of the unit is its road code, "Ω".
    WriteAdmPackage(folder, {{"ИЧ", "10", "", "15", "1", "Иванов И.И.", "100", "", "Ω"}},
                    {{"ИЧ", "10", "11000", "1", "1", "0", "50", "0", "1001"}});
    Run(AdmImporter);
    // The audit text alone would not settle it, as it prints "?" for the refused code too; the
    // count shows that no distance was attached to road 3.
    EXPECT_EQ(Rows("select count(*) from adm_distantion where adm_road_id = 3"), Lines{"0"});
    EXPECT_EQ(Rows("select type_bug, code_bug, description from srv_report where type_bug = 'E'"),
              Lines{"E|-8|Неверный код дороги: ?"});
}
