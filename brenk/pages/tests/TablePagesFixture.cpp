#include "brenk/pages/tests/TablePagesFixture.h"

#include "brenk/pages/tests/WayObjectPages.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/dbgrid/VDBGridEditRow.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include <locale>

namespace
{
void CreateStructure()
{
    static const bool created = []
    {
        const std::string road10 = "(select id from adm_road where code='10')";
        const std::string nod1 = "(select id from adm_nod where code='Н1' and adm_road_id=" + road10 + ")";
        const std::string distance = "(select id from adm_distantion where code='ПЧ-1')";
        VSuiteDatabase::Instance().Run(
            {"insert into enu_dist_name (id, name, s_name) values (901, 'Линейная', 'ЛН')",
             "insert into adm_road (code, name) values ('10', 'Северная')",
             "insert into adm_road (code, name) values ('20', 'Южная')",
             "insert into adm_nod (adm_road_id, code, name) values (" + road10 + ", 'Н1', 'НОД-1')",
             "insert into adm_nod (adm_road_id, code, name) values (" + road10 + ", 'Н2', 'НОД-2')",
             "insert into adm_nod (adm_road_id, code, name) values ((select id from adm_road where code='20'), 'Н1', "
             "'НОД юг')",
             "insert into adm_distantion (adm_road_id, adm_nod_id, code, name, enu_dist_name_id) values (" + road10 +
                 ", " + nod1 + ", 'ПЧ-1', 'Дистанция 1', 901)",
             "insert into adm_pchu (adm_distantion_id, code, fio) values (" + distance + ", 'У1', 'Иванов')",
             "insert into adm_pd (adm_pchu_id, code, fio) values ((select id from adm_pchu where code='У1'), 'П1', "
             "'Петров')",
             "insert into adm_pdb (adm_pd_id, code, fio) values ((select id from adm_pd where code='П1'), 'Б1', "
             "'Сидоров')",
             "insert into adm_station (adm_road_id, adm_nod_id, code, name, enu_station_type_id) values (" + road10 +
                 ", " + nod1 + ", '1001', 'Альфа', 1)",
             "insert into adm_station (adm_road_id, code, name) values (" + road10 + ", '1002', 'Бета')",
             "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Москва - Тверь', 0)",
             "insert into adm_direction (code, name) values ('200', 'Без типа')",
             "insert into adm_way (adm_direction_id, code) values ((select id from adm_direction where code='100'), "
             "'1')",
             "insert into adm_way (adm_direction_id, code) values ((select id from adm_direction where code='100'), "
             "'2')",
             "insert into adm_way (adm_direction_id, code) values ((select id from adm_direction where code='200'), "
             "'1')"});
        return true;
    }();
    (void)created;
}

// Types the text into a field of the row editor through its cell editor, as the user does.
void Type(VDBGridEditRow* editor, int field, const std::wstring& text)
{
    wxGrid* fields = editor->GetFields();
    fields->SetGridCursor(field, 0);
    fields->EnableCellEditControl();
    wxGridCellEditor* cellEditor = fields->GetCellEditor(field, 0);
    if (auto* control = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl()))
        control->ChangeValue(text);
    else if (auto* choices = dynamic_cast<wxComboBox*>(cellEditor->GetControl()))
        EXPECT_TRUE(choices->SetStringSelection(text)) << text;
    cellEditor->DecRef();
    fields->DisableCellEditControl();
}

void Edit(VDBGrid* grid, int key, const std::function<void(VDBGridEditRow*)>& actions)
{
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [actions](wxDialog* shown)
        {
            auto* editor = dynamic_cast<VDBGridEditRow*>(shown);
            ASSERT_NE(editor, nullptr);
            actions(editor);
            Click(editor, wxID_OK);
        })}));
    PressKey(grid, key);
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
}
} // namespace

std::vector<std::wstring> ReadRows(VIBDatabase& database, VIBTransaction& transaction, const std::string& query)
{
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, query.c_str(), rows);
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(rows.GetField(row, 0).GetText(std::locale::classic()));
    return texts;
}

std::vector<std::wstring> Column(const VDBGrid& grid, int column)
{
    std::vector<std::wstring> cells;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        cells.push_back(grid.GetCellValue(row, column).ToStdWstring());
    return cells;
}

void Choose(VDBGrid* grid, int row)
{
    ASSERT_LT(row, grid->GetNumberRows()) << grid->GetName();
    if (grid->GetGridCursorRow() != row)
    {
        grid->SetGridCursor(row, 0);
        return;
    }
    wxGridEvent selected(grid->GetId(), wxEVT_GRID_SELECT_CELL, grid, row, 0);
    grid->GetEventHandler()->ProcessEvent(selected);
}

void PressKey(wxWindow* window, int key, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void AddRow(VDBGrid* grid, const std::vector<std::wstring>& texts)
{
    Edit(grid, WXK_INSERT,
         [&texts](VDBGridEditRow* editor)
         {
             // A field left empty is not touched (a field with choices would take its first one).
             for (std::size_t field = 0; field < texts.size(); ++field)
                 if (!texts[field].empty())
                     Type(editor, static_cast<int>(field), texts[field]);
         });
}

void ChangeRow(VDBGrid* grid, int field, const std::wstring& text)
{
    Edit(grid, WXK_F2, [&](VDBGridEditRow* editor) { Type(editor, field, text); });
}

bool DeleteRow(VDBGrid* grid, const std::wstring& first)
{
    const std::vector<std::wstring> cells = Column(*grid, 0);
    const auto found = std::find(cells.begin(), cells.end(), first);
    if (found == cells.end())
        return false;
    Choose(grid, static_cast<int>(found - cells.begin()));
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES)}));
    PressKey(grid, WXK_DELETE);
    return dialogs.GetDialogs().size() == 1;
}

void TablePagesTest::SetUp()
{
    EnsureWxStarted();
    CreateStructure();
    CreateWayObjects();
    database = VSuiteDatabase::Instance().Connect();
    frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД", wxDefaultPosition, wxSize(1200, 900));
    manager = std::make_unique<wxAuiManager>(frame);
    pages = std::make_unique<VTablePages>(frame, *manager, database, transaction);
    pages->DockPanes(new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE));
    frame->Show();
    pages->SetViewMode(0);
    PumpEvents();
}

void TablePagesTest::TearDown()
{
    pages.reset();
    manager->UnInit();
    manager.reset();
    frame->Destroy();
    PumpEvents();
    if (transaction->handle != 0)
        database->Rollback(*transaction);
}
