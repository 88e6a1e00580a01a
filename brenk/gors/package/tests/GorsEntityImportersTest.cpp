// What the importers of stations, switches, speeds, section attributes, repair projects and curve break points
// write of a package on the real server, read back with SQL, and what a refusal of one of their rows keeps.

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "brenk/gors/package/tests/GorsEntityImportFixture.h"

TEST_F(GorsEntityImport, SwitchesWithTheirSidesOrientationsAndNumbers)
{
    WriteGorsRows(
        folder, "STR",
        {Way("100", "1", {{"otb", "2"}, {"posh", "1"}, {"type", "5"}, {"km", "10"}, {"m", "100"}, {"nom", "1"}}),
         Way("100", "1", {{"otb", "3"}, {"posh", "2"}, {"type", "6"}, {"km", "-3"}, {"m", "200"}, {"nom", "2а"}}),
         Way("100", "1", {{"otb", "7"}, {"posh", "0"}, {"type", "7"}, {"km", "10"}, {"m", "300"}}),
         Way(QuotedDirection, QuotedWay,
             {{"otb", "1"}, {"posh", "2"}, {"type", "1"}, {"km", "5"}, {"m", "1"}, {"nom", "Стр'3"}}),
         Way("100", "1", {{"otb", "2"}, {"posh", "x"}, {"type", "1"}, {"km", "10"}, {"m", "400"}}),
         Way("100", "1", {{"otb", "2"}, {"posh", "1"}, {"type", "1"}, {"km", "10"}, {"m", "150.5"}})});
    const VImportCounter& state = Run(GorsSwitchImporter());
    EXPECT_EQ(state.Look().done, 6u);
    EXPECT_EQ(Rows("select w.code, s.km, s.m, s.enu_side_id, s.enu_switch_dir_id, s.enu_point_object_type_id, "
                   "s.enu_cross_mark_id, s.num from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id join adm_way w on w.id = p.adm_way_id order by w.id, s.km, s.m"),
              (std::vector<std::string>{"1|-3|200|1|1|13|6|2а", "1|10|100|-1|-1|12|5|1", "1|10|300|0|0|100|7|",
                                        "Путь'№1|5|1|0|1|9|1|Стр'3"}));
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"W|-18|Положение стрелки не определено.", "W|-22|Номер стрелки не существует.",
                                        "E|-7|Ошибочное положение: x", "E|-7|Ошибочный метр: 150.5"}));
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано стрелок: 4 из 6");
}

TEST_F(GorsEntityImport, SpeedsFindThePeriodOfEachTrainType)
{
    // A Сапсан period of the way that a Ласточка speed must not take, and one of the APR_SPEED table.
    Exec("insert into apr_speed_tr_period (id, adm_way_id, enu_type_train_id, start_date) values (40, 21, 4, "
         "'2000-01-01')");
    const auto speeds =
        [](const char* from, const char* passenger, const char* freight, const char* sapsan, const char* lastochka)
    {
        return Way(QuotedDirection, QuotedWay,
                   {{"begin_km", from},
                    {"begin_m", "0"},
                    {"end_km", "20"},
                    {"end_m", "0"},
                    {"vpass", passenger},
                    {"vgr", freight},
                    {"vpor", ""},
                    {"vsaps", sapsan},
                    {"vlast", lastochka},
                    {"vstrij", "0"},
                    {"vallegro", ""},
                    {"vallegro_nk", "0"}});
    };
    WriteGorsRows(folder, "VUS",
                  {speeds("1", "120", "80", "200", "160"), speeds("2", "", "быстро", "00", ""),
                   speeds("3", "100", "70", "", "1о0"), speeds("x", "100", "70", "200", "160")});
    Run(GorsSpeedImporter());
    EXPECT_EQ(Rows("select start_km, speed1, speed2, speed3 from apr_speed order by start_km"),
              (std::vector<std::string>{"1|120|80|NULL", "2|NULL|NULL|NULL", "3|100|70|NULL"}));
    EXPECT_EQ(Rows("select iif(p.id = 40, 1, 0), p.enu_type_train_id, s.start_km, s.speed from apr_speed_tr s join "
                   "apr_speed_tr_period p on p.id = s.apr_speed_tr_period_id where p.adm_way_id = 21 order by "
                   "s.start_km, p.enu_type_train_id"),
              (std::vector<std::string>{"1|4|1|200", "0|6|1|160", "1|4|2|0"}));
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"E|-7|Ошибочная скорость (груз): быстро Направление-путь: Д'4 - Путь'№1",
                                        "E|-7|Ошибочная скорость (Ласточка): 1о0 Направление-путь: Д'4 - Путь'№1",
                                        "E|-7|Ошибочный начальный километр: x Направление-путь: Д'4 - Путь'№1"}));
    // Three sections and three train-type rows of four met.
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано скоростей: 6 из 8");
}

