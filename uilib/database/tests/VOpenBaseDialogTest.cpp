// The list of configured databases under the test display, on a description configuration in a file of a
// temporary folder.

#include "uilib/database/VOpenBaseDialog.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/program/VSettingsFile.h"

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{
// Each test gets a folder and a configuration file of its own. The dialog is handed the raw
// pointer of config, so the fixture keeps ownership, and a dialog local to the test body is gone
// before TearDown resets it.
class OpenBaseDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TemporaryScratchPath("uilib-open-", "-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder / "rides");
        // With only the local file named and no global one, the entries come from this temporary
        // file and not from the configuration of the user running the tests.
        config = std::make_unique<wxFileConfig>(wxString(), wxString(), (folder / ".databases").string(), wxString(),
                                                wxCONFIG_USE_LOCAL_FILE);
    }
    void TearDown() override
    {
        // Order matters here: the destructor of wxFileConfig writes unsaved changes to its file,
        // so it has to run while the folder still exists. The folder goes last.
        config.reset();
        PumpEvents();
        std::filesystem::remove_all(folder);
    }
    void Put(int number, const std::wstring& text)
    {
        // Number 0 stands for the unnumbered key "Database", which holds the chosen database; 2
        // gives "Database2", an entry of the list.
        config->Write(number == 0 ? wxString("Database") : wxString::Format("Database%d", number), wxString(text));
    }
    // A missing key reads as "(none)", which keeps it apart from a key present with an empty
    // value.
    std::wstring Get(const wxString& key) { return config->Read(key, wxString("(none)")).ToStdWstring(); }
    void Select(VOpenBaseDialog& dialog, long row)
    {
        dialog.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    bool Enabled(wxDialog& dialog, int id)
    {
        // Runs the update handlers of the dialog and its children at once. Otherwise they would
        // wait for idle time, and IsEnabled would still give the state from before the last
        // selection.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    std::filesystem::path folder;
    std::unique_ptr<wxFileConfig> config;
};
} // namespace

TEST_F(OpenBaseDialog, ListEndsAtTheFirstMissingNumber)
{
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    // Database2 is left out on purpose: reading stops at that gap, so this entry is never listed
    // and the count below is 1, not 2.
    Put(3, L"Третья;;/d/c.fdb;/r/c;30;60");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Открыть БД"));
    // An assertion that ends the test, as the lines after it read row 0.
    ASSERT_EQ(dialog.GetList()->GetItemCount(), 1);
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 0), wxString(L"Первая"));
    // The second column joins two parts of the entry: server "localhost" and path "/d/a.fdb" show
    // as "localhost:/d/a.fdb".
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 1), wxString(L"localhost:/d/a.fdb"));
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 2), wxString(L"/r/a"));
    wxListItem header;
    dialog.GetList()->GetColumn(1, header);
    EXPECT_EQ(header.GetText(), wxString(L"База"));
}

TEST_F(OpenBaseDialog, ButtonsFollowTheSelection)
{
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    EXPECT_FALSE(Enabled(dialog, wxID_OPEN));
    // Adding a database needs no selected row, unlike opening, editing and deleting.
    EXPECT_TRUE(Enabled(dialog, wxID_NEW));
    EXPECT_FALSE(Enabled(dialog, wxID_EDIT));
    EXPECT_FALSE(Enabled(dialog, wxID_DELETE));
    Select(dialog, 0);
    EXPECT_TRUE(Enabled(dialog, wxID_OPEN));
    EXPECT_TRUE(Enabled(dialog, wxID_EDIT));
    EXPECT_TRUE(Enabled(dialog, wxID_DELETE));
}

