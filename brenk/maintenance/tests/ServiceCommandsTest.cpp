// The restore, repair and file-information commands on the real server, driven through their dialogs and boxes on
// the test display. Databases and backups lie in the server's Cyrillic scratch folder.

#include "brenk/maintenance/DatabaseCommands.h"

#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/FilePickerRows.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/maintenance/VRepairDatabaseDialog.h"
#include "brenk/maintenance/tests/VEmbeddedEditorDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using VRows = std::vector<std::vector<std::wstring>>;

// The process id keeps parallel runs apart and the random number keeps names apart within one
// process, so a database left by an earlier run does not block a new one.
std::string Unique(const std::string& stem)
{
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device()());
}

// Which engine opens a database file: the server, or the embedded engine for a file of this user's own.
enum class VEngine
{
    Server,
    Embedded,
};

// Every row of the query on the database, each field as text.
VRows Rows(const std::string& path, const char* sql, VEngine engine = VEngine::Server)
{
    const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
    // The connection is local to the call, so the rows show what other connections have committed,
    // not the state of the editor's own transaction.
    VIBDatabase database;
    if (engine == VEngine::Embedded)
        database.ConnectEmbedded(path.c_str(), settings.user.c_str(), settings.password.c_str(),
                                 VConnectLogging::Quiet);
    else
        database.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                         VConnectLogging::Quiet);
    // The query runs in a transaction of its own that is rolled back, so looking at a database
    // never changes it. The fields are read only after the rollback, which relies on the result
    // holding its rows independently of the transaction.
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter result;
    database.ExecuteQuery(transaction, sql, result);
    database.Rollback(transaction);
    // The outer vector gets its full size at once while each row starts empty and grows by one
    // text per column. A query without rows gives an empty result, so callers that compare two
    // results also check that one of them has rows.
    VRows rows(result.GetRowCount());
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < result.GetColumnCount(); ++column)
            rows[row].push_back(ReadText(result, row, column));
    return rows;
}

// The name and the number of rows of every table of the database.
VRows TableSizes(const std::string& path, VEngine engine = VEngine::Server)
{
    // The block walks the user tables, leaving out system relations and views, and counts each
    // through a statement built from its name. The quotes keep names that are not plain upper case
    // valid, and the order by name lets the results of two databases be compared with a plain ==.
    // A row looks like {"ADM_ROAD", "2"}.
    return Rows(path,
                "execute block returns (name varchar(63), size bigint) as begin "
                "for select trim(rdb$relation_name) from rdb$relations "
                "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1 into :name do "
                "begin execute statement 'select count(*) from \"' || name || '\"' into :size; suspend; end "
                "end",
                engine);
}

