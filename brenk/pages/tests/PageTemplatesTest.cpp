// The templates of every table page on the suite's schema, run through the page's grid as the user runs them: a row
// is added, changed (before the grid reads it back, so by its old values) and deleted (after a reload, by its
// identifier) in the shared transaction, and the table is read back with SQL after each step. A family of pages adds
// its pages as rows of the table, here or in a table of its own instantiated with this runner (PageTemplatesTest.h).
// The master rows are chosen as the user chooses them, from the main way or the station down.

#include "brenk/pages/tests/PageTemplatesTest.h"
#include "brenk/pages/tests/SectionPagesData.h"

#include "baselib/strlib/Strings.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The parentheses let this text be spliced after an "=" as a scalar subquery, which must yield no
// more than one row; road codes are unique, so the code alone is enough. Distance1 below is built
// from it when the program starts, so the order of these constants must stay as it is.
const std::string Road10 = "(select id from adm_road where code='10')";
// The distance is looked up by its code within road 10, so that a distance of the same code on
// another road cannot turn the subquery into one of two rows.
const std::string Distance1 = "(select id from adm_distantion where code='ПЧ-1' and adm_road_id=" + Road10 + ")";

// A way's code does not identify it: direction 200 has a way 1 as well, which the section pages
// use. The join to the direction picks the way 1 of direction 100.
const std::string Way1 = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                         "w.code='1' and d.code='100')";
// The park is looked up by its name within station 1001, the station that the grid cases choose as
// row 0. The road is not part of the condition, so a second station 1001 on another road would
// make the inner subquery ambiguous.
const std::string ParkA = "(select id from stw_park where name='Парк А' and adm_station_id=(select id from adm_station "
                          "where code='1001'))";
// This builds on ParkA and so must stand after it. It names the same way that StationWay1 chooses
// in the grids: the pages write below the chosen row, and the SQL reads below this one.
const std::string Way1A = "(select id from stw_way where code='1' and stw_park_id=" + ParkA + ")";
// Each pair is a grid's name and the row to choose in it, from the top master down. Row 0 of the
// directions is 100 and row 0 of its ways is 1, so the choice must agree with Way1. If the suite's
// rows were sorted differently, a case would write to one way and read another.
const std::vector<std::pair<std::wstring, int>> MainWay1 = {{L"Направления", 0}, {L"Главные пути", 0}};
// Row 0 on each level has to lead to ParkA: road 10, station 1001, then its first park. The case
// of the parks page itself stops one level earlier, since there the parks are the grid under test.
const std::vector<std::pair<std::wstring, int>> Park1 = {{L"Дороги", 0}, {L"Станции", 0}, {L"Парки", 0}};
// Park1 with one more level: row 0 of the station ways is the way that Way1A selects.
const std::vector<std::pair<std::wstring, int>> StationWay1 = {
    {L"Дороги", 0}, {L"Станции", 0}, {L"Парки", 0}, {L"Станционные пути", 0}};

// The main way of the section pages' rows, 200/1, and the masters chosen below it.
std::vector<std::pair<std::wstring, int>> Way200And(const std::wstring& periods)
{
    // The argument is the name of the grid that lists the periods, and its row 0 is the period
    // whose objects are tested. With "Стрелки" the choices are row 1 of the directions (200), row
    // 0 of its ways (1) and row 0 of "Стрелки", which must be the period that SectionPeriod finds
    // for 2020-06-01.
    return {{L"Направления", 1}, {L"Главные пути", 0}, {periods, 0}};
}

// A section of the period of 2020 on the way of the section pages: its unit, start and end.
std::string SectionRows(const std::string& table, const std::string& unit, const std::string& joins)
{
    // The table's name is used three times: for the table, for its key to the period and for the
    // period table, so tpl_pd_section is read by tpl_pd_section_period_id. The unit needs its
    // coalesce because one NULL makes the whole concatenated text NULL. The joins must begin with
    // a space and refer to the section as s. A section of ПЧ-1 from 100 km 0 m to 110 km 500 m
    // reads ПЧ-1|100|0|110|500, and ordering by id puts an added section last.
    return "select coalesce(" + unit +
           ", '-') || '|' || s.start_km || '|' || cast(s.start_m as integer) || '|' || "
           "s.end_km || '|' || cast(s.end_m as integer) from " +
           table + " s" + joins + " where s." + table + "_period_id=" + SectionPeriod(table + "_period", "2020-06-01") +
           " order by s.id";
}

// Every switch and crossing of the period of 2020: place, mark, number, the ids of side and direction.
const std::string SwitchRows =
    "select s.km || '|' || coalesce('' || cast(s.m as integer), '-') || '|' || coalesce(cm.mark, '-') || '|' || "
    "coalesce(s.num, '-') || '|' || coalesce('' || s.enu_side_id, '-') || '|' || coalesce('' || s.enu_switch_dir_id, "
    "'-') from tpl_switch s left join enu_cross_mark cm on cm.id=s.enu_cross_mark_id where s.tpl_switch_period_id=" +
    SectionPeriod("tpl_switch_period", "2020-06-01") + " order by s.id";
// The switches page and the crossings page write to the same table, so both cases start from these
// four rows. The second is a crossing, with 0 for side and direction; the last has nothing but its
// place, so every other column reads "-".
const std::vector<std::wstring> Switches2020 = {L"5|100|1/9|1|-1|1", L"5|200|1/11|Г0|0|0", L"5|300|1/13|3|1|-1",
                                                L"5|500|-|-|-|-"};

