/*
 * Carries out the editor's commands that create, back up, check and configure a database, and
 * keeps the list of registered databases in step. The commands work on the window's context, which
 * lends the connection, the current description, the list and the callbacks that settle pending
 * changes or drop and restore the connection. Creation, backup and check settle pending changes
 * before they touch a database. In the list the plain key holds the current description, while
 * numbered keys hold the registered ones.
 */
#include "brenk/maintenance/DatabaseCommands.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/maintenance/FilePickerRows.h"
#include "brenk/maintenance/VDatabaseDirDialog.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseMaintenance.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/VEditBaseDialog.h"

#include <boost/format.hpp>

#include <wx/confbase.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace
{
// Also the stem of the numbered keys, so changing it would orphan the entries already in the list.
const wchar_t* const DatabaseKey = L"Database";

// One script in a transaction of its own; a failure rolls it back and goes on.
void RunStage(VIBDatabase& database, const std::string& script)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    // The guard is made after the start, so it has a running transaction to roll back when the
    // script throws.
    VIBTransactionGuard guard(database, transaction);
    database.RunSqlFile(transaction, script, VScriptErrors::Stop);
    // Reached only when the script has run without an exception.
    guard.Commit();
}

std::wstring NumberedKey(int number)
{
    // Number 3 gives "Database3".
    return DatabaseKey + std::to_wstring(number);
}
} // namespace

VRegisteredDatabase NewDatabaseDescription()
{
    VRegisteredDatabase description;
    description.name = L"Новая база";
    description.server = L"localhost";
    return description;
}

std::wstring EditorTitle(const std::wstring& databaseName)
{
    return boost::str(boost::wformat(L"Редактор БД %s [%s]") % GetProgramVersionAndDate() % databaseName);
}

void BuildDatabaseFromScripts(VIBDatabase& database, const std::string& sqlFolder, VProgressInterface* progress)
{
    try
    {
        if (progress != nullptr)
        {
            // The bar counts to 3: it stands at 0 during the structure, at 1 during the reference
            // data and jumps to 3 at the end.
            progress->SetRange(0, 3);
            progress->SetMessage(0, L"Создание структуры...");
            progress->Update();
        }
        // The structure is committed before the next stage starts, because Firebird lets rows be
        // put into new tables only after the commit that created them.
        RunStage(database, sqlFolder + "/create.sql");
        if (progress != nullptr)
        {
            progress->SetMessage(0, L"Заполнение справочников...");
            progress->SetPosition(0, 1);
            progress->Update();
        }
        RunStage(database, sqlFolder + "/insert.sql");
        if (progress != nullptr)
            progress->SetPosition(0, 3);
    }
    catch (...)
    {
        // A database without its structure or its reference data is of no use to any program: it goes away with
        // the stage that failed, and nothing names it afterwards.
        try
        {
            // Has a handler of its own, so that a failing drop does not replace the error of the
            // stage; then the connection is at least closed.
            database.DropDatabase();
        }
        catch (...)
        {
            database.Disconnect();
        }
        // The inner handler has ended by now, so this passes on the error of the stage, not that
        // of the drop.
        throw;
    }
}

void RegisterNewDatabase(wxConfigBase& list, const VRegisteredDatabase& description)
{
    // The list as the file holds it now: another program may have registered a database under the next number.
    list.Flush();
    list.Write(DatabaseKey, wxString(description.GetText()));
    int number = 1;
    // Finds the first free number: with Database1, Database2 and Database4 taken it stops at 3 and
    // fills the gap. A name already in the list is not looked for, so it gets a further entry.
    while (list.Exists(NumberedKey(number)))
        ++number;
    list.Write(NumberedKey(number), wxString(description.GetText()));
    list.Flush();
}

void UpdateRegisteredDatabase(wxConfigBase& list, const VRegisteredDatabase& description)
{
    // The list as the file holds it now, numbered as another program may have left it.
    list.Flush();
    list.Write(DatabaseKey, wxString(description.GetText()));
    // Walks from 1 to the first missing number and ends early at a match.
    for (int number = 1; list.Exists(NumberedKey(number)); ++number)
    {
        // Entries are matched by name alone. When no entry has the name, just the plain key is
        // updated and nothing is appended.
        if (ParseDatabaseString(list.Read(NumberedKey(number), wxString()).ToStdWstring()).name == description.name)
        {
            list.Write(NumberedKey(number), wxString(description.GetText()));
            break;
        }
    }
    list.Flush();
}

void CreateDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    if (!context.confirmPendingChanges(L"Отключение БД"))
        return;
    VEditBaseDialog dialog(parent, NewDatabaseDescription(), true);
    // This dialog reports success with wxID_SAVE, not wxID_OK.
    if (dialog.ShowModal() != wxID_SAVE)
        return;
    *context.description = dialog.GetDatabase();
    const VRegisteredDatabase& description = *context.description;
    const std::string server = WStringToString(description.server);
    // The server is asked before the current connection is dropped, so a refusal here leaves it
    // open.
    if (CheckServerVersion(server) == SV_FIREBIRD_21)
    {
        wxMessageBox(std::wstring(L"Создание БД возможно только в Firebird 3!\n\nПоддержка Firebird 2.1 скоро будет "
                                  L"прекращена.\nВсе используемые БД необходимо конвертировать в формат Firebird 3\n"
                                  L"в соответствии с инструкцией, опубликованной на сайте ") +
                         context.supportSite,
                     L"Прекращение поддержки Firebird 2.1", wxOK | wxICON_WARNING, parent);
        return;
    }
    ShowingErrors(parent,
                  [&]
                  {
                      // The same database object is about to be attached to the new file, so it
                      // must let go of the old one first.
                      context.disconnectDatabase();
                      const VApplicationDbAccount account = GetApplicationDbAccount();
                      context.database->CreateDatabase(server.c_str(), WStringToString(description.path).c_str(),
                                                       account.user.c_str(), account.password.c_str());
                      {
                          // The structure's script runs whole with no progress call in it: the window is shown now,
                          // not once the creation has lasted the show delay.
                          const auto progress = std::make_unique<VProgressWindow>(1, L"Создание БД", false);
                          progress->ShowNow();
                          // The window is only lent here. Its owner closes it at the end of the
                          // block, also when a stage throws, and so before an error box appears.
                          BuildDatabaseFromScripts(*context.database, context.sqlFolder, progress.get());
                      }
                      parent->SetLabel(EditorTitle(description.name));
                      context.reloadRootGrids();
                      // Comes last: an error while creating or filling skips this line, so the
                      // list gets no entry for a database that was not finished.
                      RegisterNewDatabase(*context.databaseList, description);
                  });
}

void BackupDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    // wxMessageBox answers with wxYES, unlike ShowModal, which gives wxID_ codes.
    if (wxMessageBox(L"Резервное копирование БД может занять длительное время.\n\nНачать резервное копирование БД?",
                     L"Начать резервное копирование БД?", wxYES_NO | wxICON_WARNING, parent) != wxYES)
        return;
    // A backup holds committed data only, so pending changes are settled before it starts.
    if (!context.confirmPendingChanges(L"Резервное копирование БД"))
        return;
    if (BackupDatabase(parent, context.database, context.backupFolder))
        wxMessageBox(BackupDoneText, L"Резервное копирование БД", wxOK | wxICON_INFORMATION, parent);
}

void CheckDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    if (!context.confirmPendingChanges(L"Проверка БД"))
        return;
    wxFileDialog chooser(parent, L"Выберите файл БД", DataFolder().GetFullName(), wxString(), DatabaseFilesFilter,
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const wxString chosen = ChosenFilePath(chooser);
    if (wxMessageBox(L"Проверка БД может занять длительное время.\nВо время проверки работа с БД невозможна.\n"
                     L"Не прерывайте операцию!\n\nНачать проверку БД?",
                     L"Внимание", wxYES_NO | wxICON_WARNING, nullptr) != wxYES)
        return;
    const std::string path = WStringToString(chosen.ToStdWstring());
    const VApplicationDbAccount account = GetApplicationDbAccount();
    WriteLog(LogLevelInfo, L"Начало проверки БД (" + chosen.ToStdWstring() + L")");
    // The date of the last check says that the database was found sound: a validation that found errors, or
    // did not run, records nothing.
    if (path != context.database->GetPath())
    {
        // Another file is checked by the engine that serves the editor's database: the embedded one when that is a
        // file of the user's own.
        const std::string server = LocalServiceServer(context.database->GetServer());
        const boost::shared_ptr<VIBDatabase> other(
            new VIBDatabase(server.c_str(), path.c_str(), account.user.c_str(), account.password.c_str()));
        // The file is checked first and connected afterwards, and only when it was found sound, to
        // have the date written into it.
        if (ValidateDatabase(other, VValidationMode::Offline))
        {
            ConnectServerOrEmbedded(*other, server, path, account.user, account.password, VConnectLogging::Quiet);
            RecordValidationDate(other);
            other->Disconnect();
        }
    }
    else
    {
        // The offline check needs the file to itself, so the editor's own connection is closed for
        // its duration.
        context.disconnectDatabase();
        // The result is kept, because the connection is restored whether or not errors were found.
        const bool clean = ValidateDatabase(context.database, VValidationMode::Offline);
        context.connectDatabase();
        // Stands after the reconnection, since the date is written through that connection.
        if (clean)
            RecordValidationDate(context.database);
    }
    // Marks the end of the check, not its success: it is also logged when errors were found.
    WriteLog(LogLevelInfo, L"Проверка БД завершена");
}

void DatabaseSettingsCommand(wxWindow* parent, VMaintenanceContext& context)
{
    // The dialog is given the context's own description, and the same object is written to the
    // list after OK.
    VDatabaseDirDialog dialog(parent, context.database, L"Настройка базы", *context.description);
    if (dialog.ShowModal() != wxID_OK)
        return;
    UpdateRegisteredDatabase(*context.databaseList, *context.description);
}
