/*
 * Saves statements about the selected ride through one common path. The handlers choose a dialog
 * kind, a proposed file name and a saver; SaveStatement shows the dialog, runs the saver once it
 * is accepted and lets the dialog report the result. Statements built by VAdminReport go through
 * SaveReport, which supplies a saver of its own. Some handlers serve two menu ids and tell them
 * apart by the id in the event.
 */
#include "admin/commands/VAdminStatementCommands.h"

#include <functional>

#include <wx/frame.h>

#include "admin/commands/StatementKinds.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "c4flib/paramdesc/parameters.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/htmlexport/VAdminReport.h"

namespace
{
// Writes the statement of the ride into the dialog's output file; the error text, empty on success.
using VStatementSaver = std::function<std::wstring(VSaveTableDialog&, const VFileName&)>;

// Kinds 1 and 2 write their table inside the dialog: no saver.
void SaveStatement(const VAdminCommandContext& parts, int kind, const std::wstring& fileName,
                   const VStatementSaver& saver)
{
    // Read once before the dialog opens, so the dialog and the saver work on the same ride even if
    // the selection changes in between.
    const std::wstring ride = parts.lists.GetSelectedFilePath();
    VSaveTableDialog dialog(&parts.window, kind, ride, fileName, parts.database.Get());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty std::function tests as false, so a statement without a saver reports an empty text,
    // which means success. The saver runs after the dialog has closed but while the object still
    // exists, because it takes the output file name from it.
    dialog.ReportResult(saver ? saver(dialog, VFileName(ride)) : std::wstring());
}

// The report object is made twice: first without a ride or database, only to ask for the output
// name, then inside the saver with both, to build the file. Capturing parts by reference is
// enough, since the saver runs before SaveStatement returns.
void SaveReport(const VAdminCommandContext& parts, std::int32_t kind)
{
    // The proposed name depends on the kind alone.
    SaveStatement(parts, VSaveTableDialog::KIND_FILE, VAdminReport(kind, VFileName(), nullptr).GetOutputName(),
                  [&parts, kind](VSaveTableDialog& dialog, const VFileName& ride)
                  { return VAdminReport(kind, ride, parts.database.Get()).Build(dialog.GetFileName()); });
}
} // namespace

void VAdminStatementCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdStatementAprinfo, *this, &VAdminStatementCommands::OnStatementAprinfo);
    registry.Add(VAdminCommandIds::IdStatementMeasures, *this, &VAdminStatementCommands::OnStatementMeasures);
    // Shares its handler with the measures statement above; the handler looks at the event id to
    // choose between them.
    registry.Add(VAdminCommandIds::IdStatementSsko, *this, &VAdminStatementCommands::OnStatementMeasures);
    registry.Add(VAdminCommandIds::IdStatementCurveMarks, *this, &VAdminStatementCommands::OnStatementCurveMarks);
    registry.Add(VAdminCommandIds::IdStatementProfileMarks, *this, &VAdminStatementCommands::OnStatementProfileMarks);
    registry.Add(VAdminCommandIds::IdStatementParamStatsCsv, *this, &VAdminStatementCommands::OnStatementParamStats);
    registry.Add(VAdminCommandIds::IdStatementParamStatsHtml, *this, &VAdminStatementCommands::OnStatementParamStats);
    registry.Add(VAdminCommandIds::IdStatementMarkers, *this, &VAdminStatementCommands::OnStatementMarkers);
    registry.Add(VAdminCommandIds::IdStatementOpMarks, *this, &VAdminStatementCommands::OnStatementOpMarks);
    registry.Add(VAdminCommandIds::IdStatementZeroLinePlan, *this, &VAdminStatementCommands::OnStatementZeroLines);
    registry.Add(VAdminCommandIds::IdStatementZeroLineLevel, *this, &VAdminStatementCommands::OnStatementZeroLines);
    registry.Add(CurveDebugStatementMenu, *this, &VAdminStatementCommands::OnCurveDebugStatement);
    registry.Add(30, *this, &VAdminStatementCommands::OnAprinfoDump);
    // Every id listed here ends in OnStatement, so StatementKindOfMenu must be able to give a kind
    // for each of them.
    for (int id : StatementMenuIds())
        registry.Add(id, *this, &VAdminStatementCommands::OnStatement);
}

