// The database commands on the real server, driven through their dialogs and boxes on the test display: creation
// from the suite's scripts and from a broken script, backup, and the check of another database and of the
// editor's own. The files lie in the server's Cyrillic scratch folder; the first-run database lies in a folder of
// the user's own and is served by the embedded engine.

#include "brenk/maintenance/DatabaseCommands.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/maintenance/tests/VEmbeddedEditorDatabase.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/program/VSettingsFile.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <random>
#include <unistd.h>

namespace
{
// Joins the stem, the process id and a random number, as in "brenk-check-4711-80312", so two test
// runs at once on the same server don't meet on one name.
std::string Unique(const std::string& stem)
{
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device()());
}

// Reads in a transaction of its own, so it sees only what a command has committed, not what is
// still pending elsewhere. It gives the first field of the first row, and empty text when there is
// no row. The classic locale adds no digit grouping: 1000 comes out as "1000".
std::wstring Value(VIBDatabase& db, const char* sql)
{
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    db.ExecuteQuery(transaction, sql, rows);
    db.Rollback(transaction);
    return rows.GetRowCount() == 0 ? L"" : rows.GetField(0, 0).GetText(std::locale::classic());
}

// Answers the file dialog with a file; the folder it was opened in goes to offeredFolder when given.
VModalDialogRecorder::Answer ChooseFile(const std::string& path, std::string* offeredFolder = nullptr)
{
    // The path is copied because the answer runs later, when the dialog is shown. offeredFolder is
    // kept as a pointer, so its string must outlive the recorder.
    return [path, offeredFolder](wxDialog* dialog)
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // A dialog of another kind is cancelled, so an answer that got out of step doesn't accept
        // a box it was not meant for.
        if (chooser == nullptr)
            return int(wxID_CANCEL);
        // Read before SetPath, which replaces the dialog's directory with that of the chosen file.
        if (offeredFolder != nullptr)
            *offeredFolder = chooser->GetDirectory().utf8_string();
        chooser->SetPath(wxString::FromUTF8(path));
        return int(wxID_OK);
    };
}

// Fills the new database's entry dialog and saves it.
VModalDialogRecorder::Answer EnterDatabase(const std::string& path, const std::string& rides)
{
    // The controls are looked up by window name, so these strings must stay equal to the names the
    // entry dialog gives them. No user or password is entered here.
    return Drive(
        [path, rides](wxDialog* shown)
        {
            static_cast<wxTextCtrl*>(shown->FindWindow("name"))->SetValue(L"Опытная база");
            static_cast<wxTextCtrl*>(shown->FindWindow("server"))->SetValue("localhost");
            static_cast<wxFilePickerCtrl*>(shown->FindWindow("database"))->SetPath(wxString::FromUTF8(path));
            static_cast<wxDirPickerCtrl*>(shown->FindWindow("rides"))->SetPath(wxString::FromUTF8(rides));
            Click(shown, wxID_SAVE);
        });
}

