#pragma once

// The upgrade of an outdated database structure to the version the programs require: the dialog that asks
// (and can validate the database first), and the run of one alter_<version>.sql script per version step after
// an optional backup.

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <memory>

class VIBDatabase;
class wxCheckBox;
class wxFileConfig;

class VUpdateDBDialog : public wxDialog
{
public:
    // Reads the current version; the caller shows the dialog modally. It ends with wxID_YES when the update may
    // go on, with wxID_NO otherwise.
    VUpdateDBDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database);
    // Writes the remembered check box states.
    ~VUpdateDBDialog() override;

    void OnYes(wxCommandEvent& event);

    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return database; }
    int GetCurrentVersion() const { return currentVersion; }
    // The database was validated without errors in this dialog.
    bool IsValidated() const { return validated; }
    bool IsBackupChecked() const;
    bool IsCheckChecked() const;

    wxCheckBox* checkBox = nullptr;
    wxCheckBox* backupBox = nullptr;

private:
    void OnNo(wxCommandEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    int currentVersion;
    bool validated = false;
    // ".update_dialog" in the config folder: checkChecked and backupChecked, 0 or 1.
    std::unique_ptr<wxFileConfig> settings;
};

// Runs the update after the dialog ended with wxID_YES. True when the database reached the required version;
// false when the user declined the backup, the backup failed and the user did not go on, or a script was
// missing or failed (shown; the versions committed before stay).
bool UpdateDatabase(VUpdateDBDialog& dialog);
