// The main-way object pages: each page as a row of the data-driven page test, and a chosen period restricting its
// page's objects (ObjectPagesData.h). The period grids get their periods, newest first, from the main way chosen.

#include "brenk/pages/tests/ObjectPagesData.h"
#include "brenk/pages/tests/PageTemplatesTest.h"

#include "uilib/dbgrid/VDBGrid.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// For "Категория" this gives "Категория: объекты". Grids are looked up by exact name, so the
// suffix has to agree with the one the pages use.
std::wstring ObjectsOf(const std::wstring& caption)
{
    return caption + L": объекты";
}

// A page of the data-driven test: the objects of the newer period of way 1 in direction 100.
PageCase ObjectCase(const std::wstring& caption, const std::wstring& grid, const std::string& table,
                    std::vector<std::wstring> added, int changedField, std::wstring changedText,
                    const std::string& shown, const std::string& joins, std::vector<std::wstring> before,
                    std::wstring afterInsert, std::wstring afterUpdate)
{
    // The members are positional and follow the order of PageCase. The choices run from master to
    // detail: direction, way, then row 0 of the period grid, which is the newer period because
    // periods are listed newest first. ObjectPeriod's default start date names that same period,
    // so the grid and the query look at the same objects. In the query t is the object table, and
    // the order by id keeps the fixture's rows in the order they were inserted.
    return {grid,
            0,
            {{L"Направления", 0}, {L"Главные пути", 0}, {caption, 0}},
            std::move(added),
            changedField,
            std::move(changedText),
            "select " + shown + " from " + table + " t " + joins + " where t." + table +
                "_PERIOD_ID=" + ObjectPeriod(table) + " order by t.id",
            std::move(before),
            std::move(afterInsert),
            std::move(afterUpdate),
            ShowObjectPage};
}

// For pages whose objects are in the grid named after the caption. "Бесстыковые пути" needs the
// longer overload, because its objects are in one grid per rail and the case has to name the tab
// it edits.
PageCase ObjectCase(const std::wstring& caption, const std::string& table, std::vector<std::wstring> added,
                    int changedField, std::wstring changedText, const std::string& shown, const std::string& joins,
                    std::vector<std::wstring> before, std::wstring afterInsert, std::wstring afterUpdate)
{
    return ObjectCase(caption, ObjectsOf(caption), table, std::move(added), changedField, std::move(changedText), shown,
                      joins, std::move(before), std::move(afterInsert), std::move(afterUpdate));
}

// The alias e is what the shown expressions of the cases refer to, so a second joined table needs
// another one, as s for the side of a crossing. The left join keeps an object whose enumeration id
// is NULL or unknown; an inner join would drop it from the result and hide a wrong write.
std::string Enum(const std::string& table, const std::string& column)
{
    return "left join " + table + " e on e.id=t." + column;
}