// The values of a case stand by position: grid, view mode, masters to choose, texts typed into the
// new row, index of the field to change and its new text, the SQL, the rows before, the new row
// after the insert and after the change, and for object pages ShowObjectPage. The SQL must sort
// the new row last, because the test appends it to the rows before. For "Дороги", code 30 follows
// 10 and 20, both as inserted and as renamed.
const std::vector<PageCase>& PageCases()
{
    // The list is built on the first call, from the constants above. An empty text in a new row
    // leaves that field empty, and the SQL shows the NULL as "-"; changing a field to an empty
    // text also stores NULL, as the case of "ПДБ" expects with Б2|-. The texts may be fewer than
    // the fields: "Стрелки" types the kilometre alone and then changes field 5, the number.
    // Choices are typed as the editor shows them, so "10 - Северная" stands for a road and not for
    // its code.
    static const std::vector<PageCase> cases = {
        {L"Дороги",
         0,
         {},
         {L"30", L"Западная"},
         1,
         L"Западная-2",
         "select code || '|' || name from adm_road where code in ('10', '20', '30') order by code",
         {L"10|Северная", L"20|Южная"},
         L"30|Западная",
         L"30|Западная-2"},
        // Rows added without a type (or NOD) are listed all the same, and a change finds them by the NULL.
        {L"Направления",
         0,
         {},
         {L"300", L"Новое", L""},
         2,
         L"Главный ход",
         "select d.code || '|' || d.name || '|' || coalesce(e.name, '-') from adm_direction d left join enu_dir_type e "
         "on e.id = d.enu_dir_type_id where d.code in ('100', '200', '300') order by d.code",
         {L"100|Москва - Тверь|Главный ход", L"200|Без типа|-"},
         L"300|Новое|-",
         L"300|Новое|Главный ход"},
        {L"НОД",
         0,
         {{L"Дороги", 0}},
         {L"Н3", L"НОД-3"},
         1,
         L"НОД-3а",
         "select code || '|' || name from adm_nod where adm_road_id=" + Road10 + " order by code",
         {L"Н1|НОД-1", L"Н2|НОД-2"},
         L"Н3|НОД-3",
         L"Н3|НОД-3а"},
        {L"Станции",
         1,
         {{L"Дороги", 0}},
         {L"1003", L"Гамма", L"", L""},
         3,
         L"НОД-2",
         "select s.code || '|' || s.name || '|' || coalesce(t.stype, '-') || '|' || coalesce(n.name, '-') from "
         "adm_station s left join enu_station_type t on t.id = s.enu_station_type_id left join adm_nod n on n.id = "
         "s.adm_nod_id where s.adm_road_id=" +
             Road10 + " order by s.code",
         {L"1001|Альфа|Станция|НОД-1", L"1002|Бета|-|-"},
         L"1003|Гамма|-|-",
         L"1003|Гамма|-|НОД-2"},
        {L"Дистанции",
         0,
         {{L"Дороги", 0}, {L"НОД", 0}},
         {L"ПЧ-2", L"Дистанция 2", L""},
         2,
         L"Линейная",
         "select a.code || '|' || a.name || '|' || coalesce(e.name, '-') from adm_distantion a left join "
         "enu_dist_name e on e.id = a.enu_dist_name_id where a.adm_road_id=" +
             Road10 + " order by a.code",
         {L"ПЧ-1|Дистанция 1|Линейная"},
         L"ПЧ-2|Дистанция 2|-",
         L"ПЧ-2|Дистанция 2|Линейная"},
        {L"ПЧУ",
         0,
         {{L"Дороги", 0}, {L"НОД", 0}, {L"Дистанции", 0}},
         {L"У2", L"Кузнецов"},
         1,
         L"Кузнецова",
         "select code || '|' || fio from adm_pchu where adm_distantion_id=" + Distance1 + " order by code",
         {L"У1|Иванов"},
         L"У2|Кузнецов",
         L"У2|Кузнецова"},
        {L"ПД",
         0,
         {{L"Дороги", 0}, {L"НОД", 0}, {L"Дистанции", 0}, {L"ПЧУ", 0}},
         {L"П2", L"Орлов"},
         0,
         L"П3",
         "select code || '|' || fio from adm_pd where adm_pchu_id=(select id from adm_pchu where code='У1' and "
         "adm_distantion_id=" +
             Distance1 + ") order by code",
         {L"П1|Петров"},
         L"П2|Орлов",
         L"П3|Орлов"},
        {L"ПДБ",
         0,
         {{L"Дороги", 0}, {L"НОД", 0}, {L"Дистанции", 0}, {L"ПЧУ", 0}, {L"ПД", 0}},
         {L"Б2", L"Лебедев"},
         1,
         L"",
         "select code || '|' || coalesce(fio, '-') from adm_pdb where adm_pd_id=(select id from adm_pd where "
         "code='П1') order by code",
         {L"Б1|Сидоров"},
         L"Б2|Лебедев",
         L"Б2|-"},
        {L"Главные пути",
         0,
         {{L"Направления", 0}},
         {L"3"},
         0,
         L"4",
         "select code from adm_way where adm_direction_id=(select id from adm_direction where code='100') order by "
         "code",
         {L"1", L"2"},
         L"3",
         L"4"},
        // The section pages choose a period of way 1 of direction 200 (the newest, 2020). A row added with its units
        // is offered them by the choices of the road and distance entered before; one without units is listed all
        // the same.
        {L"Участки дистанций: объекты",
         0,
         Way200And(L"Участки дистанций"),
         {L"10 - Северная", L"ПЧ-1 - Дистанция 1", L"50", L"0", L"60", L"0"},
         4,
         L"70",
         SectionRows("tpl_dist_section", "d.code", " left join adm_distantion d on d.id=s.adm_distantion_id"),
         {L"ПЧ-1|100|0|110|500"},
         L"ПЧ-1|50|0|60|0",
         L"ПЧ-1|50|0|70|0",
         ShowObjectPage},
        {L"Участки ПЧУ: объекты",
         0,
         Way200And(L"Участки ПЧУ"),
         {L"", L"", L"", L"120", L"0", L"130", L"0"},
         6,
         L"500",
         SectionRows("tpl_pchu_section", "u.code", " left join adm_pchu u on u.id=s.adm_pchu_id"),
         {L"У1|100|0|105|0"},
         L"-|120|0|130|0",
         L"-|120|0|130|500",
         ShowObjectPage},
        {L"Участки ПД: объекты",
         0,
         Way200And(L"Участки ПД"),
         {L"10 - Северная", L"ПЧ-1 - Дистанция 1", L"ПЧУ-У1/ПД-П1", L"50", L"0", L"60", L"0"},
         3,
         L"40",
         SectionRows("tpl_pd_section", "p.code", " left join adm_pd p on p.id=s.adm_pd_id"),
         {L"П1|100|0|103|0"},
         L"П1|50|0|60|0",
         L"П1|40|0|60|0",
         ShowObjectPage},
        {L"Участки ПДБ: объекты",
         0,
         Way200And(L"Участки ПДБ"),
         {L"10 - Северная", L"ПЧ-1 - Дистанция 1", L"ПЧУ-У1/ПД-П1/ПДБ-Б1", L"50", L"0", L"60", L"0"},
         6,
         L"250",
         SectionRows("tpl_pdb_section", "b.code", " left join adm_pdb b on b.id=s.adm_pdb_id"),
         {L"Б1|100|0|101|0"},
         L"Б1|50|0|60|0",
         L"Б1|50|0|60|250",
         ShowObjectPage},
        // The axis is changed on a row found by its start.
        {L"Участки станций: объекты",
         0,
         Way200And(L"Участки станций"),
         {L"10 - Северная", L"Н1 - НОД-1", L"1001 - Альфа", L"90", L"0", L"95", L"0", L"92", L"500", L"Станция"},
         8,
         L"600",
         "select coalesce(st.code, '-') || '|' || s.start_km || '|' || s.end_km || '|' || s.axis_km || '|' || "
         "cast(s.axis_m as integer) || '|' || coalesce(t.stype, '-') from tpl_station_section s left join adm_station "
         "st on st.id=s.adm_station_id left join enu_point_object_type t on t.id=s.enu_point_object_type_id where "
         "s.tpl_station_section_period_id=" +
             SectionPeriod("tpl_station_section_period", "2020-06-01") + " order by s.id",
         {L"1001|99|100|100|100|Станция"},
         L"1001|90|95|92|500|Станция",
         L"1001|90|95|92|600|Станция",
         ShowObjectPage},
        // A missing kilometre (no metres, length 0) is found by its kilometre and length.
        {L"Нестандартные километры: объекты",
         0,
         Way200And(L"Нестандартные километры"),
         {L"99", L"", L"", L"0"},
         0,
         L"98",
         "select km || '|' || coalesce('' || cast(start_m as integer), '-') || '|' || coalesce('' || cast(end_m as "
         "integer), '-') || '|' || len from tpl_nst_km where tpl_nst_km_period_id=" +
             SectionPeriod("tpl_nst_km_period", "2020-06-01") + " order by id",
         {L"101|1|1051|1050"},
         L"99|-|-|0",
         L"98|-|-|0",
         ShowObjectPage},
        // A switch without metre, mark, side, direction or type is listed, and found by its NULL metre.
        {L"Стрелки: объекты",
         0,
         Way200And(L"Стрелки"),
         {L"7"},
         5,
         L"12",
         SwitchRows,
         Switches2020,
         L"7|-|-|-|-|-",
         L"7|-|-|12|-|-",
         ShowObjectPage},
        // A crossing is written on the axis (side 0) without a direction (0).
        {L"Глухие пересечения: объекты",
         0,
         Way200And(L"Глухие пересечения"),
         {L"8", L"10", L"1/11", L"Г1", L"Пересечение"},
         3,
         L"Г2",
         SwitchRows,
         Switches2020,
         L"8|10|1/11|Г1|0|0",
         L"8|10|1/11|Г2|0|0",
         ShowObjectPage},
        // The period pages: dates are shown as the database reads them back.
        {L"Участки дистанций",
         0,
         MainWay1,
         {L"2024-03-01", L"9999-12-31"},
         1,
         L"2030-01-01",
         "select cast(start_date as varchar(10)) || '|' || cast(end_date as varchar(10)) from tpl_dist_section_period "
         "where adm_way_id=" +
             Way1 + " order by start_date",
         {L"1970-01-01|2019-01-01", L"2019-01-01|9999-12-31"},
         L"2024-03-01|9999-12-31",
         L"2024-03-01|2030-01-01"},
        {L"Кривые ВЕЛТА",
         0,
         MainWay1,
         {L"2024-03-01", L"9999-12-31"},
         1,
         L"2031-01-01",
         "select cast(start_date as varchar(10)) || '|' || cast(end_date as varchar(10)) from apr_curve_period where "
         "adm_way_id=" +
             Way1 + " order by start_date",
         {L"2019-01-01|9999-12-31", L"2023-01-01|9999-12-31"},
         L"2024-03-01|9999-12-31",
         L"2024-03-01|2031-01-01"},
        {L"Скорости по приказу (скоростные поезда)",
         0,
         MainWay1,
         {L"2024-01-01", L"9999-12-31", L"стриж"},
         2,
         L"тальго",
         "select cast(p.start_date as varchar(10)) || '|' || coalesce(t.name, '-') from apr_speed_tr_period p left "
         "join enu_type_train t on t.id=p.enu_type_train_id where p.adm_way_id=" +
             Way1 + " order by p.start_date, t.id",
         {L"2021-01-01|сапсан", L"2021-01-01|стриж"},
         L"2024-01-01|стриж",
         L"2024-01-01|тальго"},
        {L"Планируемые скорости",
         0,
         MainWay1,
         {L"В1", L"10", L"100", L"12", L"0"},
         3,
         L"15",
         "select var_name || '|' || start_km || '|' || end_km from speed_project where adm_way_id=" + Way1 +
             " order by id",
         {L"Вариант 1|100|110", L"Вариант 1|200|210"},
         L"В1|10|12",
         L"В1|10|15"},
        // A change of another column keeps the managing slope that the row shows.
        {L"Ремонты",
         0,
         MainWay1,
         {L"Усиленный капитальный ремонт пути", L"2023-05-01", L"2023-09-01", L"Категория 1", L"Категория 1", L"80",
          L"Руководящий (8.0000000)", L"12", L"100", L"0", L"110", L"0"},
         7,
         L"14",
         "select cast(r.start_date as varchar(10)) || '|' || coalesce(t.name, '-') || '|' || coalesce(u.name, '-') || "
         "'|' || coalesce(c.name, '-') || '|' || coalesce(cast(r.pms as integer), '-') from repair_project r left "
         "join enu_repair_type t on t.id=r.enu_repair_type_id left join enu_manage_uklon u on "
         "u.id=r.enu_manage_uklon_id left join enu_waycat c on c.id=r.category_ar where r.adm_way_id=" +
             Way1 + " order by r.id",
         {L"2022-05-01|Средний ремонт пути|-|-|-", L"2022-05-01|Средний ремонт пути|-|-|-", L"2010-01-01|-|-|-|-"},
         L"2023-05-01|Усиленный капитальный ремонт пути|Руководящий|Категория 1|12",
         L"2023-05-01|Усиленный капитальный ремонт пути|Руководящий|Категория 1|14"},
        {L"Класс линии",
         0,
         MainWay1,
         {L"10", L"0", L"20", L"0", L"Класс 1", L"Пассажирская"},
         2,
         L"25",
         "select l.start_km || '|' || l.end_km || '|' || coalesce(c.name, '-') || '|' || coalesce(s.name, '-') from "
         "apr_lineclass l left join enu_lineclass c on c.id=l.enu_lineclass_id left join enu_special_lines s on "
         "s.id=l.enu_special_lines_id where l.adm_way_id=" +
             Way1 + " order by l.start_km",
         {L"1|5|-|-"},
         L"10|20|Класс 1|Пассажирская",
         L"10|25|Класс 1|Пассажирская"},
        // A changed break point loses its rowstamp.
        {L"Точки излома кривых (план)",
         0,
         MainWay1,
         {L"3", L"100", L"5", L"600", L"1520"},
         3,
         L"650",
         "select km || '|' || cast(riht as integer) || '|' || coalesce(rowstamp, '-') from apr_crv_points where "
         "ptype='0' and adm_way_id=" +
             Way1 + " order by km",
         {L"2|500|7"},
         L"3|600|-",
         L"3|650|-"},
        {L"Точки излома кривых (уровень)",
         0,
         MainWay1,
         {L"4", L"50", L"12"},
         2,
         L"15",
         "select km || '|' || cast(urov as integer) from apr_crv_points where ptype='1' and adm_way_id=" + Way1 +
             " order by km",
         {L"2|10"},
         L"4|12",
         L"4|15"},
        // The station way pages.
        {L"Парки",
         1,
         {{L"Дороги", 0}, {L"Станции", 0}},
         {L"Парк В", L"Сортировочный"},
         1,
         L"Приемный",
         "select p.name || '|' || coalesce(t.ptype, '-') from stw_park p left join enu_park_type t on "
         "t.id=p.enu_park_type_id where p.adm_station_id=(select id from adm_station where code='1001') order by "
         "p.name",
         {L"Парк А|Приемный", L"Парк Б|-"},
         L"Парк В|Сортировочный",
         L"Парк В|Приемный"},
        {L"Станционные пути",
         1,
         Park1,
         {L"3", L"Главный"},
         0,
         L"4",
         "select w.code || '|' || coalesce(t.wtype, '-') from stw_way w left join enu_way_type t on "
         "t.id=w.enu_way_type_id where w.stw_park_id=" +
             ParkA + " order by w.code",
         {L"1|Главный", L"2|-"},
         L"3|Главный",
         L"4|Главный"},
        {L"Объекты ст. путей",
         1,
         Park1,
         {L"Тк3", L"Светофор", L"5"},
         2,
         L"7",
         "select o.name || '|' || coalesce(t.stype, '-') || '|' || coalesce(cast(o.len as integer), '-') from "
         "stw_object o left join enu_object_type t on t.id=o.enu_object_type_id where o.stw_park_id=" +
             ParkA + " order by o.name",
         {L"Св2|Светофор|-", L"Стр1|Стрелка|30"},
         L"Тк3|Светофор|5",
         L"Тк3|Светофор|7"},
        {L"Привязки объектов ст. путей",
         1,
         StationWay1,
         {L"6", L"200", L"Св2 Светофор", L"Переезд", L"правая", L"15"},
         5,
         L"20",
         "select b.km || '|' || coalesce(o.name, '-') || '|' || coalesce(s.name, '-') || '|' || "
         "coalesce(cast(b.height_apr as integer), '-') from stw_point_to_object b left join stw_object o on "
         "o.id=b.stw_object_id left join enu_side s on s.id=b.enu_side_id where b.stw_way_id=" +
             Way1A + " order by b.km",
         {L"5|Стр1|левая|10"},
         L"6|Св2|правая|15",
         L"6|Св2|правая|20"},
        {L"Нестандартные пикеты",
         1,
         StationWay1,
         {L"6", L"4", L"120"},
         2,
         L"90",
         "select km || '|' || piket || '|' || cast(len as integer) from stw_nst_picket where stw_way_id=" + Way1A +
             " order by km, piket",
         {L"5|3|110"},
         L"6|4|120",
         L"6|4|90"},
        {L"Функции привязки",
         1,
         {{L"Дороги", 0},
          {L"Станции", 0},
          {L"Парки", 0},
          {L"Станционные пути", 0},
          {L"Привязки объектов ст. путей", 0}},
         {L"Конец пути"},
         0,
         L"Точка привязки пикетажа",
         "select t.name from stw_function_to_point f inner join enu_point_type t on t.id=f.enu_point_type_id where "
         "f.stw_point_to_object_id=(select id from stw_point_to_object where km=5 and stw_way_id=" +
             Way1A + ") order by t.id",
         {L"Начало пути"},
         L"Конец пути",
         L"Точка привязки пикетажа"},
    };
    return cases;
}