std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they lie on disk. A file that cannot be opened reads as an
    // empty string, without an error.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> SuiteScripts()
{
    // The order matters: the tables of the first script must exist before the second one fills
    // them.
    return {std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"};
}

// Stands in for the editor around the commands: the context's callbacks write down their calls in
// steps, so a test can check which of them a command used and in what order. Files are registered
// in made before they exist, so that TearDown removes them even when an assertion ends the test
// early.
class ServiceCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = VSuiteDatabase::Instance().Settings();
        // A test before may have brought the server down (see the serial tests' note): its guard starts it again.
        WaitForServer(settings);
        SetApplicationDbAccount({settings.user, settings.password});
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        context.database.reset(new VIBDatabase());
        // The context holds only the addresses of the fixture's transaction and description. A
        // change a test makes to the description is therefore seen by the command without setting
        // the context up again.
        context.transaction = &transaction;
        context.description = &description;
        description.server = StringToWString(settings.server);
        // Always agrees, so the commands go on as if the user had no objection. The caption is
        // recorded too: an empty one leaves the step as "confirm " with its trailing space.
        context.confirmPendingChanges = [this](const std::wstring& caption)
        {
            steps.push_back(L"confirm " + caption);
            return true;
        };
        context.disconnectDatabase = [this]
        {
            steps.push_back(L"disconnect");
            context.database->Disconnect();
        };
        // The path is taken from the description at the time of the call, not of SetUp, so the
        // same callback serves whichever database the test has chosen. It starts no transaction;
        // that is left to the caller.
        context.connectDatabase = [this]
        {
            steps.push_back(L"connect");
            context.database->Connect(settings.server.c_str(), WStringToString(description.path).c_str(),
                                      settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
        };
    }
    void TearDown() override
    {
        // The editor's connection goes first, because a database that is still attached cannot be
        // dropped below.
        context.database.reset();
        DestroyMadeWindow(frame);
        // Some tests replace the service account with a wrong or an empty one. The setting
        // outlives the fixture, so it is put back for the tests that follow.
        SetServiceAdminAccount({settings.user, settings.password});
        for (const std::string& path : made)
        {
            // The drop comes before the plain removal so that the server gives up a database it
            // still knows. The removal then takes backups and other files, and its error is
            // ignored because the path may already be gone or may never have been made.
            DropDatabaseFile(settings, path);
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

    // A path in the scratch folder, removed after the test (dropped first when it is a database).
    std::string Made(const std::string& stem, const std::string& extension)
    {
        made.push_back(ScratchFilePath(settings, stem + extension));
        return made.back();
    }
    // The editor connected to the database, as its current description.
    void ConnectEditor(const std::string& path)
    {
        // The path has to be set before the callback runs, since the callback reads it. The steps
        // are cleared afterwards because the callback has just recorded its own "connect"; from
        // here on they hold only what the tested command does.
        description.path = StringToWString(path);
        context.connectDatabase();
        steps.clear();
    }
    // A backup of the database made by the server.
    std::string MakeBackup(const std::string& database)
    {
        // Attaches with the suite's own account, not with the one given to SetServiceAdminAccount,
        // so it is independent of what a test has set there.
        const std::string backup = Made("копия базы", ".fbk");
        VIBService service;
        service.Attach(settings.server, settings.user, settings.password);
        ServiceBackupDatabase(service, database, backup, nullptr);
        service.Detach();
        return backup;
    }
    // The safety copy that the repair of the damaged database backs up beside its temporary file, removed after the
    // test.
    std::string SafetyCopy(const std::string& temporary)
    {
        // The name joins the folder of the temporary file with the stem of the damaged one:
        // /s/временный файл.fbk and /s/база.fdb give /s/база.до исправления.fbk. It reads damaged,
        // which must be set before the call.
        made.push_back(
            (fs::path(temporary).parent_path() / (fs::path(damaged->Path()).stem().string() + ".до исправления.fbk"))
                .string());
        return made.back();
    }
    void ExpectNoPasswordIn(const VLogCapture& log) const
    {
        // Needs a password that is not empty, since an empty text is found in every line and each
        // would fail.
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find(settings.password), std::string::npos) << line;
    }

    VTestDbSettings settings;
    wxFrame* frame = nullptr;
    VIBTransaction transaction;
    VRegisteredDatabase description;
    VMaintenanceContext context;
    std::vector<std::wstring> steps;
    std::vector<std::string> made;
    // The database a repair test works on; it goes after TearDown has disconnected the editor from it.
    std::unique_ptr<VScratchDatabase> damaged;
};

// Fills the restore dialog with the two files and presses OK; then runs the step before the dialog's loop returns.
VModalDialogRecorder::Answer EnterRestore(const std::string& backup, const std::string& database,
                                          std::function<void(wxDialog*)> then = {})
{
    // The files are captured by value because the answer runs later, when the dialog is shown, and
    // the caller's strings may be temporaries.
    return Drive(
        [=](wxDialog* shown)
        {
            auto* dialog = dynamic_cast<VRestoreDatabaseDialog*>(shown);
            // A failed ASSERT leaves only this lambda, not the test. The dialog is then neither
            // filled nor confirmed.
            ASSERT_NE(dialog, nullptr);
            dialog->backupChooser->SetPath(wxString::FromUTF8(backup));
            dialog->databaseChooser->SetPath(wxString::FromUTF8(database));
            Click(shown, wxID_OK);
            if (then)
                then(shown);
        });
}

// Fills the temporary and repaired files of the repair dialog (the damaged one as it was offered) and presses OK.
VModalDialogRecorder::Answer EnterRepair(const std::string& temporary, const std::string& repaired, wxString& offered)
{
    // The two paths are copied, but offered is written through a reference, so the caller's
    // variable must outlive the recorder that keeps this answer.
    return Drive(
        [=, &offered](wxDialog* shown)
        {
            auto* dialog = dynamic_cast<VRepairDatabaseDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            // Read before anything is entered, so it is the command's own proposal.
            offered = dialog->damagedChooser->GetPath();
            dialog->temporaryChooser->SetPath(wxString::FromUTF8(temporary));
            dialog->repairedChooser->SetPath(wxString::FromUTF8(repaired));
            Click(shown, wxID_OK);
        });
}
} // namespace

