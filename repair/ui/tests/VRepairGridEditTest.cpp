// The repair project dialog on the test display over the suite's database on the real server: repairs added and
// changed through the grid's own editors and "Сохранить", the REPAIR_PROJECT rows read back, the refusals of rows
// left unfilled or not numbers, the database's refusals and a repair that is gone.

#include "repair/ui/VRepairGridEdit.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

using namespace dialog_test;

namespace
{
using Row = VRepairGridEdit::Row;

// Two directions; way "2'Б" of the first carries an apostrophe, and so does one repair type.
void SeedReferenceData()
{
    // The directions go in before the ways that name them by adm_direction_id. The doubled quote
    // is SQL's way of writing one quote: '2''Б' is stored as 2'Б, the text the dialog has to offer
    // and find again.
    VSuiteDatabase::Instance().Run({
        "insert into adm_direction (id, code, name, start_date) values (501, '77001', 'Москва - Тула', '1990-01-01')",
        "insert into adm_direction (id, code, name, start_date) values (502, '77002', 'Тула - Орёл', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (601, 501, '1', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (602, 501, '2''Б', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (603, 502, '1', '1990-01-01')",
        "insert into enu_repair_type (id, name) values (101, 'Ремонт ''стрелок''')",
        // The categories and slopes of a new database give way to the test's own.
        "delete from enu_waycat",
        "delete from enu_manage_uklon",
        "insert into enu_waycat (id, name) values (1, 'Первая')",
        "insert into enu_waycat (id, name) values (2, 'Вторая')",
        "insert into enu_manage_uklon (id, name, uklon) values (1, 'Равнинный', 0)",
        "insert into enu_manage_uklon (id, name, uklon) values (2, 'Горный', 9)",
    });
}

// Runs one statement in a transaction of its own and commits before the rows are handed back. No
// reading helper here therefore leaves a transaction open, which TearDown counts.
VIBDataHandlerParameter Query(VIBDatabase& database, const std::string& sql)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, sql.c_str(), rows);
    database.Commit(transaction);
    return rows;
}

