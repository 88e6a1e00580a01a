#pragma once

#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class VIBDatabase;
class wxComboBox;
class wxDirPickerCtrl;
class wxTextCtrl;

// The database editor's settings dialog: the reminder limits of the current database description, and what the
// open database keeps of its own: the ride files folder with its comment (SRV_LOCAL_FOLDER) and the default
// kilometre length (SRV_OPTIONS), read when the dialog is built.
class VDatabaseDirDialog : public wxDialog
{
public:
    // description: the caller's entry, whose limits OK changes.
    VDatabaseDirDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const wxString& title,
                       VRegisteredDatabase& description);

    // Writes the folder, the comment and a changed kilometre length into the database (errors are shown), then the
    // limits into the description, and ends with wxID_OK.
    void OnOk(wxCommandEvent& event);

    wxComboBox* backupChoice = nullptr;
    wxComboBox* checkChoice = nullptr;
    wxComboBox* kmLengthChoice = nullptr;
    wxDirPickerCtrl* folderChooser = nullptr;
    wxTextCtrl* commentText = nullptr;

private:
    void Load();

    boost::shared_ptr<VIBDatabase> database;
    VRegisteredDatabase& description;
    std::wstring kmLength = L"1000";
    bool hasLocalFolder = false;
    // The SRV_LOCAL_FOLDER row shown (the first by id), the one OK writes.
    std::int64_t localFolderId = 0;
    bool hasOptions = false;
};

// The text of a reminder choice as a limit: "Не предупреждать" is no reminder, any other text its leading integer.
std::int32_t ReminderLimitFromChoice(const std::wstring& text);
