#include "brenk/ekasui/EkasuiAdmImport.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/testkit/AdmPackageTestData.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using Lines = std::vector<std::string>;

const std::string Quote = "О'Кей";
const std::string Main2 = "Главный №2";
// A chief's name that must reach the database as a value.
const std::string Hostile = "О'Брайен; -- Пётр";

// The units of a road with their parents: "ИЧ|ПЧ" rows, then each level under its parent's code.
std::string Distances(const std::string& road)
{
    return "select d.code, d.enu_dist_name_id, d.fio, d.ekasui_id, n.name from adm_distantion d join adm_road r on "
           "r.id = d.adm_road_id join adm_nod n on n.id = d.adm_nod_id where r.code = " +
           Quoted(road) + " order by d.code";
}

const std::string Pchus =
    "select d.code, u.code, u.enu_climate_id, u.fio, u.rowstamp, u.bpd_id, u.ekasui_id from "
    "adm_pchu u join adm_distantion d on d.id = u.adm_distantion_id where u.id <> 200 order by u.code";
const std::string Pds = "select u.code, p.code, p.rowstamp, p.bpd_id, p.ekasui_id from adm_pd p join adm_pchu u on "
                        "u.id = p.adm_pchu_id where p.id <> 200 order by p.code";
const std::string Pdbs = "select p.code, b.code, b.fio, b.ekasui_id from adm_pdb b join adm_pd p on p.id = "
                         "b.adm_pd_id order by b.code";

// The borders of a level: unit code, direction, way, bounds, rowstamp, source id.
std::string Borders(const std::string& section, const std::string& unitTable, const std::string& unitColumn)
{
    return "select u.code, d.code, w.code, s.start_km, cast(s.start_m as integer), s.end_km, cast(s.end_m as "
           "integer), s.rowstamp, s.bpd_id from " +
           section + " s join " + section + "_period p on p.id = s." + section +
           "_period_id join adm_way w on w.id "
           "= p.adm_way_id join adm_direction d on d.id = w.adm_direction_id join " +
           unitTable + " u on u.id = s." + unitColumn + " order by s.bpd_id, s.id";
}

const std::string DistBorders = Borders("tpl_dist_section", "adm_distantion", "adm_distantion_id");
const std::string PchuBorders = Borders("tpl_pchu_section", "adm_pchu", "adm_pchu_id");
const std::string PdBorders = Borders("tpl_pd_section", "adm_pd", "adm_pd_id");
const std::string PdbBorders = Borders("tpl_pdb_section", "adm_pdb", "adm_pdb_id");

// The units of road 1: a distance of each kind, a ПЧУ under the ПЧ, a ПД under it and a ПДБ under that.
std::vector<VAdmTestUnit> Units()
{
    return {{"ИЧ", "10", "", "15"},
            {"ПЧ", "20", "", "7", "2", "Петров П.П."},
            {"ПЧУ", "30", "20", "1", "3", "Сидоров", "301"},
            {"ПД", "40", "30", "2", "3", "-", "401"},
            {"ПДБ", "50", "40", "3", "1", Hostile, "501"}};
}

// Their borders: the ПЧ on two ways, the ПДБ with a ROWSTAMP that is no number.
std::vector<VAdmTestBorder> FullBorders()
{
    return {{"ИЧ", "10", "11000", "1", "1", "0", "50", "0", "1001"},
            {"ПЧ", "20", "11000", "1", "50", "0", "100", "0", "1002"},
            {"ПЧ", "20", Quote, Main2, "0", "0", "30", "500", "1003"},
            {"ПЧУ", "30", "11000", "1", "50", "0", "70", "0", "1004"},
            {"ПД", "40", "11000", "1", "50", "0", "60", "0", "1005"},
            {"ПДБ", "50", "11000", "1", "50", "0", "55", "0", "1006", "abc"}};
}

// What the full package stores.
const Lines StoredDistances{"15|2|Иванов И.И.|10|По умолчанию", "7|1|Петров П.П.|20|По умолчанию"};
const Lines StoredPchus{"7|1|3|Сидоров|301|30|30"};
const Lines StoredPds{"1|2|401|40|40"};
const Lines StoredPdbs{"2|3|" + Hostile + "|50"};
const Lines StoredDistBorders{"15|11000|1|1|0|50|0|200|1001", "7|11000|1|50|0|100|0|200|1002",
                              "7|" + Quote + "|" + Main2 + "|0|0|30|500|200|1003"};
