#pragma once

#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class VIBDatabase;
class wxChoice;
class wxDirPickerCtrl;
class wxTextCtrl;

// The database editor's settings dialog: the local ride files folder of the open database with its comment,
// the reminder limits of its description and the default kilometre length.
class VDatabaseDirDialog : public wxDialog
{
public:
    // hasLocalFolder: SRV_LOCAL_FOLDER has a row already.
    VDatabaseDirDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const VRegisteredDatabase& description, const wxString& folder, const wxString& comment,
                       const wxString& kmLength, bool hasLocalFolder);

    const VRegisteredDatabase& GetDescription() const { return description; }

    void OnOk(wxCommandEvent& event);

    wxDirPickerCtrl* folderChooser = nullptr;
    wxTextCtrl* commentText = nullptr;
    wxChoice* backupChoice = nullptr;
    wxChoice* checkChoice = nullptr;
    wxTextCtrl* kmLengthText = nullptr;

private:
    boost::shared_ptr<VIBDatabase> database;
    VRegisteredDatabase description;
    wxString kmLengthAtOpening;
    bool hasLocalFolder;
};

// The text of a reminder choice as a limit: "Не предупреждать" is no reminder, any other text its leading integer.
std::int32_t ReminderLimitFromChoice(const std::wstring& text);