TEST_F(GorsEntityImport, SpeedsOfAPackageWithoutTrainTypesAreOneRowEach)
{
    WriteGorsRows(folder, "VUS",
                  {Way("100", "1",
                       {{"begin_km", "1"},
                        {"begin_m", "0"},
                        {"end_km", "2"},
                        {"end_m", "0"},
                        {"vpass", "120"},
                        {"vgr", "80"},
                        {"vpor", "60"}}),
                   Way("100", "1",
                       {{"begin_km", "2"},
                        {"begin_m", "0"},
                        {"end_km", "3"},
                        {"end_m", "0"},
                        {"vpass", "100"},
                        {"vgr", "70"},
                        {"vpor", "50"}})});
    Run(GorsSpeedImporter());
    EXPECT_EQ(Rows("select start_km, speed1, speed2, speed3 from apr_speed order by start_km"),
              (std::vector<std::string>{"1|120|80|60", "2|100|70|50"}));
    EXPECT_EQ(Rows("select count(*) from apr_speed_tr"), std::vector<std::string>{"0"});
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано скоростей: 2 из 2");
}

TEST_F(GorsEntityImport, RepairProjectsWithAnEvaluationSurviveAFullImport)
{
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date) values "
         "(500, 11, 50, 0, 51, 0, '2010-05-05', '2010-05-05')");
    Exec("insert into repair_estim (repair_project_id, date_estim) values (500, '2011-01-01 00:00:00')");
    // Projects of an earlier package.
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, bpd_id) values "
         "(501, 11, 60, 0, 61, 0, '2010-05-05', 0)");
    // A way whose only package row is refused keeps its projects.
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, bpd_id) values "
         "(502, 21, 60, 0, 61, 0, '2010-05-05', 0)");
    const auto repair = [](const char* direction, const char* way, const char* type, const char* date, const char* km)
    {
        return Way(
            direction, way,
            {{"type", type}, {"daterem", date}, {"begin_km", km}, {"begin_m", "0"}, {"end_km", "70"}, {"end_m", "0"}});
    };
    WriteGorsRows(folder, "REM",
                  {repair("100", "1", "3", "2020-06-01", "1"), repair("100", "1", "9", "2020-06-02T10:00", "2"),
                   repair("100", "1", "10", "2010-05-05", "50"), repair("100", "1", "12", "2020-06-01", "3"),
                   repair("100", "1", "A", "2020-06-01", "4"), repair("100", "1", "1", "01.06.2020", "5"),
                   repair("100", "1", "1", "2023-02-31", "6"), repair("999", "1", "1", "2020-06-01", "7"),
                   repair(QuotedDirection, QuotedWay, "1", "2020-13-01", "8"), Way("100", "2", {{"type", "1"}})});
    Run(GorsRepairImporter());
    EXPECT_EQ(Rows("select iif(id = 500, 1, 0), adm_way_id, start_km, enu_repair_type_id, cast(start_date as "
                   "varchar(10)), cast(end_date as varchar(10)), speed_br from "
                   "repair_project order by adm_way_id, start_km"),
              (std::vector<std::string>{"0|11|1|7|2020-06-01|2020-06-01|-1", "0|11|2|0|2020-06-02|2020-06-02|-1",
                                        "1|11|50|NULL|2010-05-05|2010-05-05|NULL",
                                        "0|21|60|NULL|2010-05-05|9999-12-31|NULL"}));
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 500"), std::vector<std::string>{"1"});
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"E|-18|Ошибочный тип ремонта: 12 Направление-путь: 100 - 1",
                                        "E|-7|Ошибочный тип ремонта: A Направление-путь: 100 - 1",
                                        "E|-19|Ошибочная дата ремонта: 01.06.2020 Направление-путь: 100 - 1",
                                        "E|-19|Ошибочная дата ремонта: 2023-02-31 Направление-путь: 100 - 1",
                                        "W|-27|Не удалось определить тип направления 999. Направление не загружено.",
                                        "E|-19|Ошибочная дата ремонта: 2020-13-01 Направление-путь: Д'4 - Путь'№1",
                                        "E|-17|Не удалось определить ID пути 2 направления 100",
                                        "E|-7|Путь Путь'№1 направления Д'4: ремонты не заменены, прежние сохранены"}));
    // The project kept with its evaluation is the package's row, stored already.
    EXPECT_EQ(LastInfo(),
              "I|-1|Импортировано ремонтов: 3 из 10, не заменено из-за отказа проверки: 1 (прежние данные сохранены)");
}

