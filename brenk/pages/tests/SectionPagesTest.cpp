// The section, switch and kilometre pages in their window: the period chosen in a page's period grid restricts its
// detail grid, and switches and diamond crossings, one table, each stay on their own page.

#include "brenk/pages/tests/SectionPagesData.h"
#include "brenk/pages/tests/TablePagesFixture.h"

#include "baselib/strlib/Strings.h"

#include <wx/aui/auibook.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The first three cells of every row, joined by "|".
std::vector<std::wstring> Rows(const VDBGrid& grid)
{
    std::vector<std::wstring> rows;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        rows.push_back(grid.GetCellValue(row, 0).ToStdWstring() + L"|" + grid.GetCellValue(row, 1).ToStdWstring() +
                       L"|" + grid.GetCellValue(row, 2).ToStdWstring());
    return rows;
}

int RowOf(const VDBGrid& grid, const std::wstring& first)
{
    const std::vector<std::wstring> cells = Column(grid, 0);
    return static_cast<int>(std::find(cells.begin(), cells.end(), first) - cells.begin());
}

// Shows the page and chooses the way of the section pages' rows: its period grid lists the way's periods.
void ShowSectionPage(VTablePages& pages, const std::wstring& caption)
{
    ShowObjectPage(pages, caption);
    ChooseMainWay(pages, L"200", L"1");
}

void SelectPage(VTablePages& pages, const std::wstring& caption)
{
    wxAuiNotebook* notebook = pages.ObjectNotebook();
    notebook->SetSelection(static_cast<std::size_t>(notebook->GetPageIndex(pages.ObjectPageWindow(caption))));
}
} // namespace

TEST_F(TablePagesTest, AChosenPeriodRestrictsTheDetailGridToItsRows)
{
    // The way's first period as the imports write it, and a period without a start date.
    const std::string first = SectionPeriod("tpl_dist_section_period", "1970-01-01");
    const std::string way = "(select adm_way_id from tpl_dist_section_period where id=" +
                            SectionPeriod("tpl_dist_section_period", "2010-03-01") + ")";
    database->ExecuteImmediate(*transaction, ("insert into tpl_dist_section_period (adm_way_id, start_date, end_date) "
                                              "values (" +
                                              way + ", '1970-01-01', '2010-03-01')")
                                                 .c_str());
    database->ExecuteImmediate(
        *transaction,
        ("insert into tpl_dist_section_period (adm_way_id, start_date) values (" + way + ", null)").c_str());
    database->ExecuteImmediate(*transaction, ("insert into tpl_dist_section (tpl_dist_section_period_id, start_km, "
                                              "start_m, end_km, end_m) values (" +
                                              first + ", 1, 0, 2, 0)")
                                                 .c_str());
    ShowSectionPage(*pages, L"Участки дистанций");
    VDBGrid* periods = Grid(L"Участки дистанций");
    VDBGrid* sections = Grid(L"Участки дистанций: объекты");
    ASSERT_EQ(periods->GetNumberRows(), 4);

    struct Case
    {
        int period;
        std::vector<std::wstring> rows;
    };
    // Newest first; each period is its own, the one without a start date too.
    const std::vector<Case> cases = {{0, {L"10 - Северная|ПЧ-1 - Дистанция 1|100"}},
                                     {1, {L"10 - Северная|ПЧ-1 - Дистанция 1|200"}},
                                     {RowOf(*periods, L"1970-01-01"), {L"||1"}},
                                     {RowOf(*periods, L""), {}}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(testing::Message() << "period row " << each.period);
        // The grid would show a refused select in a box.
        VModalDialogRecorder errors(wxID_OK);
        Choose(periods, each.period);
        EXPECT_EQ(Rows(*sections), each.rows);
        EXPECT_TRUE(errors.GetDialogs().empty());
    }

    Choose(periods, 0);
    const std::vector<std::wstring> labels = {L"Дорога",     L"Дистанция",  L"Начало (км)",
                                              L"Начало (м)", L"Конец (км)", L"Конец (м)"};
    for (std::size_t column = 0; column < labels.size(); ++column)
        EXPECT_EQ(sections->GetColLabelValue(static_cast<int>(column)).ToStdWstring(), labels[column]);
    EXPECT_FALSE(sections->IsColShown(6));
    EXPECT_GE(sections->GetColSize(1), 180);
    EXPECT_EQ(sections->GetColumnChoices().size(), 2u);

    // A period row being added passes nothing down: the detail grid is emptied and offers no command.
    periods->SetEditMode(VGridEditMode::Adding);
    Choose(periods, 0);
    periods->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(sections->GetNumberRows(), 0);
    EXPECT_FALSE(sections->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD));
}

// A switch of 2020 and a crossing of 2010 stand at 5 km 100 m (one period holds one row of a place); each page lists
// and deletes only its own kind, in the chosen period.
TEST_F(TablePagesTest, SwitchesAndCrossingsAtOnePlaceAreRowsOfTheirOwnPages)
{
    ShowObjectPage(*pages, L"Стрелки");
    ShowSectionPage(*pages, L"Глухие пересечения");
    struct Case
    {
        std::wstring page;
        int period;
        std::vector<std::wstring> rows;
    };
    const std::vector<Case> cases = {
        {L"Стрелки", 0, {L"5|100|1/9", L"5|300|1/13", L"5|500|"}},
        {L"Глухие пересечения", 0, {L"5|200|1/11"}},
        {L"Стрелки", 1, {}},
        {L"Глухие пересечения", 1, {L"5|100|1/11"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(testing::Message() << WStringToString(each.page) << ", period row " << each.period);
        SelectPage(*pages, each.page);
        Choose(Grid(each.page), each.period);
        EXPECT_EQ(Rows(*Grid(each.page + L": объекты")), each.rows);
    }

    const std::string place = "select coalesce('' || s.enu_cross_mark_id, '-') from tpl_switch s where s.km=5 and "
                              "s.m=100 and s.tpl_switch_period_id in (" +
                              SectionPeriod("tpl_switch_period", "2010-03-01") + ", " +
                              SectionPeriod("tpl_switch_period", "2020-06-01") + ") order by s.id";
    SelectPage(*pages, L"Стрелки");
    Choose(Grid(L"Стрелки"), 0);
    ASSERT_TRUE(DeleteRow(Grid(L"Стрелки: объекты"), L"5"));
    EXPECT_EQ(Held(place), std::vector<std::wstring>{L"11"});
    EXPECT_EQ(Rows(*Grid(L"Стрелки: объекты")), (std::vector<std::wstring>{L"5|300|1/13", L"5|500|"}));

    SelectPage(*pages, L"Глухие пересечения");
    Choose(Grid(L"Глухие пересечения"), 1);
    ASSERT_TRUE(DeleteRow(Grid(L"Глухие пересечения: объекты"), L"5"));
    EXPECT_EQ(Held(place), std::vector<std::wstring>{});
    Choose(Grid(L"Глухие пересечения"), 0);
    EXPECT_EQ(Rows(*Grid(L"Глухие пересечения: объекты")), std::vector<std::wstring>{L"5|200|1/11"});
}