const Lines StoredPchuBorders{"1|11000|1|50|0|70|0|200|1004"};
const Lines StoredPdBorders{"2|11000|1|50|0|60|0|200|1005"};
const Lines StoredPdbBorders{"3|11000|1|50|0|55|0|NULL|1006"};

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

class EkasuiAdmImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("delete from adm_nod");
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Quote, 0, 2, Main2);
        // A second road with its own division, distance, ПЧУ, ПД and a border, and a way identifier: none of it
        // is the import's.
        Exec("insert into adm_road (id, code, name, start_date) values (2, '2', 'Вторая', '2000-01-01')");
        Exec("insert into adm_nod (id, adm_road_id, code, name) values (200, 2, '5', 'Вторая НОД')");
        Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (200, 2, 200, '7', "
             "'Чужая')");
        Exec("insert into adm_pchu (id, adm_distantion_id, code) values (200, 200, '1')");
        Exec("insert into adm_pd (id, adm_pchu_id, code) values (200, 200, '2')");
        Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (200, 2, '2000-01-01')");
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m, bpd_id) values (200, 200, 100, 0, 200, 0, 9)");
        Exec("insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) values (1, 2, 'E-1')");
    }

    void WritePackage(const std::vector<VAdmTestUnit>& units, const std::vector<VAdmTestBorder>& borders)
    {
        WriteAdmPackage(folder, units, borders);
    }

    // Road 2's rows and the way identifiers, which no import of road 1 may touch.
    Lines Foreign()
    {
        Lines rows = Rows(Distances("2"));
        for (const std::string& query :
             {std::string("select id, code from adm_pchu where id = 200"),
              std::string("select id from adm_pd where "
                          "adm_pchu_id = 200"),
              std::string("select bpd_id, tpl_dist_section_period_id from tpl_dist_section where adm_distantion_id = "
                          "200"),
              std::string("select adm_way_id, adm_road_id, ekasui_id from adm_ekasui_code")})
            for (const std::string& row : Rows(query))
                rows.push_back(row);
        return rows;
    }

    // The package run again with its first distance renumbered: a change that a refused run leaves unstored.
    void RunRenumbered()
    {
        std::vector<VAdmTestUnit> units = Units();
        units[0].num = "16";
        WritePackage(units, FullBorders());
        Run(AdmImporter);
    }

    void ExpectFullPackageStored()
    {
        EXPECT_EQ(Rows(Distances("1")), StoredDistances);
        EXPECT_EQ(Rows(Pchus), StoredPchus);
        EXPECT_EQ(Rows(Pds), StoredPds);
        EXPECT_EQ(Rows(Pdbs), StoredPdbs);
        EXPECT_EQ(Rows(DistBorders), (Lines{"7|" + Quote + "|" + Main2 + "|100|0|200|0|NULL|9", StoredDistBorders[0],
                                            StoredDistBorders[1], StoredDistBorders[2]}));
        EXPECT_EQ(Rows(PchuBorders), StoredPchuBorders);
        EXPECT_EQ(Rows(PdBorders), StoredPdBorders);
        EXPECT_EQ(Rows(PdbBorders), StoredPdbBorders);
    }
};

