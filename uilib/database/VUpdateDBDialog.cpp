/*
 * Asks whether an outdated database may be updated, then brings its structure up one version at a
 * time. The dialog remembers its check boxes and, if asked, validates the database before it ends
 * with Yes. UpdateDatabase then uses the same dialog object for the database, the starting
 * version, the backup choice and the validation result, so the object must outlive the modal loop.
 * The order is validation, backup, scripts, and last the validation date. Each script is committed
 * on its own, and the first failure stops the run.
 */
#include "uilib/database/VUpdateDBDialog.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseMaintenance.h"
#include "uilib/program/VSettingsFile.h"

#include <boost/format.hpp>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <fstream>
#include <memory>
#include <optional>

namespace
{
wxString ConfigFile(const wchar_t* name)
{
    return VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName();
}

// The backup folder of the database editor's settings, by default the suite's backup folder.
wxString BackupFolder()
{
    const VSettingsFile editor(ConfigFile(L".brenk").ToStdWstring());
    return editor.Read("Backup_directory", wxString(VDirectory::Instance().GetBackupDir().GetFullName()));
}

// Only an explicit Yes counts as consent. Yes is the default button unless the caller passes
// wxNO_DEFAULT.
bool AskYesNo(wxWindow* parent, const wchar_t* message, const wchar_t* title, long extraStyle = 0)
{
    wxMessageDialog ask(parent, message, title, wxYES_NO | wxICON_WARNING | extraStyle);
    return ask.ShowModal() == wxID_YES;
}

// Backs the database up when the user wants it; false when the update must not go on.
bool BackUpFirst(VUpdateDBDialog& dialog)
{
    // Declining here stops the update; it does not mean going on without a backup. To update
    // without one, the user leaves the dialog's backup box unchecked.
    if (!AskYesNo(&dialog,
                  L"Резервное копирование БД может занять длительное время.\n\nНачать резервное копирование БД?",
                  L"Начать резервное копирование БД?"))
        return false;
    if (BackupDatabase(&dialog, dialog.GetDatabase(), BackupFolder()))
        return true;
    // No is the default here, so that a hasty Enter does not start an update with no backup to
    // return to.
    if (!AskYesNo(&dialog, L"Резервное копирование БД не выполнено.\nВсе равно обновить БД?",
                  L"Ошибка резервного копирования БД", wxNO_DEFAULT))
    {
        WriteLog(LogLevelInfo, L"Резервное копирование не выполнено, БД не обновлена.");
        return false;
    }
    WriteLog(LogLevelInfo, L"Резервное копирование не выполнено.");
    return true;
}

// Runs the script in a transaction of its own and commits it; what fails is rolled back, and its text (the
// server's when it has one) is returned.
std::optional<std::wstring> RunScriptCommitted(VIBDatabase& database, const std::wstring& path)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    // Covers every way out before Commit: the guard's destructor then rolls the transaction back.
    VIBTransactionGuard guard(database, transaction);
    std::wstring failure;
    try
    {
        database.RunSqlFile(transaction, WStringToString(path), VScriptErrors::Stop);
        guard.Commit();
        return std::nullopt;
    }
    catch (...)
    {
        // Taken inside the handler, while the exception is still the current one. It is the
        // fallback for failures for which the server has no text.
        failure = CurrentErrorText(VErrorText::Text);
    }
    // Read before the return destroys the guard, so the text is fetched ahead of the rollback.
    const std::string serverText = database.GetErrorText();
    return serverText.empty() ? failure : StringToWString(serverText);
}

