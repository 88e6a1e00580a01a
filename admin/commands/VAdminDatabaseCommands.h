#pragma once

// The database commands of the main window over the selected rides: the measured data of registered rides
// updated, the rides of the selected files deleted from the database, the curves of station rides deleted.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminDatabaseCommands : public VAdminCommands
{
public:
    explicit VAdminDatabaseCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnDeleteFileRidesFromDatabase(wxCommandEvent& event);
    void OnUpdateRidesInDatabase(wxCommandEvent& event);
    void OnDeleteStationCurves(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
