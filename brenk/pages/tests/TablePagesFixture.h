#pragma once

// The table pages in a frame of their own on the suite's database with a small administrative structure: two roads
// (codes 10 and 20), their NODs, a distance with its ПЧУ, ПД and ПДБ, two stations (one without a type and a NOD),
// two directions (100, and 200 without a type) and their main ways (100/1, 100/2, 200/1), the enumeration rows of
// every family of pages, and the rows of each family: the speeds, repairs and curves of way 100/1
// (WayObjectPages.h), the objects of way 100/1 (ObjectPagesData.h), the sections and switches of way 200/1
// (SectionPagesData.h) and the periods of the period pages and the station ways (PeriodPagesData.h). Each test works
// in the pages' shared transaction, which is rolled back after it; grids are driven through their keys and row
// editor as the user drives them, and the period grids get their rows from the main way chosen, as in the program.

#include "brenk/pages/VTablePages.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

// The structure and rows above, created once in the suite's database (committed).
void CreateTablePagesStructure();

// One text per row of the query's first column, run in the transaction.
std::vector<std::wstring> ReadRows(VIBDatabase& database, VIBTransaction& transaction, const std::string& query);

// The grid's cells of a column, top down.
std::vector<std::wstring> Column(const VDBGrid& grid, int column);

// The row chosen as a click on it chooses it: the grid's cursor moves there and its selection goes to the window.
void Choose(VDBGrid* grid, int row);
void PressKey(wxWindow* window, int key, int modifiers = wxMOD_NONE);

// Shows the object page of the grid (named as VTablePages names it) and the tab of the page's own notebook that holds
// it.
void ShowObjectPage(VTablePages& pages, const std::wstring& grid);
// Chooses the main way of the code in the direction of the code, as the user does.
void ChooseMainWay(VTablePages& pages, const std::wstring& direction, const std::wstring& way);

// Ins in the grid with the texts typed into the editor's fields in turn; "Закрыть" then writes the row.
void AddRow(VDBGrid* grid, const std::vector<std::wstring>& texts);
// Ins in the grid with the texts typed in turn and "Закрыть", as AddRow does, for a row that the grid refuses: the
// messages of the boxes shown meanwhile; the row editor, left open, is then closed as the user closes it.
std::vector<std::wstring> AddRefusedRow(VDBGrid* grid, const std::vector<std::wstring>& texts);
// The same for the key (Ins, F2) that opens the row editor.
std::vector<std::wstring> RefusedEdit(VDBGrid* grid, int key, const std::vector<std::wstring>& texts);
// Del on the row, answered Yes, for a row that the grid refuses to delete: the messages of the boxes shown after the
// question.
std::vector<std::wstring> RefusedDelete(VDBGrid* grid, int row);
// F2 on the current row with the text typed into one field.
void ChangeRow(VDBGrid* grid, int field, const std::wstring& text);
// Del on the row whose first cell is the text, answered Yes; false when no row shows it.
bool DeleteRow(VDBGrid* grid, const std::wstring& first);

class TablePagesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    VDBGrid* Grid(const std::wstring& name) const { return pages->Grid(name); }
    std::vector<std::wstring> Held(const std::string& query) { return ReadRows(*database, *transaction, query); }

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
    std::unique_ptr<wxAuiManager> manager;
    std::unique_ptr<VTablePages> pages;
};
