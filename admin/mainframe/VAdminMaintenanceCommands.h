#pragma once

// The ride maintenance commands of the main window: file and ride information, the data folder read again and its
// selected files deleted, rides stored or updated in the database, the database list reloaded, and the start
// coordinates of rides.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminMaintenanceCommands : public VAdminCommands
{
public:
    explicit VAdminMaintenanceCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

    // The information dialog of the first selected file or ride of the layout kind, by the command or list id that
    // asks for it; a dialog that changed the file or the database has the lists read again.
    void ShowInfo(int kind, int commandId);

private:
    void OnShowInfo(wxCommandEvent& event);
    void OnStoreOrUpdateTrail(wxCommandEvent& event);
    void OnUpdateTrailInBase(wxCommandEvent& event);
    void OnUpdateStartCoordinates(wxCommandEvent& event);
    // Stores or updates the rides of the main-way file list or of the main database list.
    void StoreOrUpdateRides(bool fromFileList);

    const VAdminCommandContext parts;
};
