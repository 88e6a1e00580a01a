// The database grid under the test display on the suite's database: driven through its keys, menu and row editor as
// the user drives it, checked by what it shows and by what the table holds in the shared transaction and, committed,
// for another connection.

#include "uilib/dbgrid/VDBGrid.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/dbgrid/DatabaseErrorMessage.h"
#include "uilib/dbgrid/GridCsv.h"
#include "uilib/dbgrid/VDBGridEditRow.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The order of the columns gives the placeholder numbers: ID is 0, NAME 1, NOTE 2 and KM 3.
const wchar_t Select[] = L"select ID, NAME, NOTE, KM from DBGRID_ITEM order by ID";
const wchar_t Insert[] = L"insert into DBGRID_ITEM (ID, NAME, NOTE, KM) values ('$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3')";
// The condition compares the old NAME and KM, either of which is NULL in one of the test rows, so
// the update depends on the null-aware comparison. NOTE is written but not compared.
const wchar_t Update[] = L"update DBGRID_ITEM set ID = '$NEW_#0', NAME = '$NEW_#1', NOTE = '$NEW_#2', KM = '$NEW_#3' "
                         L"where ID = '$OLD_#0' and NAME = '$OLD_#1' and KM = '$OLD_#3'";
const wchar_t Delete[] = L"delete from DBGRID_ITEM where ID = '$OLD_#0' and NAME = '$OLD_#1'";
// Stored as the description of the unique constraint, and looked for later in the error box.
const wchar_t Unique[] = L"Название должно быть уникальным";

void CreateTables()
{
    // A local static runs the lambda at the first call only, so the tables are made once per
    // process however many tests call this. If the lambda throws, the next call tries again.
    static const bool created = []
    {
        VSuiteDatabase::Instance().Run(
            {"create table DBGRID_ITEM (ID integer not null primary key, NAME varchar(200), NOTE blob sub_type text, "
             "KM double precision, constraint UNQ_DBGRID_ITEM_NAME unique (NAME))",
             "create table DBGRID_PART (ID integer not null primary key, ITEM_ID integer, constraint "
             "FK_DBGRID_PART_ITEM foreign key (ITEM_ID) references DBGRID_ITEM (ID))",
             "insert into SRV_ERROR_TYPES (constr_name, description) values ('UNQ_DBGRID_ITEM_NAME', '" +
                 WStringToString(Unique) + "')"});
        return true;
    }();
    (void)created;
}

// Rows as "ID|NAME|length of NOTE|KM", NULL as "-".
std::vector<std::string> TableRows(VIBDatabase& database, VIBTransaction& transaction)
{
    // NULL reads as "-" for NAME but as -1 for the length of NOTE and for KM, so the third test
    // row comes out as "3|Третий|-1|-1".
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction,
                          "select ID, coalesce(NAME, '-'), coalesce(char_length(NOTE), -1), coalesce(KM, -1) "
                          "from DBGRID_ITEM order by ID",
                          rows);
    std::vector<std::string> result;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        std::string text;
        // The classic locale writes a decimal point whatever locale the test runs under, which the
        // expected strings rely on.
        for (std::size_t col = 0; col < rows.GetColumnCount(); ++col)
            text += (col == 0 ? "" : "|") + WStringToString(rows.GetField(row, col).GetText(std::locale::classic()));
        result.push_back(text);
    }
    return result;
}