void VAdminStatementCommands::OnStatementAprinfo(wxCommandEvent&)
{
    SaveStatement(parts, VSaveTableDialog::KIND_FILE, L"aprinfo_file.html",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveAprinfoDump(ride); });
}

void VAdminStatementCommands::OnStatementCurveMarks(wxCommandEvent&)
{
    SaveStatement(parts, VSaveTableDialog::KIND_TEXT_TABLE, L"crvmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveCurveMarksTable(ride); });
}

void VAdminStatementCommands::OnStatementParamStats(wxCommandEvent& event)
{
    // One flag keeps three choices in step: the CSV id gives a text table, mo_sko_params.csv and
    // format 1, the other id gives a plain file, mo_sko_params.html and format 2. A further id
    // bound to this handler would be treated as HTML.
    const bool csv = event.GetId() == VAdminCommandIds::IdStatementParamStatsCsv;
    SaveStatement(parts, csv ? VSaveTableDialog::KIND_TEXT_TABLE : VSaveTableDialog::KIND_FILE,
                  csv ? L"mo_sko_params.csv" : L"mo_sko_params.html",
                  [csv](VSaveTableDialog& dialog, const VFileName& ride)
                  { return dialog.SaveSkoReport(ride, csv ? 1 : 2); });
}

void VAdminStatementCommands::OnStatementMarkers(wxCommandEvent&)
{
    SaveStatement(parts, VSaveTableDialog::KIND_TEXT_TABLE, L"markers.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveWayMarkerTable(ride); });
}

void VAdminStatementCommands::OnStatementMeasures(wxCommandEvent& event)
{
    // Any id other than IdStatementMeasures falls to the statistics kind and ssko.csv. Both kinds
    // pass no saver, so an accepted dialog is reported as a success straight away.
    const bool measures = event.GetId() == VAdminCommandIds::IdStatementMeasures;
    SaveStatement(parts, measures ? VSaveTableDialog::KIND_PARAMETERS : VSaveTableDialog::KIND_STATISTICS,
                  measures ? L"measures.csv" : L"ssko.csv", nullptr);
}

void VAdminStatementCommands::OnStatementOpMarks(wxCommandEvent&)
{
    SaveStatement(parts, VSaveTableDialog::KIND_TEXT_TABLE, L"opmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveOpMarksTable(ride); });
}

void VAdminStatementCommands::OnStatementProfileMarks(wxCommandEvent&)
{
    SaveStatement(parts, VSaveTableDialog::KIND_TEXT_TABLE, L"profmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveMarkValuesTable(ride); });
}

void VAdminStatementCommands::OnStatementZeroLines(wxCommandEvent& event)
{
    // The flag is captured by value and decides both the file name and the parameter, so
    // zeroLinePlan.csv is always filled from PRM_ZEROLINE_PLAN and zeroLineLevel.csv from
    // PRM_ZEROLINE_LEVEL.
    const bool plan = event.GetId() == VAdminCommandIds::IdStatementZeroLinePlan;
    SaveStatement(parts, VSaveTableDialog::KIND_TEXT_TABLE, plan ? L"zeroLinePlan.csv" : L"zeroLineLevel.csv",
                  [plan](VSaveTableDialog& dialog, const VFileName& ride)
                  { return dialog.SaveZeroLineTable(ride, plan ? PRM_ZEROLINE_PLAN : PRM_ZEROLINE_LEVEL); });
}

void VAdminStatementCommands::OnStatement(wxCommandEvent& event)
{
    // The menu id is turned into a report kind first; from there the kind alone fixes the proposed
    // name and the content.
    SaveReport(parts, StatementKindOfMenu(event.GetId()));
}

void VAdminStatementCommands::OnCurveDebugStatement(wxCommandEvent&)
{
    // The one handler here that updates the selection itself before the ride's path is read. Its
    // kind is a constant, not looked up from the menu id.
    parts.lists.UpdateSelection();
    SaveReport(parts, CurveDebugStatementKind);
}

void VAdminStatementCommands::OnAprinfoDump(wxCommandEvent&)
{
    // Differs from the aprinfo statement in the saver, SaveAprinfoFromFileHtml instead of
    // SaveAprinfoDump, and proposes another name, so the two outputs do not overwrite each other
    // by default.
    SaveStatement(parts, VSaveTableDialog::KIND_FILE, L"aprinfo_dump.html",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveAprinfoFromFileHtml(ride); });
}
