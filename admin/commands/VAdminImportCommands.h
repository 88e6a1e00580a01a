#pragma once

// The imports of outside measurements into ride files: the rides of measuring trolleys, the accelerations of the
// Аксиома system and the PPR file codes of another recording of a ride; the rails of measured rides rebuilt in
// three dimensions; the PPR machine's own results fetched into a ride.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminImportCommands : public VAdminCommands
{
public:
    explicit VAdminImportCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnLoadTrolleyRide(wxCommandEvent& event);
    void OnLoadTrolleyRideRA(wxCommandEvent& event);
    void OnLoadPprFileCodes(wxCommandEvent& event);
    void OnLoadAccelerations(wxCommandEvent& event);
    void OnCalcXyzFromTrolley(wxCommandEvent& event);
    void OnLoadPprData(wxCommandEvent& event);
    void OnLoadPprRailProfiles(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