TEST_F(EkasuiAdmImport, AFullPackageReplacesTheRoadsStructureAndAgainDuplicatesNothing)
{
    // A stale structure of road 1 with borders under every level: replaced whole.
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (100, 1, '3', 'По умолчанию')");
    Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (100, 1, 100, '99', 'Старая')");
    Exec("insert into adm_pchu (id, adm_distantion_id, code) values (100, 100, '9')");
    Exec("insert into adm_pd (id, adm_pchu_id, code) values (100, 100, '9')");
    Exec("insert into adm_pdb (id, adm_pd_id, code) values (100, 100, '9')");
    for (const std::string level : {"dist", "pchu", "pd", "pdb"})
    {
        Exec("insert into tpl_" + level +
             "_section_period (id, adm_way_id, start_date) values (100, 1, "
             "'2000-01-01')");
        const std::string unit = level == "dist" ? "adm_distantion_id" : "adm_" + level + "_id";
        Exec("insert into tpl_" + level + "_section (tpl_" + level + "_section_period_id, " + unit +
             ", start_km, start_m, end_km, end_m, bpd_id) values (100, 100, 900, 0, 901, 0, 1)");
    }
    const Lines foreign = Foreign();
    WritePackage(Units(), FullBorders());

    Run(AdmImporter);
    const Lines afterFirst = Rows(Distances("1"));
    ExpectFullPackageStored();
    EXPECT_EQ(Foreign(), foreign);
    const Lines audit = Audit();
    EXPECT_TRUE(Contains(audit, "W|-7|50|0|NULL|PODRGR: ROWSTAMP не является целым числом: abc"));
    for (const std::string line :
         {"ИЧ: 1 из 1 (границ 1 из 1)", "ПЧ: 1 из 1 (границ 2 из 2)", "ПЧУ: 1 из 1 (границ 1 из 1)",
          "ПД: 1 из 1 (границ 1 из 1)", "ПДБ: 1 из 1 (границ 1 из 1)"})
    {
        EXPECT_TRUE(Contains(audit, std::string("I|-1|NULL|NULL|NULL|Импортировано ") + line)) << line;
        EXPECT_NE(WStringToUtf8(context.Summary()).find(std::string("     • ") + line), std::string::npos) << line;
    }
    EXPECT_EQ(Rows("select entity, ekasui_ver from srv_ekasui order by entity"),
              (Lines{"podr|2024-01-15T00:00:00", "podrgr|2024-01-15T00:00:00"}));

    Run(AdmImporter);
    ExpectFullPackageStored();
    EXPECT_EQ(Foreign(), foreign);
    EXPECT_EQ(Rows("select count(*) from adm_nod where adm_road_id = 1"), Lines{"1"}) << "the default division stays";
    EXPECT_EQ(Rows("select count(*) from srv_report where type_bug = 'E'"), Lines{"0"});
}

TEST_F(EkasuiAdmImport, TheDefaultDivisionTakesTheNextCodeOfAllRoads)
{
    WritePackage({Units()[0]}, {FullBorders()[0]});
    Run(AdmImporter);
    EXPECT_EQ(Rows("select code from adm_nod where adm_road_id = 1 and name = 'По умолчанию'"), Lines{"6"});

    Exec("delete from tpl_dist_section");
    Exec("delete from adm_distantion");
    Exec("delete from adm_nod");
    Run(AdmImporter);
    EXPECT_EQ(Rows("select code from adm_nod where adm_road_id = 1"), Lines{"1"}) << "no division at all";
}

// The distances belong under the road's one default division: a road with two has none, gets no third and keeps its
// structure.
TEST_F(EkasuiAdmImport, ARoadWithTwoDefaultDivisionsIsRefusedAndKeepsItsStructure)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const Lines stored = Rows(Distances("1"));
    Exec("insert into adm_nod (adm_road_id, code, name) values (1, '77', 'По умолчанию')");
    Exec("delete from srv_report");
    RunRenumbered();
    EXPECT_EQ(Rows(Distances("1")), stored);
    EXPECT_EQ(Rows("select count(*) from adm_nod where adm_road_id = 1"), Lines{"2"});
    EXPECT_EQ(Rows("select code_bug, description from srv_report where type_bug = 'E'"),
              Lines{"-32765|Импорт прерван ошибкой: НОД отсутствует в БД ВЕЛТА adm_road_id = 1"});
}

TEST_F(EkasuiAdmImport, ANarrowedImportUpdatesStoredUnitsInPlaceAndReplacesBordersOnItsWaysOnly)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const Lines ids = Rows("select id from adm_pchu union all select id from adm_pd order by 1");

    // The chosen way only: the ПЧ moves on it and gets a new chief; the ПЧУ a new climate.
    context.filter = VEkasuiFilter::OneWay;
    context.filterDirection = L"11000";
    context.filterWay = L"1";
    std::vector<VAdmTestUnit> units = Units();
    units[1].chief = "Новиков";
    units[2].climate = "4";
    std::vector<VAdmTestBorder> borders = FullBorders();
    borders[1].beginKm = "52";
    borders[1].podrgrId = "2002";
    borders[2].beginKm = "1";
    WritePackage(units, borders);
    Run(AdmImporter);

    EXPECT_EQ(Rows("select id from adm_pchu union all select id from adm_pd order by 1"), ids)
        << "the stored units keep their rows and what hangs under them";
    EXPECT_EQ(Rows(Distances("1")), (Lines{StoredDistances[0], "7|1|Новиков|20|По умолчанию"}));
    EXPECT_EQ(Rows("select enu_climate_id from adm_pchu where adm_distantion_id <> 200"), Lines{"4"});
    EXPECT_EQ(Rows(DistBorders), (Lines{"7|" + Quote + "|" + Main2 + "|100|0|200|0|NULL|9", StoredDistBorders[0],
                                        StoredDistBorders[2], "7|11000|1|52|0|100|0|200|2002"}))
        << "the other way keeps its borders";
    EXPECT_EQ(Rows(PdbBorders), StoredPdbBorders);
}

