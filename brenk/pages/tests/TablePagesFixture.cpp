/*
 * Prepares the database and a live window for the page tests, and supplies the helpers that work
 * the window as a user would. The structure is created once per process, while the window is made
 * in SetUp and taken down in TearDown, which also rolls back the test's transaction. The editing
 * helpers share one pattern: they queue the answers to the coming modal dialogs, send a key to the
 * grid, then judge the result by the dialogs recorded. The queue has to be ready before the key,
 * because a modal dialog holds up the key's handler until it is closed.
 */
#include "brenk/pages/tests/TablePagesFixture.h"

#include "brenk/pages/tests/ObjectPagesData.h"
#include "brenk/pages/tests/PeriodPagesData.h"
#include "brenk/pages/tests/SectionPagesData.h"
#include "brenk/pages/tests/WayObjectPages.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/dbgrid/VDBGridEditRow.h"

#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include <locale>

namespace
{
// Types the text into a field of the row editor through its cell editor, as the user does.
void Type(VDBGridEditRow* editor, int field, const std::wstring& text)
{
    wxGrid* fields = editor->GetFields();
    // The fields are the rows of a grid and their values stand in column 0. The cursor has to move
    // first, because the edit control opens on the cursor's cell.
    fields->SetGridCursor(field, 0);
    fields->EnableCellEditControl();
    wxGridCellEditor* cellEditor = fields->GetCellEditor(field, 0);
    // ChangeValue sets the text without sending a text event. A control that is neither a text
    // control nor a combo box is left as it is.
    if (auto* control = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl()))
        control->ChangeValue(text);
    else if (auto* choices = dynamic_cast<wxComboBox*>(cellEditor->GetControl()))
    {
        // The selection fails when the text is not among the choices. The test is then marked as
        // failed, but the typing goes on.
        EXPECT_TRUE(choices->SetStringSelection(text)) << text;
    }
    // GetCellEditor hands out a counted reference, which is given back here.
    cellEditor->DecRef();
    // Closing the edit control writes its value into the cell. Until then the text exists only in
    // the control.
    fields->DisableCellEditControl();
}

// The row editor opened by the key, filled by the actions and closed with "Закрыть". An editor that stays open (the
// database refused the row, or another dialog came first) is closed, and the test fails instead of waiting for a
// user; the texts of the dialogs shown tell why.
void Edit(VDBGrid* grid, int key, const std::function<void(VDBGridEditRow*)>& actions)
{
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [actions](wxDialog* shown)
        {
            // The cast gives null when another dialog came up in place of the row editor. The
            // actions are then skipped and that dialog is only closed.
            auto* editor = dynamic_cast<VDBGridEditRow*>(shown);
            if (editor != nullptr)
            {
                actions(editor);
                Click(editor, wxID_OK);
            }
            // A dialog still modal at this point was not closed by the click. Ending it lets
            // PressKey return, so that the check at the end can run.
            if (shown->IsModal())
            {
                ADD_FAILURE() << "the row editor stayed open";
                shown->EndModal(wxID_CANCEL);
            }
        })}));
    PressKey(grid, key);
    std::string shown;
    for (const VShownDialog& dialog : dialogs.GetDialogs())
        shown += " [" + WStringToString(dialog.title.ToStdWstring()) + ": " +
                 WStringToString(dialog.message.ToStdWstring()) + "]";
    // Exactly one dialog, the editor, is expected. None means that the key opened nothing, and two
    // mean that a further box appeared, such as a refusal. The assertion leaves only this
    // function, so the calling test continues.
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u) << shown;
}
} // namespace

