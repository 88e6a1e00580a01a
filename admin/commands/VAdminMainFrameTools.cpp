// The main window's handlers of the tools and exports of one file: each takes the selection or asks for its file
// and hands over to the command, which shows its own dialogs and errors.

#include <string>
#include <vector>

#include "admin/commands/CsvToInm.h"
#include "admin/commands/GpxExport.h"
#include "admin/commands/InmReports.h"
#include "admin/commands/RideFileReports.h"
#include "admin/commands/TrackAxisExport.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
std::vector<std::wstring> SelectedPaths(VAdminMainFrame& frame)
{
    frame.UpdateSelection();
    std::vector<std::wstring> paths;
    for (const VFileName& file : frame.GetSelectedFilePaths())
        paths.push_back(file.GetFullName());
    return paths;
}

// The layout of the measurement files a conversion command reads.
VCsvLayout CsvLayoutOf(int commandId)
{
    switch (commandId)
    {
    case VAdminMainFrame::IdCsvToInmInfotrans:
        return VCsvLayout::Infotrans;
    case VAdminMainFrame::IdCsvToInmTrolley:
        return VCsvLayout::Trolley;
    case VAdminMainFrame::IdCsvToInmVniizht:
        return VCsvLayout::Vniizht;
    default:
        return VCsvLayout::Rezoz;
    }
}
} // namespace

void VAdminMainFrame::OnExportGpx(wxCommandEvent&)
{
    ExportGpx(this, SelectedPaths(*this), *GetDatabase(), VCalcOptions::Instance());
}

void VAdminMainFrame::OnExportTrackAxis(wxCommandEvent&)
{
    ExportTrackAxis(this, SelectedPaths(*this));
}

void VAdminMainFrame::OnCsvToInm(wxCommandEvent& event)
{
    ConvertCsvToInmCommand(this, CsvLayoutOf(event.GetId()));
}

void VAdminMainFrame::OnShortWaveTest(wxCommandEvent&)
{
    ShortWaveTestCommand(this);
}

void VAdminMainFrame::OnInmInfo(wxCommandEvent&)
{
    InmInfoCommand(this, VBuildReportOptions::Instance().GetOpenCommand());
}

void VAdminMainFrame::OnInmToCsv(wxCommandEvent&)
{
    InmToCsvCommand(this);
}

void VAdminMainFrame::OnBlockReport(wxCommandEvent&)
{
    BlockReportCommand(this, GetConnection().GetRidesFolder());
}

void VAdminMainFrame::OnRichRepair(wxCommandEvent&)
{
    RichRepairCommand(this, GetConnection().GetRidesFolder());
}