void PressKey(wxWindow* window, int key, int modifiers = wxMOD_NONE)
{
    // The event goes directly to the window's handler, which has finished when ProcessEvent
    // returns, so tests can check the outcome on the next line. Of the modifiers only Control is
    // passed on.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void ChooseMenu(VDBGrid* grid, int id)
{
    // The command is sent without opening the menu, so whether the item is enabled plays no part
    // here.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(event);
}

// Types the text into a field of the row editor through its cell editor, as the user does.
void Type(VDBGridEditRow* editor, int field, const wxString& text)
{
    wxGrid* fields = editor->GetFields();
    // The cursor comes first, because the edit control opens on the cell under it.
    fields->SetGridCursor(field, 0);
    fields->EnableCellEditControl();
    // GetCellEditor hands out a counted reference, which the DecRef below gives back.
    wxGridCellEditor* cellEditor = fields->GetCellEditor(field, 0);
    auto* control = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
    ASSERT_NE(control, nullptr);
    // ChangeValue sets the text without sending a text event.
    control->ChangeValue(text);
    cellEditor->DecRef();
    // Closing the edit control is what moves the typed text into the cell.
    fields->DisableCellEditControl();
}

// Drives the row editor that opens next.
VModalDialogRecorder::Answer Edit(std::function<void(VDBGridEditRow*)> actions)
{
    // The actions are copied into the answer and run only when the dialog appears, so whatever
    // they capture by reference must still exist then.
    return Drive([actions](wxDialog* shown) { actions(dynamic_cast<VDBGridEditRow*>(shown)); });
}

VModalDialogRecorder::Answer ChooseFile(const std::filesystem::path& path)
{
    return [path](wxDialog* shown)
    {
        // A dialog of another kind is cancelled, so it can't leave the test waiting.
        auto* dialog = dynamic_cast<wxFileDialog*>(shown);
        if (dialog == nullptr)
            return int(wxID_CANCEL);
        // Folder and name are set separately, then the answer closes the dialog as if the user had
        // confirmed it.
        dialog->SetDirectory(wxString(platform::ToWide(path.parent_path())));
        dialog->SetFilename(wxString(platform::ToWide(path.filename())));
        return int(wxID_OK);
    };
}

class DBGridTest : public ::testing::Test
{
protected:
    // Puts the tables into a known committed state before the grid opens its own view of them.
    void SetUp() override
    {
        EnsureWxStarted();
        CreateTables();
        // Parts are deleted before items because their foreign key refers to them. The three items
        // differ on purpose: the first is complete apart from nothing missing, the second has a
        // NULL NAME and a text of 10000 characters, and the third lacks NOTE and KM and is held by
        // a part, so deleting it fails.
        VSuiteDatabase::Instance().Run(
            {"delete from DBGRID_PART", "delete from DBGRID_ITEM",
             "insert into DBGRID_ITEM values (1, 'Первый', 'короткий', 1.5)",
             "insert into DBGRID_ITEM values (2, null, rpad('', 10000, 'ab'), 2.25)",
             "insert into DBGRID_ITEM values (3, 'Третий', null, null)", "insert into DBGRID_PART values (1, 3)"});
        database = VSuiteDatabase::Instance().Connect();
        frame = new wxFrame(nullptr, wxID_ANY, L"Таблица");
        // The grid works in the fixture's transaction, which lets the tests read its uncommitted
        // changes.
        grid = new VDBGrid(database, transaction, frame);
        frame->Show();
        grid->SetQueries(Select, Insert, Update, Delete);
        PumpEvents();
    }
    // The window goes first, so the grid no longer exists when its transaction is rolled back. A
    // handle of 0 means that there is none open.
    void TearDown() override
    {
        DestroyMadeWindow(frame);
        if (database && transaction->handle != 0)
            database->Rollback(*transaction);
    }

    // Reads through the grid's own connection and transaction, and so sees changes that are not
    // committed.
    std::vector<std::string> Held() { return TableRows(*database, *transaction); }
    // What another connection reads: the committed rows.
    static std::vector<std::string> Committed()
    {
        // A separate connection and transaction can't see the grid's uncommitted work. The
        // rollback at the end just closes the reading.
        const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
        VIBTransaction read;
        other->StartTransaction(read);
        std::vector<std::string> rows = TableRows(*other, read);
        other->Rollback(read);
        return rows;
    }

    // The rows of SetUp as TableRows writes them; "короткий" has 8 characters, hence the 8 in the
    // first.
    const std::vector<std::string> initial = {"1|Первый|8|1.5", "2|-|10000|2.25", "3|Третий|-1|-1"};
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
    VDBGrid* grid = nullptr;
};
} // namespace

// The same cell is checked twice, as shown and as stored: NULL looks like an empty text on the
// screen but has no value in the record.
TEST_F(DBGridTest, ShowsNullsAsEmptyCellsNumbersWithAPointAndTextBlobsWhole)
{
    ASSERT_EQ(grid->GetNumberRows(), 3);
    ASSERT_EQ(grid->GetNumberCols(), 4);
    EXPECT_EQ(grid->GetColLabelValue(1), wxString(L"NAME"));
    EXPECT_EQ(grid->GetColumnNames()[1], L"DBGRID_ITEM.NAME");
    EXPECT_EQ(grid->GetCellValue(0, 3), wxString(L"1.5"));
    EXPECT_EQ(grid->GetCellValue(1, 1), wxString());
    EXPECT_FALSE(grid->GetRecord(1)[1].has_value());
    EXPECT_EQ(grid->GetCellValue(1, 2).length(), 10000u);
    EXPECT_EQ(grid->GetRecord(0)[1], VGridValue(L"Первый"));
}

