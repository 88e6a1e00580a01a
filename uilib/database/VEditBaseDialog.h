#pragma once

// The editor of one configured database description: name, server, database file and ride files folder,
// checked (and the database tried) before the dialog ends with wxID_SAVE.

#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <wx/dialog.h>

#include <string>

class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxTextCtrl;

// The account with which the programs connect to their databases (and the edit dialog tries a connection).
// Programs set the password from their configuration at start-up.
struct VApplicationDbAccount
{
    std::string user = "VELTA";
    std::string password;
};
VApplicationDbAccount GetApplicationDbAccount();
void SetApplicationDbAccount(const VApplicationDbAccount& account);

class VEditBaseDialog : public wxDialog
{
public:
    // createFile: the database file is yet to be created (a save chooser that refuses an existing file).
    VEditBaseDialog(wxWindow* parent, const VRegisteredDatabase& database, bool createFile);

    // The edited description, after the dialog ended with wxID_SAVE.
    const VRegisteredDatabase& GetDatabase() const { return database; }

    // The checks and the trial connection of Save; ends the dialog with wxID_SAVE when they pass.
    void OnSave(wxCommandEvent& event);

protected:
    wxTextCtrl* nameText = nullptr;
    wxTextCtrl* serverText = nullptr;
    wxFilePickerCtrl* fileChooser = nullptr;
    wxDirPickerCtrl* folderChooser = nullptr;
    wxSizer* fieldSizer = nullptr;

private:
    void OnClose(wxCommandEvent& event);
    bool CheckFields();

    VRegisteredDatabase database;
    bool createFile;
};
