// The project data editor on the test display over the suite's database on the real server: rows added and changed
// through the grids' row editors, the ways of leaving the dialog with and without pending changes, the database's
// refusals, and what another connection reads back from the tables.

#include "repair/ui/VRepairDataChange.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/dbgrid/VDBGridEditRow.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/textctrl.h>

using namespace dialog_test;

namespace
{
const wchar_t Question[] = L"Есть незакрытые транзакции. Подтвердить?";
// What the database's check of the project speeds tells the user.
const wchar_t SpeedTooHigh[] = L"Скорость не должна превышать 250 км/ч";
const std::string Speeds21 = "select start_km, cast(start_m as integer), end_km, cast(end_m as integer), speed1, "
                             "speed2 from repair_speeds where repair_project_id = 21 order by start_km, start_m";
const std::string Speeds22 = "select start_km, cast(start_m as integer), end_km, cast(end_m as integer), speed1, "
                             "speed2 from repair_speeds where repair_project_id = 22 order by start_km, start_m";

// Repairs 21 and 22 alike in way, kilometres and start date (they differ in the start metre); way "2'Б" carries an
// apostrophe, and so does a train type.
void SeedReferenceData()
{
    VSuiteDatabase::Instance().Run({
        "insert into adm_direction (id, code, name, start_date) values (501, '77001', 'Москва - Тула', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (601, 501, '2''Б', '1990-01-01')",
        "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date) "
        "values (21, 601, 10, 0, 12, 0, '2023-05-10', '2023-06-20')",
        "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date) "
        "values (22, 601, 10, 500, 12, 0, '2023-05-10', '2023-06-20')",
        "insert into enu_type_train (id, name, s_name, code) values (40, 'Сапсан ''Люкс''', 'сл', 40)",
        // The marks and level norms of a new database give way to the test's own.
        "delete from enu_grade",
        "delete from enu_norma_level",
        "insert into enu_grade (id, name, cmark) values (1, 'отлично', 'отл')",
        "insert into enu_grade (id, name, cmark) values (2, 'хорошо', 'хор')",
        "insert into enu_norma_level (id, name, side) values (1, 'левая', 'левая')",
        "insert into enu_norma_level (id, name, side) values (2, 'правая', 'правая')",
    });
}

// The rows that another connection reads, committed: the columns joined by "|".
std::vector<std::wstring> Stored(const std::string& sql)
{
    const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
    VIBTransaction transaction;
    other->StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    other->ExecuteQuery(transaction, sql.c_str(), rows);
    other->Rollback(transaction);
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        std::wstring text;
        for (std::size_t column = 0; column < rows.GetColumnCount(); ++column)
            text += (column == 0 ? L"" : L"|") + ReadText(rows, row, column);
        texts.push_back(text);
    }
    return texts;
}

boost::shared_ptr<VRepairDescription> Repair(int id)
{
    auto repair = boost::make_shared<VRepairDescription>();
    repair->Id = id;
    repair->DirCode = L"77001";
    repair->WayCode = L"2'Б";
    repair->StartDate = VDateTime(2023, 5, 10);
    repair->EndDate = VDateTime(2023, 6, 20);
    repair->Section = VWaySection(VWayCoord(10, 0), VWayCoord(12, 0));
    return repair;
}