TEST_F(EkasuiAdmImport, ANarrowedImportReplacesAUnitsBordersOnEachOfItsWays)
{
    AddWay(3, "Ст", 1, 3, "5");
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);

    // Main ways only: the ПЧ's borders on both main ways move; a station row and one of a direction of no known
    // kind are left out.
    context.filter = VEkasuiFilter::MainOnly;
    std::vector<VAdmTestBorder> borders = FullBorders();
    borders[1].beginKm = "51";
    borders[2].beginKm = "1";
    borders.push_back({"ПЧ", "20", "Ст", "5", "1", "0", "2", "0", "1020"});
    borders.push_back({"ПЧ", "20", "99999", "1", "1", "0", "2", "0", "1021"});
    WritePackage(Units(), borders);
    Run(AdmImporter);
    EXPECT_EQ(Rows(DistBorders),
              (Lines{"7|" + Quote + "|" + Main2 + "|100|0|200|0|NULL|9", StoredDistBorders[0],
                     "7|11000|1|51|0|100|0|200|1002", "7|" + Quote + "|" + Main2 + "|1|0|30|500|200|1003"}));
    EXPECT_EQ(Rows("select code_bug, description from srv_report where type_bug in ('E', 'W') and code_bug <> -7"),
              Lines{"-27|Не удалось определить тип направления 99999. Направление не загружено."});
}

TEST_F(EkasuiAdmImport, ParentLookupsStayWithinTheRoad)
{
    // Road 2 has the distance "7" with the ПЧУ "1" and the ПД "2" too; road 1 gets its own chain.
    context.filter = VEkasuiFilter::OneWay;
    context.filterDirection = L"11000";
    context.filterWay = L"1";
    const Lines foreign = Foreign();
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    EXPECT_EQ(Foreign(), foreign);
    EXPECT_EQ(Rows("select count(*) from adm_pchu where adm_distantion_id = 200"), Lines{"1"});
    EXPECT_EQ(Rows("select count(*) from adm_pd where adm_pchu_id = 200"), Lines{"1"});
    EXPECT_EQ(Rows("select r.code, p.code, b.code from adm_pdb b join adm_pd p on p.id = b.adm_pd_id join adm_pchu u "
                   "on u.id = p.adm_pchu_id join adm_distantion d on d.id = u.adm_distantion_id join adm_road r on "
                   "r.id = d.adm_road_id"),
              Lines{"1|2|3"});
    EXPECT_EQ(Rows(PdbBorders), StoredPdbBorders);
}

