/*
 * Runs the import, conversion and curve functions on the session's database and shared
 * transaction, then brings the lists up to date. Work that reports a change is followed by a
 * reload of the root grids or of just the lists it touches. The EKASUI imports and the GORS
 * package import are followed by a disconnect, a new connection and a reload. Functions that need
 * pending changes settled first receive the question as a callback and decide themselves when to
 * ask it.
 */
#include "brenk/ui/VBrenkPassportCommands.h"

#include <optional>
#include <string>

#include <wx/window.h>

#include "brenk/ekasui/compare/VCompareEKASUIDialog.h"
#include "brenk/ekasui/VImportFromEKASUIDialog.h"
#include "brenk/gors/EkasuiWayIdsCsv.h"
#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"
#include "brenk/gors/export/VConvertFromGORSToVELTADialog.h"
#include "brenk/gors/csv/VGorsCsvImport.h"
#include "brenk/gors/package/VImportFromBPDGORS.h"
#include "brenk/maintenance/AprCurveCommands.h"
#include "brenk/maintenance/VAprCurveResultsDialog.h"
#include "brenk/ui/SqlFileRun.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/XmlFilesImport.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/ErrorBoxes.h"

namespace
{
// Passed to FillAprCurves as its way to ask for the rides, which keeps the dialog out of that
// function. An empty result means that the dialog was left without OK.
std::optional<VAprCurveRideChoice> ChooseRides(wxWindow* parent, const std::wstring& title,
                                               const VIBDataHandlerParameter& rides, const std::wstring& captions)
{
    VAprCurveResultsDialog dialog(parent, title, rides, captions);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    // The choices are read while the dialog still exists; it is destroyed on return.
    return VAprCurveRideChoice{dialog.GetSelection(), dialog.GetDeleteExisting(), dialog.GetFillGaugeNorm()};
}
} // namespace

VBrenkPassportCommands::VBrenkPassportCommands(wxWindow& parent, VBrenkSession& session, VBrenkLists& lists)
    : parent(parent), session(session), lists(lists)
{
}

std::function<bool()> VBrenkPassportCommands::PendingChangesQuestion()
{
    // Nothing is asked here, only when the callee calls the function; false then means that the
    // work must not go on. It captures this, so it must not be kept longer than this object lives.
    return [this] { return session.ConfirmPendingChanges(wxString()); };
}

void VBrenkPassportCommands::ReloadRootGrids()
{
    ShowingErrors(&parent, [this] { lists.ReloadRootGrids(); });
}

void VBrenkPassportCommands::ReconnectAndReload()
{
    // After a false result the session has not been left as required, so neither a new connection
    // nor a reload is tried.
    if (!session.Disconnect())
        return;
    ShowingErrors(&parent,
                  [this]
                  {
                      // The order counts: the grids need the new connection, and if connecting
                      // throws, the reload is skipped and the error shown.
                      session.Connect();
                      lists.ReloadRootGrids();
                  });
}

void VBrenkPassportCommands::OnImportXml(wxCommandEvent&)
{
    // A failed import rolls the shared transaction back: what it holds is settled by the user first.
    if (ImportChosenXmlFiles(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion()))
        ReloadRootGrids();
}

void VBrenkPassportCommands::OnRunSqlFile(wxCommandEvent&)
{
    if (RunChosenSqlFile(&parent, session.GetDatabase(), session.GetTransaction()))
        ReloadRootGrids();
}

void VBrenkPassportCommands::OnFillAprCurves(wxCommandEvent&)
{
    const auto choose = [this](const std::wstring& title, const VIBDataHandlerParameter& rides,
                               const std::wstring& captions) { return ChooseRides(&parent, title, rides, captions); };
    // The current curve rows are taken at the moment of the call and define what is filled. Only
    // the list of these curves is reloaded, and only after a true result, so the other lists keep
    // their rows.
    if (FillAprCurves(&parent, session.GetDatabase(), session.GetTransaction(), lists.CurrentCurveSelection(), choose))
        lists.Reload({VBrenkLists::CurvesVelta});
}

void VBrenkPassportCommands::OnUpdateAprCurveWear(wxCommandEvent&)
{
    if (UpdateAprCurveWear(&parent, session.GetDatabase(), session.GetTransaction(), lists.CurrentCurveSelection()))
        lists.Reload({VBrenkLists::CurvesVelta});
}

void VBrenkPassportCommands::OnTransferAprCurvesToZeroLinePoints(wxCommandEvent&)
{
    // The result goes into two lists, plan and level, and both are reloaded by name; the strings
    // must match the names under which the lists are known.
    if (TransferAprCurvesToZeroLinePoints(&parent, session.GetDatabase(), session.GetTransaction(),
                                          lists.CurrentCurveSelection()))
        lists.Reload({L"Точки излома кривых (план)", L"Точки излома кривых (уровень)"});
}

void VBrenkPassportCommands::OnConvertGorsAdminSections(wxCommandEvent&)
{
    if (ConvertAdminSectionsFromGors(&parent, session.GetDatabase(), session.GetTransaction(),
                                     PendingChangesQuestion()))
        ShowingErrors(&parent, [this] { lists.Reload({L"ПЧУ", L"ПД", L"ПДБ"}); });
}

void VBrenkPassportCommands::OnConvertGorsXml(wxCommandEvent&)
{
    if (ConvertFromGorsXml(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion()))
        ReloadRootGrids();
}

void VBrenkPassportCommands::OnImportGorsCsv(wxCommandEvent&)
{
    ImportGorsPassportCsvFiles(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion());
}

void VBrenkPassportCommands::OnImportEkasuiWayIdsCsv(wxCommandEvent&)
{
    ImportEkasuiWayIdsFromCsv(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion());
}

void VBrenkPassportCommands::OnImportEkasui(wxCommandEvent&)
{
    // Only a true result costs a reconnect; otherwise the connection and the shared transaction
    // are left as the import left them.
    if (ImportFromEkasui(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion()))
        ReconnectAndReload();
}

void VBrenkPassportCommands::OnImportEkasuiZip(wxCommandEvent&)
{
    if (ImportFromEkasuiZip(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion()))
        ReconnectAndReload();
}

void VBrenkPassportCommands::OnCompareWithEkasui(wxCommandEvent&)
{
    CompareWithEkasui(&parent, session.GetDatabase(), session.GetTransaction());
    lists.ReloadRootGrids();
}

void VBrenkPassportCommands::OnImportGorsPackage(wxCommandEvent&)
{
    // The reconnect does not depend on an outcome here: it follows whenever the import returns, so
    // the session is left and joined again even if nothing was imported.
    ImportFromBpdGors(&parent, session.GetDatabase(), session.GetTransaction(), PendingChangesQuestion());
    ReconnectAndReload();
}