// A function, not a constant of the file, because the cases call ObjectPeriod, which reads a
// string constant of another source file. The order in which constants of different files are set
// up is not defined; googletest asks for the cases only when it registers the parameterized tests,
// after that setup.
const std::vector<PageCase>& ObjectPageCases()
{
    // Gives "10|0|11|" for an object from 10 km 0 m to 11 km 0 m, and ends in an open
    // concatenation that each case must complete. The end metre is not in it, so a case that
    // changes that field adds it itself. In SQL one NULL operand makes the whole concatenation
    // NULL, hence the coalesce to "-" around values that may be missing.
    const std::string start = "t.start_km || '|' || cast(t.start_m as integer) || '|' || t.end_km || '|' || ";
    // In the first case the added texts give "20|0|21|1524"; then field 4, counted from 0, becomes
    // 1520 and the row reads "20|0|21|1520". "Категория" changes field 2 instead, so its end
    // kilometre goes from 21 to 22. Fractions are multiplied by 10 and cast, so 12.5 is compared
    // as 125 whatever the database's number format. The bridge and tunnel cases also read a type
    // that is not among the added texts: 1 and 35 are expected to be filled in without being
    // entered.
    static const std::vector<PageCase> cases = {
        ObjectCase(L"Ширина колеи в прямых", "APR_NORMA_WIDTH", {L"20", L"0", L"21", L"0", L"1524"}, 4, L"1520",
                   start + "coalesce(cast(e.norma as integer), '-')", Enum("enu_norma_width", "enu_norma_width_id"),
                   {L"10|0|11|1520"}, L"20|0|21|1524", L"20|0|21|1520"),
        ObjectCase(L"Возвышение в прямых", "APR_NORMA_LEVEL", {L"20", L"0", L"21", L"0", L"правая"}, 4, L"левая",
                   start + "coalesce(e.side, '-')", Enum("enu_norma_level", "enu_norma_level_id"), {L"10|0|11|левая"},
                   L"20|0|21|правая", L"20|0|21|левая"),
        ObjectCase(L"Категория", "APR_WAYCAT", {L"20", L"0", L"21", L"0", L"2"}, 2, L"22",
                   start + "coalesce(e.name, '-')", Enum("enu_waycat", "enu_waycat_id"), {L"10|0|11|1"}, L"20|0|21|2",
                   L"20|0|22|2"),
        ObjectCase(L"Класс пути", "APR_WAYCLASS", {L"20", L"0", L"21", L"0", L"2 класс"}, 4, L"1 класс",
                   start + "coalesce(e.name, '-')", Enum("enu_wayclass", "enu_wayclass_id"), {L"10|0|11|1 класс"},
                   L"20|0|21|2 класс", L"20|0|21|1 класс"),
        ObjectCase(L"Опорные отметки профиля", "APR_PROFMARKS", {L"20", L"200", L"66"}, 2, L"77",
                   "t.km || '|' || cast(t.m as integer) || '|' || cast(t.profil as integer)", "", {L"10|100|55"},
                   L"20|200|66", L"20|200|77"),
        ObjectCase(L"Контрольные участки", "APR_CHECK_SECTIONS", {L"20", L"0", L"21", L"0", L"1530", L"2.5"}, 4,
                   L"1540",
                   start + "cast(t.avg_width as integer) || '|' || coalesce(cast(t.sko_width * 10 as integer), '-')",
                   "", {L"10|0|11|1520|-"}, L"20|0|21|1530|25", L"20|0|21|1540|25"),
        ObjectCase(L"Тип шпал", "APR_CROSSTIE", {L"20", L"0", L"21", L"0", L"Дерев."}, 4, L"ЖБ",
                   start + "coalesce(e.name, '-')", Enum("enu_crosstie_type", "enu_crosstie_type_id"), {L"10|0|11|ЖБ"},
                   L"20|0|21|Дерев.", L"20|0|21|ЖБ"),
        ObjectCase(L"Переезды", "APR_CROSSINGS", {L"20", L"0", L"20", L"20", L"Переезд 2", L"Объект", L"правая"}, 4,
                   L"Переезд 2а", start + "t.name || '|' || coalesce(e.stype, '-') || '|' || coalesce(s.name, '-')",
                   Enum("enu_point_object_type", "enu_point_object_type_id") +
                       " left join enu_side s on s.id=t.enu_side_id",
                   {L"10|0|10|Переезд 1|Переезд|ось пути"}, L"20|0|20|Переезд 2|Объект|правая",
                   L"20|0|20|Переезд 2а|Объект|правая"),
        ObjectCase(L"Тип рельсов", "APR_RAILS_SECTIONS", {L"20", L"0", L"21", L"0", L"Р50"}, 4, L"Р65",
                   start + "coalesce(e.type_of_rail, '-')", Enum("enu_rails_type", "enu_rails_type_id"),
                   {L"10|0|11|Р65"}, L"20|0|21|Р50", L"20|0|21|Р65"),
        ObjectCase(L"Тип скреплений", "APR_RAILS_BRACE", {L"20", L"0", L"21", L"0", L"ЖБР"}, 4, L"КБ",
                   start + "coalesce(e.type_of_brace, '-')", Enum("enu_brace_type", "enu_brace_type_id"),
                   {L"10|0|11|КБ"}, L"20|0|21|ЖБР", L"20|0|21|КБ"),
        // A rail added on the right rail's tab is a right rail.
        ObjectCase(L"Бесстыковые пути", L"Бесстыковые пути: Правая нить", "APR_LONG_RAILS",
                   {L"3", L"20", L"0", L"21", L"0"}, 0, L"4",
                   "t.num || '|' || t.start_km || '|' || coalesce(s.name, '-')",
                   "left join enu_side s on s.id=t.enu_side_id", {L"1|10|левая", L"2|12|правая"}, L"3|20|правая",
                   L"4|20|правая"),
        ObjectCase(L"Участки мостов", "BLD_BRIDGE_SECTION", {L"Мост 2", L"20", L"0", L"20", L"50", L"Объект"}, 0,
                   L"Мост 2а",
                   "t.name || '|' || t.start_km || '|' || coalesce(e.stype, '-') || '|' || "
                   "coalesce(t.enu_bridge_type_id, '-')",
                   Enum("enu_point_object_type", "enu_point_object_type_id"), {L"Мост 1|10|Объект|1"},
                   L"Мост 2|20|Объект|1", L"Мост 2а|20|Объект|1"),
        ObjectCase(L"Участки туннелей", "BLD_TUNNEL_SECTION", {L"20", L"0", L"20", L"50", L"Туннель 2"}, 4,
                   L"Туннель 2а", start + "t.name || '|' || coalesce(t.enu_point_object_type_id, '-')", "",
                   {L"10|0|10|Туннель 1|35"}, L"20|0|20|Туннель 2|35", L"20|0|20|Туннель 2а|35"),
        ObjectCase(L"Диаметр отверстий в рельсах", "APR_BOLTSLOT", {L"20", L"0", L"21", L"0", L"40"}, 4, L"36",
                   start + "coalesce(e.norma, '-')", Enum("enu_norma_diameter", "enu_norma_diameter_id"),
                   {L"10|0|11|36"}, L"20|0|21|40", L"20|0|21|36"),
        ObjectCase(L"Рихтовочная нить", "APR_STRAIGHT_SIDE", {L"20", L"0", L"21", L"0", L"правая"}, 4, L"левая",
                   start + "coalesce(e.name, '-')", Enum("enu_side", "enu_side_id"), {L"10|0|11|левая"},
                   L"20|0|21|правая", L"20|0|21|левая"),
        ObjectCase(L"Грузонапряженность", "APR_TRAFFIC", {L"20", L"0", L"21", L"0", L"12.5"}, 4, L"13",
                   start + "cast(t.traffic * 10 as integer)", "", {L"10|0|11|505"}, L"20|0|21|125", L"20|0|21|130"),
        ObjectCase(L"Уравнительные приборы", "APR_CHAM_JOINT", {L"20", L"0", L"20", L"30"}, 3, L"40",
                   start + "cast(t.end_m as integer)", "", {L"10|0|10|30"}, L"20|0|20|30", L"20|0|20|40"),
        ObjectCase(L"Изолирующие стыки", "APR_INSULATED_JOINT", {L"20", L"5", L"Изостык"}, 2, L"Объект",
                   "t.km || '|' || cast(t.m as integer) || '|' || coalesce(e.stype, '-')",
                   Enum("enu_point_object_type", "enu_point_object_type_id"), {L"10|5|Изостык"}, L"20|5|Изостык",
                   L"20|5|Объект"),
        // A tag added without its identifier is found by the NULL.
        ObjectCase(L"RFID метки", "APR_RFID", {L"20", L"5", L""}, 2, L"E2003",
                   "t.km || '|' || cast(t.m as integer) || '|' || coalesce(t.name, '-')", "", {L"10|5|E2001"},
                   L"20|5|-", L"20|5|E2003"),
        ObjectCase(L"Объекты на профиле", "APR_POINT_TO_OBJECT", {L"20", L"5", L"Знак", L"Объект"}, 2, L"Знак 2",
                   "t.km || '|' || cast(t.m as integer) || '|' || t.name || '|' || coalesce(e.stype, '-')",
                   Enum("enu_point_object_type", "enu_point_object_type_id"), {L"10|5|Столб|Км столб"},
                   L"20|5|Знак|Объект", L"20|5|Знак 2|Объект"),
        ObjectCase(L"Земляное полотно", "APR_DEFORM_SUBGRADE", {L"20", L"0", L"21", L"0", L"Осадка"}, 4, L"Осадка 2",
                   start + "t.comment", "", {L"10|0|11|Пучина"}, L"20|0|21|Осадка", L"20|0|21|Осадка 2"),
        ObjectCase(L"ГНСС", "APR_GNSS", {L"20", L"5", L"55.5", L"37.25", L"150.5"}, 4, L"151",
                   "t.km || '|' || cast(t.latitude * 10 as integer) || '|' || cast(t.altitude * 10 as integer)", "",
                   {L"10|565|1205"}, L"20|555|1505", L"20|555|1510"),
    };
    return cases;
}
} // namespace

