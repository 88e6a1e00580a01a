/*
 * Edits the project data of one repair through a table of grid descriptions: SQL texts with a %1%
 * for the owner's id, a window id and the columns that offer choices. The constructor creates the
 * grids from that table, then fills in the repair's id and hands each grid its four statements.
 * The train speeds differ: their owner is a repair_train row, so they get statements whenever a
 * train type is selected. All grids share one transaction object, which OnSave commits or rolls
 * back and the destructor rolls back if it is still open.
 */
#include "repair/ui/VRepairDataChange.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/dbgrid/DatabaseErrorMessage.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/dbgrid/VGridStatement.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

#include <string>
#include <utility>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

namespace
{
// Window ids. ID_TRAIN_TYPES also routes events: the cell selection handler is bound to it alone,
// so it must differ from the ids of the other grids.
enum
{
    ID_NOTEBOOK = 36,
    ID_CURVES = 37,
    ID_LEVELS = 38,
    ID_GRADES = 39,
    ID_SPEEDS = 40,
    ID_DESIGN_MARKS = 41,
    ID_REFERENCE_MARKS = 42,
    ID_SPLITTER = 43,
    ID_TRAIN_TYPES = 44,
    ID_TRAIN_SPEEDS = 45,
};

// The select, insert, update and delete of a grid; %1% is the id of the repair (of its repair_train row for the
// train speeds). The values of a grid row are the grid's placeholders, bound by the grid.
struct VGridTexts
{
    // Its column order sets the numbers used everywhere else: '$NEW_#0' and '$OLD_#0' stand for
    // the first column, and the choice columns and the id column are counted the same way. Moving
    // a column here means renumbering all of them.
    std::wstring select;
    std::wstring insert;
    std::wstring update;
    std::wstring remove;
};

// A column whose values are picked from a query's result. The insert and update texts turn the
// picked text back into an id by a subselect, so the query must return the same column that the
// subselect compares.
struct VColumnChoice
{
    // Counted from 0 in the order of the select.
    std::size_t column;
    const wchar_t* query;
};

// Every select ends with the row's id, which the grid does not show: a change or a delete names its row by it, so
// that two rows of equal values, or of one kilometre or start, are changed one at a time.
VGridTexts ById(const std::wstring& select, const std::wstring& insert, const std::wstring& set,
                 const std::wstring& table, std::size_t idColumn, const std::wstring& fallback,
                 const std::wstring& owner = L"repair_project_id")
{
    // The owner condition is added to the row identity, so a change or delete stays within the
    // rows of the one owner. The same condition serves both statements: for the speeds it ends in
    // "and repair_project_id = %1%".
    const std::wstring row = RowIdentity(idColumn, fallback) + L" and " + owner + L" = %1%";
    return {select, insert, L"update " + table + L" set " + set + L" where " + row,
            L"delete from " + table + L" where " + row};
}

// Six shown columns take the numbers 0 to 5, so the id is column 6. The fallback names a row by
// the old values of its start and end.
const VGridTexts SpeedTexts = ById(
    L"select s.start_km as \"Начало (км)\", s.start_m as \"Начало (м)\", s.end_km as \"Конец (км)\", "
    L"s.end_m as \"Конец (м)\", s.speed1 as \"Ск. пасс.\", s.speed2 as \"Ск. груз.\", s.id as \"$ID\" from "
    L"repair_speeds s where s.repair_project_id = %1% order by s.start_km, s.start_m",
    L"insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) "
    L"values (%1%, '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5')",
    L"start_km = '$NEW_#0', start_m = '$NEW_#1', end_km = '$NEW_#2', end_m = '$NEW_#3', speed1 = '$NEW_#4', "
    L"speed2 = '$NEW_#5'",
    L"repair_speeds", 6,
    L"start_km = '$OLD_#0' and start_m = '$OLD_#1' and end_km = '$OLD_#2' and end_m = '$OLD_#3'");

// A row whose type is not set is shown too, so that it can be changed or deleted.
const VGridTexts TrainTypeTexts = ById(
    L"select ett.name as \"Тип поезда\", t.id as \"$ID\" from repair_train t left join enu_type_train ett on "
    L"t.enu_type_train_id = ett.id where t.repair_project_id = %1% order by t.enu_type_train_id",
    L"insert into repair_train (repair_project_id, enu_type_train_id) values "
    L"(%1%, (select id from enu_type_train where name = '$NEW_#0'))",
    L"enu_type_train_id = (select id from enu_type_train where name = '$NEW_#0')", L"repair_train", 1,
    L"enu_type_train_id = (select id from enu_type_train where name = '$OLD_#0')");

// Here %1% is a repair_train id, not the repair's, and the owner column is repair_train_id to
// match. Keying these texts with the id of the repair would address the speeds of an unrelated
// train row.
const VGridTexts TrainSpeedTexts = ById(
    L"select s.start_km as \"Начало (км)\", s.start_m as \"Начало (м)\", s.end_km as \"Конец (км)\", "
    L"s.end_m as \"Конец (м)\", s.speed as \"Скорость\", s.id as \"$ID\" from repair_speed_tr s where "
    L"s.repair_train_id = %1% order by s.start_km, s.start_m",
    L"insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) "
    L"values (%1%, '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4')",
    L"start_km = '$NEW_#0', start_m = '$NEW_#1', end_km = '$NEW_#2', end_m = '$NEW_#3', speed = '$NEW_#4'",
    L"repair_speed_tr", 5,
    L"start_km = '$OLD_#0' and start_m = '$OLD_#1' and end_km = '$OLD_#2' and end_m = '$OLD_#3'",
    L"repair_train_id");

// A row whose grade is not set is shown too.
const VGridTexts GradeTexts = ById(
    L"select o.km as \"Км\", o.ove2 as \"2-й степени\", o.ove3 as \"3-й степени\", o.ove4 as \"4-й степени\", "
    L"eg.cmark as \"Оценка\", o.id as \"$ID\" from repair_oversteps o left join enu_grade eg on "
    L"o.enu_grade_id = eg.id where o.repair_project_id = %1% order by o.km",
    L"insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4, enu_grade_id) values "
    L"(%1%, '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select id from enu_grade where cmark = '$NEW_#4'))",
    L"km = '$NEW_#0', ove2 = '$NEW_#1', ove3 = '$NEW_#2', ove4 = '$NEW_#3', enu_grade_id = (select id from "
    L"enu_grade where cmark = '$NEW_#4')",
    L"repair_oversteps", 5, L"km = '$OLD_#0'");

// The gauge norm and the side are read by subselects instead of inner joins, so a curve with
// neither set is still listed with those cells empty. On writing, the text is looked up again: a
// text that matches no row stores null. Columns 6 and 9 are the ones with choices in Setups, and
// the id follows the twelve shown columns as number 12.
const VGridTexts CurveTexts = ById(
    L"select s.start_km as \"Начало (км)\", s.start_m as \"Начало (м)\", s.end_km as \"Конец (км)\", "
    L"s.end_m as \"Конец (м)\", s.prradius as \"Радиус (м)\", s.prlevel as \"Возвышение (мм)\", "
    L"(select norma from enu_norma_width where id = s.enu_norma_width_id) as \"Норма ШК (мм)\", "
    L"s.prlength1 as \"1-я переходная (м)\", s.prlength2 as \"2-я переходная (м)\", "
    L"(select name from enu_side where enu_side.id = s.enu_side_id) as \"Ориентация\", "
    L"s.num_curve as \"Номер кривой\", s.col_radius as \"Число радиусов\", s.id as \"$ID\" from repair_curves s "
    L"where s.repair_project_id = %1% order by s.start_km, s.start_m",
    L"insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel, "
    L"enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, col_radius) values (%1%, '$NEW_#0', "
    L"'$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', (select id from enu_norma_width where norma = "
    L"'$NEW_#6'), '$NEW_#7', '$NEW_#8', (select id from enu_side where name = '$NEW_#9'), '$NEW_#10', '$NEW_#11')",
    L"start_km = '$NEW_#0', start_m = '$NEW_#1', end_km = '$NEW_#2', end_m = '$NEW_#3', prradius = '$NEW_#4', "
    L"prlevel = '$NEW_#5', enu_norma_width_id = (select id from enu_norma_width where norma = '$NEW_#6'), "
    L"prlength1 = '$NEW_#7', prlength2 = '$NEW_#8', enu_side_id = (select id from enu_side where name = "
    L"'$NEW_#9'), num_curve = '$NEW_#10', col_radius = '$NEW_#11'",
    L"repair_curves", 12, L"start_km = '$OLD_#0' and start_m = '$OLD_#1'");

// The left join keeps a section whose norm is not set in the list. Column 4 holds the side text,
// which is looked up in enu_norma_level on writing.
const VGridTexts LevelTexts = ById(
    L"select l.start_km as \"Начало (км)\", l.start_m as \"Начало (м)\", l.end_km as \"Конец (км)\", "
    L"l.end_m as \"Конец (м)\", e.side as \"Нить\", l.id as \"$ID\" from repair_norma_level l left join "
    L"enu_norma_level e on e.id = l.enu_norma_level_id where l.repair_project_id = %1% order by l.start_km, "
    L"l.start_m",
    L"insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id) "
    L"values (%1%, '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select id from enu_norma_level where "
    L"side = '$NEW_#4'))",
    L"start_km = '$NEW_#0', start_m = '$NEW_#1', end_km = '$NEW_#2', end_m = '$NEW_#3', enu_norma_level_id = "
    L"(select id from enu_norma_level where side = '$NEW_#4')",
    L"repair_norma_level", 5,
    L"start_km = '$OLD_#0' and start_m = '$OLD_#1' and end_km = '$OLD_#2' and end_m = '$OLD_#3'");

// The design (repair_profmarks) and the reference (repair_opmarks) profile marks.
VGridTexts ProfileMarkTexts(const std::wstring& table)
{
    // Both tables have the same columns, so one set of texts serves them. The table name is joined
    // into the text because SQL cannot take an identifier as a parameter. The cast shows the
    // profile without a fraction.
    return ById(L"select s.km as \"Координата (км)\", s.m as \"Координата (м)\", cast(s.profile as numeric(6,0)) "
                 L"as \"Профиль (см)\", s.id as \"$ID\" from " +
                     table + L" s where s.repair_project_id = %1% order by s.km, s.m",
                 L"insert into " + table +
                     L" (repair_project_id, km, m, profile) values (%1%, '$NEW_#0', '$NEW_#1', '$NEW_#2')",
                 L"km = '$NEW_#0', m = '$NEW_#1', profile = '$NEW_#2'", table, 3, L"km = '$OLD_#0' and m = '$OLD_#1'");
}

const VGridTexts DesignMarkTexts = ProfileMarkTexts(L"repair_profmarks");
const VGridTexts ReferenceMarkTexts = ProfileMarkTexts(L"repair_opmarks");

// What CreateGrids and SetQueries need to know of one grid. Setups is indexed by the Grid
// enumeration, so a new grid needs its enumerator and its entry at the same position.
struct VGridSetup
{
    int id;
    // The texts; none for the train speeds, which get theirs when a train type is selected.
    const VGridTexts* texts;
    // Choices limit what is offered, not what is shown: the train type query leaves out the ids 1
    // to 3, yet a stored row of such a type is still listed, as the select has no such condition.
    std::vector<VColumnChoice> choices;
};

// In the order of VRepairDataChange::Grid.
const VGridSetup Setups[VRepairDataChange::GridCount] = {
    {ID_SPEEDS, &SpeedTexts, {}},
    {ID_TRAIN_TYPES, &TrainTypeTexts, {{0, L"select name from enu_type_train where id not in (1,2,3)"}}},
    {ID_TRAIN_SPEEDS, nullptr, {}},
    {ID_GRADES, &GradeTexts, {{4, L"select cmark from enu_grade"}}},
    {ID_CURVES, &CurveTexts, {{6, L"select norma from ENU_NORMA_WIDTH"}, {9, L"select name from ENU_SIDE"}}},
    {ID_LEVELS, &LevelTexts, {{4, L"select side from ENU_NORMA_LEVEL order by id"}}},
    {ID_DESIGN_MARKS, &DesignMarkTexts, {}},
    {ID_REFERENCE_MARKS, &ReferenceMarkTexts, {}},
};

// Puts the id in place of each %1%: with id 42 a select ends up with "repair_project_id = 42". The
// text is a boost format, so a literal percent sign, as in a like pattern, has to be doubled, and
// a text without %1% makes boost throw for the surplus argument.
std::wstring Keyed(const std::wstring& text, std::int64_t id)
{
    return boost::str(boost::wformat(text) % id);
}

// All four statements are keyed with the same id, so rows added in the grid belong to the owner
// whose rows it shows.
void SetKeyedQueries(VDBGrid& grid, const VGridTexts& texts, std::int64_t id)
{
    grid.SetQueries(Keyed(texts.select, id), Keyed(texts.insert, id), Keyed(texts.update, id), Keyed(texts.remove, id));
}
} // namespace