TEST_F(GorsEntityImport, RepairProjectsThatUsersMadeStayWithTheirDataThroughAFullImport)
{
    // A user's project with its speeds, a user's project of a package row's date and start, and a project of an
    // earlier package.
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id) values (600, 11, 80, 0, 81, 0, '2015-01-01', '2015-02-01', 1)");
    Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1) values (600, 80, 0, "
         "81, 0, 40)");
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id) values (601, 11, 1, 0, 9, 0, '2020-06-01', '2020-08-01', 7)");
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id, bpd_id) values (602, 11, 60, 0, 61, 0, '2010-05-05', '2010-05-05', 1, 0)");
    const auto repair = [](const char* type, const char* date, const char* km)
    {
        return Way(
            "100", "1",
            {{"type", type}, {"daterem", date}, {"begin_km", km}, {"begin_m", "0"}, {"end_km", "70"}, {"end_m", "0"}});
    };
    WriteGorsRows(folder, "REM", {repair("3", "2020-06-01", "1"), repair("1", "2020-07-01", "5")});
    Run(GorsRepairImporter());
    EXPECT_EQ(Rows("select iif(id >= 600, id, 0), start_km, enu_repair_type_id, cast(start_date as varchar(10)) from "
                   "repair_project where adm_way_id = 11 order by start_km"),
              (std::vector<std::string>{"601|1|7|2020-06-01", "0|5|1|2020-07-01", "600|80|1|2015-01-01"}));
    EXPECT_EQ(Rows("select speed1 from repair_speeds where repair_project_id = 600"), std::vector<std::string>{"40"});
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано ремонтов: 2 из 2");
}

TEST_F(GorsEntityImport, WhatUsersAddUnderAnImportedProjectSurvivesThePackageAgainAndItsUpdate)
{
    const auto repair = [](const char* type, const char* km, const char* endKm)
    {
        return Way("100", "1",
                   {{"type", type},
                    {"daterem", "2020-06-01"},
                    {"begin_km", km},
                    {"begin_m", "0"},
                    {"end_km", endKm},
                    {"end_m", "0"}});
    };
    WriteGorsRows(folder, "REM", {repair("3", "1", "2"), repair("1", "5", "6")});
    Run(GorsRepairImporter());
    const std::vector<std::string> imported = Rows("select id from repair_project order by start_km");
    ASSERT_EQ(imported.size(), 2u);
    // A user's repair speeds and curve under the imported projects.
    for (const std::string& id : imported)
    {
        Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1) select id, "
             "start_km, 0, end_km, 0, 40 from repair_project where id = " +
             id);
        Exec("insert into repair_curves (repair_project_id) values (" + id + ")");
    }
    const auto stored = [&]
    {
        return Rows("select p.id, p.start_km, p.end_km, p.enu_repair_type_id, (select count(*) from repair_speeds s "
                    "where s.repair_project_id = p.id), (select count(*) from repair_curves c where "
                    "c.repair_project_id = p.id) from repair_project p order by p.start_km");
    };
    const std::vector<std::string> before = stored();

    // The same package again changes nothing.
    --context.importNumber;
    Run(GorsRepairImporter());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано ремонтов: 2 из 2");

    // Its update: the first project of another type and end, the second one no longer given, a third one new.
    WriteGorsRows(folder, "REM", {repair("11", "1", "3"), repair("1", "8", "9")});
    --context.importNumber;
    Run(GorsRepairImporter());
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], imported[0] + "|1|3|3|1|1");
    EXPECT_EQ(after[1].substr(after[1].find('|')), "|8|9|1|0|0");
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано ремонтов: 2 из 2");
}

TEST_F(GorsEntityImport, ARefusedRepairRowKeepsTheStoredProjectsItMayHaveBeenFor)
{
    // Three projects of an earlier package on the way, at km 1, 5 and 9 of one date; the update package gives km 5
    // again and a row that a check or the database refuses. What the refused row was for stays as it was: the
    // project of its date and start, of its start when its date is not readable, every project when its start is
    // not; the others that the package no longer gives go.
    const auto repair = [](const char* type, const char* date, const char* km, const char* endKm)
    {
        return Way(
            "100", "1",
            {{"type", type}, {"daterem", date}, {"begin_km", km}, {"begin_m", "0"}, {"end_km", endKm}, {"end_m", "0"}});
    };
    struct Case
    {
        const char* name;
        VGorsRow refused;
        bool clearing;
        std::vector<std::string> left;
        const char* summary;
    };
    const char* const checked = "I|-1|Импортировано ремонтов: 1 из 2, не заменено из-за отказа проверки: 1 (прежние "
                                "данные сохранены)";
    const Case cases[] = {
        {"a type that is no number", repair("A", "2020-06-01", "1", "3"), true, {"701|7|2", "702|1|7"}, checked},
        {"a date that is no date", repair("1", "01.06.2020", "9", "12"), true, {"702|1|7", "703|1|10"}, checked},
        {"a start that is no number",
         repair("1", "2020-06-01", "x", "3"),
         true,
         {"701|7|2", "702|1|7", "703|1|10"},
         checked},
        {"an end before its start",
         repair("1", "2020-06-01", "1", "0"),
         true,
         {"701|7|2", "702|1|7"},
         "I|-1|Импортировано ремонтов: 1 из 2, не заменено из-за отказа базы данных: 1 (прежние данные сохранены)"},
        {"a type that is no number, without clearing",
         repair("A", "2020-06-01", "1", "3"),
         false,
         {"701|7|2", "702|1|7", "703|1|10"},
         checked},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from repair_project");
        for (const char* values : {"701, 1, 2, 7", "702, 5, 6, 1", "703, 9, 10, 1"})
            Exec(std::string("insert into repair_project (id, start_km, end_km, enu_repair_type_id, adm_way_id, "
                             "start_m, end_m, start_date, end_date, bpd_id) values (") +
                 values + ", 11, 0, 0, '2020-06-01', '2020-06-01', 0)");
        WriteGorsRows(folder, "REM", {test.refused, repair("1", "2020-06-01", "5", "7")});
        context.clearData = test.clearing;
        --context.importNumber;
        Run(GorsRepairImporter());
        EXPECT_EQ(Rows("select id, enu_repair_type_id, end_km from repair_project order by id"), test.left);
        EXPECT_EQ(LastInfo(), test.summary);
    }
}