// The change of a record whose old NAME is NULL finds it; its long text is written back whole; the grid commits
// nothing, not even when it goes.
TEST_F(DBGridTest, ChangedRecordIsWrittenInTheSharedTransactionAndNeverCommitted)
{
    // Row 1 of the grid is the item with ID 2, whose NAME is NULL.
    grid->SetGridCursor(1, 0);
    // The recorder must exist before the key is pressed, since the key opens the dialog that it
    // answers.
    VModalDialogRecorder dialogs(AnswerInTurn({Edit(
        [](VDBGridEditRow* editor)
        {
            Type(editor, 3, L"7.75");
            Click(editor, wxID_OK);
        })}));
    PressKey(grid, WXK_F2);
    // Only KM differs; the 10000 shows that the long NOTE survived an edit that never touched it.
    EXPECT_EQ(Held(), (std::vector<std::string>{"1|Первый|8|1.5", "2|-|10000|7.75", "3|Третий|-1|-1"}));
    EXPECT_EQ(grid->GetCellValue(1, 3), wxString(L"7.75"));
    EXPECT_EQ(grid->GetEditMode(), VGridEditMode::Browsing);
    frame->Destroy();
    PumpEvents();
    // TearDown destroys whatever frame points to, so a new one takes the place of the frame
    // destroyed here.
    frame = new wxFrame(nullptr, wxID_ANY, L"Таблица");
    // The transaction is still open after the grid has gone, and another connection still reads
    // the old rows.
    EXPECT_NE(transaction->handle, 0u);
    EXPECT_EQ(Committed(), initial);
}

TEST_F(DBGridTest, FailedUpdateShowsTheConstraintTextAndKeepsTheEditInTheEditor)
{
    bool stillOpen = false;
    wxString shown;
    // Two dialogs are answered: the row editor, and the error box that appears while its OK click
    // is being handled.
    VModalDialogRecorder dialogs(AnswerInTurn({Edit(
                                                   [&](VDBGridEditRow* editor)
                                                   {
                                                       // The third item already has this name, so the
                                                       // update breaks the unique constraint.
                                                       Type(editor, 1, L"Третий");
                                                       Click(editor, wxID_OK);
                                                       // Both observations are made between the failed OK
                                                       // and the cancel; after the dialog closes they could
                                                       // no longer be made.
                                                       stillOpen = editor->IsModal();
                                                       shown = grid->GetCellValue(0, 1);
                                                       Click(editor, wxID_CANCEL);
                                                   }),
                                               Reply(wxID_OK)}));
    PressKey(grid, WXK_F2);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shown, wxString(L"Третий"));
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_NE(dialogs.GetDialogs()[1].message.Find(Unique), wxNOT_FOUND) << dialogs.GetDialogs()[1].message;
    // The cancelled editor leaves the table as it was, and the grid shows it again.
    EXPECT_EQ(Held(), initial);
    EXPECT_EQ(grid->GetCellValue(0, 1), wxString(L"Первый"));
}

// After the first insert of the adding form, the editor changes the records it reaches: what it shows is written.
TEST_F(DBGridTest, AddingFormInsertsTheNewRecordThenWritesTheRecordsItMovesTo)
{
    grid->SetGridCursor(0, 0);
    // One editor session does two writes: the move to the next record inserts the new one, and OK
    // then updates the record it arrived at.
    VModalDialogRecorder dialogs(AnswerInTurn({Edit(
        [](VDBGridEditRow* editor)
        {
            EXPECT_TRUE(editor->IsAdding());
            Type(editor, 0, L"10");
            // The apostrophe would end an SQL literal if the value were put into the statement
            // text; as a bound value it arrives unchanged.
            Type(editor, 1, L"O'Brien");
            Click(editor, VDBGridEditRow::ID_NEXT);
            EXPECT_FALSE(editor->IsAdding());
            // After the insert the editor shows the item with ID 1, so the name typed next belongs
            // to that item.
            EXPECT_EQ(editor->GetFields()->GetCellValue(0, 0), wxString(L"1"));
            Type(editor, 1, L"Первый изменённый");
            Click(editor, wxID_OK);
        })}));
    PressKey(grid, WXK_INSERT);
    // The fields left blank were stored as NULL, hence the two -1 in the row of item 10.
    EXPECT_EQ(Held(), (std::vector<std::string>{"1|Первый изменённый|8|1.5", "2|-|10000|2.25", "3|Третий|-1|-1",
                                                "10|O'Brien|-1|-1"}));
    EXPECT_EQ(grid->GetEditMode(), VGridEditMode::Browsing);
}