// Wires a maintenance context to members of the fixture and records the callbacks the commands
// make. The context holds plain pointers to the transaction, the description and the list, so
// these must live as long as commands run. The database object starts unconnected; a test that
// needs a connection asks for it.
class DatabaseCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
        SetApplicationDbAccount({settings.user, settings.password});
        scratch = settings.scratch;
        rides = TemporaryScratchOf("brenk-rides");
        std::filesystem::create_directories(rides);
        const std::filesystem::path listPath = TemporaryScratchOf("brenk-databases");
        // The temporary stream creates an empty file and closes it at once, so the list starts
        // from an existing file without entries.
        std::ofstream{listPath};
        listFile = wxString::FromUTF8(listPath.string());
        // With only the local file in use, no system-wide settings mix with the entries a test
        // writes.
        list = std::make_unique<wxFileConfig>(wxString(), wxString(), listFile, wxString(), wxCONFIG_USE_LOCAL_FILE);
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        context.database.reset(new VIBDatabase());
        context.transaction = &transaction;
        context.description = &description;
        context.databaseList = list.get();
        context.backupFolder = wxString::FromUTF8(scratch);
        context.sqlFolder = TG_SQL_DIR;
        // Plays the question about pending changes: the caption is recorded and the answer is
        // whatever the test put into confirm.
        context.confirmPendingChanges = [this](const std::wstring& caption)
        {
            steps.push_back(L"confirm " + caption);
            return confirm;
        };
        context.disconnectDatabase = [this]
        {
            steps.push_back(L"disconnect");
            context.database->Disconnect();
        };
        // connectedPath is read when the callback runs, not here, so a test can choose the
        // database after SetUp.
        context.connectDatabase = [this]
        {
            steps.push_back(L"connect");
            const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
            context.database->Connect(settings.server.c_str(), connectedPath.c_str(), settings.user.c_str(),
                                      settings.password.c_str(), VConnectLogging::Quiet);
        };
        // There are no grids in the test; the step only shows that the command asked for the
        // reload, and when.
        context.reloadRootGrids = [this] { steps.push_back(L"reload"); };
    }
    void TearDown() override
    {
        // Released first: the created database can't be dropped below while the editor is still
        // attached to it.
        context.database.reset();
        DestroyMadeWindow(frame);
        // Must come before the file is removed, since wxFileConfig writes its changed entries when
        // destroyed and would make the file again.
        list.reset();
        wxRemoveFile(listFile);
        std::filesystem::remove_all(rides);
        for (const std::string& file : written)
            std::filesystem::remove(file);
        // A test that creates nothing leaves the path empty, and a creation that failed leaves no
        // file; in both cases there is nothing to drop. Otherwise the database is dropped through
        // the server, which holds the file, and not by deleting it.
        if (!created.empty() && std::filesystem::exists(created))
        {
            VIBDatabase leftover;
            const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
            leftover.Connect(settings.server.c_str(), created.c_str(), settings.user.c_str(), settings.password.c_str(),
                             VConnectLogging::Quiet);
            leftover.DropDatabase();
        }
    }
    // The editor connected to the suite's database.
    void ConnectSuiteDatabase()
    {
        // The path has to be set before the callback, which reads it. The callback also records
        // "connect", so the steps are cleared afterwards and a test sees only those of its
        // commands.
        connectedPath = VSuiteDatabase::Instance().Path();
        context.connectDatabase();
        steps.clear();
    }

    std::string scratch;
    std::filesystem::path rides;
    wxString listFile;
    std::unique_ptr<wxFileConfig> list;
    wxFrame* frame = nullptr;
    VIBTransaction transaction;
    // Where the commands leave the description of the database the editor works with; the tests
    // compare it with the entry in the list.
    VRegisteredDatabase description;
    VMaintenanceContext context;
    // The callbacks in the order they were called; a confirmation carries its caption, as in
    // "confirm Проверка БД".
    std::vector<std::wstring> steps;
    bool confirm = true;
    // The database the connect callback opens; it must be set before that callback runs.
    std::string connectedPath;
    // Set before the creation command runs, so TearDown can drop the database even when an
    // assertion ends the test early.
    std::string created;
    std::vector<std::string> written;
};
} // namespace

TEST_F(DatabaseCommands, CreationBuildsTheSuiteDatabaseConnectsAndRegistersIt)
{
    ConnectSuiteDatabase();
    // Numbers 1 to 3 are taken, so the new database has to be listed as Database4 and leave
    // Database3 as it is.
    for (int number = 1; number <= 3; ++number)
        list->Write(wxString::Format("Database%d", number),
                    wxString::Format("База %d;localhost;/b%d.fdb;/r;7;7", number, number));
    created = ScratchFilePath(VSuiteDatabase::Instance().Settings(), "новая база.fdb");
    VLogCapture log;
    // Only the entry dialog is expected. Should an error box follow, the size check below fails
    // and prints its message.
    VModalDialogRecorder dialogs(AnswerInTurn({EnterDatabase(created, rides.string())}));
    CreateDatabaseCommand(frame, context);

    // No "connect" here: the creation ends with the context's database connected without going
    // through that callback.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Отключение БД", L"disconnect", L"reload"}));
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u) << dialogs.GetDialogs().back().message;
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(context.database->GetPath(), created);
    // The dialog was given "localhost"; the connection reports the numeric address.
    EXPECT_EQ(context.database->GetServer(), "127.0.0.1");
    EXPECT_EQ(context.database->GetDbVersion(), 1395);
    // Firebird stores unquoted names in upper case, so the tables are looked up that way. All five
    // must be there for the count to be 5.
    EXPECT_EQ(Value(*context.database, "select count(*) from rdb$relations where rdb$relation_name in "
                                       "('ADM_ROAD', 'ADM_DIRECTION', 'STW_WAY', 'SRV_OPTIONS', 'SRV_REPORT')"),
              L"5");
    // Value gives empty text for an empty table, so this also shows that the script with the
    // initial rows was run.
    EXPECT_EQ(Value(*context.database, "select default_km_length from srv_options"), L"1000");
    EXPECT_EQ(description.name, L"Опытная база");
    EXPECT_EQ(frame->GetTitle(), wxString(EditorTitle(L"Опытная база")));
    // The same text is stored twice: under the plain key and under the first free number.
    EXPECT_EQ(list->Read("Database", wxString()), wxString(description.GetText()));
    EXPECT_EQ(list->Read("Database4", wxString()), wxString(description.GetText()));
    EXPECT_EQ(list->Read("Database3", wxString()), wxString(L"База 3;localhost;/b3.fdb;/r;7;7"));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(VSuiteDatabase::Instance().Settings().password), std::string::npos) << line;
}