TEST_F(EkasuiAdmImport, AnUpdatePackageChangesOnlyItsBordersAndAgainAddsNothing)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const Lines units = Rows("select id, code from adm_distantion union all select id, code from adm_pchu union all "
                             "select id, code from adm_pd union all select id, code from adm_pdb order by 1");
    // A ПЧ border deleted, one of the ПЧУ moved, a new ПД border, a ПДБ border of a unit that is not stored,
    // an unknown kind. PODR.xml of the package is not read.
    std::vector<VAdmTestBorder> update{{"ПЧ", "20", Quote, Main2, "0", "0", "30", "500", "1003", "210", "1"},
                                       {"ПЧУ", "30", "11000", "1", "50", "0", "75", "0", "1004", "211", "0"},
                                       {"ПД", "40", Quote, Main2, "5", "0", "6", "0", "1007", "212"},
                                       {"ПДБ", "77", "11000", "1", "8", "100", "9", "0", "1008", "213", "0"},
                                       {"ХЗ", "40", "11000", "1", "1", "0", "2", "0", "1009", "214", "0"}};
    update[2].isDelete = "0";
    WritePackage({{"ИЧ", "11", "", "16"}}, update);
    Run(AdmImporter);
    const Lines audit = Audit();
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(Rows("select id, code from adm_distantion union all select id, code from adm_pchu union all "
                       "select id, code from adm_pd union all select id, code from adm_pdb order by 1"),
                  units);
        EXPECT_EQ(Rows(DistBorders), (Lines{"7|" + Quote + "|" + Main2 + "|100|0|200|0|NULL|9", StoredDistBorders[0],
                                            StoredDistBorders[1]}));
        EXPECT_EQ(Rows(PchuBorders), Lines{"1|11000|1|50|0|75|0|211|1004"});
        EXPECT_EQ(Rows(PdBorders), (Lines{StoredPdBorders[0], "2|" + Quote + "|" + Main2 + "|5|0|6|0|212|1007"}));
        EXPECT_EQ(Rows(PdbBorders), StoredPdbBorders);
        Run(AdmImporter);
    }
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -32766"), Lines{"0"}) << "nothing is refused";
    EXPECT_TRUE(Contains(audit, "E|-11|8|100|NULL|ПДБ отсутствует в базе (id = 77). Границы этого ПДБ не загружены."));
    EXPECT_TRUE(Contains(audit, "E|-18|1|0|214|Неверный тип единицы административной структуры: ХЗ"));
    EXPECT_TRUE(Contains(audit, "I|-1|NULL|NULL|NULL|Административная структура: обновление"));
    EXPECT_TRUE(Contains(audit, "I|-1|NULL|NULL|NULL|Импортировано границ ПД: 1 из 1"));
}

// Exports that name the road in the package alone: an update whose rows carry no SITEID is of the package's road;
// without a package road either it is told as not loaded and changes nothing.
TEST_F(EkasuiAdmImport, AnUpdateWhoseRowsNameNoRoadIsOfThePackagesRoad)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    VAdmTestBorder moved{"ПЧУ", "30", "11000", "1", "50", "0", "75", "0", "1004", "211", "0"};
    VAdmTestBorder deleted{"ПДБ", "50", "11000", "1", "50", "0", "55", "0", "1006", "212", "1"};
    moved.site = deleted.site = "-";
    WritePackage({}, {moved, deleted});
    context.roadCode = L"1";
    Run(AdmImporter);
    EXPECT_EQ(Rows(PchuBorders), Lines{"1|11000|1|50|0|75|0|211|1004"});
    EXPECT_EQ(Rows(PdbBorders), Lines{});
    EXPECT_TRUE(Contains(Audit(), "I|-1|NULL|NULL|NULL|Импортировано границ ПЧУ: 1 из 1"));

    moved.endKm = "80";
    WritePackage({}, {moved});
    context.roadCode.clear();
    Exec("delete from srv_report");
    const std::wstring summary = context.Summary();
    Run(AdmImporter);
    EXPECT_EQ(Rows(PchuBorders), Lines{"1|11000|1|50|0|75|0|211|1004"});
    EXPECT_TRUE(Contains(Audit(), "E|-8|NULL|NULL|NULL|Неверный код дороги: NULL"));
    EXPECT_EQ(context.Summary(), summary + L" • Неверный код дороги: NULL; Административная структура не загружена.\n");
}

