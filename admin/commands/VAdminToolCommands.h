#pragma once

// The tools and exports of one file: each takes the selection or asks for its file and hands over to the
// command, which shows its own dialogs and errors.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminToolCommands : public VAdminCommands
{
public:
    explicit VAdminToolCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnExportGpx(wxCommandEvent& event);
    void OnExportTrackAxis(wxCommandEvent& event);
    void OnCsvToInm(wxCommandEvent& event);
    void OnShortWaveTest(wxCommandEvent& event);
    void OnInmInfo(wxCommandEvent& event);
    void OnInmToCsv(wxCommandEvent& event);
    void OnBlockReport(wxCommandEvent& event);
    void OnRichRepair(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