// The pages of a main way's speeds, repairs, curves and zero lines. Where two master rows show the same texts
// (WayObjectPages.h) the second is chosen; the table is read back over both, so that a row landing in the other
// master's rows is seen.
std::vector<std::pair<std::wstring, int>> Way1And(std::vector<std::pair<std::wstring, int>> masters)
{
    // The way's two masters go in front, because the lower grids are filled only after their
    // master is chosen. The parameter is a copy, so the caller's list is not touched. For
    // "Ремонты" with row 1 the result is row 0 of the directions, row 0 of the ways and row 1 of
    // the repairs.
    masters.insert(masters.begin(), MainWay1.begin(), MainWay1.end());
    return masters;
}

// The rows of a tab of the repair projects of the way, each led by its project's start metre.
std::string RepairRows(const std::string& columns, const std::string& table, const std::string& joins = "")
{
    // The columns and joins must refer to the tab's table as s, and a column that can be NULL
    // needs its own coalesce, or the whole row's text becomes NULL. The start metre in front tells
    // apart the two projects that look alike: 100|55|70|50 is a speed row from kilometre 55 of the
    // project starting at metre 100, while 0|50|60|40 belongs to the other project.
    return "select cast(r.start_m as integer) || '|' || " + columns + " from " + table +
           " s inner join repair_project r on r.id = s.repair_project_id " + joins + " where r.adm_way_id = " + Way1 +
           " order by s.id";
}