TEST_F(DatabaseCommands, AFailedStageEndsTheCreationAndLeavesNoFile)
{
    const std::filesystem::path scripts = TemporaryScratchOf("brenk-scripts");
    std::filesystem::create_directories(scripts);
    // The second statement repeats the first and fails because the table exists. Each temporary
    // stream closes at the end of its statement, so the scripts are complete on disk before the
    // command reads them.
    std::ofstream(scripts / "create.sql") << "create table first_table (id integer);\n"
                                             "create table first_table (id integer);\n"
                                             "create table never_made (id integer);\n";
    std::ofstream(scripts / "insert.sql") << "insert into first_table values (1);\n";
    context.sqlFolder = scripts.string();
    created = ScratchFilePath(VSuiteDatabase::Instance().Settings(), "битая база.fdb");
    // The entry dialog is saved, then the error box is closed; a third box would break the count
    // below.
    VModalDialogRecorder dialogs(AnswerInTurn({EnterDatabase(created, rides.string()), Reply(wxID_OK)}));
    CreateDatabaseCommand(frame, context);

    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_FALSE(std::filesystem::exists(created));
    EXPECT_FALSE(context.database->IsConnected());
    // The disconnection comes before the scripts run and is not undone: neither "connect" nor
    // "reload" follows the failure.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Отключение БД", L"disconnect"}));
    // Neither key is written, so registration must come after the scripts have succeeded.
    EXPECT_FALSE(list->Exists("Database"));
    EXPECT_FALSE(list->Exists("Database1"));
    EXPECT_EQ(frame->GetTitle(), wxString(L"Редактор БД"));
    std::filesystem::remove_all(scripts);
}

TEST_F(DatabaseCommands, CancelledQuestionsLeaveEverythingAsItWas)
{
    ConnectSuiteDatabase();
    confirm = false;
    // Yes to every box, so what stops the commands is the refused confirmation alone.
    VModalDialogRecorder dialogs(wxID_YES);
    CreateDatabaseCommand(frame, context);
    BackupDatabaseCommand(frame, context);
    CheckDatabaseCommand(frame, context);
    // Only the backup asks before the pending changes.
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString(L"Начать резервное копирование БД?"));
    // One confirmation for each command and no "disconnect" after it: a refusal ends the command
    // before it touches the connection.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Отключение БД", L"confirm Резервное копирование БД",
                                                L"confirm Проверка БД"}));
    EXPECT_TRUE(context.database->IsConnected());

    // No to the first box of the backup: not even the pending changes are asked.
    steps.clear();
    VModalDialogRecorder declined(wxID_NO);
    BackupDatabaseCommand(frame, context);
    EXPECT_TRUE(steps.empty());
}

TEST_F(DatabaseCommands, BackupWritesAndRecordsTheFile)
{
    ConnectSuiteDatabase();
    const std::string file = ScratchFilePath(VSuiteDatabase::Instance().Settings(), "копия.fbk");
    // Noted before the command runs, so the file is removed even when an assertion ends the test
    // early.
    written.push_back(file);
    // The answers follow the order of the boxes: the question whether to start, the choice of the
    // file, the closing message.
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), ChooseFile(file), Reply(wxID_OK)}));
    BackupDatabaseCommand(frame, context);
    // The backup ends with a word.
    ASSERT_EQ(dialogs.GetDialogs().size(), 3u);
    EXPECT_EQ(dialogs.GetDialogs()[2].message, wxString(BackupDoneText));
    EXPECT_TRUE(dialogs.GetDialogs()[2].style & wxICON_INFORMATION);
    // No "disconnect": the backup is made while the editor stays connected.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Резервное копирование БД"}));
    EXPECT_EQ(GetBackupFileVersion(file), 3);
    EXPECT_TRUE(context.database->IsConnected());
    // The exact 1 needs a table without earlier records, so a test that leaves a backup record in
    // the suite's database would upset it.
    EXPECT_EQ(Value(*context.database, "select count(*) from srv_backup"), L"1");
}