TEST_F(EkasuiAdmImport, BadRowsAreReportedAndSkippedAndTheRestIsWritten)
{
    std::vector<VAdmTestUnit> units = Units();
    units.push_back({"ИЧ", "10", "", "duplicate"});
    units.push_back({"ТЧ", "60", "", "8"});
    units.push_back({"ПЧ", "61", "", "8", "x"});
    units.push_back({"ПЧ", "67", "", "8", "300"});
    units.push_back({"ПЧ", "62", "", "8", "1", "-", "100", "y"});
    units.push_back({"ПЧ", "x", "", "8"});
    units.push_back({"ПЧ", "63", "", "8", "1", "-", "100", "", "2"});
    units.push_back({"ПД", "64", "z", "8"});
    // A ПЧУ whose parent the file lacks; a chief's name longer than its column.
    units.push_back({"ПЧУ", "65", "99", "8"});
    units.push_back({"ПЧ", "66", "", "9", "1", std::string(151, 'x')});
    std::vector<VAdmTestBorder> borders = FullBorders();
    borders.push_back({"ПЧУ", "30", "11000", "1", "12", "300", "x", "0", "1010"});
    borders.push_back({"ПД", "88", "11000", "1", "14", "0", "15", "0", "1011"});
    borders.push_back({"ПЧ", "20", "11000", "1", "16", "0", "17", "0", "q"});
    WritePackage(units, borders);
    Run(AdmImporter);

    const Lines audit = Audit();
    for (const std::string line : {
             "E|-18|NULL|NULL|100|Неизвестный тип единицы адм. структуры: ТЧ",
             "E|-7|NULL|NULL|NULL|Ошибочный номер климата: x",
             "E|-7|NULL|NULL|NULL|Ошибочный номер климата: 300",
             "E|-4|NULL|NULL|NULL|Ошибочный ID у записи с ROWSTAMP = 100",
             "E|-7|NULL|NULL|NULL|Некорректный ID (PODR.xml): x",
             "E|-8|NULL|NULL|NULL|Ошибочный код дороги: 2",
             "E|-7|NULL|NULL|NULL|У ПД некорректный PARENT_ID: z",
             "E|-11|NULL|NULL|NULL|На дороге №1 нет дистанции №. ПЧУ №8 не загружен.",
             "E|-7|12|300|NULL|У ПЧУ некорректный конечный километр: x",
             "E|-11|14|0|NULL|ПД отсутствует в базе (id = 88). Границы этого ПД не загружены.",
             "E|-4|16|0|NULL|Некорректный PODRGRID: q",
         })
        EXPECT_TRUE(Contains(audit, line)) << line;
    // The chief's name is refused alone: its ПЧ goes in without it.
    EXPECT_TRUE(Contains(audit, "E|-7|NULL|NULL|NULL|Имя руководителя длиннее 150 знаков: " + std::string(151, 'x')));
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -32766"), Lines{"0"});
    Lines distances = StoredDistances;
    distances.push_back("9|1|NULL|66|По умолчанию");
    EXPECT_EQ(Rows(Distances("1")), distances) << "the first row of an ID stays";
    EXPECT_EQ(Rows(PchuBorders), StoredPchuBorders);
    EXPECT_TRUE(Contains(audit, "I|-1|NULL|NULL|NULL|Импортировано ПЧУ: 1 из 2 (границ 1 из 2)"));
}

TEST_F(EkasuiAdmImport, APackageThatCannotBeImportedEndsWithOneAuditRowAndTouchesNothing)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const auto structure = [this]
    {
        Lines rows = Foreign();
        for (const std::string& query :
             {Distances("1"), Pchus, Pds, Pdbs, DistBorders, PchuBorders, PdBorders, PdbBorders})
            for (const std::string& row : Rows(query))
                rows.push_back(row);
        return rows;
    };
    const Lines stored = structure();
    struct Case
    {
        std::function<void()> package;
        Lines audit;
        // The line that the summary gains (none when it stays as it was).
        std::wstring summary;
    };
    const std::string full = "I|-1|NULL|NULL|NULL|Административная структура: полный импорт";
    // The file written whole, then cut inside its third row.
    const auto cut = [this](const char* file)
    {
        const std::filesystem::path path = folder / file;
        const std::string text = ReadFileBytes(path);
        std::size_t at = 0;
        for (int row = 0; row < 3 && at != std::string::npos; ++row)
            at = text.find("<podr", at + 1);
        ASSERT_NE(at, std::string::npos);
        std::filesystem::resize_file(path, at + 12);
    };
    const Case cases[] = {
        {[this] { std::filesystem::remove(folder / "PODRGR.xml"); },
         {"E|-2|NULL|NULL|NULL|Не существует XML-файл PODRGR.xml; Административная структура не загружена."},
         {}},
        {[this] { WriteEkasuiRows(folder / "PODRGR.xml", "PODR", {AdmBorderRow(FullBorders()[0])}); },
         {"E|-3|NULL|NULL|NULL|Некорректный XML-файл PODRGR.xml; Административная структура не загружена."},
         L" • Некорректный XML-файл PODRGR.xml; Административная структура не загружена.\n"},
        {[this]
         {
             WriteAdmPackage(folder, {}, FullBorders());
             std::filesystem::remove(folder / "PODR.xml");
         },
         {full, "E|-2|NULL|NULL|NULL|Файл PODR.xml не существует."},
         {}},
        {[this]
         {
             std::vector<VAdmTestUnit> units = Units();
             for (VAdmTestUnit& unit : units)
                 unit.site = "9'; --";
             WriteAdmPackage(folder, units, FullBorders());
         },
         {full, "E|-8|NULL|NULL|NULL|Неверный код дороги: 9'; --"},
         L" • Неверный код дороги: 9'; --; Административная структура не загружена.\n"},
        {[&cut] { cut("PODR.xml"); },
         {full, "D|-32768|NULL|NULL|NULL|В PODR.xml найдено: 1 ИЧ; 1 ПЧ; 0 ПЧУ; 0 ПД; 0 ПДБ.",
          "E|-3|NULL|NULL|NULL|Некорректный XML-файл PODR.xml; Административная структура не загружена."},
         L" • Некорректный XML-файл PODR.xml; Административная структура не загружена.\n"},
        {[&cut] { cut("PODRGR.xml"); },
         {full, "D|-32768|NULL|NULL|NULL|В PODR.xml найдено: 1 ИЧ; 1 ПЧ; 1 ПЧУ; 1 ПД; 1 ПДБ.",
          "E|-3|NULL|NULL|NULL|Некорректный XML-файл PODRGR.xml; Административная структура не загружена."},
         L" • Некорректный XML-файл PODRGR.xml; Административная структура не загружена.\n"},
    };
    for (const Case& test : cases)
    {
        WritePackage(Units(), FullBorders());
        test.package();
        Exec("delete from srv_report");
        const std::wstring summary = context.Summary();
        Run(AdmImporter);
        EXPECT_EQ(Audit(), test.audit);
        EXPECT_EQ(structure(), stored) << test.audit.back();
        EXPECT_EQ(context.Summary(), summary + test.summary) << test.audit.back();
    }
}