// These cases are laid out like those of PageCases, but each one is an object page: all run in
// view mode 0, begin with way 1 of direction 100 and end with ShowObjectPage.
const std::vector<PageCase>& WayObjectPageCases()
{
    // The SQL reads over all masters of the way, with a column that identifies the master where
    // two look the same. A speed added to the second repair project must read 100|57|80|60; had it
    // landed in the first, it would read 0|57|80|60. The speeds of fast trains choose row 1 on two
    // levels, and the expected стриж|56|130 pins the second choice to that train and not to the
    // project's train without a type.
    static const std::vector<PageCase> cases = {
        {L"Скорости по приказу: объекты",
         0,
         Way1And({{L"Скорости по приказу", 0}}),
         {L"7", L"0", L"8", L"0", L"90", L"70", L"50"},
         6,
         L"40",
         "select a.start_km || '|' || a.end_km || '|' || a.speed1 || '|' || a.speed2 || '|' || a.speed3 from apr_speed "
         "a inner join apr_speed_period p on p.id = a.apr_speed_period_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"1|2|100|80|60", L"3|4|120|90|70"},
         L"7|8|90|70|50",
         L"7|8|90|70|40",
         ShowObjectPage},
        // A restriction without a reason is kept and changed; its start metre left empty finds it by the NULL.
        {L"Временные ограничения: объекты",
         0,
         Way1And({{L"Временные ограничения", 0}}),
         {L"14", L"", L"15", L"0", L"40", L"30", L"30", L""},
         7,
         L"Дефект рельса",
         "select a.start_km || '|' || a.end_km || '|' || a.speed1 || '|' || coalesce(e.name, '-') from apr_tempspeed a "
         "inner join apr_tempspeed_period p on p.id = a.apr_tempspeed_period_id left join enu_tempspeed_reason e on "
         "e.id = a.enu_tempspeed_reason_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"10|11|60|Ремонт пути", L"12|13|50|-"},
         L"14|15|40|-",
         L"14|15|40|Дефект рельса",
         ShowObjectPage},
        // Two periods of one start date: the second train type's.
        {L"Скорости по приказу (скоростные поезда): объекты",
         0,
         Way1And({{L"Скорости по приказу (скоростные поезда)", 1}}),
         {L"60", L"0", L"70", L"0", L"150"},
         4,
         L"170",
         "select t.name || '|' || a.start_km || '|' || a.end_km || '|' || a.speed from apr_speed_tr a inner join "
         "apr_speed_tr_period p on p.id = a.apr_speed_tr_period_id inner join enu_type_train t on t.id = "
         "p.enu_type_train_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"сапсан|20|30|200", L"стриж|20|30|160", L"стриж|40|50|180"},
         L"стриж|60|70|150",
         L"стриж|60|70|170",
         ShowObjectPage},
        // Two variants of one name: the second.
        {L"Планируемые скорости: объекты",
         0,
         Way1And({{L"Планируемые скорости", 1}}),
         {L"205", L"0", L"206", L"0", L"60", L"40"},
         5,
         L"30",
         "select p.start_km || '|' || a.start_km || '|' || a.speed1 || '|' || a.speed2 from speed_speeds a inner join "
         "speed_project p on p.id = a.speed_project_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"100|100|80|60", L"200|200|70|50"},
         L"200|205|60|40",
         L"200|205|60|30",
         ShowObjectPage},
        // Two repair projects of one stretch and start date: the second (start metre 100).
        {L"Ремонты: Скорости пассажирские и грузовые",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"57", L"0", L"58", L"0", L"80", L"60"},
         4,
         L"90",
         RepairRows("s.start_km || '|' || s.speed1 || '|' || s.speed2", "repair_speeds"),
         {L"0|50|60|40", L"100|55|70|50"},
         L"100|57|80|60",
         L"100|57|90|60",
         ShowObjectPage},
        {L"Ремонты: Скоростные поезда",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"ласточка"},
         0,
         L"аллегро",
         RepairRows("coalesce(t.name, '-')", "repair_train",
                    "left join enu_type_train t on t.id = s.enu_type_train_id"),
         {L"0|сапсан", L"100|стриж", L"100|-"},
         L"100|ласточка",
         L"100|аллегро",
         ShowObjectPage},
        {L"Ремонты: Скорости скоростных поездов",
         0,
         Way1And({{L"Ремонты", 1}, {L"Ремонты: Скоростные поезда", 1}}),
         {L"56", L"0", L"57", L"0", L"130"},
         4,
         L"135",
         "select t.name || '|' || s.start_km || '|' || s.speed from repair_speed_tr s inner join repair_train a on "
         "a.id = s.repair_train_id inner join enu_type_train t on t.id = a.enu_type_train_id inner join repair_project "
         "r on r.id = a.repair_project_id where r.adm_way_id = " +
             Way1 + " order by s.id",
         {L"сапсан|50|120", L"стриж|53|140"},
         L"стриж|56|130",
         L"стриж|56|135",
         ShowObjectPage},
        {L"Ремонты: Отступления",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"53", L"2", L"1", L"0", L""},
         4,
         L"хор",
         RepairRows("s.km || '|' || s.ove2 || '|' || coalesce(g.cmark, '-')", "repair_oversteps",
                    "left join enu_grade g on g.id = s.enu_grade_id"),
         {L"0|51|1|отл", L"100|52|3|-"},
         L"100|53|2|-",
         L"100|53|2|хор",
         ShowObjectPage},
        {L"Ремонты: Кривые",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"52", L"0", L"52", L"700", L"500", L"90", L"", L"30", L"30", L"", L"1", L"1"},
         9,
         L"левая",
         RepairRows("s.start_km || '|' || cast(s.prradius as integer) || '|' || coalesce(cast(w.norma as integer), 0) "
                    "|| '|' || coalesce(e.name, '-')",
                    "repair_curves",
                    "left join enu_norma_width w on w.id = s.enu_norma_width_id left join enu_side e on e.id = "
                    "s.enu_side_id"),
         {L"0|50|600|1520|правая", L"100|51|800|0|-"},
         L"100|52|500|0|-",
         L"100|52|500|0|левая",
         ShowObjectPage},
        {L"Ремонты: Уровень",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"55", L"0", L"56", L"0", L""},
         4,
         L"правая",
         RepairRows("s.start_km || '|' || coalesce(e.side, '-')", "repair_norma_level",
                    "left join enu_norma_level e on e.id = s.enu_norma_level_id"),
         {L"0|50|левая", L"100|53|-"},
         L"100|55|-",
         L"100|55|правая",
         ShowObjectPage},
        {L"Ремонты: Проектные отметки профиля",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"52", L"10", L"125"},
         2,
         L"126",
         RepairRows("s.km || '|' || cast(s.m as integer) || '|' || cast(s.profile as integer)", "repair_profmarks"),
         {L"0|50|100|120", L"100|51|0|130"},
         L"100|52|10|125",
         L"100|52|10|126",
         ShowObjectPage},
        {L"Ремонты: Опорные отметки профиля",
         0,
         Way1And({{L"Ремонты", 1}}),
         {L"52", L"20", L"155"},
         2,
         L"156",
         RepairRows("s.km || '|' || cast(s.m as integer) || '|' || cast(s.profile as integer)", "repair_opmarks"),
         {L"0|50|200|140", L"100|51|300|150"},
         L"100|52|20|155",
         L"100|52|20|156",
         ShowObjectPage},
        // A curve added without its start metre gets the angle 0 and is found by the NULL.
        {L"Кривые ВЕЛТА: кривые",
         0,
         Way1And({{L"Кривые ВЕЛТА", 0}}),
         {L"ось пути", L"14", L"", L"15", L"600", L"14", L"", L"15", L"600"},
         3,
         L"16",
         "select extract(year from p.start_date) || '|' || a.crv_start_km || '|' || a.crv_end_km || '|' || "
         "coalesce(s.name, '-') || '|' || coalesce(cast(a.angle as integer), -1) from apr_curve a inner join "
         "apr_curve_period p on p.id = a.apr_curve_period_id left join enu_side s on s.id = a.enu_side_id where "
         "p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"2023|12|13|правая|-1", L"2023|12|13|-|-1", L"2019|40|40|левая|-1"},
         L"2023|14|15|ось пути|0",
         L"2023|14|16|ось пути|0",
         ShowObjectPage},
        // The elementary curves of the curve without its start metre, listed first.
        {L"Кривые ВЕЛТА: элементарные кривые",
         0,
         Way1And({{L"Кривые ВЕЛТА", 0}, {L"Кривые ВЕЛТА: кривые", 0}}),
         {L"700", L"80", L"1", L"", L"12", L"500", L"200", L"12", L"500", L"200"},
         0,
         L"750",
         "select cast(c.crv_end_m as integer) || '|' || cast(e.radius as integer) || '|' || e.crv_start_km || '|' || "
         "cast(e.crv_start_m as integer) from apr_elcurve e inner join apr_curve c on c.id = e.apr_curve_id inner join "
         "apr_curve_period p on p.id = c.apr_curve_period_id where p.adm_way_id = " +
             Way1 + " order by e.id",
         {L"100|600|12|100", L"400|900|12|300", L"600|1000|40|100"},
         L"400|700|12|500",
         L"400|750|12|500",
         ShowObjectPage},
        {L"Кривые ДИ: план",
         0,
         Way1And({{L"Кривые ДИ", 0}}),
         {L"левая", L"30", L"0", L"30", L"700", L"50", L"50", L"900", L"", L"1520"},
         7,
         L"950",
         "select a.crv_start_km || '|' || a.crv_end_km || '|' || cast(a.radius as integer) || '|' || coalesce(s.name, "
         "'-') from apr_zline_plan a inner join apr_zline_period p on p.id = a.apr_zline_period_id left join enu_side "
         "s on s.id = a.enu_side_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"12|12|600|правая", L"20|20|800|-"},
         L"30|30|900|левая",
         L"30|30|950|левая",
         ShowObjectPage},
        {L"Кривые ДИ: уровень",
         0,
         Way1And({{L"Кривые ДИ", 0}}),
         {L"30", L"0", L"30", L"500", L"40", L"40", L"90"},
         6,
         L"95",
         "select a.lvl_start_km || '|' || a.lvl_end_km || '|' || cast(a.lvl as integer) from apr_zline_level a inner "
         "join apr_zline_period p on p.id = a.apr_zline_period_id where p.adm_way_id = " +
             Way1 + " order by a.id",
         {L"12|12|100", L"20|20|80"},
         L"30|30|90",
         L"30|30|95",
         ShowObjectPage},
    };
    return cases;
}