TEST_F(DatabaseCommands, CheckRecordsTheDateOnlyAfterAValidationWithoutErrors)
{
    ConnectSuiteDatabase();
    const VTestDbSettings settings = VSuiteDatabase::Instance().Settings();
    VScratchDatabase other(Unique("brenk-check"), VScratchCharset::Utf8,
                           {std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    // Gives "1" when the database at the path was dated today and "0" when not. It reads over a
    // connection of its own, apart from the editor's.
    auto lastCheck = [&](const std::string& path)
    {
        VIBDatabase reader;
        reader.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                       VConnectLogging::Quiet);
        return Value(reader, "select count(*) from srv_version where last_check = current_date");
    };
    // Each call has its own recorder, so its boxes are counted from zero. The list is returned as
    // a copy because the recorder ends with the call.
    auto check = [&](const std::string& path)
    {
        VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(path), Reply(wxID_YES), Reply(wxID_OK)}));
        CheckDatabaseCommand(frame, context);
        return dialogs.GetDialogs();
    };

    // A validation that cannot run (the service manager refuses the account) records nothing.
    SetServiceAdminAccount({settings.user, "wrong"});
    std::vector<VShownDialog> shown = check(other.Path());
    // Restored before the first assertion, which could otherwise leave the test with the wrong
    // password still set for those that follow.
    SetServiceAdminAccount({settings.user, settings.password});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].title, wxString(L"Ошибка"));
    EXPECT_EQ(lastCheck(other.Path()), L"0");

    // Another database: validated and dated, the editor connected throughout.
    VLogCapture log;
    shown = check(other.Path());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].title, wxString(L"Внимание"));
    EXPECT_EQ(shown[2].message, wxString(L"Ошибок БД не обнаружено."));
    EXPECT_EQ(lastCheck(other.Path()), L"1");
    EXPECT_TRUE(log.Has(StringToWString("Начало проверки БД (" + other.Path() + ")")));
    EXPECT_TRUE(log.Has(L"Проверка БД завершена"));
    // The steps were not cleared between the two checks: one confirmation belongs to the refused
    // validation, the other to the successful one. Neither disconnected the editor.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Проверка БД", L"confirm Проверка БД"}));
    EXPECT_TRUE(context.database->IsConnected());

    // The editor's own database: left for the validation, connected again and dated.
    steps.clear();
    shown = check(connectedPath);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].message, wxString(L"Ошибок БД не обнаружено."));
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Проверка БД", L"disconnect", L"connect"}));
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(Value(*context.database, "select count(*) from srv_version where last_check = current_date"), L"1");
    context.database->Disconnect();
}