void CreateTablePagesStructure()
{
    // The initialiser of a static local runs on the first call only, so later tests reuse the rows
    // instead of inserting them twice.
    static const bool created = []
    {
        const std::string road10 = "(select id from adm_road where code='10')";
        // The code is used under both roads, so the road has to be part of the condition. Without
        // it the subselect would match two rows.
        const std::string nod1 = "(select id from adm_nod where code='Н1' and adm_road_id=" + road10 + ")";
        const std::string distance = "(select id from adm_distantion where code='ПЧ-1')";
        // Parents stand before their children, because each child looks up its parent's id by
        // code: road, NOD, distance, ПЧУ, ПД, ПДБ, and direction before way. Way '1' exists under
        // directions 100 and 200, so a way is identified only together with its direction. Station
        // 1002 has no NOD and direction 200 no type, which gives the pages rows with empty
        // references.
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
        // The enumeration rows of every family of pages, each text once in its table (the pages find a row by its
        // text): those of a new database give way to them.
        for (const char* table :
             {"enu_tempspeed_reason", "enu_grade", "enu_norma_level", "enu_waycat", "enu_wayclass", "enu_rails_type",
              "enu_brace_type", "enu_manage_uklon", "enu_lineclass", "enu_special_lines", "enu_park_type",
              "enu_way_type", "enu_object_type", "enu_cross_mark", "enu_switch_dir"})
            VSuiteDatabase::Instance().Run({std::string("delete from ") + table});
        // This table is cleared only in part: the numbers 9 to 14, both ends included, go and its
        // other rows stay.
        VSuiteDatabase::Instance().Run({"delete from enu_point_object_type where number between 9 and 14"});
        // The ids are fixed so that other data can name them as plain numbers, as
        // CreateSectionData does with the cross marks. The deletes have to come first, since small
        // ids such as 1, 9 or 11 could already be taken.
        VSuiteDatabase::Instance().Run(
            {"insert into enu_tempspeed_reason (id, name) values (931, 'Ремонт пути')",
             "insert into enu_tempspeed_reason (id, name) values (932, 'Дефект рельса')",
             "insert into enu_grade (id, name, cmark) values (931, 'Отлично', 'отл')",
             "insert into enu_grade (id, name, cmark) values (932, 'Хорошо', 'хор')",
             "insert into enu_norma_level (id, name, side) values (901, 'Левая нить', 'левая')",
             "insert into enu_norma_level (id, name, side) values (902, 'Правая нить', 'правая')",
             "insert into enu_waycat (id, name) values (901, '1')",
             "insert into enu_waycat (id, name) values (902, '2')",
             "insert into enu_waycat (id, name, s_name) values (903, 'Категория 1', 'К1')",
             "insert into enu_wayclass (id, name) values (901, '1 класс')",
             "insert into enu_wayclass (id, name) values (902, '2 класс')",
             "insert into enu_rails_type (id, type_of_rail) values (901, 'Р65')",
             "insert into enu_rails_type (id, type_of_rail) values (902, 'Р50')",
             "insert into enu_brace_type (id, type_of_brace) values (901, 'КБ')",
             "insert into enu_brace_type (id, type_of_brace) values (902, 'ЖБР')",
             "insert into enu_manage_uklon (id, name, s_name, uklon) values (901, 'Руководящий', 'Р', 8)",
             "insert into enu_manage_uklon (id, name, s_name, uklon) values (902, 'Без уклона', 'Б', 0)",
             "insert into enu_lineclass (id, name, s_name) values (901, 'Класс 1', '1')",
             "insert into enu_special_lines (id, name, s_name) values (901, 'Пассажирская', 'П')",
             "insert into enu_park_type (id, name, s_name, ptype) values (901, 'Сортировочный', 'С', 'Сортировочный')",
             "insert into enu_park_type (id, name, s_name, ptype) values (902, 'Приемный', 'П', 'Приемный')",
             "insert into enu_way_type (id, name, s_name, wtype) values (901, 'Главный', 'Г', 'Главный')",
             "insert into enu_object_type (id, name, s_name, stype, code) values (901, 'Стрелка', 'С', 'Стрелка', "
             "'pg901')",
             "insert into enu_object_type (id, name, s_name, stype, code) values (902, 'Светофор', 'Св', 'Светофор', "
             "'pg902')",
             // The marks 10 to 12 are the diamond crossings'.
             "insert into enu_cross_mark (id, name, mark) values (9, 'Марка 1/9', '1/9')",
             "insert into enu_cross_mark (id, name, mark) values (11, 'Глухое пересечение 1/11', '1/11')",
             "insert into enu_cross_mark (id, name, mark) values (13, 'Марка 1/13', '1/13')",
             "insert into enu_switch_dir (id, name, s_name) values (1, 'пошерстная', 'Ш')",
             "insert into enu_switch_dir (id, name, s_name) values (-1, 'противошерстная', 'ПШ')",
             "insert into enu_switch_dir (id, name, s_name) values (0, 'нет', '-')",
             "insert into enu_point_object_type (id, name, stype, number) values (9001, 'Станция', 'Станция', 1)",
             "insert into enu_point_object_type (id, name, stype, number) values (9009, 'Стрелка', 'Стрелка', 9)",
             "insert into enu_point_object_type (id, name, stype, number) values (9011, 'Глухое пересечение', "
             "'Пересечение', 11)"});
        // Each family on its own rows: no row of one is a row of another's master or breaks another's unique keys.
        CreateWayObjects();
        CreateObjectPagesData();
        // Needs the way, the units and the enumeration rows inserted above, so it cannot move
        // ahead of them.
        CreateSectionData();
        CreatePeriodPagesData();
        return true;
    }();
    (void)created;
}