// The list is taken by value, so the case's own rows stay as they were for the next comparison.
// The new row goes to the end, which is why every case's SQL has to sort it there.
std::vector<std::wstring> With(std::vector<std::wstring> rows, const std::wstring& row)
{
    rows.push_back(row);
    return rows;
}

} // namespace

// gtest finds this function by the argument's type, which works only outside the unnamed
// namespace. Without it a failing case would be printed as the raw bytes of the structure; with it
// the grid's name is shown, converted because gtest's stream takes narrow characters.
void PrintTo(const PageCase& page, std::ostream* out)
{
    *out << WStringToString(page.grid);
}

// The steps depend on each other. The ones without which the rest makes no sense are asserted: a
// filled grid, the expected starting rows and the deletion. The rows after the insert and the
// change are only expected, so that a wrong text there still lets the case go on to delete its
// row.
TEST_P(PageTemplates, AddChangeAndDeleteARowInTheSharedTransaction)
{
    const PageCase& page = GetParam();
    // The cases of stations, parks and station ways run in mode 1 and all others in mode 0. The
    // mode is set before any grid is looked up or chosen in.
    pages->SetViewMode(page.viewMode);
    // A grid of an object page loads when its page is in the notebook.
    for (const VObjectPageDefinition& definition : ObjectPageDefinitions())
    {
        // One object page can hold several grids, so the tested grid is searched among all names
        // of a definition, while the page set is made from the definition's caption.
        const std::vector<std::wstring> names = ObjectGridNames(definition);
        // For a plain table page, such as "Дороги", no definition matches and the notebook stays
        // as it is.
        if (std::find(names.begin(), names.end(), page.grid) != names.end())
            pages->ApplyObjectPageSet(MakePageSet({definition.caption}));
    }
    // Events left over from the new mode and page set are handled first, so that the steps below
    // work on grids in their final state.
    PumpEvents();
    // The cases of plain table pages leave this empty, and an empty one must not be called.
    if (page.prepare)
        page.prepare(*pages, page.grid);
    // The order is part of the case: choosing a master row fills the grid below it, so each grid
    // has its rows by the time its own turn comes. "ПДБ" needs five choices, from the road down to
    // the ПД.
    for (const auto& [master, row] : page.choices)
        Choose(Grid(master), row);
    VDBGrid* grid = Grid(page.grid);
    // Row 0 is chosen below, so a case needs at least one existing row under its masters. An empty
    // grid here usually means that the choices led to the wrong master.
    ASSERT_GT(grid->GetNumberRows(), 0);
    // The later comparisons are all built from these rows, so the case stops if the table does not
    // start with exactly them.
    ASSERT_EQ(Held(page.readBack), page.before);

    // The cursor starts on a row that was there before. If the change or the deletion hit this row
    // and not the added one, the full comparison with page.before would show it.
    Choose(grid, 0);
    // AddRow reports a failure of its own when the editor does not close, as the last test of the
    // suite shows, so its result is not checked here.
    AddRow(grid, page.added);
    EXPECT_EQ(Held(page.readBack), With(page.before, page.afterInsert));
    // The added row has not been read back: it is found by its old values.
    ChangeRow(grid, page.changedField, page.changedText);
    // The comparison starts again from the rows before the insert, so the text of the insert has
    // to be gone. For "Дороги" that means 10, 20 and 30|Западная-2; an extra 30|Западная would
    // mean that the change had added a row.
    EXPECT_EQ(Held(page.readBack), With(page.before, page.afterUpdate));

    // This separates the change from the deletion: the row to delete should be one that was read
    // back with its identifier, and no longer the one just typed in.
    PressKey(grid, WXK_ESCAPE);
    // DeleteRow looks for the text of the first field, and that is the new text if the change was
    // made there. "ПД" adds П2 and renames it to П3, so П3 is sought; "Дороги" changes field 1 and
    // is still found by 30. The text may also be empty, as for "Участки ПЧУ: объекты".
    const std::wstring first = page.changedField == 0 ? page.changedText : page.added[0];
    // Without the deletion the comparisons below could only fail for the same reason, so the case
    // stops here.
    ASSERT_TRUE(DeleteRow(grid, first));
    // Comparing the full list shows both that the added row is gone and that no other row went
    // with it.
    EXPECT_EQ(Held(page.readBack), page.before);

    // Nothing of it is committed.
    const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
    // This transaction belongs to the second connection, and is separate from the shared one in
    // which the page has worked.
    VIBTransaction read;
    other->StartTransaction(read);
    // Another transaction sees committed rows only. A row that was committed along the way, and
    // then deleted just in the shared transaction, would still be listed here.
    EXPECT_EQ(ReadRows(*other, read, page.readBack), page.before);
    // Nothing was written, so a rollback is enough to end the transaction before it and its
    // connection go out of scope.
    other->Rollback(read);
}

