#pragma once

#include "uilib/database/VEditBaseDialog.h"

class wxFilePickerCtrl;

// The entry of a new database made from a backup: the new-database form of VEditBaseDialog with the backup file
// ("Резервная копия") as its third row. Ends with wxID_SAVE when confirmed.
class VCreateBaseFromBackupDialog : public VEditBaseDialog
{
public:
    VCreateBaseFromBackupDialog(wxWindow* parent, const VRegisteredDatabase& database);

    wxString GetBackupPath() const;

    wxFilePickerCtrl* backupChooser = nullptr;
};