TEST_F(OpenBaseDialog, OpenWritesTheSixPartFormAndEndsWithOpen)
{
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a;30;60");
    Put(2, L"Вторая;srv;/d/b.fdb;/r/b");
    // The recorder has to be in place before ShowModal, which does not return until the driven
    // actions have clicked a button.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [this](wxDialog* shown)
        {
            auto* dialog = static_cast<VOpenBaseDialog*>(shown);
            Select(*dialog, 1);
            // The picture is taken while the dialog is on the screen; it lies in the test's folder
            // and is removed with it.
            EXPECT_TRUE(CaptureScreen((folder / "open-base-dialog.png").string()));
            Click(dialog, wxID_OPEN);
        })}));
    VOpenBaseDialog dialog(nullptr, true, config.get());
    EXPECT_EQ(dialog.ShowModal(), wxID_OPEN);
    // Row 1 is Database2, stored with four parts. Opening it writes six, with 7 and 2147483647
    // filled in; the 30 and 60 of the first entry do not carry over.
    EXPECT_EQ(Get("Database"), L"Вторая;srv;/d/b.fdb;/r/b;7;2147483647");
    // The configuration was flushed: a fresh reader of the file sees the choice.
    wxFileConfig reread(wxString(), wxString(), (folder / ".databases").string(), wxString(), wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(reread.Read("Database", wxString()).ToStdWstring(), L"Вторая;srv;/d/b.fdb;/r/b;7;2147483647");
}

// Another program registered a database since this one read the list (hours before, at its start): the dialog lists
// that one too, so that a database entered in it is numbered after it rather than written over it.
TEST_F(OpenBaseDialog, ListsWhatAnotherProgramRegisteredSinceTheListWasRead)
{
    const std::wstring path = platform::ToWide(folder / ".databases");
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    // Both settings objects below work on the file itself, while Database1 has so far only been
    // written to the memory of config.
    config->Flush();
    // Has to be created before the next line writes Database2, so that its list dates from a time
    // when the file held one database.
    VSettingsFile mine(path);
    // A temporary object on the same path plays the other program; it is gone by the end of the
    // statement.
    VSettingsFile(path).Write("Database2", L"Вторая;localhost;/d/b.fdb;/r/b");
    VOpenBaseDialog dialog(nullptr, true, &mine);
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
}

TEST_F(OpenBaseDialog, CancelEndsWithCancelAndWritesNothing)
{
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    VModalDialogRecorder dialogs(AnswerInTurn({Drive([](wxDialog* dialog) { Click(dialog, wxID_CANCEL); })}));
    VOpenBaseDialog dialog(nullptr, true, config.get());
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The test wrote only Database1, so an absent "Database" shows that cancelling stored no
    // choice.
    EXPECT_EQ(Get("Database"), L"(none)");
}

TEST_F(OpenBaseDialog, DeletingTheSecondOfFourMovesTheLaterEntriesDown)
{
    for (int number = 1; number <= 4; ++number)
        Put(number, L"База " + std::to_wstring(number) + L";localhost;/d/" + std::to_wstring(number) + L".fdb;/r");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    Select(dialog, 1);
    {
        // The first round answers No, and the list must stay at four rows. The block ends this
        // recorder before the one answering Yes is set up, so each counts just its own question.
        VModalDialogRecorder answers(wxID_NO);
        Click(&dialog, wxID_DELETE);
        ASSERT_EQ(answers.GetDialogs().size(), 1u);
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 4);
    }
    VModalDialogRecorder answers(wxID_YES);
    Click(&dialog, wxID_DELETE);
    ASSERT_EQ(answers.GetDialogs().size(), 1u);
    EXPECT_EQ(answers.GetDialogs()[0].title, wxString(L"Удаление базы"));
    EXPECT_EQ(answers.GetDialogs()[0].message,
              wxString(L"Удалить базу \"База 2\" из списка? При этом файлы базы априорных данных и файлы поездок "
                       L"сохранятся"));
    EXPECT_EQ(Get("Database1"), L"База 1;localhost;/d/1.fdb;/r");
    // With entry 2 gone, 3 moves to Database2 and 4 to Database3, which leaves the numbering
    // without a gap. A gap would end the list early, as reading stops at the first missing number.
    EXPECT_EQ(Get("Database2"), L"База 3;localhost;/d/3.fdb;/r");
    EXPECT_EQ(Get("Database3"), L"База 4;localhost;/d/4.fdb;/r");
    // The last key has to be removed as well, or База 4 would be listed twice, under 3 and under
    // 4.
    EXPECT_EQ(Get("Database4"), L"(none)");
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);
}

