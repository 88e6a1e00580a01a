// The statements of the first selected ride of the active layout ("Сохранить как таблицу"): the save-table dialog
// names the output file, its saver writes the table or page, and the outcome is reported (an error box, or the
// written file opened when asked).

#include "admin/mainframe/VAdminMainFrame.h"

#include <functional>

#include "admin/commands/StatementKinds.h"
#include "c4flib/paramdesc/parameters.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/htmlexport/VAdminReport.h"

namespace
{
// Writes the statement of the ride into the dialog's output file; the error text, empty on success.
using VStatementSaver = std::function<std::wstring(VSaveTableDialog&, const VFileName&)>;

// Kinds 1 and 2 write their table inside the dialog: no saver.
void SaveStatement(VAdminMainFrame& frame, int kind, const std::wstring& fileName, const VStatementSaver& saver)
{
    // The path is taken once, before the dialog, so the dialog and the saver work on the same
    // ride.
    const std::wstring ride = frame.GetSelectedFilePath();
    VSaveTableDialog dialog(&frame, kind, ride, fileName, frame.GetDatabase());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty std::function tests as false, so a kind without a saver reports an empty text,
    // which stands for success. The saver runs after OK, when the dialog knows its output file.
    dialog.ReportResult(saver ? saver(dialog, VFileName(ride)) : std::wstring());
}

// Two reports are built. The first has no ride and no database and serves for its output name; the
// second is made inside the saver, after OK, with the real ride and database, and writes the file.
void SaveReport(VAdminMainFrame& frame, std::int32_t kind)
{
    // The proposed name depends on the kind alone.
    SaveStatement(frame, VSaveTableDialog::KIND_FILE, VAdminReport(kind, VFileName(), nullptr).GetOutputName(),
                  [&frame, kind](VSaveTableDialog& dialog, const VFileName& ride)
                  { return VAdminReport(kind, ride, frame.GetDatabase()).Build(dialog.GetFileName()); });
}
} // namespace

void VAdminMainFrame::OnStatementAprinfo(wxCommandEvent&)
{
    // This statement and OnAprinfoDump at the end differ in the dialog method that writes the page
    // and in the proposed name.
    SaveStatement(*this, VSaveTableDialog::KIND_FILE, L"aprinfo_file.html",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveAprinfoDump(ride); });
}

void VAdminMainFrame::OnStatementCurveMarks(wxCommandEvent&)
{
    SaveStatement(*this, VSaveTableDialog::KIND_TEXT_TABLE, L"crvmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveCurveMarksTable(ride); });
}

void VAdminMainFrame::OnStatementParamStats(wxCommandEvent& event)
{
    // One handler serves two menu commands. The CSV command gives a text table, mo_sko_params.csv
    // and mode 1; any other id gives a page, mo_sko_params.html and mode 2. The three choices hang
    // on this one flag and must stay in step.
    const bool csv = event.GetId() == IdStatementParamStatsCsv;
    SaveStatement(*this, csv ? VSaveTableDialog::KIND_TEXT_TABLE : VSaveTableDialog::KIND_FILE,
                  csv ? L"mo_sko_params.csv" : L"mo_sko_params.html",
                  [csv](VSaveTableDialog& dialog, const VFileName& ride)
                  { return dialog.SaveSkoReport(ride, csv ? 1 : 2); });
}

void VAdminMainFrame::OnStatementMarkers(wxCommandEvent&)
{
    SaveStatement(*this, VSaveTableDialog::KIND_TEXT_TABLE, L"markers.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveWayMarkerTable(ride); });
}

void VAdminMainFrame::OnStatementMeasures(wxCommandEvent& event)
{
    // The id chooses the dialog's kind and the proposed name together: measures.csv for the
    // parameters, ssko.csv for the statistics. The nullptr is the missing saver, since the dialog
    // itself writes these tables.
    const bool measures = event.GetId() == IdStatementMeasures;
    SaveStatement(*this, measures ? VSaveTableDialog::KIND_PARAMETERS : VSaveTableDialog::KIND_STATISTICS,
                  measures ? L"measures.csv" : L"ssko.csv", nullptr);
}

void VAdminMainFrame::OnStatementOpMarks(wxCommandEvent&)
{
    SaveStatement(*this, VSaveTableDialog::KIND_TEXT_TABLE, L"opmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveOpMarksTable(ride); });
}

void VAdminMainFrame::OnStatementProfileMarks(wxCommandEvent&)
{
    SaveStatement(*this, VSaveTableDialog::KIND_TEXT_TABLE, L"profmarks.csv",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveMarkValuesTable(ride); });
}

void VAdminMainFrame::OnStatementZeroLines(wxCommandEvent& event)
{
    // The flag picks both the file name and the parameter, so that a plan table is not proposed
    // under the level's name. Any id other than the plan's gives the level.
    const bool plan = event.GetId() == IdStatementZeroLinePlan;
    SaveStatement(*this, VSaveTableDialog::KIND_TEXT_TABLE, plan ? L"zeroLinePlan.csv" : L"zeroLineLevel.csv",
                  [plan](VSaveTableDialog& dialog, const VFileName& ride)
                  { return dialog.SaveZeroLineTable(ride, plan ? PRM_ZEROLINE_PLAN : PRM_ZEROLINE_LEVEL); });
}

void VAdminMainFrame::OnStatement(wxCommandEvent& event)
{
    // Many menu items can share this handler, because the report kind is looked up from the menu
    // id; a new one needs its entry in StatementKindOfMenu.
    SaveReport(*this, StatementKindOfMenu(event.GetId()));
}

void VAdminMainFrame::OnCurveDebugStatement(wxCommandEvent&)
{
    UpdateSelection();
    // The kind is fixed here and does not pass through the menu lookup used by OnStatement.
    SaveReport(*this, CurveDebugStatementKind);
}

void VAdminMainFrame::OnAprinfoDump(wxCommandEvent&)
{
    SaveStatement(*this, VSaveTableDialog::KIND_FILE, L"aprinfo_dump.html",
                  [](VSaveTableDialog& dialog, const VFileName& ride) { return dialog.SaveAprinfoFromFileHtml(ride); });
}