TEST_F(ServiceCommands, RestoreMakesANewDatabaseWithTheRowsOfTheBackupAndLeavesTheEditorAsItWas)
{
    const VScratchDatabase source(Unique("brenk-источник"), VScratchCharset::Utf8, SuiteScripts());
    {
        VIBDatabase writer;
        writer.Connect(settings.server.c_str(), source.Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                       VConnectLogging::Quiet);
        VIBTransaction inserting;
        writer.StartTransaction(inserting);
        writer.ExecuteSql(inserting, "insert into adm_road (code, name, start_date) values "
                                     "('77', 'Московская дорога', '2001-02-03')");
        writer.ExecuteSql(inserting, "insert into adm_road (code, name, start_date) values "
                                     "('10', 'Октябрьская «Северная»', '1999-12-31')");
        // The rows must be committed before the backup is made: a backup reads in its own
        // transaction and would not contain uncommitted ones.
        writer.Commit(inserting);
    }
    const std::string backup = MakeBackup(source.Path());
    ConnectEditor(VSuiteDatabase::Instance().Path());
    const std::string restored = Made("восстановленная база", ".fdb");
    VLogCapture log;
    // The answers are used in the order of the dialogs: the first fills the restore dialog, the
    // second closes the box that reports the end.
    VModalDialogRecorder dialogs(AnswerInTurn({EnterRestore(backup, restored), Reply(wxID_OK)}));
    RestoreDatabaseCommand(frame, context);

    // The restore ends with a word naming the new file.
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u) << dialogs.GetDialogs().back().message;
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString(L"Восстановление БД"));
    EXPECT_EQ(dialogs.GetDialogs()[1].message, wxString(RestoreDoneText) + wxString::FromUTF8(restored));
    EXPECT_TRUE(dialogs.GetDialogs()[1].style & wxICON_INFORMATION);
    const char* roads = "select code, name, start_date, end_date from adm_road order by code";
    const VRows sourceRoads = Rows(source.Path(), roads);
    ASSERT_EQ(sourceRoads.size(), 2u);
    // The codes are texts and '10' sorts before '77', so the road inserted first is the second
    // row. The check also proves that the Cyrillic name was stored intact in the source before the
    // two databases are compared.
    EXPECT_EQ(sourceRoads[1][1], L"Московская дорога");
    EXPECT_EQ(Rows(restored, roads), sourceRoads);
    const VRows sizes = TableSizes(source.Path());
    // Guards the next comparison, which would also hold for two empty lists.
    EXPECT_GT(sizes.size(), 10u);
    EXPECT_EQ(TableSizes(restored), sizes);
    // Neither connected nor registered: the editor stays with its own database.
    EXPECT_TRUE(steps.empty());
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(context.database->GetPath(), VSuiteDatabase::Instance().Path());
    ExpectNoPasswordIn(log);
}

TEST_F(ServiceCommands, RestoreOntoAnExistingFileIsRefusedWithItsMessageAndNothingIsAttached)
{
    const std::string backup = MakeBackup(VSuiteDatabase::Instance().Path());
    ConnectEditor(VSuiteDatabase::Instance().Path());
    // A wrong administrator password: an attachment would fail with the server's refusal instead.
    SetServiceAdminAccount({settings.user, settings.password + "-x"});
    const std::string appearing = Made("занятое имя", ".fdb");
    struct Case
    {
        const char* what;
        std::string database;
        // The file appears after the dialog took its name (another program made it meanwhile).
        bool appearsAfterTheDialog;
    };
    const std::vector<Case> cases = {
        {"the editor's own database, refused by the dialog", VSuiteDatabase::Instance().Path(), false},
        {"a file made after the dialog's check, refused by the restore", appearing, true},
    };
    // Both cases end in the same message but reach it by different ways: the dialog refuses a name
    // that is already taken and stays open, while a file that appears later is met only by the
    // restore itself, after the dialog has closed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool dialogStayedOpen = false;
        std::string bytes;
        auto then = [&](wxDialog* shown)
        {
            if (c.appearsAfterTheDialog)
                std::ofstream(c.database, std::ios::binary) << "чужой файл";
            // Read after the foreign file has been written, so that the comparison at the end of
            // the case covers both an existing database and the new file.
            bytes = ReadBytes(c.database);
            // After the click on OK the dialog is still modal only if it refused the name. It then
            // has to be cancelled here, or the command would go on waiting for it.
            dialogStayedOpen = shown->IsModal();
            if (dialogStayedOpen)
                Click(shown, wxID_CANCEL);
        };
        VModalDialogRecorder dialogs(AnswerInTurn({EnterRestore(backup, c.database, then), Reply(wxID_OK)}));
        RestoreDatabaseCommand(frame, context);

        EXPECT_EQ(dialogStayedOpen, !c.appearsAfterTheDialog);
        // The count is two in both cases. In the first the error box comes up over the open
        // dialog, in the second after it has closed.
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
        EXPECT_NE(
            dialogs.GetDialogs()[1].message.utf8_string().find("Файл базы данных " + c.database + " уже существует."),
            std::string::npos)
            << dialogs.GetDialogs()[1].message;
        // The refusal must leave the occupied file byte for byte as it was.
        EXPECT_EQ(ReadBytes(c.database), bytes);
    }
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(context.database->IsConnected());
}

