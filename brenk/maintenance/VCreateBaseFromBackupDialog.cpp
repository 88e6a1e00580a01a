/*
 * Turns the base dialog's new-database form into one that also takes a backup, by slipping a label
 * and a file picker into the base's own grid, so it depends on the row order that the base builds.
 */
#include "brenk/maintenance/VCreateBaseFromBackupDialog.h"

#include "brenk/maintenance/FilePickerRows.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// "Название базы" and "Сервер" come first; each row is a label and its field.
constexpr size_t BackupRowItem = 4;
// Counted from zero after the insertion: name 0, server 1, backup 2, database 3, ride files 4.
constexpr size_t RidesFolderRow = 4;
} // namespace

VCreateBaseFromBackupDialog::VCreateBaseFromBackupDialog(wxWindow* parent, const VRegisteredDatabase& database)
    : VEditBaseDialog(parent, database, true)
{
    const long style = wxFLP_USE_TEXTCTRL | wxFLP_SMALL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST;
    backupChooser = new wxFilePickerCtrl(this, wxID_ANY, wxString(), wxFileSelectorPromptStr, BackupFilesFilter,
                                         wxDefaultPosition, wxSize(400, -1), style);
    backupChooser->SetName("backup");
    // Two rows of two items stand before it, so items 4 and 5 form the third row.
    fieldSizer->Insert(BackupRowItem, new wxStaticText(this, wxID_ANY, L"Резервная копия"), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, 5);
    fieldSizer->Insert(BackupRowItem + 1, backupChooser, 1, wxEXPAND | wxALL, 5);
    static_cast<wxFlexGridSizer*>(fieldSizer)->AddGrowableRow(RidesFolderRow);
    GetSizer()->SetSizeHints(this);
    Fit();
}

wxString VCreateBaseFromBackupDialog::GetBackupPath() const
{
    return backupChooser->GetPath();
}