TEST_F(EkasuiAdmImport, AFailedRemovalOfTheOldStructureWritesNothing)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const Lines stored = Rows(Distances("1"));
    const Lines borders = Rows(DistBorders);
    Exec("create exception adm_locked 'Удаление запрещено'");
    Exec("create trigger adm_lock for adm_distantion before delete as begin exception adm_locked; end");
    RunRenumbered();
    Exec("drop trigger adm_lock");
    Exec("drop exception adm_locked");
    EXPECT_EQ(Rows(Distances("1")), stored);
    EXPECT_EQ(Rows(DistBorders), borders);
    EXPECT_EQ(Rows("select code_bug from srv_report where type_bug = 'E'"), Lines{"-32765"});
}

TEST_F(EkasuiAdmImport, ARefusedBorderIsReportedInItsPlaceAmongTheOthersAndTheRestIsWritten)
{
    std::vector<VAdmTestBorder> borders = FullBorders();
    // A second border of the ПЧ at the start of its first one on the same way and period: the database refuses it.
    // Around it, borders whose unit the package lacks, before it and after it.
    borders.insert(borders.begin(), {"ИЧ", "9", "11000", "1", "40", "0", "41", "0", "1020"});
    borders.push_back({"ПЧ", "20", "11000", "1", "50", "0", "90", "0", "1021"});
    borders.push_back({"ПЧ", "89", "11000", "1", "60", "0", "61", "0", "1022"});
    WritePackage(Units(), borders);
    Run(AdmImporter);

    // The error rows as kind, code, kilometre and description (the refusal's is the database's own text).
    const auto shown = [](const std::string& line)
    {
        const std::size_t km = line.find('|', 2) + 1;
        const std::string head = line.substr(0, line.find('|', km) + 1);
        return head + (line.find("|-32766|") != std::string::npos ? "refused" : line.substr(line.rfind('|') + 1));
    };
    Lines errors;
    for (const std::string& line : Audit())
        if (line.starts_with("E|"))
            errors.push_back(shown(line));
    EXPECT_EQ(errors, (Lines{"E|-11|40|Дистанция отсутствует в базе (id = 9). Границы этой дистанции не загружены.",
                             "E|-32766|50|refused",
                             "E|-11|60|Дистанция отсутствует в базе (id = 89). Границы этой дистанции не загружены."}));
    EXPECT_EQ(Rows(DistBorders), (Lines{"7|" + Quote + "|" + Main2 + "|100|0|200|0|NULL|9", StoredDistBorders[0],
                                        StoredDistBorders[1], StoredDistBorders[2]}));
    EXPECT_EQ(Rows(PdbBorders), StoredPdbBorders);
    EXPECT_TRUE(Contains(Audit(), "I|-1|NULL|NULL|NULL|Импортировано ПЧ: 1 из 1 (границ 2 из 4)"));
}