void PressKey(wxWindow* window, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Enters the text into a field of the row editor through the field's own cell editor, as the user does: a choice
// list for a column with choices, else a text control.
void Type(VDBGridEditRow* editor, int field, const std::wstring& text)
{
    wxGrid* fields = editor->GetFields();
    fields->SetGridCursor(field, 0);
    fields->EnableCellEditControl();
    wxGridCellEditor* cellEditor = fields->GetCellEditor(field, 0);
    wxControl* control = cellEditor->GetControl();
    cellEditor->DecRef();
    if (auto* box = dynamic_cast<wxComboBox*>(control))
    {
        const int found = box->FindString(text, true);
        EXPECT_NE(found, wxNOT_FOUND) << wxString(text) << " among " << wxJoin(box->GetStrings(), '|');
        box->SetSelection(found);
    }
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(text);
    else
        ADD_FAILURE() << "no editor in field " << field;
    fields->DisableCellEditControl();
}

// Drives the row editor that opens next; an editor that the actions leave open is cancelled.
VModalDialogRecorder::Answer InEditor(std::function<void(VDBGridEditRow*)> actions)
{
    return Drive(
        [actions](wxDialog* shown)
        {
            auto* editor = dynamic_cast<VDBGridEditRow*>(shown);
            if (editor != nullptr)
                actions(editor);
            else
                ADD_FAILURE() << "not a row editor: " << shown->GetTitle();
            if (shown->IsModal())
                shown->EndModal(wxID_CANCEL);
        });
}

// The values typed into the fields from the first, then "Закрыть".
VModalDialogRecorder::Answer EnterRow(std::vector<std::wstring> values)
{
    return InEditor(
        [values](VDBGridEditRow* editor)
        {
            for (std::size_t field = 0; field < values.size(); ++field)
                Type(editor, static_cast<int>(field), values[field]);
            Click(editor, wxID_OK);
        });
}

class RepairDataChange : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SeedReferenceData(); }
    void SetUp() override
    {
        EnsureWxStarted();
        VSuiteDatabase::Instance().Run(
            {"delete from repair_speeds", "delete from repair_train",
             "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) "
             "values (22, 10, 500, 11, 0, 60, 40)"});
        database = VSuiteDatabase::Instance().Connect();
    }
    // A set-up that the server refused made no connection: nothing of it to check.
    void TearDown() override
    {
        if (database)
        {
            EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
        }
    }

    boost::shared_ptr<VIBDatabase> database;
    const std::vector<std::wstring> otherRepair = {L"10|500|11|0|60|40"};
};
} // namespace

// The grids find the rows of the repair by its id: repair 22, alike in its keys, neither shows in the grid nor takes
// the added row.
TEST_F(RepairDataChange, AddedSpeedRowIsStoredForItsRepairOnlyWhenTheSaveIsConfirmed)
{
    VRepairDataChange dialog(nullptr, database, Repair(21));
    VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::SpeedsGrid);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Редактор проектных данных"));
    EXPECT_EQ(speeds->GetNumberRows(), 0);
    // The row's id is the last column, which the grid does not show.
    ASSERT_EQ(speeds->GetNumberCols(), 7);
    EXPECT_FALSE(speeds->IsColShown(6));
    EXPECT_EQ(speeds->GetColLabelValue(4), wxString(L"Ск. пасс."));
    std::vector<std::wstring> beforeSave;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            PressKey(speeds, WXK_INSERT);
            EXPECT_EQ(speeds->GetNumberRows(), 1);
            beforeSave = Stored(Speeds21);
            Click(&dialog, wxID_OK);
        },
        result, AnswerInTurn({EnterRow({L"10", L"100", L"11", L"200", L"120", L"80"}), Reply(wxID_YES)}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, wxString(L"Предупреждение"));
    EXPECT_EQ(boxes[1].message, wxString(Question));
    EXPECT_TRUE(beforeSave.empty());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Stored(Speeds21), (std::vector<std::wstring>{L"10|100|11|200|120|80"}));
    EXPECT_EQ(Stored(Speeds22), otherRepair);
}