TEST_F(DBGridTest, FailedDeleteKeepsItsRowAndTheOthersGo)
{
    // The selected rows are the items 2 and 3, one that can be deleted and one that a part refers
    // to.
    grid->SelectRow(1);
    grid->SelectRow(2, true);
    ASSERT_EQ(grid->GetSelectedRows(), (std::vector<int>{1, 2}));
    // The first answer confirms the deletion, the second closes the error box for the row that
    // failed.
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), Reply(wxID_OK)}));
    PressKey(grid, WXK_DELETE);
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString(L"Удалить запись"));
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    // Row 3 has a part; row 2, whose NAME is NULL, is found and deleted.
    EXPECT_EQ(Held(), (std::vector<std::string>{"1|Первый|8|1.5", "3|Третий|-1|-1"}));
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetCellValue(1, 0), wxString(L"3"));
}

// The owner's write check refuses for the grid, not for a row: a delete of several rows that it refuses is told once
// and tries no further row, and every row stays.
TEST_F(DBGridTest, ADeleteThatTheWriteCheckRefusesIsToldOnceAndKeepsEveryRow)
{
    // Counts the calls, since the refusal of the first row must end the whole delete: three rows
    // are selected, yet one check is expected.
    int checks = 0;
    grid->SetWriteCheck(
        [&checks](VDBGrid::VWrite, const VGridRecord&, VDBGrid::VRowOfWrite)
        {
            ++checks;
            throw VSimpleException(L"Путь занят другой программой", L"");
        });
    const std::vector<std::string> before = Held();
    grid->SelectRow(0);
    grid->SelectRow(1, true);
    grid->SelectRow(2, true);
    // One confirmation and one error box are expected; an error box per row would raise the number
    // of dialogs above two.
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), Reply(wxID_OK)}));
    PressKey(grid, WXK_DELETE);
    EXPECT_EQ(checks, 1);
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_EQ(Held(), before);
    EXPECT_EQ(grid->GetNumberRows(), 3);
}

TEST_F(DBGridTest, CsvSaveThenLoadGivesTheSameRows)
{
    const std::wstring separator = GetListSeparator();
    // The name gets the list separator and quotes, and the note a CR LF, so the file needs quoting
    // in more than one way.
    database->ExecuteImmediateW(*transaction, L"update DBGRID_ITEM set NAME = 'a" + separator +
                                                  L" \"b\"', NOTE = 'строка' || ascii_char(13) || ascii_char(10) || "
                                                  L"'вторая' where ID = 1");
    // The row was changed behind the grid's back; Escape makes it read the table again before its
    // texts are taken.
    PressKey(grid, WXK_ESCAPE);
    const std::vector<std::vector<std::wstring>> saved = grid->GetRowTexts();
    const TempFolder folder;
    const std::filesystem::path file = folder.Path() / "Таблица.csv";
    {
        VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(file)}));
        ChooseMenu(grid, VDBGrid::ID_SAVE_AS);
        EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
    }
    // The part refers to an item, so it must go before the items can be deleted.
    database->ExecuteImmediate(*transaction, "delete from DBGRID_PART");
    database->ExecuteImmediate(*transaction, "delete from DBGRID_ITEM");
    PressKey(grid, WXK_ESCAPE);
    ASSERT_EQ(grid->GetNumberRows(), 0);
    {
        VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(file)}));
        ChooseMenu(grid, VDBGrid::ID_LOAD);
        EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
    }
    // Reading again makes the comparison one with what the database now holds, not just with what
    // the load left on the screen.
    PressKey(grid, WXK_ESCAPE);
    EXPECT_EQ(grid->GetRowTexts(), saved);

    // A file that cannot be written is reported.
    VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(folder.Path() / "нет" / "a.csv"), Reply(wxID_OK)}));
    // The target folder does not exist, so an error box must follow the file dialog.
    ChooseMenu(grid, VDBGrid::ID_SAVE_AS);
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
}

