// The GORS passport CSV table kinds on the real server: tables of each kind written by the passport test kit,
// imported in a lent transaction and read back, imported once more without change, and what the log is told of
// the lines that are dropped.

#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

#include <algorithm>

namespace
{
class GorsCsvTables : public GorsCsvDbTest
{
protected:
    // Way 11 with track distance 7 over two distance sections and track distance 8; way 12 ("2") of the same
    // direction in distance 7 too.
    void SetUp() override
    {
        GorsCsvDbTest::SetUp();
        AddWay(1, kDirection, 0, 11, kWay);
        AddWay(1, kDirection, 0, 12, "2");
        AddDistance(1, "7");
        AddDistance(2, "8");
        AddSection(1, 11, 1, "5, 0", "12, 500");
        AddSection(1, 11, 1, "30, 0", "31, 0");
        AddSection(1, 11, 2, "20, 0", "21, 0");
        AddSection(2, 12, 1, "5, 0", "12, 500");
    }

    // One table of way 11: the distances' data lines as given.
    std::wstring WriteTable(const std::string& title, std::vector<VGorsCsvDistance> distances)
    {
        return Write(title + ".csv", {title, 2, {Way(std::move(distances))}, {}});
    }

    // Every row of the queries, each prefixed by its query's number.
    std::vector<std::string> Snapshot(const std::vector<std::string>& queries)
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < queries.size(); ++i)
            for (const std::string& row : Rows(queries[i]))
                rows.push_back(std::to_string(i) + ":" + row);
        return rows;
    }

    // Imports the files, then once more: the second run writes the same rows, and the tables stay as the first run
    // left them. The log of the first run.
    std::vector<std::wstring> ImportTwice(const std::vector<std::wstring>& paths, std::size_t rows,
                                          const std::vector<std::string>& queries)
    {
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals first = Import(paths);
        EXPECT_EQ(first.rows, rows);
        EXPECT_EQ(first.failures, 0u);
        const std::vector<std::wstring> log = LogSince(logStart);
        const std::vector<std::string> before = Snapshot(queries);
        const VGorsCsvTotals second = Import(paths);
        EXPECT_EQ(second.rows, rows);
        EXPECT_EQ(second.failures, 0u);
        EXPECT_EQ(Snapshot(queries), before);
        return log;
    }
};

// The texts of the log that begin with the prefix.
std::vector<std::wstring> Starting(const std::vector<std::wstring>& log, const std::wstring& prefix)
{
    std::vector<std::wstring> texts;
    std::copy_if(log.begin(), log.end(), std::back_inserter(texts),
                 [&](const std::wstring& text) { return text.find(prefix) != std::wstring::npos; });
    return texts;
}

// Way 11's description in the log.
const std::wstring kRecord = L"Д'4---№1'-- ПЧ-7 (5:0-12:500;30:0-31:0)";
} // namespace