// Only "Сохранить" asks about a pending change: "Да" keeps it, "Нет" rolls it back, "Отмена" keeps the dialog open
// with the change pending (and the dialog that goes then rolls it back). "Отмена", the close box and Escape discard
// the change without a question.
TEST_F(RepairDataChange, OnlySavingAsksAndEveryOtherWayOutDiscardsTheChanges)
{
    struct Case
    {
        const char* way;
        std::function<void(wxDialog&)> leave;
        // The answer to the question; 0 when none is to be asked.
        int answer;
        bool closes;
        std::vector<std::wstring> stored;
    };
    const std::vector<std::wstring> added = {L"11|0|11|900|100|70"};
    const auto press = [](int id) { return [id](wxDialog& dialog) { Click(&dialog, id); }; };
    const std::vector<Case> cases = {
        {"Отмена", press(wxID_CANCEL), 0, true, {}},
        {"close box", [](wxDialog& dialog) { dialog.Close(); }, 0, true, {}},
        {"Escape",
         [](wxDialog& dialog)
         {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(&dialog);
             dialog.GetEventHandler()->ProcessEvent(escape);
         },
         0, true, {}},
        {"Сохранить, Да", press(wxID_OK), wxID_YES, true, added},
        {"Сохранить, Нет", press(wxID_OK), wxID_NO, true, {}},
        {"Сохранить, Отмена", press(wxID_OK), wxID_CANCEL, false, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.way);
        VSuiteDatabase::Instance().Run({"delete from repair_speeds where repair_project_id = 21"});
        bool open = false;
        bool pending = false;
        int result = 0;
        {
            VRepairDataChange dialog(nullptr, database, Repair(21));
            VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::SpeedsGrid);
            const auto boxes = RunModal(
                dialog,
                [&]
                {
                    PressKey(speeds, WXK_INSERT);
                    test.leave(dialog);
                    open = dialog.IsModal();
                    pending = dialog.GetTransaction().handle != 0 && speeds->GetNumberRows() == 1;
                },
                result, AnswerInTurn({EnterRow({L"11", L"0", L"11", L"900", L"100", L"70"}), Reply(test.answer)}));
            ASSERT_EQ(boxes.size(), test.answer != 0 ? 2u : 1u);
            if (test.answer != 0)
            {
                EXPECT_EQ(boxes[1].message, wxString(Question));
            }
        }
        EXPECT_EQ(open, !test.closes);
        // The dialog left open keeps the change pending; a closed one rolls back what it leaves as it goes.
        if (!test.closes)
        {
            EXPECT_TRUE(pending);
        }
        EXPECT_EQ(result, !test.closes ? wxID_ABORT : test.answer == wxID_YES ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(Stored(Speeds21), test.stored);
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
}

// A change cancelled in the row editor runs nothing: the grid shows the stored row again and the dialog closes
// without a question.
TEST_F(RepairDataChange, CancelledEditStoresNothingAndTheDialogClosesWithoutAQuestion)
{
    VSuiteDatabase::Instance().Run(
        {"insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) "
         "values (21, 10, 0, 10, 800, 90, 60)"});
    VRepairDataChange dialog(nullptr, database, Repair(21));
    VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::SpeedsGrid);
    ASSERT_EQ(speeds->GetNumberRows(), 1);
    wxString shownAfter;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            speeds->SetGridCursor(0, 0);
            PressKey(speeds, WXK_F2);
            shownAfter = speeds->GetCellValue(0, 4);
            Click(&dialog, wxID_OK);
        },
        result,
        AnswerInTurn({InEditor(
            [](VDBGridEditRow* editor)
            {
                Type(editor, 4, L"140");
                Click(editor, wxID_CANCEL);
            })}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, wxString(L"Изменение записи"));
    EXPECT_EQ(shownAfter, wxString(L"90"));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Stored(Speeds21), (std::vector<std::wstring>{L"10|0|10|800|90|60"}));
}

// A row that the database refuses shows the constraint's text and stays in the row editor as typed; what ran before
// it stays pending and is stored on the confirmed save.
TEST_F(RepairDataChange, RefusedRowShowsTheConstraintTextAndKeepsWhatWasTyped)
{
    VRepairDataChange dialog(nullptr, database, Repair(21));
    VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::SpeedsGrid);
    wxString typed;
    bool stillOpen = false;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            PressKey(speeds, WXK_INSERT);
            speeds->SetGridCursor(0, 0);
            PressKey(speeds, WXK_INSERT);
            Click(&dialog, wxID_OK);
        },
        result,
        AnswerInTurn({EnterRow({L"10", L"0", L"10", L"500", L"120", L"80"}),
                      InEditor(
                          [&](VDBGridEditRow* editor)
                          {
                              for (int field = 0; field < 6; ++field)
                                  Type(editor, field,
                                       std::vector<std::wstring>{L"11", L"0", L"11", L"500", L"300", L"80"}[field]);
                              Click(editor, wxID_OK);
                              stillOpen = editor->IsModal();
                              typed = editor->GetFields()->GetCellValue(4, 0);
                              Click(editor, wxID_CANCEL);
                          }),
                      Reply(wxID_OK), Reply(wxID_YES)}));
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].title, wxString(L"Ошибка"));
    EXPECT_NE(boxes[2].message.Find(SpeedTooHigh), wxNOT_FOUND) << boxes[2].message;
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, wxString(L"300"));
    EXPECT_EQ(boxes[3].message, wxString(Question));
    EXPECT_EQ(Stored(Speeds21), (std::vector<std::wstring>{L"10|0|10|500|120|80"}));
}

