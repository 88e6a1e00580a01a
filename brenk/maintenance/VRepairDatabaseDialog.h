#pragma once

// The database editor's dialogs that prepare a repair (damaged database, temporary file, repaired database)
// and a restore (backup file, database file to create). OK checks the entries; the repair and the restore
// that follow are the editor's commands.

#include <wx/dialog.h>

class wxFilePickerCtrl;

class VRepairDatabaseDialog : public wxDialog
{
public:
    // damaged: the path the first picker starts with (the current database).
    explicit VRepairDatabaseDialog(wxWindow* parent, const wxString& damaged = wxString());

    // Asks before the long repair, then checks the three files; ends with wxID_OK when they are acceptable.
    void OnOk(wxCommandEvent& event);

    wxFilePickerCtrl* damagedChooser = nullptr;
    wxFilePickerCtrl* temporaryChooser = nullptr;
    wxFilePickerCtrl* repairedChooser = nullptr;
    wxString damagedPath;
    wxString temporaryPath;
    wxString repairedPath;
};

class VRestoreDatabaseDialog : public wxDialog
{
public:
    // folder: where the pickers' file dialogs start (the backup folder).
    explicit VRestoreDatabaseDialog(wxWindow* parent, const wxString& folder = wxString());

    // Reads the backup's format and ends with wxID_OK unless the database file exists already.
    void OnOk(wxCommandEvent& event);

    wxFilePickerCtrl* backupChooser = nullptr;
    wxFilePickerCtrl* databaseChooser = nullptr;
    wxString backupPath;
    wxString databasePath;
    // 0 unreadable, 1 another format, 2 format 8 (Firebird 2.1), 3 format 10 (Firebird 3).
    int backupFormat = 0;
};