TEST_F(DatabaseCommands, TheFirstRunDatabaseIsBackedUpDescribedAndCheckedByTheEmbeddedEngine)
{
    const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
    const VEmbeddedEditorDatabase local(settings.user, settings.password);
    // Set before the editor is served, so the fixture and the context speak of the same file.
    connectedPath = local.Path();
    local.ServeTheEditor(context, steps);
    // The engine keeps the file's lock table in the user's own lock folder, the one its claim of the file names, even
    // though the test server was reached first: the engine's default folder is the server account's.
    bool ownLockTable = false;
    // One matching name is enough. A missing lock folder makes the iterator throw, which fails the
    // test as well.
    for (const auto& entry : std::filesystem::directory_iterator(EmbeddedLockFolder()))
        ownLockTable = ownLockTable || entry.path().filename().string().starts_with("fb_lock_");
    EXPECT_TRUE(ownLockTable) << EmbeddedLockFolder();

    const std::string backup = local.File("копия базы.fbk");
    {
        VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), ChooseFile(backup), Reply(wxID_OK)}));
        BackupDatabaseCommand(frame, context);
        ASSERT_EQ(dialogs.GetDialogs().size(), 3u) << dialogs.GetDialogs().back().message;
        EXPECT_EQ(dialogs.GetDialogs()[2].message, wxString(BackupDoneText));
    }
    EXPECT_EQ(GetBackupFileVersion(backup), 3);
    EXPECT_EQ(Value(*context.database, "select count(*) from srv_backup"), L"1");

    {
        // This command gets no context: it works from the chosen file, here the backup just
        // written.
        VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(backup), Reply(wxID_OK)}));
        FirebirdFileInfoCommand(frame);
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        const std::string text = dialogs.GetDialogs()[1].message.utf8_string();
        // A search from the end limited to position 0 matches only at the very start, so the
        // version must be the first line.
        EXPECT_EQ(text.rfind("Версия бэкапа: 10\n", 0), 0u) << text;
        // The line breaks on both sides make the path fill its whole line, so a longer path
        // containing it would not pass.
        EXPECT_NE(text.find("\nФайл БД: " + local.Path() + "\n"), std::string::npos) << text;
    }

    // The check looks for the database where the first-run database lies.
    const std::filesystem::path dataFolder = platform::ToPath(DataFolder().GetFullName());
    // Made beforehand, so the file dialog has an existing folder to open in.
    std::filesystem::create_directories(dataFolder);
    std::string offered;
    VModalDialogRecorder dialogs(AnswerInTurn({ChooseFile(local.Path(), &offered), Reply(wxID_YES), Reply(wxID_OK)}));
    CheckDatabaseCommand(frame, context);
    // Appending an empty part gives both paths a closing separator; without it "/a/b" and "/a/b/"
    // would compare as different.
    EXPECT_EQ(std::filesystem::path(offered) / "", dataFolder / "");
    ASSERT_EQ(dialogs.GetDialogs().size(), 3u);
    EXPECT_EQ(dialogs.GetDialogs()[2].message, wxString(L"Ошибок БД не обнаружено."));
    // These are the steps of the whole test; the file information command in between added none.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm Резервное копирование БД", L"confirm Проверка БД",
                                                L"disconnect", L"connect"}));
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(Value(*context.database, "select count(*) from srv_version where last_check = current_date"), L"1");
    // The local database goes out of scope at the end of this body, before TearDown releases the
    // connection, so the connection is closed here first.
    context.database->Disconnect();
}

// Two programs that have had the list of databases open since before either registers one (the editor and the
// administrator, each for a day): each registration keeps the other's under a number of its own, and the program that
// registered last lists both.
TEST(DatabaseRegistration, TwoProgramsRegisteringOneAfterTheOtherKeepBoth)
{
    const std::filesystem::path file = TemporaryScratchOf("список баз");
    const std::wstring path = platform::ToWide(file);
    {
        // The block ends this object before the two programs open the file, so both start from the
        // same single entry.
        VSettingsFile start(path);
        start.Write("Database1", L"База 1;localhost;/b1.fdb;/r;7;7");
    }
    // Both are opened before either registers, so each begins by knowing Database1 alone.
    VSettingsFile editor(path);
    VSettingsFile administrator(path);
    VRegisteredDatabase made = NewDatabaseDescription();
    made.name = L"Первая новая";
    RegisterNewDatabase(editor, made);
    made.name = L"Вторая новая";
    // By what it read at the start, number 2 is still free here, but the editor has taken it. The
    // registration has to look at the file again and use Database3, or it would overwrite "Первая
    // новая".
    RegisterNewDatabase(administrator, made);

    const auto names = [](const wxConfigBase& list)
    {
        // Counts up from 1 and stops at the first missing number, so an entry placed after a gap
        // would not be found and the comparison would fail.
        std::vector<std::wstring> found;
        for (int number = 1; list.Exists(wxString::Format("Database%d", number)); ++number)
            found.push_back(
                ParseDatabaseString(list.Read(wxString::Format("Database%d", number), wxString()).ToStdWstring()).name);
        return found;
    };
    const std::vector<std::wstring> both{L"База 1", L"Первая новая", L"Вторая новая"};
    // Read through a newly opened object, so this is what the file holds; the next check is what
    // the administrator sees without reopening it.
    EXPECT_EQ(names(VSettingsFile(path)), both);
    EXPECT_EQ(names(administrator), both);
    std::filesystem::remove(file);
}