// An update border that the database refuses (it would start where another border of the way's period starts)
// keeps the stored border of its source id, and the refusal is reported.
TEST_F(EkasuiAdmImport, AnUpdateBorderThatTheDatabaseRefusesKeepsTheStoredBorderOfItsSourceId)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    const Lines stored = Rows(DistBorders);
    WritePackage({}, {{"ПЧ", "20", "11000", "1", "1", "0", "40", "0", "1002", "220", "0"}});
    Run(AdmImporter);
    EXPECT_EQ(Rows(DistBorders), stored);
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -32766"), Lines{"1"});
}

TEST_F(EkasuiAdmImport, AnUpdateOfOneRoadChangesOnlyTheBordersUnderItsOwnUnits)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    // Road 2's ПЧ carries the same EKASUI id as road 1's, its border on way 2 the source id of one of road 1's.
    Exec("update adm_distantion set ekasui_id = '20' where id = 200");
    Exec("update tpl_dist_section set bpd_id = 1002 where adm_distantion_id = 200");
    const std::string borders = "select r.code, s.bpd_id, w.code, s.start_km, s.end_km from tpl_dist_section s join "
                                "adm_distantion d on d.id = s.adm_distantion_id join adm_road r on r.id = "
                                "d.adm_road_id join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
                                "join adm_way w on w.id = p.adm_way_id order by r.code, s.bpd_id";
    const Lines ownBorders{"1|1001|1|1|50", "1|1002|1|50|100", "1|1003|" + Main2 + "|0|30"};
    ASSERT_EQ(Rows(borders), (Lines{ownBorders[0], ownBorders[1], ownBorders[2], "2|1002|" + Main2 + "|100|200"}));

    // Road 2's update: its border 1002 deleted, a border 1003 of its ПЧ "20" on way 1 from kilometre 200.
    VAdmTestBorder deleted{"ПЧ", "20", Quote, Main2, "100", "0", "200", "0", "1002", "300", "1"};
    VAdmTestBorder added{"ПЧ", "20", "11000", "1", "200", "0", "310", "0", "1003", "301", "0"};
    deleted.site = added.site = "2";
    WritePackage({}, {deleted, added});
    Run(AdmImporter);
    EXPECT_EQ(Rows(borders), (Lines{ownBorders[0], ownBorders[1], ownBorders[2], "2|1003|1|200|310"}));
    EXPECT_EQ(Rows("select count(*) from srv_report where type_bug = 'E'"), Lines{"0"});
}

// A kill while a full import has removed the road's old structure and not yet committed the new one: the old one
// stays, so that another road's import of a shared way keeps this road's stretch, and the rerun stores the package.
TEST_F(EkasuiAdmImport, AKillInsideAFullImportLeavesTheOldStructureAndTheRerunStoresTheNew)
{
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    // Way 2 is road 1's to kilometre 30 (its ПЧ "7"), road 2's from kilometre 100; each road has a row there.
    const auto nakl = [](const std::string& road, const std::string& id, const std::string& km)
    {
        return VGorsRow{{"SITEID", road}, {"UP_NOM", Quote}, {"PUT_NOM", Main2}, {"NAKLID", id}, {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"},   {"TYPE", "0"}};
    };
    Write("NAKL", {nakl("1", "301", "10")});
    Run(BoltslotImporter);
    const Lines foreign = Foreign();

    // The rerun waits for the stored version of its units, which this test holds, after it removed the old
    // structure; there it is killed.
    const bool blocked = RunKilledWhileHolding(
        "update srv_ekasui set import_num = import_num where entity = 'podr'",
        [&](const boost::shared_ptr<VIBDatabase>& own)
        {
            context.database = own;
            RunRenumbered();
        },
        [&] { return AnotherConnectionRuns("srv_ekasui"); });
    ASSERT_TRUE(blocked) << "the import reached the stored version";
    ExpectFullPackageStored();

    // Road 2's full file of the way keeps road 1's row on road 1's stretch; the rerun stores the package.
    Write("NAKL", {nakl("2", "301", "150")});
    Run(BoltslotImporter);
    WritePackage(Units(), FullBorders());
    Run(AdmImporter);
    ExpectFullPackageStored();
    EXPECT_EQ(Foreign(), foreign);
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")),
              (Lines{Quote + "|" + Main2 + "|301|10", Quote + "|" + Main2 + "|301|150"}));
}