// Test names in gtest may hold only letters, digits and underscores and must be unique, which
// rules out the grids' names with their spaces and colons. The index is used instead: "НОД", the
// third case, is Page2. A case inserted in the middle therefore renames all cases after it.
INSTANTIATE_TEST_SUITE_P(Pages, PageTemplates, ::testing::ValuesIn(PageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info)
                         { return "Page" + std::to_string(info.index); });
// The same test body runs over the second list. The numbering starts again at Page0, and the
// prefix WayObjectPages keeps these names apart from those of the first list.
INSTANTIATE_TEST_SUITE_P(WayObjectPages, PageTemplates, ::testing::ValuesIn(WayObjectPageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info)
                         { return "Page" + std::to_string(info.index); });

// Texts that would end or change a spliced SQL text reach the database as they are, as values and as master keys.
TEST_F(TablePagesTest, TextsThatBreakSplicedSqlAreStoredAsTheyAre)
{
    // Each text would do harm in a different way if pasted between quotes: a quote ends the
    // literal, a doubled one shrinks to a single quote, a semicolon can end the statement, two
    // dashes start a comment, and a backslash stands right before the closing quote. The last text
    // combines them.
    const std::vector<std::wstring> texts = {L"'", L"''", L"a;b", L"-- c", L"d\\", L"О'Нил; --\\"};
    // The roads grid is the master of the NOD grid, so each text is used as the code of a new road
    // and again for a NOD below that road.
    VDBGrid* roads = Grid(L"Дороги");
    VDBGrid* nods = Grid(L"НОД");
    // The rows of earlier rounds are kept, so every round works beside the texts already stored,
    // and the check after the loop sees them all together.
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const std::wstring& text = texts[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        // The fixed beginning of the name marks the roads of this test; the query at the end
        // selects them by it.
        AddRow(roads, {text, L"Дорога " + text});
        PressKey(roads, WXK_ESCAPE);
        // The new road's position depends on how the grid sorts these unusual codes, so it is
        // searched for and not assumed to be the last.
        const std::vector<std::wstring> codes = Column(*roads, 0);
        const auto road = std::find(codes.begin(), codes.end(), text);
        // Finding the exact text already shows that the code came back unchanged. The test must
        // stop if it is missing, because the end iterator would give a row number past the last
        // row.
        ASSERT_NE(road, codes.end());
        // The distance from the beginning is the row number: a code found as the third entry is
        // row 2. Choosing it makes this road the master for the NOD steps below.
        Choose(roads, static_cast<int>(road - codes.begin()));
        // A road just added has no NOD. Any row here would belong to another road, such as Н1 and
        // Н2 of road 10, and would mean that the list was not limited to the chosen one.
        ASSERT_EQ(nods->GetNumberRows(), 0);
        // The name gets an extra "!" so that it differs from the code, and a mix-up of the two
        // columns would be noticed.
        AddRow(nods, {text, text + L"!"});
        PressKey(nods, WXK_ESCAPE);
        // Comparing with a list of one text checks the number of rows as well as the content.
        EXPECT_EQ(Column(*nods, 0), std::vector<std::wstring>{text});
        EXPECT_EQ(Column(*nods, 1), std::vector<std::wstring>{text + L"!"});
        // Here the row has been read back before it is changed, unlike in the table cases.
        // Doubling the text makes it harder still: a single quote becomes two, and two become
        // four.
        ChangeRow(nods, 1, text + text);
        EXPECT_EQ(Column(*nods, 1), std::vector<std::wstring>{text + text});
    }
    // Every road and NOD holds its own text.
    std::vector<std::wstring> expected;
    // The expected rows follow the order of the loop. For a;b the row is a;b|a;ba;b: the road's
    // code, then the changed name of its NOD.
    for (const std::wstring& text : texts)
        expected.push_back(text + L"|" + text + text);
    // The prefix limits the result to the roads of this test, and the ids of the NODs give the
    // order in which they were added. A change that had reached the NOD of an earlier round would
    // show up in that round's row.
    EXPECT_EQ(Held("select r.code || '|' || n.name from adm_nod n inner join adm_road r on r.id = n.adm_road_id "
                   "where r.name starting with 'Дорога ' order by n.id"),
              expected);
}