TEST_F(GorsEntityImport, CurveBreakPointsImportedTwiceAreNotDoubled)
{
    const auto point = [](const char* type, const char* m, VGorsRow values)
    {
        VGorsRow row = Way("100", "1", {{"type", type}, {"km", "7"}, {"m", m}});
        row.insert(row.end(), values.begin(), values.end());
        return row;
    };
    WriteGorsRows(folder, "PLAN",
                  {point("0", "10", {{"izn", ""}, {"riht", "12"}, {"shab", "1520"}, {"urov", "5"}}),
                   point("1", "10", {{"urov", "1,5"}, {"izn", "3"}}), point("1", "20", {{"urov", ""}}),
                   point("2", "30", {}), point("A", "40", {}), point("7", "x", {}),
                   Way("100", "2", {{"type", "0"}, {"km", "1"}, {"m", "1"}})});
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        context.clearData = run == 0;
        Run(GorsCurvePointImporter());
        EXPECT_EQ(Rows("select ptype, km, m, izn, riht, shab, urov, rowstamp, bpd_id from apr_crv_points order by "
                       "ptype, m"),
                  (std::vector<std::string>{"0|7|10|NULL|12|1520|NULL|0|0", "1|7|10|NULL|NULL|NULL|1.5|0|0",
                                            "1|7|20|NULL|NULL|NULL|NULL|0|0"}));
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано точек излома кривых: 3 из 7");
    }
    EXPECT_EQ(Refusals()[0], "E|-18|Неверное значение типа точки излома: 2");
    EXPECT_EQ(Refusals()[1], "E|-7|Неверное значение типа точки излома: A");
    EXPECT_EQ(Refusals()[2], "E|-7|Ошибочный метр: x Направление-путь: 100 - 1");
    EXPECT_EQ(Refusals()[3], "E|-17|Не удалось определить ID пути 2 направления 100");
}

TEST_F(GorsEntityImport, ACurveBreakPointTheDatabaseRefusesKeepsTheStoredPointOfItsPlace)
{
    // Way 100 - 1's stored level point at km 7 m 20, which the package gives anew with a level that the database
    // refuses, and a new plan point that it takes.
    Exec("insert into apr_crv_points (adm_way_id, ptype, km, m, urov) values (11, '1', 7, 20, 3)");
    WriteGorsRows(folder, "PLAN",
                  {Way("100", "1", {{"type", "1"}, {"km", "7"}, {"m", "20"}, {"urov", "4"}}),
                   Way("100", "1", {{"type", "0"}, {"km", "7"}, {"m", "10"}, {"riht", "12"}})});
    Exec("alter table apr_crv_points add constraint test_no_level_4 check (urov <> 4)");
    Run(GorsCurvePointImporter());
    Exec("alter table apr_crv_points drop constraint test_no_level_4");
    EXPECT_EQ(Rows("select ptype, km, m, riht, urov from apr_crv_points order by ptype, m"),
              (std::vector<std::string>{"0|7|10|12|NULL", "1|7|20|NULL|3"}));
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано точек излома кривых: 1 из 2, не заменено из-за отказа базы данных: 1 "
                          "(прежние данные сохранены)");
    const std::vector<std::string> refusals = Refusals();
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].rfind("E|-32766|", 0), 0u) << refusals[0];
    EXPECT_EQ(refusals[1], "E|-32766|Путь 1 направления 100: точка излома км 7 м 20 не заменена, прежняя сохранена");
}

