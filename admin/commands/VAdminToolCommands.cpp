/*
 * Connects the menu ids of the tools to the functions that carry them out. The GPX and track axis
 * exports work on the files selected in the lists, which SelectedPaths collects; the other
 * handlers pass the window and let the command find its file. The four CSV conversions share one
 * handler, which learns the layout from the id of the event through CsvLayoutOf. Options and
 * folders are fetched at the moment of the call, so nothing is kept here between commands.
 */
#include "admin/commands/VAdminToolCommands.h"

#include <string>
#include <vector>

#include <wx/frame.h>

#include "admin/commands/CsvToInm.h"
#include "admin/commands/GpxExport.h"
#include "admin/commands/InmReports.h"
#include "admin/commands/RideFileReports.h"
#include "admin/commands/TrackAxisExport.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
// Refreshes the selection first, since the paths are then read from the lists. With nothing
// selected the result is an empty vector, and the export receives it as it is.
std::vector<std::wstring> SelectedPaths(const VAdminCommandContext& parts)
{
    parts.lists.UpdateSelection();
    std::vector<std::wstring> paths;
    for (const VFileName& file : parts.lists.GetSelectedFilePaths())
        paths.push_back(file.GetFullName());
    return paths;
}

// The layout of the measurement files a conversion command reads.
VCsvLayout CsvLayoutOf(int commandId)
{
    switch (commandId)
    {
    case VAdminCommandIds::IdCsvToInmInfotrans:
        return VCsvLayout::Infotrans;
    case VAdminCommandIds::IdCsvToInmTrolley:
        return VCsvLayout::Trolley;
    case VAdminCommandIds::IdCsvToInmVniizht:
        return VCsvLayout::Vniizht;
    // The Rezoz command has no case of its own and lands here, as would any id not named above.
    default:
        return VCsvLayout::Rezoz;
    }
}
} // namespace

void VAdminToolCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdExportGpx, *this, &VAdminToolCommands::OnExportGpx);
    registry.Add(VAdminCommandIds::IdExportTrackAxis, *this, &VAdminToolCommands::OnExportTrackAxis);
    // These four ids lead to the same handler. A further layout needs both a line here and a case
    // in CsvLayoutOf, or its files would be read as Rezoz.
    registry.Add(VAdminCommandIds::IdCsvToInmRezoz, *this, &VAdminToolCommands::OnCsvToInm);
    registry.Add(VAdminCommandIds::IdCsvToInmInfotrans, *this, &VAdminToolCommands::OnCsvToInm);
    registry.Add(VAdminCommandIds::IdCsvToInmTrolley, *this, &VAdminToolCommands::OnCsvToInm);
    registry.Add(VAdminCommandIds::IdCsvToInmVniizht, *this, &VAdminToolCommands::OnCsvToInm);
    registry.Add(VAdminCommandIds::IdShortWaveTest, *this, &VAdminToolCommands::OnShortWaveTest);
    registry.Add(VAdminCommandIds::IdInmInfo, *this, &VAdminToolCommands::OnInmInfo);
    registry.Add(VAdminCommandIds::IdInmToCsv, *this, &VAdminToolCommands::OnInmToCsv);
    registry.Add(VAdminCommandIds::IdBlockReport, *this, &VAdminToolCommands::OnBlockReport);
    registry.Add(VAdminCommandIds::IdRichRepair, *this, &VAdminToolCommands::OnRichRepair);
}

// Needs the database and the calculation options besides the paths, while the track axis export
// gets by with the paths alone.
void VAdminToolCommands::OnExportGpx(wxCommandEvent&)
{
    ExportGpx(&parts.window, SelectedPaths(parts), *parts.database.Get(), VCalcOptions::Instance());
}

void VAdminToolCommands::OnExportTrackAxis(wxCommandEvent&)
{
    ExportTrackAxis(&parts.window, SelectedPaths(parts));
}

void VAdminToolCommands::OnCsvToInm(wxCommandEvent& event)
{
    // The id is the one thing that tells the four conversions apart at this point.
    ConvertCsvToInmCommand(&parts.window, CsvLayoutOf(event.GetId()));
}

void VAdminToolCommands::OnShortWaveTest(wxCommandEvent&)
{
    ShortWaveTestCommand(&parts.window);
}

void VAdminToolCommands::OnInmInfo(wxCommandEvent&)
{
    InmInfoCommand(&parts.window, VBuildReportOptions::Instance().GetOpenCommand());
}

void VAdminToolCommands::OnInmToCsv(wxCommandEvent&)
{
    InmToCsvCommand(&parts.window);
}

void VAdminToolCommands::OnBlockReport(wxCommandEvent&)
{
    BlockReportCommand(&parts.window, parts.database.GetRidesFolder());
}

void VAdminToolCommands::OnRichRepair(wxCommandEvent&)
{
    RichRepairCommand(&parts.window, parts.database.GetRidesFolder());
}