// The train speeds grid follows the selected train type, found by the type's name (one with an apostrophe, chosen
// from the list) within the repair; a new train type empties it until a row is selected.
TEST_F(RepairDataChange, TrainSpeedsFollowTheSelectedTrainTypeOfTheRepair)
{
    const std::string trainSpeeds = "select e.name, s.start_km, s.speed from repair_speed_tr s inner join repair_train "
                                    "t on t.id = s.repair_train_id inner join enu_type_train e on e.id = "
                                    "t.enu_type_train_id where t.repair_project_id = 21 order by e.id, s.start_km";
    VSuiteDatabase::Instance().Run(
        {"insert into repair_train (id, repair_project_id, enu_type_train_id) values (71, 21, 4)",
         "insert into repair_train (id, repair_project_id, enu_type_train_id) values (72, 22, 40)",
         "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) "
         "values (71, 10, 0, 11, 0, 200)",
         "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) "
         "values (72, 10, 0, 11, 0, 160)"});
    VRepairDataChange dialog(nullptr, database, Repair(21));
    VDBGrid* types = dialog.GetGrid(VRepairDataChange::TrainTypesGrid);
    VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::TrainSpeedsGrid);
    ASSERT_EQ(types->GetNumberRows(), 1);
    EXPECT_EQ(types->GetCellValue(0, 0), wxString(L"сапсан"));
    ASSERT_EQ(speeds->GetNumberRows(), 1);
    EXPECT_EQ(speeds->GetCellValue(0, 4), wxString(L"200"));
    int emptiedColumns = -1;
    std::vector<wxString> shown;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            PressKey(types, WXK_INSERT);
            ASSERT_EQ(types->GetNumberRows(), 2);
            shown.push_back(wxString::Format("%d|%d", speeds->GetNumberRows(), speeds->GetNumberCols()));
            types->SetGridCursor(1, 0);
            shown.push_back(speeds->GetNumberRows() == 1 ? speeds->GetCellValue(0, 4) : L"-");
            types->SetGridCursor(0, 0);
            shown.push_back(types->GetCellValue(0, 0));
            shown.push_back(wxString::Format("%d|%d", speeds->GetNumberRows(), speeds->GetNumberCols()));
            PressKey(speeds, WXK_INSERT);
            Click(&dialog, wxID_OK);
        },
        result,
        AnswerInTurn({InEditor(
                          [&](VDBGridEditRow* editor)
                          {
                              emptiedColumns = speeds->GetNumberCols();
                              Type(editor, 0, L"Сапсан 'Люкс'");
                              Click(editor, wxID_OK);
                          }),
                      EnterRow({L"10", L"0", L"12", L"0", L"250"}), Reply(wxID_YES)}));
    ASSERT_EQ(boxes.size(), 3u) << boxes.back().message;
    EXPECT_EQ(emptiedColumns, 0);
    // The new type's speeds at once; the other type's when its row is selected, the new one's again after.
    EXPECT_EQ(shown, (std::vector<wxString>{L"0|6", L"200", L"Сапсан 'Люкс'", L"0|6"}));
    EXPECT_EQ(Stored(trainSpeeds), (std::vector<std::wstring>{L"сапсан|10|200", L"Сапсан 'Люкс'|10|250"}));
    EXPECT_EQ(Stored("select count(*) from repair_speed_tr where repair_train_id = 72"),
              (std::vector<std::wstring>{L"1"}));
}

