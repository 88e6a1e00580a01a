/*
 * Asks for the files of a database repair or restore and checks the choice before the dialog may
 * close with OK. Both dialogs are put together from the same helpers: a two-column grid, a
 * labelled file chooser per row, and the standard buttons below. Each OK handler first copies the
 * chosen paths into members and ends the dialog only when its checks pass, so after a refusal the
 * user can correct the paths and try again. The repair or restore itself is not run here.
 */
#include "uilib/database/VRepairDatabaseDialog.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBService.h"

#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
const wchar_t* const DatabaseFiles = L"Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb";
const wchar_t* const BackupFiles = L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk";

// Adds exactly two cells, the label and then the chooser, which keeps the two-column grid aligned.
// The style tells an existing file to open from a new one to save; the text control is added to
// both, so a path can also be typed.
wxFilePickerCtrl* AddChooser(wxDialog* dialog, wxFlexGridSizer* grid, const wchar_t* label, const wchar_t* wildcard,
                             long style)
{
    auto* chooser = new wxFilePickerCtrl(dialog, wxID_ANY, wxString(), wxFileSelectorPromptStr, wildcard,
                                         wxDefaultPosition, wxSize(400, -1), style | wxFLP_USE_TEXTCTRL);
    grid->Add(new wxStaticText(dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(chooser, 1, wxEXPAND | wxALL, 5);
    return chooser;
}

void FinishLayout(wxDialog* dialog, wxFlexGridSizer* grid)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(dialog->CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dialog->SetSizerAndFit(top);
    dialog->Centre();
}

// Column 1, the one with the choosers, takes the extra width when the dialog is resized; the
// labels in column 0 keep theirs.
wxFlexGridSizer* FieldGrid()
{
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    grid->AddGrowableCol(1);
    return grid;
}

void ShowRefusal(const wxString& message)
{
    wxMessageBox(message, wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
}
} // namespace

VRepairDatabaseDialog::VRepairDatabaseDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"Исправление БД", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxFlexGridSizer* grid = FieldGrid();
    damagedChooser = AddChooser(this, grid, L"Поврежденная БД", DatabaseFiles, wxFLP_OPEN);
    temporaryChooser = AddChooser(this, grid, L"Временный файл", BackupFiles, wxFLP_SAVE);
    repairedChooser = AddChooser(this, grid, L"Восстановленная БД", DatabaseFiles, wxFLP_SAVE);
    FinishLayout(this, grid);
    // The handler runs in place of the dialog's default OK handling, since it does not skip the
    // event. That is why the dialog stays open unless the handler calls EndModal.
    Bind(wxEVT_BUTTON, &VRepairDatabaseDialog::OnOk, this, wxID_OK);
}

void VRepairDatabaseDialog::OnOk(wxCommandEvent&)
{
    wxMessageDialog ask(this,
                        L"Исправление БД займет длительное время.\nВо время исправления работа с БД будет "
                        L"невозможна!\n\nНачать исправление БД?",
                        L"Начать исправление БД?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    // Anything but Yes gives up the whole repair, not just this question, and the paths are not
    // read.
    if (ask.ShowModal() != wxID_YES)
    {
        EndModal(wxID_CANCEL);
        return;
    }
    damagedPath = damagedChooser->GetPath();
    temporaryPath = temporaryChooser->GetPath();
    repairedPath = repairedChooser->GetPath();
    // The damaged database must exist, the other two files must not, so no existing file is chosen
    // as a target. Two targets with one new path pass these tests, as neither exists yet; the
    // comparison at the end catches them. Only the first failing test is reported.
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

VRestoreDatabaseDialog::VRestoreDatabaseDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"Восстановление БД", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxFlexGridSizer* grid = FieldGrid();
    backupChooser = AddChooser(this, grid, L"Резервная копия", BackupFiles, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    databaseChooser = AddChooser(this, grid, L"Новая БД", DatabaseFiles, wxFLP_SAVE);
    FinishLayout(this, grid);
    Bind(wxEVT_BUTTON, &VRestoreDatabaseDialog::OnOk, this, wxID_OK);
}

void VRestoreDatabaseDialog::OnOk(wxCommandEvent&)
{
    backupPath = backupChooser->GetPath();
    backupFormat = GetBackupFileVersion(WStringToString(backupPath.ToStdWstring()));
    databasePath = databaseChooser->GetPath();
    // The restore goes into a new file: an existing one is refused and the dialog stays open for
    // another name.
    if (wxFileName::FileExists(databasePath))
    {
        wxMessageBox(L"Файл базы данных " + databasePath + L" уже существует.", L"Ошибка", wxOK | wxICON_ERROR,
                     nullptr);
        return;
    }
    EndModal(wxID_OK);
}