// A row that the database refuses leaves its editor open: the helper closes it and fails the test, so that the test
// program goes on instead of waiting for a user.
TEST_F(TablePagesTest, ARowTheDatabaseRefusesFailsTheTestInsteadOfWaiting)
{
    VDBGrid* roads = Grid(L"Дороги");
    // The array is declared outside the block because it must outlive the reporter that fills it
    // and is read after the reporter is gone.
    testing::TestPartResultArray failures;
    {
        // While this object lives, failures raised on this thread go into the array and do not
        // fail the test. The block ends it right after the refused row, so that the checks below
        // report as usual.
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Road codes are unique.
        AddRow(roads, {L"10", L"Северная-2"});
    }
    // The first entry is read next, and reading it from an empty array would abort the program.
    // More than one failure is accepted, since only the first message matters.
    ASSERT_GE(failures.size(), 1);
    // This is a part of the message that the helper writes, so a change of its wording there has
    // to be repeated here.
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("the row editor stayed open"),
              std::string::npos);
    PressKey(roads, WXK_ESCAPE);
    // A list of exactly one name shows both that the refused row was not stored and that the
    // existing road 10 was not overwritten by it.
    EXPECT_EQ(Held("select name from adm_road where code='10'"), std::vector<std::wstring>{L"Северная"});
}