// A commit that the database refuses shows its error with the constraint's text; the dialog stays open with the
// changes pending, and "Отмена" then discards them.
TEST_F(RepairDataChange, RefusedCommitKeepsTheDialogAndItsChanges)
{
    struct VCommitCheck
    {
        VCommitCheck()
        {
            VSuiteDatabase::Instance().Run(
                {"create exception E_REPAIR_SPEED_COMMIT 'constraint CHECK_REPAIR_SPEEDS_V_VALUE'",
                 "create trigger REPAIR_SPEED_COMMIT on transaction commit as begin if (exists(select 1 from "
                 "repair_speeds where speed1 = 249)) then exception E_REPAIR_SPEED_COMMIT; end"});
        }
        ~VCommitCheck()
        {
            try
            {
                // A row that got through would refuse every later commit, the drop's too.
                VSuiteDatabase::Instance().Run({"delete from repair_speeds where speed1 = 249",
                                                "drop trigger REPAIR_SPEED_COMMIT",
                                                "drop exception E_REPAIR_SPEED_COMMIT"});
            }
            catch (const std::exception& error)
            {
                ADD_FAILURE() << error.what();
            }
        }
    } check;
    // The database's triggers are those of the attachment's start.
    database = VSuiteDatabase::Instance().Connect();
    bool open = false;
    bool pending = false;
    int result = 0;
    std::vector<VShownDialog> boxes;
    {
        VRepairDataChange dialog(nullptr, database, Repair(21));
        VDBGrid* speeds = dialog.GetGrid(VRepairDataChange::SpeedsGrid);
        boxes = RunModal(
            dialog,
            [&]
            {
                PressKey(speeds, WXK_INSERT);
                Click(&dialog, wxID_OK);
                open = dialog.IsModal();
                pending = dialog.GetTransaction().handle != 0 && dialog.GetTransaction().executed;
                Click(&dialog, wxID_CANCEL);
            },
            result,
            AnswerInTurn({EnterRow({L"10", L"0", L"11", L"0", L"249", L"80"}), Reply(wxID_YES), Reply(wxID_OK)}));
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].title, wxString(L"Ошибка"));
    EXPECT_NE(boxes[2].message.Find(SpeedTooHigh), wxNOT_FOUND) << boxes[2].message;
    EXPECT_TRUE(open);
    EXPECT_TRUE(pending);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(Stored(Speeds21).empty());
}