TEST_F(GorsEntityImport, SectionAttributesGoIntoTheirTables)
{
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        const char* attribute;
        std::vector<const char*> values;
        std::string query;
        std::vector<std::string> rows;
        std::vector<std::string> refusals;
        std::string summary;
    };
    const Case cases[] = {
        {GorsBoltslotImporter(),
         "NAKL",
         "type",
         {"0", "1", "2", "02", "2"},
         "select start_km, enu_norma_diameter_id from apr_boltslot order by start_km",
         {"1|2", "2|1"},
         {"E|-7|Ошибочный тип диаметров отверстий пути: 02 Направление-путь: 100 - 1"},
         "диаметров отверстий: 2 из 3"},
        {GorsLongRailsImporter(),
         "NAKL",
         "type",
         {"0", "1", "2", "02", "2"},
         "select start_km, enu_side_id, '[' || num || ']', rowstamp, bpd_id from apr_long_rails order by start_km, "
         "enu_side_id",
         {"3|-1|[ ]|0|0", "3|1|[ ]|0|0", "5|-1|[ ]|0|0", "5|1|[ ]|0|0"},
         {},
         "бесстыковых путей: 2 из 2"},
        {GorsCrosstieImporter(),
         "GB",
         "type",
         {"1", "2", "01", ""},
         "select start_km, enu_crosstie_type_id from apr_crosstie order by start_km",
         {"1|1", "2|2", "3|2", "4|2"},
         {},
         "типов шпал: 4 из 4"},
        {GorsLeftSideImporter(),
         "LRR",
         "type",
         {"1", "5"},
         "select start_km, enu_side_id from apr_straight_side order by start_km",
         {"1|-1", "2|-1"},
         {},
         "участков с левой рихтовочной нитью: 2 из 2"},
        {GorsRailsBraceImporter(),
         "SCR",
         "type",
         {"10", "0", "11", "-1"},
         "select start_km, enu_brace_type_id from apr_rails_brace order by start_km",
         {"1|14", "2|15"},
         {"E|-7|Ошибочный тип: 11 Направление-путь: 100 - 1", "E|-7|Ошибочный тип: -1 Направление-путь: 100 - 1"},
         "типов скреплений: 2 из 4"},
        {GorsRailsSectionsImporter(),
         "RLT",
         "type",
         {"3", "4", "0"},
         "select start_km, enu_rails_type_id, rowstamp, bpd_id from apr_rails_sections order by start_km",
         {"1|5|0|0", "3|1|0|0"},
         {"E|-7|Ошибочный тип рельсов: 4 Направление-путь: 100 - 1"},
         "типов рельсов: 2 из 3"},
        {GorsWayCategoryImporter(),
         "CAT",
         "cat",
         {"3", "3a", nullptr},
         "select start_km, enu_waycat_id from apr_waycat order by start_km",
         {"1|3"},
         {"E|-7|Ошибочная категория пути: 3a Направление-путь: 100 - 1",
          "E|-7|Ошибочная категория пути: NULL Направление-путь: 100 - 1"},
         "категорий пути: 1 из 3"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file + std::string(" ") + WStringToUtf8(test.importer.function));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<VGorsRow> rows;
        for (std::size_t i = 0; i < test.values.size(); ++i)
        {
            // The range runs over kilometres and stays one row.
            VGorsRow row = Way("100", "1",
                               {{"begin_km", std::to_string(i + 1)},
                                {"begin_m", "900"},
                                {"end_km", std::to_string(i + 3)},
                                {"end_m", "100"}});
            // None: the row lacks the attribute.
            if (test.values[i] != nullptr)
                row.emplace_back(test.attribute, test.values[i]);
            rows.push_back(row);
        }
        WriteGorsRows(folder, test.file, rows);
        // A second full import replaces the rows of the first and refuses nothing more.
        for (int import = 0; import < 2; ++import)
        {
            --context.importNumber;
            const VImportCounter& state = Run(test.importer);
            // The bar ends at its end: the rows that the importer takes of a package it shares, which the count
            // line gives as its total.
            EXPECT_EQ(state.Look().done, state.Look().total);
            EXPECT_EQ(Rows(test.query), test.rows);
            EXPECT_EQ(Refusals(), test.refusals);
            EXPECT_EQ(LastInfo(), "I|-1|Импортировано " + test.summary);
        }
    }
    EXPECT_EQ(Rows("select start_m, end_km, end_m from apr_waycat"), std::vector<std::string>{"900|3|100"});
}