TEST_F(ServiceCommands, RepairKeepsACopyMakesTheRepairedFileAndConnectsTheEditorAgain)
{
    damaged = std::make_unique<VScratchDatabase>(Unique("brenk-исправляемая"), VScratchCharset::Utf8, SuiteScripts());
    ConnectEditor(damaged->Path());
    // Taken before the command runs, as the measure for the repaired file.
    const VRows before = TableSizes(damaged->Path());
    const std::string temporary = Made("временный файл", ".fbk");
    const std::string repaired = Made("исправленная база", ".fdb");
    // Called before the command so that the copy is registered for removal even if the test stops
    // early.
    const std::string copy = SafetyCopy(temporary);
    wxString offered;
    VLogCapture log;
    VModalDialogRecorder dialogs(AnswerInTurn({EnterRepair(temporary, repaired, offered), Reply(wxID_YES)}));
    RepairDatabaseCommand(frame, context);

    EXPECT_EQ(offered.utf8_string(), damaged->Path());
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u) << dialogs.GetDialogs().back().message;
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Начать исправление БД?"));
    // The order is the point: pending changes are settled while the editor is still connected, the
    // editor lets go of the file before the repair works on it, and it connects again at the end.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm ", L"disconnect", L"connect"}));
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(context.database->GetPath(), damaged->Path());
    // The connect callback starts no transaction, so a live handle shows that the command itself
    // started one again after reconnecting.
    EXPECT_NE(transaction.handle, 0u);
    EXPECT_EQ(TableSizes(repaired), before);
    EXPECT_EQ(GetBackupFileVersion(copy), 3);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(log.Has(L"Начало исправления БД"));
    EXPECT_TRUE(log.Has(L"Исправление БД завершено"));
    ExpectNoPasswordIn(log);
}

TEST_F(ServiceCommands, RepairThatFailsShowsItsErrorAndStillConnectsTheEditorAgain)
{
    damaged = std::make_unique<VScratchDatabase>(Unique("brenk-не исправится"), VScratchCharset::Utf8, SuiteScripts());
    ConnectEditor(damaged->Path());
    const std::string temporary = Made("временный файл", ".fbk");
    // The folder does not exist, so the repaired database cannot be created there and the repair
    // fails. Nothing can appear at this path, so it is not registered for removal.
    const std::string repaired = settings.scratch + "/" + Unique("нет такой папки") + "/исправленная.fdb";
    // Only the registration is wanted here; the returned path is not used.
    SafetyCopy(temporary);
    wxString offered;
    VLogCapture log;
    VModalDialogRecorder dialogs(
        AnswerInTurn({EnterRepair(temporary, repaired, offered), Reply(wxID_YES), Reply(wxID_OK)}));
    RepairDatabaseCommand(frame, context);

    ASSERT_EQ(dialogs.GetDialogs().size(), 3u);
    EXPECT_EQ(dialogs.GetDialogs()[2].title, wxString(L"Ошибка"));
    // The same steps as in a successful repair: the failure must not skip the reconnection, or the
    // editor would be left without its database.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm ", L"disconnect", L"connect"}));
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(context.database->GetPath(), damaged->Path());
    EXPECT_NE(transaction.handle, 0u);
    EXPECT_FALSE(TableSizes(damaged->Path()).empty());
    // The closing log line is tied to success, so its absence shows that the failure was not
    // logged as a finished repair.
    EXPECT_FALSE(log.Has(L"Исправление БД завершено"));
    ExpectNoPasswordIn(log);
}