// The first column of each row, in the order the server returns them; a query without "order by"
// promises no order. No rows give an empty vector.
std::vector<std::wstring> Texts(VIBDatabase& database, const std::string& sql)
{
    const VIBDataHandlerParameter rows = Query(database, sql);
    std::vector<std::wstring> texts;
    for (size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(ReadText(rows, row, 0));
    return texts;
}

// The choice lists as the main window reads them from the reference tables.
VRepairChoiceLists ReadChoiceLists(VIBDatabase& database)
{
    VRepairChoiceLists lists;
    // One row per way: column 0 is the direction as shown to the user, column 1 the way code,
    // column 2 the direction code that keys both maps. The inner join leaves out a direction that
    // has no ways.
    const VIBDataHandlerParameter ways =
        Query(database, "select cast(d.code || ' (' || d.name || ')' as varchar(128)), w.code, d.code from adm_way w "
                        "inner join adm_direction d on d.id = w.adm_direction_id order by d.code, w.code");
    for (size_t row = 0; row < ways.GetRowCount(); ++row)
    {
        // A direction with several ways comes round once for each of them and stores the same name
        // again. 77001 gives the rows "1" and "2'Б", so its way list grows to these two in the
        // order of the query.
        lists.directionNames[ReadText(ways, row, 2)] = ReadText(ways, row, 0);
        lists.waysByDirection[ReadText(ways, row, 2)].push_back(ReadText(ways, row, 1));
    }
    lists.repairTypes = Texts(database, "select name from enu_repair_type");
    lists.wayCategories = Texts(database, "select name from enu_waycat");
    // A zero slope shows the bare name, as "Равнинный"; another slope is added in brackets with
    // the decimals of its column, as "Горный (9.0000000)". Tests must enter exactly this text.
    lists.rulingGradients = Texts(database, "select name || (case uklon when 0 then '' else ' (' || "
                                            "cast(uklon as varchar(10)) || ')' end) from enu_manage_uklon");
    return lists;
}

// The stored columns of the repair, as texts; empty when there is no such row.
std::vector<std::wstring> StoredRepair(VIBDatabase& database, int id)
{
    // Dates are cast to text on the server, giving YYYY-MM-DD. Metres are taken as whole tenths so
    // that they compare exactly as text: 12.5 becomes 125 and 300 becomes 3000. The column order
    // here is the order of every expected vector.
    const VIBDataHandlerParameter rows = Query(
        database, "select adm_way_id, enu_repair_type_id, cast(start_date as varchar(10)), "
                  "cast(end_date as varchar(10)), category_br, category_ar, speed_br, enu_manage_uklon_id, "
                  "cast(pms as integer), start_km, cast(start_m * 10 as integer), end_km, cast(end_m * 10 as integer) "
                  "from repair_project where id = " +
                      std::to_string(id));
    std::vector<std::wstring> texts;
    // The row count stands in the loop condition, so a missing repair skips the loop and yields an
    // empty vector instead of reading row 0. A null column becomes the word NULL, apart from an
    // empty text.
    for (size_t column = 0; rows.GetRowCount() == 1 && column < rows.GetColumnCount(); ++column)
        texts.push_back(rows.GetField(0, column).IsNull() ? L"NULL" : ReadText(rows, 0, column));
    return texts;
}

// Counts the whole table, so a test can tell that nothing was written whatever id a stray row
// might have got.
int RepairCount(VIBDatabase& database)
{
    return ReadInt(Query(database, "select count(*) from repair_project"), 0, 0);
}

// Moves the cursor to the row and opens its editor. The order matters: a grid editor creates its
// control when editing starts, so the control is asked for only afterwards.
wxControl* OpenEditor(wxGrid* grid, int row)
{
    grid->SetGridCursor(row, 0);
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(row, 0);
    wxControl* control = editor->GetControl();
    // GetCellEditor hands out a counted reference, which has to be given back. The control
    // outlives this because the grid keeps its own reference to the editor.
    editor->DecRef();
    return control;
}

// Enters the text into the row through the editor that the dialog set for it, as the user picks or types it;
// dates are given as YYYY-MM-DD.
void Enter(wxGrid* grid, int row, const std::wstring& text)
{
    // The kind of control decides how the text goes in. A failed ASSERT leaves only this function,
    // so the calling test runs on with the row unfilled.
    wxControl* control = OpenEditor(grid, row);
    ASSERT_TRUE(grid->IsCellEditControlShown()) << row;
    if (auto* box = dynamic_cast<wxComboBox*>(control))
    {
        // The search is case-sensitive and for the whole entry, so a text the list does not offer
        // fails here with the list printed, rather than being typed in as free text.
        const int found = box->FindString(text, true);
        ASSERT_NE(found, wxNOT_FOUND) << row << " " << wxString(text) << " among " << wxJoin(box->GetStrings(), '|');
        box->SetSelection(found);
    }
    else if (auto* picker = dynamic_cast<wxDatePickerCtrl*>(control))
    {
        wxDateTime date;
        ASSERT_TRUE(date.ParseISODate(text));
        picker->SetValue(date);
    }
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->SetValue(text);
    else
        FAIL() << "no editor in row " << row;
    // Closing the editor is what carries the control's value into the cell and lets the dialog
    // react to the change. Until then the text is in the control alone.
    grid->DisableCellEditControl();
}

// The entries that the row's choice editor offers.
std::vector<std::wstring> Offered(wxGrid* grid, int row)
{
    // A row whose editor is not a combo box gives an empty list. Nothing is selected in the box,
    // so closing it afterwards leaves the row's value as it was.
    auto* box = dynamic_cast<wxComboBox*>(OpenEditor(grid, row));
    std::vector<std::wstring> entries;
    if (box != nullptr)
        for (unsigned i = 0; i < box->GetCount(); ++i)
            entries.push_back(box->GetString(i).ToStdWstring());
    grid->DisableCellEditControl();
    return entries;
}

// A complete repair: way 2'Б of 77001 from 100 km 12.5 m to 102 km 300 m.
void EnterRepair(wxGrid* grid)
{
    // The direction has to come first: the ways on offer are those of the chosen direction, and a
    // change of direction resets the way.
    Enter(grid, Row::DirectionRow, L"77001 (Москва - Тула)");
    Enter(grid, Row::WayRow, L"2'Б");
    Enter(grid, Row::TypeRow, L"Ремонт 'стрелок'");
    Enter(grid, Row::StartDateRow, L"2023-05-10");
    Enter(grid, Row::EndDateRow, L"2023-06-20");
    Enter(grid, Row::CategoryBeforeRow, L"Вторая");
    Enter(grid, Row::CategoryAfterRow, L"Первая");
    Enter(grid, Row::SpeedRow, L"80");
    Enter(grid, Row::GradientRow, L"Горный (9.0000000)");
    Enter(grid, Row::PmsRow, L"12");
    Enter(grid, Row::StartKmRow, L"100");
    Enter(grid, Row::StartMRow, L"12.5");
    Enter(grid, Row::EndKmRow, L"102");
    Enter(grid, Row::EndMRow, L"300");
}

// What EnterRepair must leave in the table, in StoredRepair's column order: names have become ids
// (way 2'Б is 602, "Вторая" is 2, "Горный" is 2) and metres are in tenths (12.5 is 125).
const std::vector<std::wstring> EnteredRepair = {L"602", L"101", L"2023-05-10", L"2023-06-20", L"2",   L"1",   L"80",
                                                 L"2",   L"12",  L"100",        L"125",        L"102", L"3000"};

// Finds the button by its wxID_OK id, not by its label, so the caption can change without touching
// the tests.
void PressSave(wxDialog& dialog)
{
    Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
}

// Passes a hand-made key event straight to the grid's handlers. It is handled before the call
// returns, so the cursor can be checked on the next line, and keyboard focus plays no part.
void PressKey(wxGrid* grid, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(grid);
    grid->HandleWindowEvent(event);
}

// The reference rows are inserted once for the suite, as their fixed ids could not go in twice.
// The repairs are cleared before each test, so every test counts from an empty repair_project.
class RepairGridEdit : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SeedReferenceData(); }
    void SetUp() override
    {
        EnsureWxStarted();
        database = VSuiteDatabase::Instance().Connect();
        VSuiteDatabase::Instance().Run({"delete from repair_project"});
        // Needs the connection made above. Each test gets lists freshly read from the seeded
        // tables, so the ids behind the names are those of SeedReferenceData.
        lists = ReadChoiceLists(*database);
    }
    // A set-up that the server refused made no connection: nothing of it to check.
    void TearDown() override
    {
        if (database)
        {
            // Holds for every test, including those where saving is refused: whichever way the
            // dialog ends, its transactions must have been committed or rolled back by now.
            EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
        }
    }

    // The null record makes it a dialog for a new repair. The braced return builds the dialog
    // directly in the caller's variable, which is needed because a wxDialog cannot be copied.
    VRepairGridEdit AddDialog() { return {nullptr, database, lists, nullptr, L"Добавление ремонта"}; }

    // Shared with the dialogs, so the dialog writes and the test reads back over one connection.
    boost::shared_ptr<VIBDatabase> database;
    VRepairChoiceLists lists;
};