TEST_F(GorsEntityImport, StationsAndTheirBoundaries)
{
    Exec("insert into adm_nod (adm_road_id, code, name) select id, '1', 'По умолчанию' from adm_road where code = '1'");
    AddWay(3, "77", 1, 31, "1");
    context.directionNames[L"77"] = L"Станция 'Б'";
    WriteGorsRows(folder, "STANKM",
                  {Way("100", "1", {{"code", "77"}, {"km", "12"}, {"m", "500"}}),
                   Way("100", "1", {{"code", "88"}, {"km", "12"}, {"m", "500"}}),
                   Way("100", "1", {{"code", "x"}, {"km", "12"}, {"m", "500"}})});
    WriteGorsRows(folder, "STR",
                  {Way("100", "1", {{"st_kod", "77"}, {"km", "12"}, {"m", "250,5"}}),
                   Way("100", "1", {{"st_kod", "77"}, {"km", "13"}, {"m", "10"}}),
                   Way("100", "1", {{"st_kod", "77"}, {"km", "12"}, {"m", "700.4"}}),
                   Way("200", "1", {{"st_kod", "77"}, {"km", "1"}, {"m", "1"}}),
                   Way("100", "1", {{"st_kod", "8a"}, {"km", "1"}, {"m", "1"}})});
    Run(GorsStationImporter());
    EXPECT_EQ(Rows("select code, name, enu_station_type_id from adm_station"),
              std::vector<std::string>{"77|Станция 'Б'|1"});
    EXPECT_EQ(Rows("select w.code, s.start_km, s.start_m, s.end_km, s.end_m, s.axis_km, s.axis_m, "
                   "s.enu_point_object_type_id from tpl_station_section s join tpl_station_section_period p on p.id = "
                   "s.tpl_station_section_period_id join adm_way w on w.id = p.adm_way_id"),
              std::vector<std::string>{"1|12|251|13|10|12|500|100"});
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{
                  "W|-27|Не удалось определить тип направления 200. Направление не загружено.",
                  "E|-7|У стрелки ошибочный код станции: 8a",
                  "E|-12|Не удается создать станцию с кодом 88 на направлении 100. Нет названия в БПД ГОРС.",
                  "E|-7|Ошибочный код станции: x"}));
    // The two station rows refused count among the boundaries that the package gives.
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано границ станций: 1 из 3");
}

TEST_F(GorsEntityImport, AStationBoundaryRefusedKeepsTheStoredBoundaryOfItsStation)
{
    Exec("insert into adm_nod (adm_road_id, code, name) select id, '1', 'По умолчанию' from adm_road where code = '1'");
    AddWay(3, "77", 1, 31, "1");
    AddWay(4, "78", 1, 41, "1");
    context.directionNames[L"77"] = L"Станция 'Б'";
    context.directionNames[L"78"] = L"Станция 'В'";
    Exec("insert into tpl_station_section_period (id, adm_way_id, start_date) values (7, 11, '2000-01-01')");
    struct Case
    {
        const char* name;
        // Station 78's axis metre, and its one switch's metre.
        const char* axisM;
        const char* switchM;
    };
    // One switch at the axis gives no boundaries; an axis metre that is not a number gives none either.
    const Case cases[] = {{"one switch at the axis", "500", "500"}, {"a wrong axis metre", "x", "450"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The stored boundaries of both stations on the way: station 77's the package gives again.
        Exec("delete from tpl_station_section");
        Exec("insert into tpl_station_section (tpl_station_section_period_id, start_km, start_m, end_km, end_m, "
             "axis_km, axis_m) values (7, 12, 0, 13, 0, 12, 500)");
        Exec("insert into tpl_station_section (tpl_station_section_period_id, start_km, start_m, end_km, end_m, "
             "axis_km, axis_m) values (7, 20, 400, 20, 600, 20, 500)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "STANKM",
                      {Way("100", "1", {{"code", "77"}, {"km", "12"}, {"m", "500"}}),
                       Way("100", "1", {{"code", "78"}, {"km", "20"}, {"m", test.axisM}})});
        WriteGorsRows(folder, "STR",
                      {Way("100", "1", {{"st_kod", "77"}, {"km", "12"}, {"m", "250"}}),
                       Way("100", "1", {{"st_kod", "77"}, {"km", "13"}, {"m", "10"}}),
                       Way("100", "1", {{"st_kod", "78"}, {"km", "20"}, {"m", test.switchM}})});
        context.refusedRows = 0;
        --context.importNumber;
        Run(GorsStationImporter());
        EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m from tpl_station_section order by start_km"),
                  (std::vector<std::string>{"12|250|13|10", "20|400|20|600"}));
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано границ станций: 1 из 2, не заменено из-за отказа проверки: 1 "
                              "(прежние данные сохранены)");
        EXPECT_NE(context.refusedRows, 0);
    }
}