std::vector<std::wstring> ReadRows(VIBDatabase& database, VIBTransaction& transaction, const std::string& query)
{
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, query.c_str(), rows);
    std::vector<std::wstring> texts;
    // Only the first column is read, so a query that needs several values has to join them into
    // one. The classic locale keeps the number format independent of the machine's settings.
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(rows.GetField(row, 0).GetText(std::locale::classic()));
    return texts;
}

std::vector<std::wstring> Column(const VDBGrid& grid, int column)
{
    // The index of a text in the result is its row number in the grid, which DeleteRow and
    // ChooseMainWay rely on when they pass a found position to Choose.
    std::vector<std::wstring> cells;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        cells.push_back(grid.GetCellValue(row, column).ToStdWstring());
    return cells;
}

void Choose(VDBGrid* grid, int row)
{
    // A search that found nothing may hand in the number of rows as its result. The check stops
    // that value before it reaches the grid.
    ASSERT_LT(row, grid->GetNumberRows()) << grid->GetName();
    if (grid->GetGridCursorRow() != row)
    {
        grid->SetGridCursor(row, 0);
        return;
    }
    // With the cursor already on the row there is no move to make, so the select event is sent by
    // hand. A test can thus choose row 0 again after changing the grid's edit mode and still have
    // the handlers run.
    wxGridEvent selected(grid->GetId(), wxEVT_GRID_SELECT_CELL, grid, row, 0);
    grid->GetEventHandler()->ProcessEvent(selected);
}

void PressKey(wxWindow* window, int key, int modifiers)
{
    // The event goes straight to the window's handler, not through the system's queue, so its
    // effects, modal dialogs included, are over when this function returns. Of the modifiers only
    // Control and Alt are passed on.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void AddRow(VDBGrid* grid, const std::vector<std::wstring>& texts)
{
    // A text's position is its field number: {"5", "", "1"} fills fields 0 and 2. A list shorter
    // than the editor leaves the remaining fields alone.
    Edit(grid, WXK_INSERT,
         [&texts](VDBGridEditRow* editor)
         {
             // A field left empty is not touched (a field with choices would take its first one).
             for (std::size_t field = 0; field < texts.size(); ++field)
                 if (!texts[field].empty())
                     Type(editor, static_cast<int>(field), texts[field]);
         });
}

std::vector<std::wstring> AddRefusedRow(VDBGrid* grid, const std::vector<std::wstring>& texts)
{
    return RefusedEdit(grid, WXK_INSERT, texts);
}

std::vector<std::wstring> RefusedEdit(VDBGrid* grid, int key, const std::vector<std::wstring>& texts)
{
    // Two answers are queued: the first fills the row editor and clicks its button, the second
    // confirms the box that reports the refusal.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                   [&texts](wxDialog* shown)
                                                   {
                                                       if (auto* editor = dynamic_cast<VDBGridEditRow*>(shown))
                                                       {
                                                           for (std::size_t field = 0; field < texts.size(); ++field)
                                                               if (!texts[field].empty())
                                                                   Type(editor, static_cast<int>(field), texts[field]);
                                                           Click(editor, wxID_OK);
                                                       }
                                                       // Here an editor that stays open is the expected
                                                       // outcome of a refusal, so it is cancelled without
                                                       // failing the test, unlike in Edit.
                                                       if (shown->IsModal())
                                                           shown->EndModal(wxID_CANCEL);
                                                   }),
                                               Reply(wxID_OK)}));
    PressKey(grid, key);
    std::vector<std::wstring> boxes;
    // Dialogs without a message are left out, so the result holds the texts of the boxes. An empty
    // result means that no box with a text was shown.
    for (const VShownDialog& dialog : dialogs.GetDialogs())
        if (!dialog.message.empty())
            boxes.push_back(dialog.message.ToStdWstring());
    return boxes;
}