TEST_F(ServiceCommands, FileInformationShowsTheBackupHeaderOrThatADatabaseFileHasNone)
{
    const std::string database = VSuiteDatabase::Instance().Path();
    const std::string backup = MakeBackup(database);
    // A database file of the user's own: the server's files are the server account's, which only root may read.
    const VEmbeddedEditorDatabase local(settings.user, settings.password);
    struct Case
    {
        std::string file;
        std::function<void(const std::string& text)> expect;
    };
    const std::vector<Case> cases = {
        {backup,
         [&](const std::string& text)
         {
             // Searching backwards from position 0 can match only at the very beginning, so this
             // checks that the text starts with the version line.
             EXPECT_EQ(text.rfind("Версия бэкапа: 10\n", 0), 0u) << text;
             EXPECT_NE(text.find("\nДата резервного копирования: "), std::string::npos) << text;
             EXPECT_NE(text.find("\nФайл БД: " + database + "\n"), std::string::npos) << text;
         }},
        {local.Path(), [](const std::string& text) { EXPECT_EQ(text, "DB files are not supported."); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        wxString wildcard;
        VModalDialogRecorder dialogs(AnswerInTurn({[&](wxDialog* shown)
                                                   {
                                                       auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                                                       // A dialog of another kind is cancelled instead of
                                                       // being given a path, and the checks below then fail
                                                       // rather than the test hanging.
                                                       if (chooser == nullptr)
                                                           return int(wxID_CANCEL);
                                                       wildcard = chooser->GetWildcard();
                                                       chooser->SetPath(wxString::FromUTF8(c.file));
                                                       return int(wxID_OK);
                                                   },
                                                   Reply(wxID_OK)}));
        FirebirdFileInfoCommand(frame);

        ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString(L"Выберите файл БД или файл резервной копии"));
        // The filters are joined with the bar that wxFileDialog expects between its entries, and
        // the comparison fixes their order as well: databases, backups, all files.
        EXPECT_EQ(wildcard, wxString(DatabaseFilesFilter) + L"|" + BackupFilesFilter + L"|" + AllFilesFilter);
        const VShownDialog& box = dialogs.GetDialogs()[1];
        // The box carries the full path of the chosen file as its title, so the text of the
        // message need not name it.
        EXPECT_EQ(box.title.utf8_string(), c.file);
        EXPECT_TRUE(box.style & wxICON_INFORMATION);
        c.expect(box.message.utf8_string());
    }
}

TEST_F(ServiceCommands, TheFirstRunDatabaseIsRestoredAndRepairedByTheEmbeddedEngine)
{
    const VEmbeddedEditorDatabase local(settings.user, settings.password);
    // As a user who is not root has it: no service password (the installation's file is root's alone).
    SetServiceAdminAccount(VServiceAccount{});
    // Replaces the server connection of SetUp for this test: the context and the recorded steps
    // now belong to the local database.
    local.ServeTheEditor(context, steps);
    const VRows before = TableSizes(local.Path(), VEngine::Embedded);
    EXPECT_GT(before.size(), 10u);

    const std::string temporary = local.File("временный файл.fbk");
    const std::string repaired = local.File("исправленная база.fdb");
    wxString offered;
    {
        // The block ends the first recorder before the second one is set up further down, so that
        // each answers and records only its own command.
        VModalDialogRecorder repair(AnswerInTurn({EnterRepair(temporary, repaired, offered), Reply(wxID_YES)}));
        RepairDatabaseCommand(frame, context);
        ASSERT_EQ(repair.GetDialogs().size(), 2u) << repair.GetDialogs().back().message;
    }
    EXPECT_EQ(offered.utf8_string(), local.Path());
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"confirm ", L"disconnect", L"connect"}));
    ASSERT_TRUE(context.database->IsConnected());
    EXPECT_EQ(TableSizes(repaired, VEngine::Embedded), before);
    EXPECT_FALSE(fs::exists(temporary));

    // The copy follows the naming rule of SafetyCopy: it lies in the folder of the temporary file
    // and takes its stem from the damaged database.
    const std::string copy = local.File("vornek3.до исправления.fbk");
    EXPECT_EQ(GetBackupFileVersion(copy), 3);
    const std::string restored = local.File("восстановленная база.fdb");
    // Restoring from the safety copy proves more than its existence: the tables and row counts
    // from before the repair must come back out of it.
    VModalDialogRecorder restore(AnswerInTurn({EnterRestore(copy, restored), Reply(wxID_OK)}));
    RestoreDatabaseCommand(frame, context);
    ASSERT_EQ(restore.GetDialogs().size(), 2u) << restore.GetDialogs().back().message;
    EXPECT_EQ(TableSizes(restored, VEngine::Embedded), before);
    // The local database is destroyed at the end of this test body, before TearDown resets the
    // connection, so the editor has to let go of it here.
    context.database->Disconnect();
}