TEST_F(GorsEntityImport, AnImporterMakesPeriodsOnlyForTheWaysOfTheRowsItTakes)
{
    // One package of two importers: long rails on one way, bolt slots on another, on a station direction that
    // the filter leaves out and on a way that the database lacks.
    AddWay(3, "300", gors_direction::Station, 31, "1");
    context.mode = VGorsImportMode::MainOnly;
    const auto row = [](const char* direction, const char* way, int km, const char* type)
    {
        return Way(direction, way,
                   {{"begin_km", std::to_string(km)},
                    {"begin_m", "0"},
                    {"end_km", std::to_string(km)},
                    {"end_m", "500"},
                    {"type", type}});
    };
    WriteGorsRows(folder, "NAKL",
                  {row("100", "1", 1, "2"), row("300", "1", 1, "0"), row(QuotedDirection, QuotedWay, 1, "0"),
                   row("100", "9", 1, "0"), row("100", "1", 2, "2"), row(QuotedDirection, QuotedWay, 2, "1")});
    Run(GorsBoltslotImporter());
    EXPECT_EQ(Rows("select adm_way_id from apr_boltslot_period"), std::vector<std::string>{"21"});
    EXPECT_EQ(Rows("select start_km, enu_norma_diameter_id from apr_boltslot order by start_km"),
              (std::vector<std::string>{"1|2", "2|1"}));
    EXPECT_EQ(Refusals(), std::vector<std::string>{"E|-6|Не удалось определить период apr_boltslot_period_id пути 9 "
                                                   "направления 100. Данные этого пути не загружены в таблицу "
                                                   "APR_BOLTSLOT"});
    --context.importNumber;
    Run(GorsLongRailsImporter());
    EXPECT_EQ(Rows("select adm_way_id from apr_long_rails_period"), std::vector<std::string>{"11"});
    EXPECT_EQ(Rows("select start_km, enu_side_id from apr_long_rails order by start_km, enu_side_id"),
              (std::vector<std::string>{"1|-1", "1|1", "2|-1", "2|1"}));
}

TEST_F(GorsEntityImport, APeriodThatCannotBeMadeIsToldOnceWithItsWaysFirstRow)
{
    // The server refuses a period of the quoted way: its lookup fails, is logged once and told once by the way's
    // first row; the way after it still gets its period and its rows.
    Exec("create exception e_gors_test_period 'refused'");
    Exec("create trigger t_gors_test_period for apr_waycat_period before insert as begin if (new.adm_way_id = 21) "
         "then exception e_gors_test_period; end");
    const auto row = [](const char* direction, const char* way, int km)
    {
        return Way(direction, way,
                   {{"begin_km", std::to_string(km)},
                    {"begin_m", "0"},
                    {"end_km", std::to_string(km)},
                    {"end_m", "500"},
                    {"cat", "2"}});
    };
    WriteGorsRows(folder, "CAT",
                  {row(QuotedDirection, QuotedWay, 1), row(QuotedDirection, QuotedWay, 2), row("100", "1", 1),
                   row("100", "1", 2)});
    VLogCapture log;
    Run(GorsWayCategoryImporter());
    Exec("drop trigger t_gors_test_period");
    Exec("drop exception e_gors_test_period");
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.find("Период пути") != std::string::npos; }),
              1);
    EXPECT_EQ(Refusals(), std::vector<std::string>{"E|-6|Не удалось определить период apr_waycat_period_id пути "
                                                   "Путь'№1 направления Д'4. Данные этого пути не загружены в "
                                                   "таблицу APR_WAYCAT"});
    EXPECT_EQ(Rows("select p.adm_way_id, c.start_km from apr_waycat c join apr_waycat_period p on p.id = "
                   "c.apr_waycat_period_id order by 2"),
              (std::vector<std::string>{"11|1", "11|2"}));
}