TEST_F(OpenBaseDialog, EditingKeepsTheWarningLimits)
{
    // This folder was created in SetUp, while the database path below names no file made by the
    // test.
    const std::string rides = (folder / "rides").string();
    Put(1, L"Первая;localhost;/nowhere/a.fdb;" + StringToWString(rides) + L";30;60");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    Select(dialog, 0);
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [](wxDialog* shown)
        {
            auto* name = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("name", shown));
            ASSERT_NE(name, nullptr);
            name->SetValue(L"Переименованная");
            Click(shown, wxID_SAVE);
        })}));
    Click(&dialog, wxID_EDIT);
    // One recorded dialog means that the editor alone was shown and saving raised no further
    // message.
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString(L"База данных"));
    // Only the name differs from the stored entry; the limits 30 and 60 come through the editor
    // unchanged.
    EXPECT_EQ(Get("Database1"), L"Переименованная;localhost;/nowhere/a.fdb;" + StringToWString(rides) + L";30;60");
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 0), wxString(L"Переименованная"));
}

TEST_F(OpenBaseDialog, NewEntryIsAppendedWithoutReminders)
{
    const std::string rides = (folder / "rides").string();
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    VOpenBaseDialog dialog(nullptr, true, config.get());
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [rides](wxDialog* shown)
        {
            auto* editor = static_cast<VEditBaseDialog*>(shown);
            EXPECT_EQ(editor->GetDatabase().name, L"Новая база");
            EXPECT_EQ(static_cast<wxTextCtrl*>(wxWindow::FindWindowByName("server", shown))->GetValue(),
                      wxString("localhost"));
            static_cast<wxFilePickerCtrl*>(wxWindow::FindWindowByName("database", shown))->SetPath("/nowhere/n.fdb");
            static_cast<wxDirPickerCtrl*>(wxWindow::FindWindowByName("rides", shown))->SetPath(rides);
            Click(shown, wxID_SAVE);
        })}));
    Click(&dialog, wxID_NEW);
    // A new entry gets 2147483647 for both limits, unlike a four-part entry on opening, whose
    // first limit becomes 7. It takes number 2, the first one free after Database1.
    EXPECT_EQ(Get("Database2"),
              L"Новая база;localhost;/nowhere/n.fdb;" + StringToWString(rides) + L";2147483647;2147483647");
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
}

TEST_F(OpenBaseDialog, WithoutEditingOnlyOpenAndCancelAreOffered)
{
    Put(1, L"Первая;localhost;/d/a.fdb;/r/a");
    VOpenBaseDialog dialog(nullptr, false, config.get());
    for (const int id : {wxID_NEW, wxID_EDIT, wxID_DELETE})
    {
        EXPECT_FALSE(dialog.FindWindow(id)->IsShown());
        // Nothing is selected yet, but wxID_NEW is off too, and that button needs no selection
        // when editing is allowed.
        EXPECT_FALSE(Enabled(dialog, id));
    }
    EXPECT_TRUE(dialog.FindWindow(wxID_OPEN)->IsShown());
    EXPECT_TRUE(dialog.FindWindow(wxID_CANCEL)->IsShown());
    Select(dialog, 0);
    // Any dialog opened by the activation would be recorded and cancelled instead of blocking the
    // test.
    VModalDialogRecorder dialogs(wxID_CANCEL);
    // The event of a double click or Enter on a row is built by hand and processed at once, so its
    // effect can be checked on the next line. The row is selected beforehand, so a missing
    // selection cannot be why no dialog appears.
    wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
    activation.m_itemIndex = 0;
    activation.SetEventObject(dialog.GetList());
    dialog.GetList()->GetEventHandler()->ProcessEvent(activation);
    EXPECT_TRUE(dialogs.GetDialogs().empty());
}