TEST_F(RepairGridEdit, AddsTheRepairEnteredThroughTheControls)
{
    // A repair of a larger id than the new one gets: the dialog still names the one it added.
    VSuiteDatabase::Instance().Run(
        {"insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, "
         "start_date, end_date) values (1000, 603, 1, 0, 2, 0, '2020-01-01', '2020-02-01')"});
    VRepairGridEdit dialog = AddDialog();
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            wxGrid* grid = dialog.GetGrid();
            EXPECT_EQ(grid->GetGridCursorRow(), Row::StartDateRow);
            EnterRepair(grid);
            EXPECT_EQ(Offered(grid, Row::WayRow), (std::vector<std::wstring>{L"Не определён", L"1", L"2'Б"}));
            PressSave(dialog);
        },
        result);
    // The streamed part is evaluated only when the expectation fails, that is when there is at
    // least one box, so front() is never called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().message;
    EXPECT_EQ(result, wxID_OK);
    // Leaves out the row inserted beforehand. Exactly one other id must remain, and it must be the
    // one the dialog reports; taking the largest id in the table would give 1000 instead.
    const std::vector<std::wstring> ids = Texts(*database, "select id from repair_project where id <> 1000");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(std::to_wstring(dialog.GetRepairId()), ids[0]);
    EXPECT_EQ(StoredRepair(*database, dialog.GetRepairId()), EnteredRepair);
}