TEST_F(GorsEntityImport, ThePeriodsLookedUpAheadAreThoseThatTheRowsThemselvesWouldMake)
{
    // Way 11 has period 5 with the stored row km 1 - 5; the quoted way 21 has no period. Each case gives the periods
    // left ("way:period", the new one as "new"), the rows left (start, end, category) and the refusals' count.
    struct VCase
    {
        const char* name;
        std::vector<VGorsRow> rows;
        // A file of one row each, the last one broken off.
        bool brokenLastFile;
        // An update package: the stored rows stay beside the package's.
        bool update;
        std::vector<std::string> periods;
        std::vector<std::string> data;
        std::size_t refusals;
    };
    const auto row = [](const char* direction, const char* way, int km, const char* category)
    {
        return Way(direction, way,
                   {{"begin_km", std::to_string(km)},
                    {"begin_m", "0"},
                    {"end_km", std::to_string(km + 1)},
                    {"end_m", "0"},
                    {"cat", category}});
    };
    const std::vector<VCase> cases{
        {"a way with blanks after its code is the database's; another letter case is no way of it",
         {row("100", "1 ", 1, "2"), row(QuotedDirection, "путь'№1", 1, "2")},
         false,
         false,
         {"11:5"},
         {"1|2|2"},
         1},
        {"a way named only in a file left out gets no period; the stored rows stay for the file",
         {row("100", "1", 1, "2"), row(QuotedDirection, QuotedWay, 1, "2")},
         true,
         false,
         {"11:5"},
         {"1|5|3"},
         2},
        {"every row refused: the stored rows stay; the way without a period gets it as the refused row's own lookup "
         "made it",
         {row("100", "1", 1, "x"), row(QuotedDirection, QuotedWay, 1, "x")},
         false,
         false,
         {"11:5", "21:new"},
         {"1|5|3"},
         3},
        {"a way in several files, rows without a way, a way that the database lacks: the direction's stored rows stay "
         "but for what a row before took",
         {row("100", "1", 1, "2"), row("100", "", 1, "2"), row("100", "7", 1, "2"), row("100", "1", 3, "1")},
         false,
         false,
         {"11:5"},
         {"1|2|2", "2|5|3"},
         4},
        {"an update package",
         {row("100", "1", 7, "2"), row(QuotedDirection, QuotedWay, 1, "2")},
         false,
         true,
         {"11:5", "21:new"},
         {"1|2|2", "1|5|3", "7|8|2"},
         0},
    };
    for (const VCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Exec("delete from apr_waycat");
        Exec("delete from apr_waycat_period");
        // The stored period's id is one that the table's identity does not reach while the suite's tests run: a
        // period that an earlier test or case made takes the identity's next ids.
        Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1000005, 11, '2000-01-01')");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 1000005, 1, 0, 5, 0, 3)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<VGorsRow> rows = c.rows;
        for (VGorsRow& written : rows)
            written.erase(
                std::remove_if(written.begin(), written.end(), [](const auto& value) { return value.second.empty(); }),
                written.end());
        const auto files = WriteGorsRows(folder, "CAT", rows, {c.brokenLastFile ? 1u : 1000u});
        if (c.brokenLastFile)
            std::filesystem::resize_file(files.back(), std::filesystem::file_size(files.back()) - 12);
        ++context.importNumber;
        context.clearData = !c.update;
        Run(GorsWayCategoryImporter());
        context.clearData = true;
        EXPECT_EQ(Rows("select adm_way_id || ':' || iif(id = 1000005, '5', 'new') from apr_waycat_period order by 1"),
                  c.periods);
        EXPECT_EQ(Rows("select start_km, end_km, enu_waycat_id from apr_waycat order by 1, 2"), c.data);
        EXPECT_EQ(Refusals().size(), c.refusals) << ::testing::PrintToString(Refusals());
    }
}

TEST_F(GorsEntityImport, TheSamePackageAgainMakesNoPeriodAndWritesNoRow)
{
    WriteGorsRows(
        folder, "CAT",
        {Way("100", "1", {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "2"}}),
         Way(QuotedDirection, QuotedWay,
             {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "1"}})});
    Run(GorsWayCategoryImporter());
    const std::vector<std::string> periods = Rows("select id, adm_way_id from apr_waycat_period order by 1");
    const std::vector<std::string> rows = Rows("select id, apr_waycat_period_id, enu_waycat_id from apr_waycat");
    ASSERT_EQ(periods.size(), 2u);
    ++context.importNumber;
    Run(GorsWayCategoryImporter());
    EXPECT_EQ(Rows("select id, adm_way_id from apr_waycat_period order by 1"), periods);
    EXPECT_EQ(Rows("select id, apr_waycat_period_id, enu_waycat_id from apr_waycat"), rows);
    EXPECT_TRUE(Refusals().empty()) << ::testing::PrintToString(Refusals());
}

TEST_F(GorsEntityImport, AWayOfTwoCurrentPeriodsIsToldOnceByItsFirstRowAndKeepsItsStoredRows)
{
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (6, 11, '2010-01-01')");
    Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
         "values (77, 5, 1, 0, 5, 0, 3)");
    const auto row = [](const char* way, int km)
    {
        return Way(way == nullptr ? QuotedDirection : "100", way == nullptr ? QuotedWay : way,
                   {{"begin_km", std::to_string(km)},
                    {"begin_m", "0"},
                    {"end_km", std::to_string(km + 1)},
                    {"end_m", "0"},
                    {"cat", "2"}});
    };
    WriteGorsRows(folder, "CAT", {row(nullptr, 1), row("1", 1), row("1", 2)});
    Run(GorsWayCategoryImporter());
    EXPECT_EQ(Refusals(), std::vector<std::string>{"E|-6|Путь 1 направления 100 имеет несколько текущих периодов в "
                                                   "таблице APR_WAYCAT_PERIOD. Данные этого пути не загружены в "
                                                   "таблицу APR_WAYCAT"});
    EXPECT_EQ(Rows("select p.adm_way_id, c.start_km, c.enu_waycat_id from apr_waycat c join apr_waycat_period p on "
                   "p.id = c.apr_waycat_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|3", "21|1|2"}));
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"3"});
}