// The file holds the shown columns alone: a file of their labels loads, each loaded row takes the key that the
// database gives it, and a file with the key column or another header is refused in the log and the status bar.
TEST_F(DBGridTest, CsvHoldsTheShownColumnsAndALoadedRowTakesItsKeyFromTheDatabase)
{
    // The refusal checked at the end is read from the status bar, so the frame needs one before
    // any load.
    frame->CreateStatusBar();
    // The key is column 2 of the select and of each record, which is why the delete uses
    // '$OLD_#2', yet it is absent from the grid's CSV columns. The insert takes only the two shown
    // values and works out the key itself.
    grid->SetQueries(L"select NAME as \"Название\", KM as \"Км\", ID as \"$ID\" from DBGRID_ITEM order by ID",
                     L"insert into DBGRID_ITEM (ID, NAME, KM) values ((select max(ID) + 10 from DBGRID_ITEM), "
                     L"'$NEW_#0', '$NEW_#1')",
                     L"", L"delete from DBGRID_ITEM where ID = '$OLD_#2'");
    const TempFolder folder;
    const std::wstring visible = platform::ToWide(folder.Path() / "Видимые столбцы.csv");
    ASSERT_TRUE(SaveGridCsv(visible, {L"Название", L"Км"}, {{L"Пятый", L"5.5"}, {L"Шестой", L""}}));
    {
        VModalDialogRecorder dialogs;
        // The load must succeed without any dialog, which the empty recorder confirms.
        ASSERT_TRUE(grid->LoadRows(visible));
        EXPECT_TRUE(dialogs.GetDialogs().empty());
    }
    // Each insert sees the one before it: the largest key 3 gives 13, and 13 gives 23. The blank
    // KM of the last row is stored as NULL and reads as -1.
    EXPECT_EQ(Held(), (std::vector<std::string>{"1|Первый|8|1.5", "2|-|10000|2.25", "3|Третий|-1|-1",
                                                "13|Пятый|-1|5.5", "23|Шестой|-1|-1"}));
    ASSERT_EQ(grid->GetNumberRows(), 5);
    // The keys made by the database have reached the grid's records, although the file never held
    // them.
    EXPECT_EQ(grid->GetRecord(3)[2], VGridValue(L"13"));
    EXPECT_EQ(grid->GetRecord(4)[2], VGridValue(L"23"));

    const std::wstring saved = platform::ToWide(folder.Path() / "Сохранённая.csv");
    ASSERT_TRUE(grid->SaveRows(saved));
    // Loading with just the two visible titles works only if the saved header lacks the key.
    const std::optional<VGridCsvRows> back = LoadGridCsv(saved, {L"Название", L"Км"});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 5u);
    EXPECT_EQ(back->at(3), (std::vector<std::wstring>{L"Пятый", L"5.5"}));

    const std::wstring withKey = platform::ToWide(folder.Path() / "С ключом.csv");
    // This header has the key as a third title, so it no longer equals the shown columns.
    ASSERT_TRUE(SaveGridCsv(withKey, {L"Название", L"Км", L"$ID"}, {{L"Седьмой", L"7", L"1"}}));
    {
        VModalDialogRecorder dialogs;
        EXPECT_FALSE(grid->LoadRows(withKey));
        EXPECT_TRUE(dialogs.GetDialogs().empty());
    }
    // The refused file added no row to the five already there.
    EXPECT_EQ(Held().size(), 5u);
    EXPECT_NE(frame->GetStatusBar()->GetStatusText().Find(wxString(L"не совпадают со столбцами таблицы")),
              wxNOT_FOUND)
        << frame->GetStatusBar()->GetStatusText();
}

// A save the disk refuses is told in a box with the reason, and the file there stays as it was.
TEST_F(DBGridTest, ARefusedSaveIsToldWithItsReason)
{
    // Saving needs only a select; the three writing templates stay empty.
    grid->SetQueries(L"select NAME as \"Название\", KM as \"Км\", ID as \"$ID\" from DBGRID_ITEM order by ID", L"", L"",
                     L"");
    const TempFolder folder;
    const std::filesystem::path file = folder.Path() / "Только чтение.csv";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // permissions change.
    std::ofstream(file) << "old";
    // Root writes a read-only file: its save is refused by a folder in its way instead.
    const bool asRoot = ::geteuid() == 0;
    const std::filesystem::path target = asRoot ? folder.Path() / "нет папки" / "x.csv" : file;
    // From here on the owner may only read the file, which makes a save over it fail for an
    // ordinary user.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    VModalDialogRecorder dialogs;
    EXPECT_FALSE(grid->SaveRows(platform::ToWide(target)));
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    const std::wstring shown = dialogs.GetDialogs()[0].message.ToStdWstring();
    EXPECT_NE(shown.find(platform::ToWide(target)), std::wstring::npos) << shown;
    // The reason depends on the way chosen above: a missing folder gives ENOENT for root, the
    // read-only file gives EACCES for others.
    EXPECT_NE(shown.find(StringToWString(std::strerror(asRoot ? ENOENT : EACCES))), std::wstring::npos) << shown;
    std::ifstream in(file);
    // The old contents must survive in both cases.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
}

