// The templates of every table page on the suite's schema, run through the page's grid as the user runs them: a row
// is added, changed (before the grid reads it back, so by its old values) and deleted (after a reload, by its
// identifier) in the shared transaction, and the table is read back with SQL after each step. A family of pages adds
// its pages as rows of the table.

#include "brenk/pages/tests/TablePagesFixture.h"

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