TEST_F(RepairGridEdit, ChangesTheRepairOfItsIdAlone)
{
    // Two repairs alike in way, dates and kilometres, apart only in the start metre.
    VSuiteDatabase::Instance().Run({
        "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
        "enu_repair_type_id, enu_manage_uklon_id, category_br, category_ar, speed_br, pms) values "
        "(11, 601, 5, 0, 7, 250, '2022-04-01', '2022-04-30', 1, 1, 1, 1, 60, 3)",
        "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
        "enu_repair_type_id, enu_manage_uklon_id, category_br, category_ar, speed_br, pms) values "
        "(12, 601, 5, 100, 7, 250, '2022-04-01', '2022-04-30', 1, 1, 1, 1, 60, 3)",
    });
    // Taken before the dialog runs, to show at the end that the near-twin was not touched. An
    // update that searched by way, dates and kilometres instead of by id would change both rows.
    const std::vector<std::wstring> other = StoredRepair(*database, 12);
    // Describes row 11 the way the dialog receives it: codes and names instead of ids, and the
    // section as kilometre and metre pairs. It must agree with the insert above, as the dialog
    // shows what is in the record.
    auto record = boost::make_shared<VRepairDescription>();
    record->Id = 11;
    record->DirCode = L"77001";
    record->WayCode = L"1";
    record->RepairType = L"Усиленный капитальный ремонт пути";
    record->StartDate = VDateTime(2022, 4, 1);
    record->EndDate = VDateTime(2022, 4, 30);
    record->CategoryBefore = L"Первая";
    record->CategoryAfter = L"Первая";
    record->SpeedBefore = 60;
    record->RulingGradient = L"Равнинный";
    record->Pms = L"3";
    record->Section = VWaySection(VWayCoord(5, 0), VWayCoord(7, 250));

    VRepairGridEdit dialog(nullptr, database, lists, record, L"Изменение ремонта");
    wxGrid* grid = dialog.GetGrid();
    // Indexed by Row, so the order must follow that enumeration and there must be an entry for
    // each row below RowCount. Dates appear as DD.MM.YYYY here, while Enter takes them as
    // YYYY-MM-DD.
    const std::vector<std::wstring> shown = {L"77001 (Москва - Тула)",
                                             L"1",
                                             L"Усиленный капитальный ремонт пути",
                                             L"01.04.2022",
                                             L"30.04.2022",
                                             L"Первая",
                                             L"Первая",
                                             L"60",
                                             L"Равнинный",
                                             L"3",
                                             L"5",
                                             L"0",
                                             L"7",
                                             L"250"};
    for (int row = 0; row < Row::RowCount; ++row)
        EXPECT_EQ(grid->GetCellValue(row, 0).ToStdWstring(), shown[row]) << row;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            Enter(grid, Row::SpeedRow, L"100");
            Enter(grid, Row::EndDateRow, L"2022-05-15");
            Enter(grid, Row::CategoryAfterRow, L"Вторая");
            PressSave(dialog);
        },
        result);
    EXPECT_TRUE(boxes.empty()) << boxes.front().message;
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetRepairId(), 11);
    // Only the end date, the category after the repair (now 2) and the speed (now 100) differ from
    // the inserted row; the other columns must come back unchanged, with 250 m read as 2500
    // tenths.
    EXPECT_EQ(StoredRepair(*database, 11),
              (std::vector<std::wstring>{L"601", L"1", L"2022-04-01", L"2022-05-15", L"1", L"2", L"100", L"1", L"3",
                                         L"5", L"0", L"7", L"2500"}));
    EXPECT_EQ(StoredRepair(*database, 12), other);
}