// The names are ObjectPage0 to ObjectPage21, by position in the list, since the captions are
// Cyrillic and a googletest name takes ASCII letters and digits. A case inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(ObjectPages, PageTemplates, ::testing::ValuesIn(ObjectPageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info)
                         { return "ObjectPage" + std::to_string(info.index); });

class ObjectPagesTest : public TablePagesTest
{
protected:
    // Takes the name of a grid on the page, not the page's caption, so a test can bring a certain
    // tab to the front. It stops at the way: the choice of a period is left to the test.
    void Show(const std::wstring& grid)
    {
        ShowObjectPage(*pages, grid);
        // The direction comes before the way because the rows of the way grid depend on it; row 0
        // of the ways means nothing until a direction is chosen.
        Choose(Grid(L"Направления"), 0);
        Choose(Grid(L"Главные пути"), 0);
    }
};

// Each period shows its own objects, an object without an enumeration value among them; a period being added
// leaves its page nothing to show or change.
TEST_F(ObjectPagesTest, AChosenPeriodRestrictsItsPageToItsObjects)
{
    Show(ObjectsOf(L"Категория"));
    VDBGrid* periods = Grid(L"Категория");
    VDBGrid* objects = Grid(ObjectsOf(L"Категория"));
    // Both periods must be listed, as the rows below are chosen by position: 0 is the one from
    // 2020, 1 the one from 2010.
    ASSERT_EQ(periods->GetNumberRows(), 2);
    Choose(periods, 0);
    EXPECT_EQ(Column(*objects, 0), std::vector<std::wstring>{L"10"});
    EXPECT_EQ(Column(*objects, 4), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(objects->GetColLabelValue(4), L"Категория");
    EXPECT_GE(objects->GetColSize(4), 130);
    Choose(periods, 1);
    EXPECT_EQ(Column(*objects, 0), std::vector<std::wstring>{L"30"});
    // The object is listed with an empty category. A page query that dropped rows without a
    // matching category would already fail the check of column 0.
    EXPECT_EQ(Column(*objects, 4), std::vector<std::wstring>{L""});

    // The mode has to be set before the row is chosen, since it is the choice that restricts or
    // empties the details. Row 0 showed an object above, so an empty grid now comes from the mode
    // and not from a period without objects. Going back to browsing chooses no row, so the details
    // must stay empty.
    periods->SetEditMode(VGridEditMode::Adding);
    Choose(periods, 0);
    periods->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(objects->GetNumberRows(), 0);
    // With no period given, a new object would have nothing to belong to, so the command to add
    // one has to be off too.
    EXPECT_FALSE(objects->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD));
}

