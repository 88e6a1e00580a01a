// The editor of one database description under the test display: its checks, the trial connection to the
// suite's database on the real server, and the creation of a missing rides folder.

#include "uilib/database/VEditBaseDialog.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Fills the editor's fields, presses save and checks either the message box that follows or the
// description that results. The answers are scripted in turn: the first works the editor, the
// second, where one is expected, replies to the box that the save opens. A refused save leaves the
// editor open, so the same script closes it and ShowModal gives wxID_CANCEL, while an accepted one
// gives wxID_SAVE. The tests share a scratch folder made anew for each of them, and the
// application's account, which they set before the editor connects.
class EditBaseDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random number keeps the folders of separate tests and runs apart, since each test
        // deletes its own at the end.
        folder = TemporaryScratchPath("uilib-edit-", "-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder / "rides");
        // One byte is enough for a file that exists and yet holds no database: one test needs the
        // name taken, another needs the attach to fail.
        std::ofstream(folder / "exists.fdb") << "x";
    }
    void TearDown() override
    {
        // The account is set outside the fixture and would outlive the test, so it is emptied
        // here, or a later test could connect with a wrong password left by this one.
        SetApplicationDbAccount({});
        PumpEvents();
        std::filesystem::remove_all(folder);
    }
    // The controls are found by their window names and cast without a check, so a control renamed
    // or replaced by another kind in the editor has to be changed here too.
    static void Fill(wxDialog* dialog, const std::wstring& name, const std::wstring& server, const std::wstring& path,
                     const std::wstring& rides)
    {
        static_cast<wxTextCtrl*>(wxWindow::FindWindowByName("name", dialog))->SetValue(name);
        static_cast<wxTextCtrl*>(wxWindow::FindWindowByName("server", dialog))->SetValue(server);
        static_cast<wxFilePickerCtrl*>(wxWindow::FindWindowByName("database", dialog))->SetPath(path);
        static_cast<wxDirPickerCtrl*>(wxWindow::FindWindowByName("rides", dialog))->SetPath(rides);
    }
    std::wstring Path(const char* name) const { return StringToWString((folder / name).string()); }

    std::filesystem::path folder;
};
} // namespace

TEST_F(EditBaseDialog, FailingChecksShowTheirMessageAndKeepTheDialogOpen)
{
    struct Case
    {
        std::wstring name;
        std::wstring path;
        std::wstring rides;
        // Passed to the editor as its last argument; when true, the file must not exist yet.
        bool createFile;
        const wchar_t* message;
    };
    const std::wstring rides = Path("rides");
    // Each row breaks one rule and keeps the other fields acceptable to the checks, so the message
    // tells which check fired. The semicolon is refused because it separates the fields of a
    // description's text: a name "База; вторая" would be read back as two fields and shift all
    // those after it.
    const std::vector<Case> cases = {
        {L"", L"/nowhere/a.fdb", rides, false, L"Необходимо ввести название базы"},
        {L"База", L"", rides, false, L"Необходимо выбрать файл базы"},
        {L"База", L"/nowhere/a.fdb", L"", false, L"Необходимо выбрать папку поездок"},
        {L"База", Path("exists.fdb"), rides, true, L"Файл базы данных с заданным именем уже существует"},
        {L"База; вторая", L"/nowhere/a.fdb", rides, false, L"Поля не могут содержать символ \";\""},
        {L"База", L"/nowhere/a;b.fdb", rides, false, L"Поля не могут содержать символ \";\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.message));
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                       [&](wxDialog* shown)
                                                       {
                                                           Fill(shown, c.name, L"localhost", c.path, c.rides);
                                                           Click(shown, wxID_SAVE);
                                                           // Still modal means that the save was refused, and
                                                           // without this close ShowModal would not return.
                                                           // After an accepted save the dialog has already
                                                           // ended, and the result wxID_SAVE then fails the
                                                           // expectation below.
                                                           if (shown->IsModal())
                                                               Click(shown, wxID_CLOSE);
                                                       }),
                                                   Reply(wxID_OK)}));
        VEditBaseDialog dialog(nullptr, VRegisteredDatabase(), c.createFile);
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        // An assertion and not an expectation, because the second element is read next.
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        const VShownDialog& box = dialogs.GetDialogs()[1];
        EXPECT_EQ(box.title, wxString(L"Ошибка"));
        EXPECT_EQ(box.message, wxString(c.message));
        EXPECT_TRUE(box.style & wxICON_ERROR);
    }
}