// Every other page's grid over its table: the change of a row, the delete of another and an added row (the choice
// columns through their lists) are what is stored for the repair; the other repair's row stays.
TEST_F(RepairDataChange, EveryPageChangesDeletesAndAddsTheRowsOfItsRepairOneRowAtATime)
{
    struct Case
    {
        VRepairDataChange::Grid grid;
        std::string table;
        // Two rows of repair 21, then one of repair 22: the values after repair_project_id.
        std::string columns;
        std::vector<std::string> seeds;
        int changedField;
        std::wstring changedValue;
        std::vector<std::wstring> added;
        std::string stored;
        std::vector<std::wstring> expected;
    };
    const std::vector<Case> cases = {
        // Two equal rows: the one changed and the one deleted are each the row chosen, not both.
        {VRepairDataChange::SpeedsGrid,
         "repair_speeds",
         "start_km, start_m, end_km, end_m, speed1, speed2",
         {"10, 0, 11, 0, 120, 80", "10, 0, 11, 0, 120, 80", "10, 0, 11, 0, 100, 60"},
         4,
         L"140",
         {L"12", L"0", L"13", L"0", L"100", L"70"},
         "select start_km, cast(start_m as integer), end_km, cast(end_m as integer), speed1, speed2 from "
         "repair_speeds where repair_project_id = 21 order by start_km",
         {L"10|0|11|0|140|80", L"12|0|13|0|100|70"}},
        {VRepairDataChange::GradesGrid,
         "repair_oversteps",
         "km, ove2, ove3, ove4, enu_grade_id",
         {"10, 1, 0, 0, 1", "11, 2, 1, 0, 2", "10, 0, 0, 0, 1"},
         4,
         L"хор",
         {L"12", L"3", L"2", L"1", L"отл"},
         "select o.km, o.ove2, o.ove3, o.ove4, g.cmark from repair_oversteps o left join enu_grade g on g.id = "
         "o.enu_grade_id where o.repair_project_id = 21 order by o.km",
         {L"10|1|0|0|хор", L"12|3|2|1|отл"}},
        {VRepairDataChange::CurvesGrid,
         "repair_curves",
         "start_km, start_m, end_km, end_m, prradius, prlevel, enu_norma_width_id, prlength1, prlength2, "
         "enu_side_id, num_curve, col_radius",
         {"10, 0, 10, 500, 600, 100, 1, 50, 60, -1, 1, 1", "11, 0, 11, 400, 700, 90, 1, 50, 60, 1, 2, 1",
          "10, 0, 10, 500, 600, 100, 1, 50, 60, -1, 1, 1"},
         9,
         L"правая",
         {L"12", L"100", L"12", L"900", L"800", L"90", L"1524", L"40", L"40", L"ось пути", L"3", L"1"},
         "select c.start_km, cast(c.start_m as integer), cast(c.prradius as integer), cast(w.norma as integer), "
         "s.name, c.num_curve from repair_curves c left join enu_norma_width w on w.id = c.enu_norma_width_id left "
         "join enu_side s on s.id = c.enu_side_id where c.repair_project_id = 21 order by c.start_km",
         {L"10|0|600|1520|правая|1", L"12|100|800|1524|ось пути|3"}},
        {VRepairDataChange::LevelsGrid,
         "repair_norma_level",
         "start_km, start_m, end_km, end_m, enu_norma_level_id",
         {"10, 0, 10, 500, 1", "11, 0, 11, 500, 2", "10, 0, 10, 500, 1"},
         4,
         L"правая",
         {L"12", L"0", L"12", L"300", L"левая"},
         "select l.start_km, cast(l.end_m as integer), e.side from repair_norma_level l left join enu_norma_level e "
         "on e.id = l.enu_norma_level_id where l.repair_project_id = 21 order by l.start_km",
         {L"10|500|правая", L"12|300|левая"}},
        {VRepairDataChange::DesignMarksGrid,
         "repair_profmarks",
         "km, m, profile",
         {"10, 100, 55", "10, 200, 60", "10, 100, 55"},
         2,
         L"70",
         {L"11", L"50", L"80"},
         "select km, cast(m as integer), cast(profile as integer) from repair_profmarks where repair_project_id = 21 "
         "order by km, m",
         {L"10|100|70", L"11|50|80"}},
        {VRepairDataChange::ReferenceMarksGrid,
         "repair_opmarks",
         "km, m, profile",
         {"10, 100, 55", "10, 200, 60", "10, 100, 55"},
         2,
         L"70",
         {L"11", L"50", L"80"},
         "select km, cast(m as integer), cast(profile as integer) from repair_opmarks where repair_project_id = 21 "
         "order by km, m",
         {L"10|100|70", L"11|50|80"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.table);
        const std::string insert = "insert into " + test.table + " (repair_project_id, " + test.columns + ") values ";
        VSuiteDatabase::Instance().Run({"delete from " + test.table, insert + "(21, " + test.seeds[0] + ")",
                                        insert + "(21, " + test.seeds[1] + ")",
                                        insert + "(22, " + test.seeds[2] + ")"});
        VRepairDataChange dialog(nullptr, database, Repair(21));
        VDBGrid* grid = dialog.GetGrid(test.grid);
        ASSERT_EQ(grid->GetNumberRows(), 2);
        ASSERT_EQ(grid->GetNumberCols(), static_cast<int>(test.added.size()) + 1) << "and the hidden id";
        int result = 0;
        const auto boxes = RunModal(
            dialog,
            [&]
            {
                grid->SetGridCursor(0, 0);
                PressKey(grid, WXK_F2);
                grid->SetGridCursor(1, 0);
                PressKey(grid, WXK_DELETE);
                PressKey(grid, WXK_INSERT);
                Click(&dialog, wxID_OK);
            },
            result,
            AnswerInTurn({InEditor(
                              [&](VDBGridEditRow* editor)
                              {
                                  Type(editor, test.changedField, test.changedValue);
                                  Click(editor, wxID_OK);
                              }),
                          Reply(wxID_YES), EnterRow(test.added), Reply(wxID_YES)}));
        ASSERT_EQ(boxes.size(), 4u) << boxes.back().message;
        EXPECT_EQ(boxes[3].message, wxString(Question));
        EXPECT_EQ(Stored(test.stored), test.expected);
        EXPECT_EQ(Stored("select count(*) from " + test.table + " where repair_project_id = 22"),
                  (std::vector<std::wstring>{L"1"}));
    }
}
