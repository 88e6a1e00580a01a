#pragma once

// The commands that move rides between the ride files and the database: the selected rides written into it
// with the chosen kinds of their results, the curves of registered station rides, and rides deleted from it in
// whole or in part.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminDatabaseExportCommands : public VAdminCommands
{
public:
    explicit VAdminDatabaseExportCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnExportToDatabase(wxCommandEvent& event);
    void OnExportCurvesToDatabase(wxCommandEvent& event);
    void OnDeleteRidesFromDatabase(wxCommandEvent& event);
    void OnDeleteDataPartially(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