// Runs one version's script; false (shown and logged) when it is missing or fails.
bool RunVersionScript(VIBDatabase& database, int version, VProgressInterface& progress)
{
    // The number in the name is the version the script leads to: alter_5.sql takes a structure
    // from 4 to 5. If it is missing, the message below therefore names version 4, one less, as the
    // one that cannot be updated.
    const std::wstring path =
        VFileName(VDirectory::Instance().GetSqlDir(), (boost::wformat(L"alter_%1%.sql") % version).str()).GetFullName();
    const std::wstring step = L"Обновление до версии " + std::to_wstring(version);
    progress.SetMessage(0, step);
    WriteLog(LogLevelInfo, step);
    // The suite ships no script of a step below its own structure: the older structures are not its own.
    if (!std::ifstream(WStringToString(path)).is_open())
    {
        WriteLog(LogLevelInfo, L"Отсутствует файл " + path);
        wxMessageBox(
            boost::str(boost::wformat(L"Обновление структуры БД с версии %1% не поддерживается: базы данных со "
                                      L"структурой версии ниже %2% программа не обновляет.") %
                       (version - 1) % RequiredDatabaseVersion),
            L"Ошибка", wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    const std::optional<std::wstring> failure = RunScriptCommitted(database, path);
    if (!failure)
    {
        // The bar moves only after the commit, so it counts finished versions and not started
        // ones.
        progress.Step(0);
        progress.Update();
        WriteLog(LogLevelInfo, L"Обновление завершено");
        return true;
    }
    const std::wstring text = path + L"\n\n" + *failure;
    wxMessageBox(text, L"Ошибка", wxOK, nullptr);
    WriteLog(LogLevelError, text);
    return false;
}
} // namespace

// The database must not be null, as its version is read in the initializers. That version is read
// once and later serves as the starting point of the update.
VUpdateDBDialog::VUpdateDBDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database)
    : wxDialog(parent, wxID_ANY, L"Требуется обновление базы данных"), database(database),
      currentVersion(database->GetDbVersion()),
      settings(std::make_unique<VSettingsFile>(ConfigFile(L".update_dialog").ToStdWstring()))
{
    auto* question = new wxBoxSizer(wxHORIZONTAL);
    question->Add(
        new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, wxSize(32, 32))),
        0, wxALL, 15);
    question->Add(new wxStaticText(this, wxID_ANY,
                                   wxString::Format(L"Текущая версия БД - %d. Обновить до версии %d?", currentVersion,
                                                    RequiredDatabaseVersion)),
                  1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    checkBox = new wxCheckBox(this, wxID_ANY, L"Проверить БД перед обновлением");
    // With nothing stored yet, the default 0 leaves the box unchecked.
    checkBox->SetValue(settings->ReadLong("checkChecked", 0) != 0);
    backupBox = new wxCheckBox(this, wxID_ANY, L"Создать резервную копию БД");
    backupBox->SetValue(settings->ReadLong("backupChecked", 0) != 0);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(checkBox, 0, wxALL, 5);
    boxes->Add(backupBox, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(NewLabelledButton(this, wxID_YES, L"Да"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_NO, L"Нет"), 0, wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(question, 0, wxEXPAND);
    top->Add(boxes, 0, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    Centre();

    // The dialog's default handling does not close it for the Yes and No buttons, so both need a
    // handler that calls EndModal.
    Bind(wxEVT_BUTTON, &VUpdateDBDialog::OnYes, this, wxID_YES);
    Bind(wxEVT_BUTTON, &VUpdateDBDialog::OnNo, this, wxID_NO);
}

// Defined here, where the settings class is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
VUpdateDBDialog::~VUpdateDBDialog() = default;

bool VUpdateDBDialog::IsBackupChecked() const
{
    return backupBox->GetValue();
}

bool VUpdateDBDialog::IsCheckChecked() const
{
    return checkBox->GetValue();
}

void VUpdateDBDialog::OnNo(wxCommandEvent&)
{
    EndModal(wxID_NO);
}

// The box states are stored before any further question, so they are remembered even if the user
// declines the check or it finds errors. OnNo stores nothing. Without the check the dialog ends
// with Yes at once and validated stays false.
void VUpdateDBDialog::OnYes(wxCommandEvent&)
{
    // The dialog stays on screen: hiding a modal dialog would end it with Cancel.
    settings->Write("checkChecked", IsCheckChecked() ? 1L : 0L);
    settings->Write("backupChecked", IsBackupChecked() ? 1L : 0L);
    settings->Flush();
    if (!IsCheckChecked())
    {
        EndModal(wxID_YES);
        return;
    }
    // Declining the check ends the dialog with No: the update is given up, not run unchecked.
    if (!AskYesNo(this, L"Проверка БД займет длительное время.\n\nНачать проверку БД?", L"Начать проверку БД?"))
    {
        EndModal(wxID_NO);
        return;
    }
    bool sound = false;
    // A database on another computer cannot be validated from here; the refusal is told, not thrown out of
    // the event loop.
    try
    {
        sound = ValidateDatabase(database, VValidationMode::Online);
    }
    catch (...)
    {
        ShowCurrentError(this);
        EndModal(wxID_NO);
        return;
    }
    if (sound)
    {
        // Set only on this path; UpdateDatabase reads it later to decide whether a validation date
        // is recorded.
        validated = true;
        EndModal(wxID_YES);
        return;
    }
    wxMessageBox(L"Перед обновлением БД необходимо исправить ошибки с помощью редактора БД.", L"Найдены ошибки БД",
                 wxOK, this);
    EndModal(wxID_NO);
}

// Expects a dialog that has already ended with Yes, and asks no more about the update itself. The
// backup runs before the first script, so it holds the structure as it was.
bool UpdateDatabase(VUpdateDBDialog& dialog)
{
    if (dialog.IsBackupChecked() && !BackUpFirst(dialog))
        return false;
    VIBDatabase& database = *dialog.GetDatabase();
    const int from = dialog.GetCurrentVersion();
    // Each script runs whole with no progress call in it, however long it takes on a large database: the window is
    // shown now, not once the update has lasted the show delay.
    const auto progress = std::make_unique<VProgressWindow>(
        1, (boost::wformat(L"Обновление базы %1% -> %2%") % from % RequiredDatabaseVersion).str(), false);
    progress->ShowNow();
    // One step per script: from version 3 to a required 5 the range is 2. The max keeps a negative
    // difference from turning into a huge unsigned range.
    progress->SetRange(0, static_cast<unsigned>(std::max(0, RequiredDatabaseVersion - from)));
    progress->SetPosition(0, 0);
    // Starts one above the current version and includes the required one, so from 3 to 5 it runs 4
    // and then 5. With equal versions no script runs and the result is true.
    for (int version = from + 1; version <= RequiredDatabaseVersion; ++version)
        if (!RunVersionScript(database, version, *progress))
            return false;
    // Reached only when no script failed, so an update that stops halfway records no date.
    if (dialog.IsValidated())
        RecordValidationDate(dialog.GetDatabase());
    WriteLog(LogLevelInfo, (boost::wformat(L"Структура БД успешно обновлена с версии %1% до версии %2%.") % from %
                            RequiredDatabaseVersion)
                               .str());
    return true;
}