TEST_F(RepairGridEdit, AnUnfilledOrUnreadableRowIsRefusedAndNothingWritten)
{
    struct Case
    {
        int row;
        // Empty: the row as a new repair shows it.
        std::wstring text;
        std::wstring warning;
    };
    // Each case spoils one row of an otherwise complete repair, so the warning can come from that
    // row alone. The later cases are filled but unreadable: "80 " fails for its trailing space,
    // and "12,5" for its comma where EnterRepair's "12.5" with a point is accepted.
    const std::vector<Case> cases = {
        {Row::DirectionRow, L"", L"Определите направление"},
        {Row::WayRow, L"", L"Определите путь"},
        {Row::StartDateRow, L"", L"Задайте время начала ремонта"},
        {Row::EndDateRow, L"", L"Задайте время окончания ремонта"},
        {Row::CategoryBeforeRow, L"", L"Задайте категорию пути до ремонта"},
        {Row::CategoryAfterRow, L"", L"Задайте категорию пути после ремонта"},
        {Row::SpeedRow, L"", L"Задайте скорость до ремонта"},
        {Row::GradientRow, L"", L"Задайте руководящий уклон"},
        {Row::PmsRow, L"", L"Задайте ПМС"},
        {Row::StartKmRow, L"", L"Задайте начальный километр"},
        {Row::StartMRow, L"", L"Задайте начальный метр"},
        {Row::EndKmRow, L"", L"Задайте конечный километр"},
        {Row::EndMRow, L"", L"Задайте конечный метр"},
        {Row::SpeedRow, L"80 ", L"Задайте скорость до ремонта"},
        {Row::StartKmRow, L"сто", L"Задайте начальный километр"},
        {Row::EndMRow, L"12,5", L"Задайте конечный метр"},
        // The ПМС is a number: its name is refused by the dialog, not by the database.
        {Row::PmsRow, L"ПМС-1", L"Номер ПМС задаётся целым числом, например 12"},
    };
    for (const Case& c : cases)
    {
        VRepairGridEdit dialog = AddDialog();
        // A second new dialog, never run, that supplies the text an unfilled row shows. The cases
        // thus need not repeat the placeholder of each row.
        VRepairGridEdit untouched = AddDialog();
        int result = 0;
        const auto boxes = RunModal(
            dialog,
            [&]
            {
                wxGrid* grid = dialog.GetGrid();
                EnterRepair(grid);
                // Writes to the cell directly, past the editor, so that texts an editor might not
                // let through still reach the check made on saving. It also leaves the other rows
                // as they were entered.
                grid->SetCellValue(c.row, 0, c.text.empty() ? untouched.GetGrid()->GetCellValue(c.row, 0) : c.text);
                PressSave(dialog);
            },
            result);
        // An ASSERT, because the lines below read boxes[0]. Exactly one box also means that the
        // dialog stops at the first bad row and does not go on to the database.
        ASSERT_EQ(boxes.size(), 1u) << c.row;
        EXPECT_EQ(boxes[0].message.ToStdWstring(), c.warning) << c.row;
        EXPECT_EQ(boxes[0].title, L"Предупреждение");
        EXPECT_EQ(result, wxID_ABORT) << c.row;
    }
    // A new repair saved untouched: the direction comes first.
    VRepairGridEdit dialog = AddDialog();
    int result = 0;
    const auto boxes = RunModal(
        dialog, [&] { PressSave(dialog); }, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, L"Определите направление");
    // Checked once after all the cases: the table was empty at the start, so a row written by any
    // of them would still be here.
    EXPECT_EQ(RepairCount(*database), 0);
}

