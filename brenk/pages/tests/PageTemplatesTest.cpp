// The templates of every table page on the suite's schema, run through the page's grid as the user runs them: a row
// is added, changed (before the grid reads it back, so by its old values) and deleted (after a reload, by its
// identifier) in the shared transaction, and the table is read back with SQL after each step. A family of pages adds
// its pages as rows of the table.

#include "brenk/pages/tests/TablePagesFixture.h"
#include "brenk/pages/tests/WayObjectPages.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct PageCase
{
    std::wstring grid;
    int viewMode;
    // Master rows chosen in turn, top down.
    std::vector<std::pair<std::wstring, int>> choices;
    std::vector<std::wstring> added;
    int changedField;
    std::wstring changedText;
    // One text per row of the page's table within the chosen master row.
    std::string readBack;
    std::vector<std::wstring> before;
    std::wstring afterInsert;
    std::wstring afterUpdate;
    // Shows the page of the grid and fills its masters before the choices, when the page needs it.
    void (*prepare)(VTablePages& pages, const std::wstring& grid) = nullptr;
};

const std::string Road10 = "(select id from adm_road where code='10')";
const std::string Distance1 = "(select id from adm_distantion where code='ПЧ-1' and adm_road_id=" + Road10 + ")";

const std::vector<PageCase>& PageCases()
{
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
    };
    return cases;
}

// The pages of a main way's speeds, repairs, curves and zero lines. Where two master rows show the same texts
// (WayObjectPages.h) the second is chosen; the table is read back over both, so that a row landing in the other
// master's rows is seen.
const std::string Way1 = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                         "w.code='1' and d.code='100')";
const std::vector<std::pair<std::wstring, int>> Way1Chosen = {{L"Направления", 0}, {L"Главные пути", 0}};

std::vector<std::pair<std::wstring, int>> Way1And(std::vector<std::pair<std::wstring, int>> masters)
{
    masters.insert(masters.begin(), Way1Chosen.begin(), Way1Chosen.end());
    return masters;
}

// The rows of a tab of the repair projects of the way, each led by its project's start metre.
std::string RepairRows(const std::string& columns, const std::string& table, const std::string& joins = "")
{
    return "select cast(r.start_m as integer) || '|' || " + columns + " from " + table +
           " s inner join repair_project r on r.id = s.repair_project_id " + joins + " where r.adm_way_id = " + Way1 +
           " order by s.id";
}

const std::vector<PageCase>& WayObjectPageCases()
{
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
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
         ShowWayObjectPage},
    };
    return cases;
}

std::vector<std::wstring> With(std::vector<std::wstring> rows, const std::wstring& row)
{
    rows.push_back(row);
    return rows;
}

void PrintTo(const PageCase& page, std::ostream* out)
{
    *out << WStringToString(page.grid);
}

class PageTemplates : public TablePagesTest, public ::testing::WithParamInterface<PageCase>
{
};
} // namespace

TEST_P(PageTemplates, AddChangeAndDeleteARowInTheSharedTransaction)
{
    const PageCase& page = GetParam();
    pages->SetViewMode(page.viewMode);
    PumpEvents();
    if (page.prepare != nullptr)
        page.prepare(*pages, page.grid);
    for (const auto& [master, row] : page.choices)
        Choose(Grid(master), row);
    VDBGrid* grid = Grid(page.grid);
    ASSERT_GT(grid->GetNumberRows(), 0);
    ASSERT_EQ(Held(page.readBack), page.before);

    Choose(grid, 0);
    AddRow(grid, page.added);
    EXPECT_EQ(Held(page.readBack), With(page.before, page.afterInsert));
    // The added row has not been read back: it is found by its old values.
    ChangeRow(grid, page.changedField, page.changedText);
    EXPECT_EQ(Held(page.readBack), With(page.before, page.afterUpdate));

    PressKey(grid, WXK_ESCAPE);
    const std::wstring first = page.changedField == 0 ? page.changedText : page.added[0];
    ASSERT_TRUE(DeleteRow(grid, first));
    EXPECT_EQ(Held(page.readBack), page.before);

    // Nothing of it is committed.
    const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
    VIBTransaction read;
    other->StartTransaction(read);
    EXPECT_EQ(ReadRows(*other, read, page.readBack), page.before);
    other->Rollback(read);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTemplates, ::testing::ValuesIn(PageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info)
                         { return "Page" + std::to_string(info.index); });
INSTANTIATE_TEST_SUITE_P(WayObjectPages, PageTemplates, ::testing::ValuesIn(WayObjectPageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info)
                         { return "Page" + std::to_string(info.index); });

// Texts that would end or change a spliced SQL text reach the database as they are, as values and as master keys.
TEST_F(TablePagesTest, TextsThatBreakSplicedSqlAreStoredAsTheyAre)
{
    const std::vector<std::wstring> texts = {L"'", L"''", L"a;b", L"-- c", L"d\\", L"О'Нил; --\\"};
    VDBGrid* roads = Grid(L"Дороги");
    VDBGrid* nods = Grid(L"НОД");
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const std::wstring& text = texts[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        AddRow(roads, {text, L"Дорога " + text});
        PressKey(roads, WXK_ESCAPE);
        const std::vector<std::wstring> codes = Column(*roads, 0);
        const auto road = std::find(codes.begin(), codes.end(), text);
        ASSERT_NE(road, codes.end());
        Choose(roads, static_cast<int>(road - codes.begin()));
        ASSERT_EQ(nods->GetNumberRows(), 0);
        AddRow(nods, {text, text + L"!"});
        PressKey(nods, WXK_ESCAPE);
        EXPECT_EQ(Column(*nods, 0), std::vector<std::wstring>{text});
        EXPECT_EQ(Column(*nods, 1), std::vector<std::wstring>{text + L"!"});
        ChangeRow(nods, 1, text + text);
        EXPECT_EQ(Column(*nods, 1), std::vector<std::wstring>{text + text});
    }
    // Every road and NOD holds its own text.
    std::vector<std::wstring> expected;
    for (const std::wstring& text : texts)
        expected.push_back(text + L"|" + text + text);
    EXPECT_EQ(Held("select r.code || '|' || n.name from adm_nod n inner join adm_road r on r.id = n.adm_road_id "
                   "where r.name starting with 'Дорога ' order by n.id"),
              expected);
}
