/*
 * Collects and checks the file paths for a repair and for a restore, without starting either. Each
 * constructor builds picker rows and binds its OnOk, which copies the pickers' paths into the
 * public members and closes the dialog with wxID_OK only when the checks pass. The command that
 * opened the dialog reads those members afterwards; a refused path leaves the dialog open so that
 * the entries can be corrected.
 */
#include "brenk/maintenance/VRepairDatabaseDialog.h"

#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/FilePickerRows.h"
#include "dblib/dblib/VIBService.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace
{
void ShowRefusal(const wxString& message)
{
    wxMessageBox(message, wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
}
} // namespace

VRepairDatabaseDialog::VRepairDatabaseDialog(wxWindow* parent, const wxString& damaged)
    : wxDialog(parent, wxID_ANY, L"Исправление БД")
{
    wxFlexGridSizer* grid = FieldGrid();
    damagedChooser = AddFilePickerRow(this, grid, L"Файл поврежденной БД", DatabaseFilesFilter, VFilePickerMode::Read);
    temporaryChooser = AddFilePickerRow(this, grid, L"Временный файл", BackupFilesFilter, VFilePickerMode::Write);
    repairedChooser =
        AddFilePickerRow(this, grid, L"Файл восстановленной БД", DatabaseFilesFilter, VFilePickerMode::Write);
    damagedChooser->SetPath(damaged);
    FinishFileDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &VRepairDatabaseDialog::OnOk, this, wxID_OK);
}

void VRepairDatabaseDialog::OnOk(wxCommandEvent&)
{
    wxMessageDialog ask(this,
                        L"Исправление БД займет длительное время.\nВо время исправления работа с БД будет "
                        L"невозможна!\n\nНачать исправление БД?",
                        L"Начать исправление БД?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    // Declining closes the whole dialog as a cancel, before the paths are read or checked.
    if (ask.ShowModal() != wxID_YES)
    {
        EndModal(wxID_CANCEL);
        return;
    }
    damagedPath = damagedChooser->GetPath();
    temporaryPath = temporaryChooser->GetPath();
    repairedPath = repairedChooser->GetPath();
    // Only the first failed check is reported. Once the damaged file is known to exist and the
    // other two not to, a clash is left between the two new files, for example when both are given
    // the same name.
    if (!wxFileName::FileExists(damagedPath))
        ShowRefusal(L"Файл поврежденной БД не существует:\n" + damagedPath);
    else if (wxFileName::FileExists(temporaryPath))
        ShowRefusal(L"Временный файл уже существует:\n" + temporaryPath);
    else if (wxFileName::FileExists(repairedPath))
        ShowRefusal(L"Файл восстановленной БД уже существует:\n" + repairedPath);
    else if (damagedPath == temporaryPath || damagedPath == repairedPath || temporaryPath == repairedPath)
        ShowRefusal(L"Все три файла должны быть разными!");
    else
        EndModal(wxID_OK);
}

VRestoreDatabaseDialog::VRestoreDatabaseDialog(wxWindow* parent, const wxString& folder)
    : wxDialog(parent, wxID_ANY, L"Восстановление БД")
{
    wxFlexGridSizer* grid = FieldGrid();
    backupChooser = AddFilePickerRow(this, grid, L"Файл резервной копии", BackupFilesFilter, VFilePickerMode::Read);
    databaseChooser = AddFilePickerRow(this, grid, L"Файл базы данных", DatabaseFilesFilter, VFilePickerMode::Write);
    backupChooser->SetInitialDirectory(folder);
    databaseChooser->SetInitialDirectory(folder);
    FinishFileDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &VRestoreDatabaseDialog::OnOk, this, wxID_OK);
}

void VRestoreDatabaseDialog::OnOk(wxCommandEvent&)
{
    backupPath = backupChooser->GetPath();
    // Read before the check below, so the format is set even when the path is refused; it does not
    // decide the result.
    backupFormat = GetBackupFileVersion(WStringToString(backupPath.ToStdWstring()));
    databasePath = databaseChooser->GetPath();
    // The restore has to create this file, so an existing one is refused and the dialog stays open
    // for another name.
    if (wxFileName::FileExists(databasePath))
    {
        wxMessageBox(L"Файл базы данных " + databasePath + L" уже существует.", L"Ошибка", wxOK | wxICON_ERROR,
                     nullptr);
        return;
    }
    EndModal(wxID_OK);
}