// In the body the names database and repair mean the parameters, which the initialisers have
// emptied by moving; the members are reached through the methods called. The order matters: the
// notebook is a parent of the grids, and the grids must exist, with the selection handler bound,
// before SetQueries gives them their statements.
VRepairDataChange::VRepairDataChange(wxWindow* parent, boost::shared_ptr<VIBDatabase> database,
                                     boost::shared_ptr<VRepairDescription> repair)
    : wxDialog(parent, wxID_ANY, L"Редактор проектных данных", wxDefaultPosition, GetDefaultDialogSize(1),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(std::move(database)), repair(std::move(repair)), transaction(std::make_shared<VIBTransaction>())
{
    notebook = new wxAuiNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                     wxAUI_NB_WINDOWLIST_BUTTON);
    CreateGrids();
    auto* save = NewLabelledButton(this, wxID_OK, L"Сохранить");
    auto* cancel = NewLabelledButton(this, wxID_CANCEL, L"Отмена");
    // The train types' cell selection reaches the dialog after the grid has made the row its current one.
    Bind(wxEVT_GRID_SELECT_CELL, &VRepairDataChange::OnTrainTypeSelected, this, ID_TRAIN_TYPES);
    // "Отмена", the close box and Escape take the dialog's own cancel handling: they close it without a question,
    // and the destructor rolls back what they leave.
    Bind(wxEVT_BUTTON, &VRepairDataChange::OnSave, this, wxID_OK);
    SetQueries();

    notebook->AddPage(grids[SpeedsGrid], L"Скорости");
    // The parent of the train types grid is the splitter, so this one page carries both the types
    // and their speeds.
    notebook->AddPage(grids[TrainTypesGrid]->GetParent(), L"Скоростные поезда");
    notebook->AddPage(grids[GradesGrid], L"Оценка ГРК");
    notebook->AddPage(grids[CurvesGrid], L"Кривые");
    notebook->AddPage(grids[LevelsGrid], L"Уровень");
    notebook->AddPage(grids[DesignMarksGrid], L"Проектные отметки профиля");
    notebook->AddPage(grids[ReferenceMarksGrid], L"Опорные отметки профиля");
    notebook->SetMinSize(wxSize(640, 480));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(save, 0, wxALL, 5);
    buttons->Add(cancel, 0, wxALL, 5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(notebook, 1, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(main);
    main->SetSizeHints(this);
    // SetSizeHints has fitted the dialog to its smallest size, so the default size is set again
    // after it, and the centring then uses the final size.
    SetSize(GetDefaultDialogSize(1));
    CentreOnParent();
}

// The base class would destroy the children as well, but only after this body, when the roll-back
// had already been done.
VRepairDataChange::~VRepairDataChange()
{
    // The grids first: a grid that is hidden as it goes reloads, and would start the transaction again.
    DestroyChildren();
    // What the grids' transaction holds was not saved: its scope, ending here, rolls it back.
    VIBTransactionGuard unsaved(*database, *transaction);
}

void VRepairDataChange::Edit(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                             const boost::shared_ptr<VRepairDescription>& repair)
{
    VRepairDataChange dialog(parent, database, repair);
    // The result is not passed on, so the caller does not learn whether anything was saved. The
    // dialog is a local object: its roll-back is finished before Edit returns.
    dialog.ShowModal();
}

void VRepairDataChange::CreateGrids()
{
    // A child of the notebook because it becomes a page of it; it is in turn the parent of the two
    // train grids.
    auto* splitter =
        new wxSplitterWindow(notebook, ID_SPLITTER, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, L"splitter");
    for (int grid = 0; grid < GridCount; ++grid)
    {
        wxWindow* parent = grid == TrainTypesGrid || grid == TrainSpeedsGrid ? static_cast<wxWindow*>(splitter)
                                                                             : static_cast<wxWindow*>(notebook);
        // Each grid gets the same transaction object, so one commit covers the changes of all
        // pages and a query of one grid sees what another has written but not committed.
        grids[grid] = new VDBGrid(database, transaction, parent, Setups[grid].id);
        for (const VColumnChoice& choice : Setups[grid].choices)
            grids[grid]->SetColumnChoices(choice.column, choice.query);
    }
    // A minimum above zero also keeps the user from dragging the sash to the edge, which would
    // remove one of the panes.
    splitter->SetMinimumPaneSize(100);
    splitter->SplitVertically(grids[TrainTypesGrid], grids[TrainSpeedsGrid]);
}

void VRepairDataChange::SetQueries()
{
    // The train speeds have no texts and are passed over here; OnTrainTypeSelected supplies
    // theirs.
    for (int grid = 0; grid < GridCount; ++grid)
        if (Setups[grid].texts != nullptr)
            SetKeyedQueries(*grids[grid], *Setups[grid].texts, repair->Id);
}

void VRepairDataChange::OnTrainTypeSelected(wxGridEvent& event)
{
    // Lets the remaining handlers of the event run too.
    event.Skip();
    const VDBGrid& types = *grids[TrainTypesGrid];
    const int rows = types.GetNumberRows();
    const int row = types.GetCurrentRow();
    std::int64_t trainId = -1;
    // The event's row and the grid's current row must both exist, as a selection can also arrive
    // while the grid is empty or being refilled. Outside browsing, while a row is being added or
    // changed, the id stays -1 and the speeds grid is emptied, so no speeds are entered for a type
    // that is not settled.
    if (event.GetRow() >= 0 && event.GetRow() < rows && row >= 0 && row < rows &&
        types.GetEditMode() == VGridEditMode::Browsing && types.GetNumberCols() > 0)
    {
        // A row without a train type has no speeds of its own. A row is its repair_train row by its id; one added
        // and not yet read back has none and is found by its type.
        const VGridRecord& record = types.GetRecord(row);
        // Column 0 is the type name and column 1 the hidden id. With both set the id is used
        // directly, which tells two rows of the same type apart; the search by name could not.
        if (record.size() > 1 && record[0] && record[1])
            trainId = std::stoll(*record[1]);
        else if (record[0])
            trainId = FindTrain(*record[0]);
    }
    ShowTrainSpeeds(trainId);
}

std::int64_t VRepairDataChange::FindTrain(const std::wstring& typeName)
{
    // The search never starts a transaction itself: without a connection or an open transaction it
    // reports no row.
    if (!database->IsConnected() || transaction->handle == 0)
        return -1;
    try
    {
        VIBDataHandlerParameter result;
        // Run in the grids' transaction, so that a train type just added and not yet committed is
        // found. If the repair has the type twice, the row with the lowest id is taken.
        database->QueryWithParams(*transaction,
                                  "select t.id from repair_train t inner join enu_type_train e on "
                                  "e.id = t.enu_type_train_id where t.repair_project_id = ? and e.name = ? "
                                  "order by t.id",
                                  {IntParameter(repair->Id), MakeTextParam(typeName)}, result);
        return result.GetRowCount() > 0 ? result.GetField(0, 0).GetInt() : -1;
    }
    catch (...)
    {
        // The error is shown at the speeds grid and goes no further; the caller gets -1 and
        // empties that grid.
        grids[TrainSpeedsGrid]->ShowError();
    }
    return -1;
}

void VRepairDataChange::ShowTrainSpeeds(std::int64_t trainId)
{
    VDBGrid& speeds = *grids[TrainSpeedsGrid];
    // Any negative id means no train type; FindTrain and OnTrainTypeSelected use -1 for it.
    if (trainId >= 0)
    {
        SetKeyedQueries(speeds, TrainSpeedTexts, trainId);
        return;
    }
    // Nothing to add, change or delete speeds with until a train type is selected.
    speeds.SetQueries(L"", L"", L"", L"");
    speeds.ClearAll();
}

// The event is not skipped, so the dialog's own handling of the OK button, which would close it at
// once, does not run. The dialog closes here only when EndTransaction allows it.
void VRepairDataChange::OnSave(wxCommandEvent&)
{
    // Stays false when there was nothing to commit, so pressing the save button without changes
    // ends the dialog with wxID_CANCEL.
    bool committed = false;
    if (EndTransaction(committed))
        EndModal(committed ? wxID_OK : wxID_CANCEL);
}

bool VRepairDataChange::EndTransaction(bool& committed)
{
    // With no transaction started, or none marked as executed, there is nothing to ask about. A
    // transaction that is open but not executed is left to the destructor.
    if (transaction->handle == 0 || !transaction->executed)
        return true;
    const int answer = VMessageBox(L"Есть незакрытые транзакции. Подтвердить?", L"Предупреждение",
                                   wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    // Cancel, or any answer other than yes and no, leaves the transaction untouched.
    if (answer != wxID_YES && answer != wxID_NO)
        return false;
    try
    {
        if (answer == wxID_YES)
            database->Commit(*transaction);
        else
            database->Rollback(*transaction);
        // Reached only when the commit or roll-back did not throw, so a failed commit is never
        // reported as saved.
        committed = answer == wxID_YES;
        return true;
    }
    catch (...)
    {
        // Called inside the handler, while the exception is still the current one.
        ShowCurrentDatabaseError(database, *transaction, this);
    }
    return false;
}
