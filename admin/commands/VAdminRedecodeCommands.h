#pragma once

// The evaluation commands over the selected ride files, one file after the other: the re-decoding of the
// track geometry ("Оценка ГРК"), with the results written back into the ride files on request, and the maximum
// speed the track geometry permits per kilometre, saved as a CSV table per ride. A ride that cannot be opened or
// evaluated is logged and counted, and the run goes on with the next; the closing line tells how many failed.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminRedecodeCommands : public VAdminCommands
{
public:
    explicit VAdminRedecodeCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnRedecode(wxCommandEvent& event);
    void OnMaxSpeedByTrackGeometry(wxCommandEvent& event);
    // The re-decoding run from its options dialog to its closing line.
    void Redecode();

    const VAdminCommandContext parts;
};