TEST_F(RepairGridEdit, TheDatabaseRefusalIsShownRolledBackAndTheRepairCanBeSavedAfterwards)
{
    VRepairGridEdit dialog = AddDialog();
    int result = 0;
    // Starts at a value no count can have, so the later comparison with 0 fails if the steps never
    // got as far as the query.
    int countAfterRefusal = -1;
    bool openAfterRefusal = false;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            wxGrid* grid = dialog.GetGrid();
            EnterRepair(grid);
            // Ends before it starts: 1 May against the start of 10 May. Every row is filled and
            // readable, so the dialog's own checks pass and the refusal has to come from the
            // database.
            Enter(grid, Row::EndDateRow, L"2023-05-01");
            PressSave(dialog);
            // Read inside the run, straight after the refusal: the dialog must still be open with
            // its entries, as only the end date is put right before the second save.
            openAfterRefusal = dialog.IsModal();
            countAfterRefusal = RepairCount(*database);
            Enter(grid, Row::EndDateRow, L"2023-06-20");
            PressSave(dialog);
        },
        result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Ошибка");
    // Searched for within the message, as the database's text may have more around it.
    EXPECT_NE(boxes[0].message.find(L"Дата начала ремонта должна быть не больше даты окончания ремонта"),
              wxString::npos)
        << boxes[0].message;
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(countAfterRefusal, 0);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(StoredRepair(*database, dialog.GetRepairId()), EnteredRepair);
}

TEST_F(RepairGridEdit, ChangingARepairThatIsGoneIsReportedAndWritesNothing)
{
    auto record = boost::make_shared<VRepairDescription>();
    // SetUp has emptied the table, so no row has this id. It stands for a repair deleted while its
    // dialog was open.
    record->Id = 999;
    record->DirCode = L"77001";
    VRepairGridEdit dialog(nullptr, database, lists, record, L"Изменение ремонта");
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            EnterRepair(dialog.GetGrid());
            PressSave(dialog);
        },
        result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Ошибка");
    EXPECT_NE(boxes[0].message.find(L"Ремонт не найден в базе данных."), wxString::npos) << boxes[0].message;
    EXPECT_EQ(result, wxID_ABORT);
    // An update that finds no row is not an error in SQL, so the dialog has to notice it. The zero
    // count shows that it did not add the repair as a new one either.
    EXPECT_EQ(RepairCount(*database), 0);
}

TEST_F(RepairGridEdit, TheWayFollowsTheDirectionAndTabWalksTheRows)
{
    VRepairGridEdit dialog = AddDialog();
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            wxGrid* grid = dialog.GetGrid();
            // No direction yet: the way cannot be chosen.
            grid->SetGridCursor(Row::WayRow, 0);
            // The first entry stands for no choice; the directions follow in the order of their
            // codes. Opening this row also takes the cursor off the way row.
            EXPECT_EQ(Offered(grid, Row::DirectionRow),
                      (std::vector<std::wstring>{L"Не определено", L"77001 (Москва - Тула)", L"77002 (Тула - Орёл)"}));
            EnterRepair(grid);
            // The way chosen before, 2'Б, belongs to 77001 and does not exist in 77002, so the row
            // must fall back to "Не определён" and offer only the new direction's way.
            Enter(grid, Row::DirectionRow, L"77002 (Тула - Орёл)");
            EXPECT_EQ(grid->GetCellValue(Row::WayRow, 0), L"Не определён");
            EXPECT_EQ(Offered(grid, Row::WayRow), (std::vector<std::wstring>{L"Не определён", L"1"}));
            Enter(grid, Row::WayRow, L"1");

            grid->SetGridCursor(Row::StartDateRow, 0);
            PressKey(grid, WXK_TAB);
            EXPECT_EQ(grid->GetGridCursorRow(), Row::EndDateRow);
            // From the last row Tab goes round to the first, where the cursor lands on the
            // direction without changing it.
            grid->SetGridCursor(Row::EndMRow, 0);
            PressKey(grid, WXK_TAB);
            EXPECT_EQ(grid->GetGridCursorRow(), Row::DirectionRow);
            // Passing over the direction keeps the way.
            EXPECT_EQ(grid->GetCellValue(Row::WayRow, 0), L"1");
            PressSave(dialog);
        },
        result);
    // The one box comes from moving to the way row at the start, before there was a direction.
    // Later visits to that row, and the save itself, must bring up no more.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, L"Выберите направление");
    EXPECT_EQ(result, wxID_OK);
    // Both directions have a way with code "1": 601 in 77001 and 603 in 77002. Getting 603 shows
    // that the way is looked up by direction and code together.
    EXPECT_EQ(StoredRepair(*database, dialog.GetRepairId())[0], L"603");
}
} // namespace