// The period of "Бесстыковые пути" fills the grids of both rails, each with the rails of its side.
TEST_F(ObjectPagesTest, APeriodOfLongRailsFillsTheGridOfEachRail)
{
    VDBGrid* left = Grid(L"Бесстыковые пути: Левая нить");
    VDBGrid* right = Grid(L"Бесстыковые пути: Правая нить");
    // A grid's window name is also the name it is looked up by, so it can be passed on as it is.
    Show(left->GetName().ToStdWstring());
    Choose(Grid(L"Бесстыковые пути"), 0);
    EXPECT_EQ(Column(*left, 0), std::vector<std::wstring>{L"1"});
    // The period is not chosen again: showing the tab alone must bring the right rail's rows for
    // the period already chosen.
    ShowObjectPage(*pages, right->GetName().ToStdWstring());
    EXPECT_EQ(Column(*right, 0), std::vector<std::wstring>{L"2"});
    // The older period has no rails: the shown grid follows at once, the other one when its tab is chosen.
    Choose(Grid(L"Бесстыковые пути"), 1);
    // The right rail's tab is in front here, so its grid has to be empty without any further step.
    EXPECT_EQ(right->GetNumberRows(), 0);
    ShowObjectPage(*pages, left->GetName().ToStdWstring());
    EXPECT_EQ(left->GetNumberRows(), 0);
}