TEST_F(GorsCsvTables, CurvesAndOrderedSpeedsReplaceTheCoveredDistance)
{
    // Rows of today's periods: those of distance 7 (in either of its sections) are replaced, distance 8 keeps its
    // own; the train speeds of a type that the file does not carry stay.
    Exec("insert into apr_zline_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, radius) "
         "values (50, 6, 0, 6, 50, 300)");
    Exec("insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, radius) "
         "values (50, 30, 10, 30, 50, 300)");
    Exec("insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, radius) "
         "values (50, 20, 0, 20, 50, 300)");
    Exec("insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl) "
         "values (50, 11, 0, 11, 50, 10)");
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (51, 11, '2000-01-01')");
    Exec("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
         "values (51, 11, 0, 12, 0, 40, 40, 40)");
    Exec("insert into apr_speed_tr_period (id, adm_way_id, enu_type_train_id, start_date) values (52, 11, 4, "
         "'2000-01-01')");
    Exec("insert into apr_speed_tr_period (id, adm_way_id, enu_type_train_id, start_date) values (53, 11, 6, "
         "'2000-01-01')");
    Exec("insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (52, 11, "
         "0, 12, 0, 250)");
    Exec("insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (53, 11, "
         "0, 12, 0, 180)");

    const std::wstring curves = WriteTable(
        "Кривые участки пути",
        {{"7",
          {{"ПЧ", "Путь", "Км"},
           {"6", "100", "6", "900", "650", "", "50", "60", "6", "120", "6", "880", "120", "40", "45", "1524", "3",
            "прав", ""},
           {"7", "0", "7", "500", "1000", "", "30", "", "7", "0", "7", "500", "80", "x", "", "", "", "лев", ""},
           // A plan of no length: neither part goes in.
           {"8", "200", "8", "200", "500", "", "", "", "8", "200", "8", "400", "90", "", "", "", "", "прав", ""},
           // Only the level is complete.
           {"", "", "", "", "", "", "", "", "9", "0", "9", "300", "50", "", "", "", "", "прав", ""},
           // The ends as "km.m"; no level start.
           {"10.100", "10.600", "800", "", "20", "20", "", "10.600", "", "", "", "1520", "", "лев", ""},
           {"-5.100", "-5.200", "300", "", "", "", "", "", "", "", "", "", "", "прав", ""},
           {"кривая'--", "x"}}},
         // Distance 8's one line is a plan of no length: its stored curve stays.
         {"8", {{"20", "10", "20", "10", "400", "", "", "", "", "", "", "", "", "", "", "", "", "прав", ""}}},
         {"99", {{"6", "100", "6", "900", "650", "", "", "", "", "", "", "", "", "", "", "", "", "прав", ""}}}});
    const std::wstring speeds = WriteTable("Установленные по приказу начальника дороги скорости движения",
                                           {{"7",
                                             {{"", "", "5", "0", "6", "0", "1", "1", "120", "80", "60", ""},
                                              {"", "", "6.0", "7.500", "1", "1", "140", "90", "70", ""},
                                              // Сапсан 200 and Аллегро 160 of the fast trains.
                                              {"", "7.500", "9.0", "200", "0", "0", "160", "160", "90", "80", ""},
                                              // The separator inside a cell gives the line more cells.
                                              {"", "", "5", "0", "x'; delete from apr_speed; --"}}}});
    const std::wstring points =
        WriteTable("Раздельные пункты", {{"7", {{"1", "Узловая", "Станция", "10", "500", ""}}}});

    const std::vector<std::string> queries{
        "select crv_start_km, crv_start_m, crv_end_km, crv_end_m, radius, crv_len_1, crv_len_2, width, wear, "
        "enu_side_id from apr_zline_plan order by crv_start_km",
        "select lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl, lvl_len_1, lvl_len_2 from apr_zline_level "
        "order by lvl_start_km",
        "select start_km, start_m, end_km, end_m, speed1, speed2, speed3 from apr_speed order by start_km",
        "select p.enu_type_train_id, s.start_km, s.start_m, s.end_km, s.end_m, s.speed from apr_speed_tr s join "
        "apr_speed_tr_period p on p.id = s.apr_speed_tr_period_id order by 1"};
    const std::vector<std::wstring> log = ImportTwice({curves, speeds, points}, 11, queries);
    EXPECT_EQ(Rows(queries[0]), (std::vector<std::string>{
                                    "6|100|6|900|650|50|60|1524|3|-1", "7|0|7|500|1000|30|0|0|0|1",
                                    "10|100|10|600|800|20|20|1520|0|1", "20|0|20|50|300|NULL|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(Rows(queries[1]),
              (std::vector<std::string>{"6|120|6|880|-120|40|45", "7|0|7|500|80|0|0", "9|0|9|300|-50|0|0"}));
    EXPECT_EQ(Rows(queries[2]),
              (std::vector<std::string>{"5|0|6|0|120|80|60", "6|0|7|500|140|90|70", "7|500|9|0|160|90|80"}));
    EXPECT_EQ(Rows(queries[3]), (std::vector<std::string>{"4|7|500|9|0|200", "6|11|0|12|0|180", "7|7|500|9|0|160"}));
    EXPECT_EQ(Rows("select enu_type_train_id from apr_speed_tr_period where adm_way_id = 11 order by 1"),
              (std::vector<std::string>{"4", "6", "7"}));

    EXPECT_EQ(Starting(log, L"нулевой длины"),
              (std::vector<std::wstring>{kRecord + L" пропущен участок кривой на плане нулевой длины в точке 8:200",
                                         L"Д'4---№1'-- ПЧ-8 (20:0-21:0) пропущен участок кривой на плане нулевой "
                                         L"длины в точке 20:10"}));
    EXPECT_EQ(Starting(log, L"ни на плане, ни на уровне"),
              std::vector<std::wstring>{curves + L": Таблица не содержит информации о кривой ни на плане, ни на "
                                                 L"уровне. -5.100; -5.200; 300; ; ; ; ; ; ; ; ; ; ; прав; ; "});
    EXPECT_EQ(Starting(log, L"Неизвестный формат"),
              (std::vector<std::wstring>{
                  curves + L": Неизвестный формат таблицы CSV с кривыми. Просьба предоставить файл разработчику: "
                           L"кривая'--; x; ",
                  speeds + L": Неизвестный формат таблицы CSV со скоростями по приказу. Просьба предоставить файл "
                           L"разработчику: ; ; 5; 0; x'; delete from apr_speed; --; "}));
    EXPECT_EQ(Starting(log, L"Отсутствует участок"),
              std::vector<std::wstring>{L"Отсутствует участок ПЧ-99 на направлении Д'4-- путь №1'--"});
}

TEST_F(GorsCsvTables, SwitchesAndEqualizingDevices)
{
    // The frog marks and the switch kinds are those of a new database.
    // The switches of distance 7 go; distance 8's stay, since its one line is not written; the one outside both
    // stays too.
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (50, 30, 500, 'старая')");
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (50, 20, 500, 'другая')");
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (50, 40, 0, 'вне')");
    Exec("insert into apr_cham_joint_period (id, adm_way_id, start_date) values (51, 11, '2000-01-01')");
    Exec("insert into apr_cham_joint (apr_cham_joint_period_id, start_km, start_m, end_km, end_m) values (51, 11, 0, "
         "11, 50)");

    const std::wstring switches =
        WriteTable("Стрелочные переводы", {{"7",
                                            {{"", "", "1'--", "6", "100", "1/18п(2870)", "пш", "Влево", ""},
                                             {"", "", "2", "7.37", "1/11", "прш", "Вправо", ""},
                                             {"", "", "3", "8.500", "перекр.", "Дв.перекр.", "прш", "Прямо", ""},
                                             {"", "", "4", "9.0", "1/18 П", "пш", "Влево", ""},
                                             {"", "", "5", "9.100", "1/11", "нет", "Влево", ""},
                                             {"", "", "6", "9.200", "1/11", "пш", "Не опред.", ""},
                                             {"", "", "7", "9.300", "1/11", "пш'--", "Влево", ""},
                                             {"", "", "8", "9.400", "1/11", "пш", "Налево", ""},
                                             {"", "", "9", "9.500", "1/11'; --", "пш", "Влево", ""},
                                             {""}}},
                                           {"8", {{"", "", "10", "20.100", "1/11", "нет", "Влево", ""}}}});
    const std::wstring devices =
        WriteTable("Уравнительные приборы", {{"7",
                                              {{"", "", "9", "100", "9", "150", "УП'--", ""},
                                               {"", "", "10", "100", "10", "150", "УП", "", ""},
                                               {"", "", "10", "100", "10", "150", "", ""}}}});

    const std::vector<std::string> queries{
        "select num, km, m, enu_cross_mark_id, enu_switch_dir_id, enu_side_id, enu_point_object_type_id from "
        "tpl_switch order by km, m",
        "select start_km, start_m, end_km, end_m from apr_cham_joint order by start_km"};
    const std::vector<std::wstring> log = ImportTwice({devices, switches}, 4, queries);
    EXPECT_EQ(Rows(queries[0]), (std::vector<std::string>{"1'--|6|100|7|-1|-1|11", "2|7|37|4|1|1|14",
                                                          "3|8|500|10|1|0|10", "другая|20|500|NULL|NULL|NULL|NULL",
                                                          "вне|40|0|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(Rows(queries[1]), std::vector<std::string>{"9|100|9|150"});
    EXPECT_EQ(Starting(log, L"стрелки: "),
              (std::vector<std::wstring>{L"Неизвестная марка стрелки: 1/18 П (; ; 4; 9.0; 1/18 П; пш; Влево; ; )",
                                         L"Неизвестное направление стрелки: пш'-- (; ; 7; 9.300; 1/11; пш'--; "
                                         L"Влево; ; )",
                                         L"Неизвестная сторона стрелки: Налево (; ; 8; 9.400; 1/11; пш; Налево; ; )"}));
    EXPECT_EQ(Starting(log, L"Неизвестный формат"),
              std::vector<std::wstring>{switches + L": Неизвестный формат таблицы CSV со стрелками. Просьба "
                                                   L"предоставить файл разработчику: ; ; 9; 9.500; 1/11'; --; пш; "
                                                   L"Влево; ; "});
}

TEST_F(GorsCsvTables, ARefusedDeleteKeepsItsWaysRowsAndTheSameDeleteOfAnotherWayRuns)
{
    // Way 11 has two switch periods valid today, so that its delete and its row are refused; way 12's delete of the
    // same text, in the same block, replaces its switches.
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date) values (51, 11, '2001-01-01')");
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date) values (52, 12, '2000-01-01')");
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (50, 6, 500, 'одиннадцатый')");
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (52, 6, 500, 'двенадцатый')");
    const VGorsCsvDistance line{"7", {{"", "", "1", "7.37", "1/11", "прш", "Вправо", ""}}};
    const std::wstring path = Write("стрелки.csv", {"Стрелочные переводы",
                                                   2,
                                                   {Way({line}), {"Москва — Курск", kDirection, "2", {line}}},
                                                   {}});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import({path});
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(totals.failures, 1u);
    EXPECT_EQ(Rows("select tpl_switch_period_id, num, km, m from tpl_switch order by tpl_switch_period_id"),
              (std::vector<std::string>{"50|одиннадцатый|6|500", "52|1|7|37"}));
    // Way 11's delete of each of its sections is told with its text and its values: the way's id, the section and
    // distance 8's section, whose points it keeps. (The log holds a message line by line.)
    const std::vector<std::wstring> log = LogSince(logStart);
    EXPECT_EQ(Starting(log, L"delete from tpl_switch ").size(), 2u);
    for (const wchar_t* values : {L"(11, 5, 5, 0, 12, 12, 500, 20, 20, 0, 21, 21, 0)",
                                  L"(11, 30, 30, 0, 31, 31, 0, 20, 20, 0, 21, 21, 0)"})
        EXPECT_EQ(Starting(log, values), std::vector<std::wstring>{values});
    // Its row is not sent: the distance keeps its rows.
    EXPECT_EQ(Starting(log, L": не загружена").size(), 1u);
}

TEST_F(GorsCsvTables, StretchesOfSleepersGaugeNormsRaisedAndAlignedRails)
{
    Exec("insert into apr_crosstie_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into apr_crosstie (apr_crosstie_period_id, start_km, start_m, end_km, end_m, enu_crosstie_type_id) "
         "values (50, 11, 0, 12, 0, 1)");
    Exec("insert into apr_crosstie (apr_crosstie_period_id, start_km, start_m, end_km, end_m, enu_crosstie_type_id) "
         "values (50, 20, 0, 21, 0, 1)");

    const std::wstring sleepers =
        WriteTable("Участки пути с железобетонными шпалами", {{"7",
                                                               {{"", "", "5", "0", "6", "0", "после 1996", ""},
                                                                {"", "", "6.0", "7.0", "до 1996", ""},
                                                                {"", "", "8", "0", "8", "0", "до 1996", ""},
                                                                {"", "", "9.0", "10.0", "после 1996 г.", ""}}}});
    const std::wstring norms =
        WriteTable("Содержание прямых участков пути по шаблону", {{"7",
                                                                   {{"", "", "12.300", "13.50", "1520", ""},
                                                                    {"", "", "5", "0", "6", "0", "1524", ""},
                                                                    {"", "", "7", "0", "7", "0", "1530", ""}}}});
    // The way of cell 2 stays for the lines after it.
    const std::wstring raised =
        WriteTable("Прямые участки пути с \"возвышенной\" нитью", {{"7",
                                                                    {{"", "", "5", "0", "6", "0", "лев", ""},
                                                                     {"", "2", "6.0", "7.0", "прав", ""},
                                                                     {"", "", "7.0", "8.0", "лев", ""},
                                                                     {"", "", "8.0", "9.0", "Лев", ""}}}});
    const std::wstring aligned = WriteTable(
        "Прямые участки пути с левой рихтовочной нитью",
        {{"7", {{"", "", "5", "0", "6", "0", ""}, {"", "", "6.0", "7.0", ""}, {"", "", "7.0", "8.0", "", ""}}}});

    const std::vector<std::string> queries{
        "select start_km, start_m, end_km, end_m, enu_crosstie_type_id from apr_crosstie order by start_km",
        "select start_km, start_m, end_km, end_m, enu_norma_width_id from apr_norma_width order by start_km",
        "select p.adm_way_id, start_km, start_m, end_km, end_m, enu_norma_level_id from apr_norma_level n join "
        "apr_norma_level_period p on p.id = n.apr_norma_level_period_id order by start_km",
        "select start_km, start_m, end_km, end_m, enu_side_id from apr_straight_side order by start_km"};
    // The gauge stretch of no length, which its table holds no row of, is dropped alone with its message: the
    // distance's other gauge norms go in.
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import({aligned, raised, norms, sleepers});
    EXPECT_EQ(totals.rows, 9u);
    EXPECT_EQ(totals.failures, 0u);
    const std::vector<std::wstring> log = LogSince(logStart);
    EXPECT_EQ(Rows(queries[0]), (std::vector<std::string>{"5|0|6|0|2", "6|0|7|0|1", "20|0|21|0|1"}));
    EXPECT_EQ(Rows(queries[1]), (std::vector<std::string>{"5|0|6|0|2", "12|300|13|50|1"}));
    EXPECT_EQ(Rows(queries[2]), (std::vector<std::string>{"11|5|0|6|0|3", "12|6|0|7|0|1", "12|7|0|8|0|3"}));
    EXPECT_EQ(Rows(queries[3]), (std::vector<std::string>{"5|0|6|0|-1", "6|0|7|0|-1"}));
    EXPECT_EQ(Starting(log, L"нулевой длины"), std::vector<std::wstring>{});
    EXPECT_EQ(Starting(log, L"длиной 0"), (std::vector<std::wstring>{
                                             kRecord + L" участки шпалы длиной 0 в точке 8:0",
                                             kRecord + L" участок нормы шк длиной 0 не загружен, точка 7:0"}));
    EXPECT_EQ(Starting(log, L"Неизвестный формат"),
              (std::vector<std::wstring>{
                  sleepers + L": Неизвестный формат таблицы CSV с типами шпал. Просьба предоставить файл "
                             L"разработчику: ; ; 9.0; 10.0; после 1996 г.; ; ",
                  raised + L": Неизвестный формат таблицы CSV с возвышениями в  прямых. Просьба предоставить файл "
                           L"разработчику: ; ; 8.0; 9.0; Лев; ; ",
                  aligned + L": Неизвестный формат таблицы CSV с левой рихт. нитью. Просьба предоставить файл "
                            L"разработчику: ; ; 7.0; 8.0; ; ; "}));
    EXPECT_EQ(Starting(log, L"При занесении данных"), std::vector<std::wstring>{});
    EXPECT_EQ(Starting(log, L"не загружена").size(), 0u);

    const std::vector<std::string> before = Snapshot(queries);
    EXPECT_EQ(Import({aligned, raised, norms, sleepers}).failures, 0u);
    EXPECT_EQ(Snapshot(queries), before);
}

TEST_F(GorsCsvTables, CheckSectionsAndInsulatedJoints)
{
    Exec("insert into apr_insulated_joint_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, enu_point_object_type_id) values "
         "(50, 30, 20, 26)");
    Exec("insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m, enu_point_object_type_id) values "
         "(50, 20, 20, 26)");

    const std::wstring checks = WriteTable(
        "Контрольные участки", {{"7",
                                 {{"", "", "5", "0", "6", "0", "-0,25", "0,75", "1520,2", "2", "контрольный", ""},
                                  {"", "", "6.0", "7.0", "1,5", "0,5", "1521", "1", "контрольный", ""},
                                  {"", "", "7.0", "8.0", "1.5", "0,5", "1521", "1", "контрольный", ""},
                                  {"", "", "7.0", "8.0", "1,5", "0,5", "1521", "1", "Контрольный", ""},
                                  {"", "", "8.0", "8.0", "1,5", "0,5", "1521", "1", "контрольный", ""},
                                  // Cell 2 is no way while cell 1 holds a text.
                                  {"x", "2", "9.0", "10.0", "0", "0", "1520", "0", "контрольный", ""}}}});
    const std::wstring joints =
        WriteTable("Изостыки", {{"7", {{"", "", "6.100", ""}, {"", "", "11.250", ""}, {"", "", "6", "100"}}}});

    const std::vector<std::string> queries{
        "select p.adm_way_id, start_km, start_m, end_km, end_m, avg_level, sko_level, avg_width, sko_width from "
        "apr_check_sections c join apr_check_sections_period p on p.id = c.apr_check_sections_period_id order by "
        "start_km",
        "select km, m, enu_point_object_type_id from apr_insulated_joint order by km"};
    const std::vector<std::wstring> log = ImportTwice({joints, checks}, 5, queries);
    EXPECT_EQ(Rows(queries[0]), (std::vector<std::string>{"11|5|0|6|0|-0.25|0.75|1520.2|2", "11|6|0|7|0|1.5|0.5|1521|1",
                                                          "11|9|0|10|0|0|0|1520|0"}));
    EXPECT_EQ(Rows(queries[1]), (std::vector<std::string>{"6|100|100", "11|250|100", "20|20|26"}));
    EXPECT_EQ(Starting(log, L"нулевой длины"),
              std::vector<std::wstring>{kRecord + L" контр. участок нулевой длины в точке 8:0"});
    const std::wstring unknown =
        L": Неизвестный формат таблицы CSV с контрольными участками. Просьба предоставить файл разработчику: ";
    EXPECT_EQ(Starting(log, L"Неизвестный формат"),
              (std::vector<std::wstring>{
                  checks + unknown + L"; ; 7.0; 8.0; 1.5; 0,5; 1521; 1; контрольный; ; ",
                  checks + unknown + L"; ; 7.0; 8.0; 1,5; 0,5; 1521; 1; Контрольный; ; ",
                  joints + L": Неизвестный формат таблицы CSV с изостыками. Просьба предоставить файл разработчику: "
                           L"; ; 6; 100; "}));
}

TEST_F(GorsCsvTables, RepairsFasteningsAndWayCategories)
{
    // Distance 7's repair projects go but for the evaluated one; distance 8's stay.
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id) values (90, 11, 11, 0, 12, 0, '2010-01-01', '2010-02-01', 1)");
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id) values (91, 11, 30, 0, 30, 500, '2010-01-01', '2010-02-01', 1)");
    Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id) values (92, 11, 20, 0, 21, 0, '2010-01-01', '2010-02-01', 1)");
    Exec("insert into repair_estim (repair_project_id, date_estim) values (91, '2011-01-01')");
    // Distance 8's only fastening line is a jointless one: its rows stay.
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, enu_norma_diameter_id) "
         "values (50, 20, 0, 21, 0, 1)");
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, enu_norma_diameter_id) "
         "values (50, 11, 0, 12, 0, 1)");

    const std::wstring repairs =
        WriteTable("Виды ремонта", {{"7",
                                     {{"", "", "5.0", "6.0", "Средний ремонт пути", "15.06.2021", ""},
                                      {"", "", "6.0", "7.0", "Капремонт пути на новых материалах", "01.03.2020", ""},
                                      {"", "", "7.0", "8.0", "Средний ремонт пути", "31.12.1969", ""},
                                      {"", "", "8.0", "9.0", "Средний ремонт пути", "весной", ""},
                                      {"", "", "9.0", "10.0", "средний ремонт пути", "01.01.2021", ""},
                                      {"", "", "10.0", "10.0", "Средний ремонт пути", "01.01.2021", ""}}}});
    const std::wstring fastenings =
        WriteTable("Стыковые скрепления", {{"7",
                                            {{"", "", "5.0", "6.0", "болт 36мм", ""},
                                             {"", "", "6.0", "7.0", "болт 40мм", ""},
                                             {"", "", "7.0", "8.0", "болт 38мм", ""}}},
                                           {"8", {{"", "", "20.0", "21.0", "бесстык.", ""}}}});
    const std::wstring categories =
        WriteTable("Категория пути", {{"7", {{"", "", "5.0", "6.0", "2", ""}, {"", "", "6.0", "7.0", "2а", ""}}}});

    const std::vector<std::string> queries{
        "select adm_way_id, start_km, start_m, end_km, end_m, " DATES ", enu_repair_type_id, category_ar, "
        "category_br, speed_br from repair_project order by start_km",
        "select start_km, start_m, end_km, end_m, enu_norma_diameter_id from apr_boltslot order by start_km",
        "select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by start_km"};
    const std::vector<std::wstring> log = ImportTwice({categories, fastenings, repairs}, 5, queries);
    EXPECT_EQ(Rows(queries[0]), (std::vector<std::string>{"11|5|0|6|0|2021-06-14|2021-06-15|7|0|0|0",
                                                          "11|6|0|7|0|2020-02-29|2020-03-01|2|0|0|0",
                                                          "11|20|0|21|0|2010-01-01|2010-02-01|1|NULL|NULL|NULL",
                                                          "11|30|0|30|500|2010-01-01|2010-02-01|1|NULL|NULL|NULL"}));
    EXPECT_EQ(Rows(queries[1]), (std::vector<std::string>{"5|0|6|0|1", "6|0|7|0|2", "20|0|21|0|1"}));
    EXPECT_EQ(Rows(queries[2]), std::vector<std::string>{"5|0|6|0|2"});
    EXPECT_EQ(Starting(log, L"ремонт"),
              (std::vector<std::wstring>{kRecord + L" ремонт 7:0-8:0 - неподдерживаемая дата 1969-12-31",
                                         kRecord + L" ремонт 8:0-9:0 - неподдерживаемая дата 0000-00-00",
                                         L"Не удалось идентифицировать тип ремонта: средний ремонт пути",
                                         kRecord + L" ремонт нулевой длины в точке 10:0"}));
    EXPECT_EQ(Starting(log, L"стыковых скреплений"),
              std::vector<std::wstring>{L"Неизвестное значение в таблице стыковых скреплений: болт 38мм"});
    EXPECT_EQ(Starting(log, L"Категория пути "), std::vector<std::wstring>{L"Категория пути 2а: нецифровое значение"});
}