std::vector<std::wstring> RefusedDelete(VDBGrid* grid, int row)
{
    // The key carries no row number, so the cursor is put on the row first.
    Choose(grid, row);
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), Reply(wxID_OK)}));
    PressKey(grid, WXK_DELETE);
    std::vector<std::wstring> boxes;
    // The first box is the question.
    for (std::size_t n = 1; n < dialogs.GetDialogs().size(); ++n)
        boxes.push_back(dialogs.GetDialogs()[n].message.ToStdWstring());
    // A question followed by one refusal gives one text. The result is empty when only the
    // question came, and also when no dialog came at all.
    return boxes;
}

void ChangeRow(VDBGrid* grid, int field, const std::wstring& text)
{
    // Works on the grid's current row, so the caller chooses the row beforehand. Only the one
    // field is typed into.
    Edit(grid, WXK_F2, [&](VDBGridEditRow* editor) { Type(editor, field, text); });
}

bool DeleteRow(VDBGrid* grid, const std::wstring& first)
{
    // Only the first column is compared, and the first match wins. With the rows 5|100, 5|300 and
    // 5|500, the text "5" deletes the one at 100 m.
    const std::vector<std::wstring> cells = Column(*grid, 0);
    const auto found = std::find(cells.begin(), cells.end(), first);
    if (found == cells.end())
        return false;
    Choose(grid, static_cast<int>(found - cells.begin()));
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES)}));
    PressKey(grid, WXK_DELETE);
    // One dialog is the question alone. A second one would be an objection and none means that
    // nothing was asked, so both give false. The row's absence is not checked here, which is left
    // to the test.
    return dialogs.GetDialogs().size() == 1;
}

void ShowObjectPage(VTablePages& pages, const std::wstring& grid)
{
    // "Стрелки: объекты" becomes "Стрелки". Without ": " the search gives npos and the whole name
    // is kept, so a page's main grid can be named directly.
    const std::wstring caption = grid.substr(0, grid.find(L": "));
    // The call toggles, so on a page already shown it would have the opposite effect.
    if (!pages.IsObjectPageShown(caption))
        pages.ToggleObjectPage(caption);
    wxWindow* page = pages.ObjectPageWindow(caption);
    wxAuiNotebook* notebook = pages.ObjectNotebook();
    notebook->SetSelection(static_cast<std::size_t>(notebook->GetPageIndex(page)));
    // The tab of the page's own notebook that holds the grid.
    for (wxWindow* child = pages.Grid(grid); child != page; child = child->GetParent())
        if (auto* tabs = dynamic_cast<wxAuiNotebook*>(child->GetParent()))
        {
            // The walk goes from the grid up to the page, and at each notebook on the way it
            // selects the tab it came from. It ends only on reaching the page, so the grid has to
            // lie inside it.
            tabs->SetSelection(static_cast<std::size_t>(tabs->GetPageIndex(child)));
            ShowWindowTree(child, true);
        }
    PumpEvents();
}

void ChooseMainWay(VTablePages& pages, const std::wstring& direction, const std::wstring& way)
{
    // The direction goes first, because a way code such as "1" occurs under several directions.
    // The way's codes are read in the second pass, after the direction has been chosen.
    for (const auto& [grid, code] : {std::pair{L"Направления", direction}, std::pair{L"Главные пути", way}})
    {
        const std::vector<std::wstring> codes = Column(*pages.Grid(grid), 0);
        const auto found = std::find(codes.begin(), codes.end(), code);
        // A missing code ends the function here, so the end position is never used as a row, and
        // after a missing direction no way is chosen.
        ASSERT_NE(found, codes.end()) << WStringToString(code);
        Choose(pages.Grid(grid), static_cast<int>(found - codes.begin()));
    }
}

void TablePagesTest::SetUp()
{
    // The order matters: the toolkit has to run before a window is made, the structure has to
    // exist before the test connects, and the pages are built from the frame, the manager and the
    // connection.
    EnsureWxStarted();
    CreateTablePagesStructure();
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
    // SetUp may have stopped before the window was made.
    pages.reset();
    // The manager has to let go of the frame before the frame is destroyed, since it handles that
    // window's events.
    if (manager)
        manager->UnInit();
    manager.reset();
    if (frame != nullptr)
        frame->Destroy();
    // Destroy only schedules a top-level window for deletion, and handling the pending events lets
    // it happen before the next test.
    PumpEvents();
    // A zero handle means that no transaction is open. The rollback drops what the test wrote, so
    // the next one finds the common rows unchanged.
    if (database && transaction->handle != 0)
        database->Rollback(*transaction);
}