// Two objects of one period with one start are two rows: each is changed and deleted alone.
TEST_F(ObjectPagesTest, ObjectsWithOneStartAreChangedAndDeletedApart)
{
    // Starts at 10 km 0 m like the fixture's object but ends at 12 instead of 11, with another
    // brace type. It is inserted before the page is shown and the period chosen, so the grid reads
    // both rows on its first filling.
    database->ExecuteImmediate(*transaction, ("insert into APR_RAILS_BRACE (APR_RAILS_BRACE_PERIOD_ID, start_km, "
                                              "start_m, end_km, end_m, enu_brace_type_id) values (" +
                                              ObjectPeriod("APR_RAILS_BRACE") + ", 10, 0, 12, 0, 902)")
                                                 .c_str());
    VDBGrid* objects = Grid(ObjectsOf(L"Тип скреплений"));
    Show(ObjectsOf(L"Тип скреплений"));
    Choose(Grid(L"Тип скреплений"), 0);
    // Reads the table itself, not the grid, within the chosen period. The order by id puts the
    // fixture's row first and the inserted one second, so the expected lists do not depend on how
    // the grid sorts equal starts.
    const std::string held = "select t.end_km || '|' || e.type_of_brace from APR_RAILS_BRACE t inner join "
                             "enu_brace_type e on e.id=t.enu_brace_type_id where t.APR_RAILS_BRACE_PERIOD_ID=" +
                             ObjectPeriod("APR_RAILS_BRACE") + " order by t.id";
    ASSERT_EQ(Held(held), (std::vector<std::wstring>{L"11|КБ", L"12|ЖБР"}));
    // Finds a row by its end kilometre, the one place field that differs between the two. The
    // column is read anew on each call, so it also works after an edit. If no row has that end,
    // the result is the number of rows, one past the last.
    const auto rowEnding = [objects](const std::wstring& end)
    {
        const std::vector<std::wstring> ends = Column(*objects, 2);
        return static_cast<int>(std::find(ends.begin(), ends.end(), end) - ends.begin());
    };

    Choose(objects, rowEnding(L"12"));
    ChangeRow(objects, 4, L"КБ");
    EXPECT_EQ(Held(held), (std::vector<std::wstring>{L"11|КБ", L"12|КБ"}));
    // The end kilometre shows that the write stays on one row: an update keyed by the start would
    // turn both ends into 14. The row is not chosen again, so it must still be the current one
    // after the first change.
    ChangeRow(objects, 2, L"14");
    EXPECT_EQ(Held(held), (std::vector<std::wstring>{L"11|КБ", L"14|КБ"}));

    PressKey(objects, WXK_ESCAPE);
    // The row is looked up by its new end; 12 no longer exists in the grid.
    Choose(objects, rowEnding(L"14"));
    // The recorder must be in place before the key is pressed, as it answers the question that the
    // deletion asks. It holds a single reply, Yes.
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES)}));
    PressKey(objects, WXK_DELETE);
    // The fixture's row remains, so the delete too went by the row itself and not by the start it
    // shared.
    EXPECT_EQ(Held(held), std::vector<std::wstring>{L"11|КБ"});
}