TEST_F(DBGridTest, SelectingStringsAppendsTheOneColumnAndRefusesAnotherShape)
{
    database->StartTransaction(*transaction);
    // The list starts with one entry to show that results are appended rather than replacing what
    // is there.
    std::vector<std::wstring> texts = {L"прежний"};
    SelectStringsInTransaction(database, *transaction, "select KM from DBGRID_ITEM order by ID", texts);
    // The NULL of the third item comes back as an empty text, so the list still gets one entry per
    // row.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"прежний", L"1.5", L"2.25", L""}));
    const std::string twoColumns = "select ID, NAME from DBGRID_ITEM";
    try
    {
        SelectStringsInTransaction(database, *transaction, twoColumns, texts);
        // Reaching this statement means that nothing was thrown, which is itself the failure.
        ADD_FAILURE() << "two columns were taken";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), std::wstring(L"Запрос не вернул результатов"));
        EXPECT_EQ(error.GetDetails(), StringToWString(twoColumns));
    }
    // The refused query has added nothing: there is still the first entry and three results.
    EXPECT_EQ(texts.size(), 4u);
    // The constraint's text is found by its name alone; a text that is no name runs no query.
    EXPECT_EQ(GetConstraintDescription(database, *transaction, L"UNQ_DBGRID_ITEM_NAME"), Unique);
    EXPECT_EQ(GetConstraintDescription(database, *transaction, L"UNQ_X' or '1'='1"), L"");
}

TEST_F(DBGridTest, MenuItemsFollowTheTemplatesAndTheSelection)
{
    // With two rows selected, changing is off because it works on one record, while deleting takes
    // several.
    grid->SelectRow(0);
    grid->SelectRow(1, true);
    wxMenu& menu = grid->GetContextMenu();
    EXPECT_FALSE(menu.IsEnabled(VDBGrid::ID_CHANGE_RECORD));
    EXPECT_TRUE(menu.IsEnabled(VDBGrid::ID_DELETE_RECORD));
    EXPECT_TRUE(menu.IsEnabled(VDBGrid::ID_LOAD));
    // Only the update template is given now: without a select the grid is empty, and without the
    // insert and delete templates adding, loading and deleting are off. Saving stays available.
    grid->SetQueries(L"", L"", Update, L"");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_FALSE(grid->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD));
    EXPECT_FALSE(grid->GetContextMenu().IsEnabled(VDBGrid::ID_DELETE_RECORD));
    EXPECT_FALSE(grid->GetContextMenu().IsEnabled(VDBGrid::ID_LOAD));
    EXPECT_TRUE(grid->GetContextMenu().IsEnabled(VDBGrid::ID_SAVE_AS));
}

TEST_F(DBGridTest, FindGoesRoundTheRowsFromTheCursor)
{
    // The search starts on the last row, so the match in row 0 can be reached only by going round
    // the end.
    grid->SetGridCursor(2, 0);
    // Without the case flag the small "перв" finds "Первый", and the cursor lands in the NAME
    // column.
    EXPECT_TRUE(grid->Find(L"перв", wxFR_DOWN));
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    // Two searches below find nothing and each opens a box, so exactly two answers are prepared.
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_OK), Reply(wxID_OK)}));
    // With case the small letter no longer matches, and as a whole word "Перв" is only the
    // beginning of "Первый".
    EXPECT_FALSE(grid->Find(L"перв", wxFR_DOWN | wxFR_MATCHCASE));
    EXPECT_FALSE(grid->Find(L"Перв", wxFR_DOWN | wxFR_WHOLEWORD));
    // A full name satisfies the whole-word flag, and no further box appears.
    EXPECT_TRUE(grid->Find(L"Третий", wxFR_WHOLEWORD));
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[0].message, wxString(L"Поиск завершён"));
}
