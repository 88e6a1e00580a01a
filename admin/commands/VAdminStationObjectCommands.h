#pragma once

// The station-way commands over surveyed objects: a ride's operator marks bound to the station's object points,
// the points given their heights from the profile of the selected rides, and those heights cleared again.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminStationObjectCommands : public VAdminCommands
{
public:
    explicit VAdminStationObjectCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnBindObjects(wxCommandEvent& event);
    void OnCalcProfile(wxCommandEvent& event);
    void OnDeleteProfileResults(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
