#pragma once

// The commands for the outside system of Радиоавионика (the export of the PPR rail gaps, the imports of the
// trolley's findings) and the hand corrections of one ride's gaps and oversteps.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminRaCommands : public VAdminCommands
{
public:
    explicit VAdminRaCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnExportGapsRA(wxCommandEvent& event);
    void OnImportRaBeaconShifts(wxCommandEvent& event);
    void OnImportRaSleepers(wxCommandEvent& event);
    void OnImportRaGaps(wxCommandEvent& event);
    void OnCorrectOversteps(wxCommandEvent& event);
    void OnCorrectGaps(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