TEST_F(EditBaseDialog, LocalDatabaseIsTriedWithTheApplicationAccount)
{
    const VSuiteDatabase& suite = VSuiteDatabase::Instance();
    const std::wstring path = StringToWString(suite.Path());
    // The file is shown to exist first, so that the refusal below can be put down to the password.
    ASSERT_TRUE(std::filesystem::exists(suite.Path()));
    const std::wstring rides = Path("rides");

    // A suffix on the real password makes it wrong whatever the real one is.
    SetApplicationDbAccount({suite.Settings().user, suite.Settings().password + "-wrong"});
    {
        // The block ends this recorder before the next one is made for the successful save.
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                       [&](wxDialog* shown)
                                                       {
                                                           Fill(shown, L"Сюита", L"localhost", path, rides);
                                                           Click(shown, wxID_SAVE);
                                                           if (shown->IsModal())
                                                               Click(shown, wxID_CLOSE);
                                                       }),
                                                   Reply(wxID_OK)}));
        VEditBaseDialog dialog(nullptr, VRegisteredDatabase(), false);
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    }

    // Only the password matters for the account between the two attempts: the same file and server
    // now have to be accepted.
    SetApplicationDbAccount({suite.Settings().user, suite.Settings().password});
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [&](wxDialog* shown)
        {
            Fill(shown, L"Тестовая", L"localhost", path, rides);
            Click(shown, wxID_SAVE);
        })}));
    // The first four fields are replaced by the script, while 30 and 60 have no field in it and
    // must come through the editor unchanged.
    VRegisteredDatabase given = ParseDatabaseString(L"x;y;z;w;30;60");
    VEditBaseDialog dialog(nullptr, given, false);
    EXPECT_EQ(dialog.ShowModal(), wxID_SAVE);
    // One dialog means the editor alone: the successful trial connection shows no box.
    EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialog.GetDatabase().GetText(), L"Тестовая;localhost;" + path + L";" + rides + L";30;60");
}

// A database without a server is tried through the embedded engine, as the programs open it: a file that holds no
// database is refused with the engine's reason, and a server's database with no password of the account is refused
// too instead of passing untried.
TEST_F(EditBaseDialog, ALocalDatabaseIsReallyAttached)
{
    const VSuiteDatabase& suite = VSuiteDatabase::Instance();
    struct Case
    {
        const wchar_t* server;
        std::wstring path;
        VApplicationDbAccount account;
        // Only a part of the message, since the reason that follows it comes from the engine.
        const wchar_t* refusal;
    };
    // Each case has a single cause of failure. The first has a full account but a file that is no
    // database; the second has the suite's real database but an empty password.
    const std::vector<Case> cases = {
        {L"", Path("exists.fdb"), {suite.Settings().user, suite.Settings().password}, L"Не удалось соединиться с базой"},
        {L"localhost", StringToWString(suite.Path()), {suite.Settings().user, ""}, L"Не задан пароль учётной записи"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.path));
        // Set before the editor is opened, as the save takes the account for its trial connection.
        SetApplicationDbAccount(c.account);
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                       [&](wxDialog* shown)
                                                       {
                                                           Fill(shown, L"Своя", c.server, c.path, Path("rides"));
                                                           Click(shown, wxID_SAVE);
                                                           if (shown->IsModal())
                                                               Click(shown, wxID_CLOSE);
                                                       }),
                                                   Reply(wxID_OK)}));
        VEditBaseDialog dialog(nullptr, VRegisteredDatabase(), false);
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
        EXPECT_TRUE(dialogs.GetDialogs()[1].message.Contains(c.refusal)) << dialogs.GetDialogs()[1].message;
    }
}

TEST_F(EditBaseDialog, MissingRidesFolderIsCreatedOnlyWhenTheUserAgrees)
{
    // Only a name so far: SetUp makes "rides" but not this folder, which is what brings up the
    // question.
    const std::wstring rides = Path("new-rides");
    {
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                       [&](wxDialog* shown)
                                                       {
                                                           // The file is nowhere on this machine, yet with the
                                                           // server "srv" the save is expected to go through
                                                           // below, so the question about the folder is the
                                                           // only box.
                                                           Fill(shown, L"База", L"srv", L"/nowhere/a.fdb", rides);
                                                           Click(shown, wxID_SAVE);
                                                           if (shown->IsModal())
                                                               Click(shown, wxID_CLOSE);
                                                       }),
                                                   Reply(wxID_NO)}));
        VEditBaseDialog dialog(nullptr, VRegisteredDatabase(), false);
        // Answering no gives up the save but not the editor, which the script then closes.
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Папка не найдена"));
        EXPECT_EQ(dialogs.GetDialogs()[1].message, wxString(L"Папка не существует. Создать её?"));
        EXPECT_FALSE(std::filesystem::exists(folder / "new-rides"));
    }
    // No close follows the save here: after the answer yes the editor has to end by itself with
    // wxID_SAVE.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                   [&](wxDialog* shown)
                                                   {
                                                       Fill(shown, L"База", L"srv", L"/nowhere/a.fdb", rides);
                                                       Click(shown, wxID_SAVE);
                                                   }),
                                               Reply(wxID_YES)}));
    VEditBaseDialog dialog(nullptr, VRegisteredDatabase(), false);
    EXPECT_EQ(dialog.ShowModal(), wxID_SAVE);
    struct stat info
    {
    };
    // The mode is meaningful only if the call succeeded, which also proves that the folder was
    // made. Of the mode, 0002 is the write bit for others: 0775 leaves 0 under it, 0777 leaves 2.
    ASSERT_EQ(stat((folder / "new-rides").c_str(), &info), 0);
    // Never writable by others, whatever the process's mask.
    EXPECT_EQ(info.st_mode & 0002, 0u);
    EXPECT_EQ(dialog.GetDatabase().ridesFolder, rides);
}
