// The main window's commands that hand their work to the pieces of the editor: the database commands with the
// window's maintenance context, the import of XML command documents and the run of SQL files in the shared
// transaction, the a-priori curve tools on the current rows of the table pages, the GORS and EKASUI imports, the
// index statistics and the cache of the non-standard kilometres, the XML export and the report forms.

#include <optional>
#include <string>

#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/VCompareEKASUIDialog.h"
#include "brenk/ekasui/VImportFromEKASUIDialog.h"
#include "brenk/gors/EkasuiWayIdsCsv.h"
#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"
#include "brenk/gors/VConvertFromGORSToVELTADialog.h"
#include "brenk/gors/VGorsCsvImport.h"
#include "brenk/gors/VImportFromBPDGORS.h"
#include "brenk/maintenance/AprCurveCommands.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "brenk/maintenance/ReportFormsExport.h"
#include "brenk/maintenance/VAprCurveResultsDialog.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/SqlFileRun.h"
#include "brenk/ui/VBrenkMainFrame.h"
#include "brenk/ui/XmlFilesImport.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/dbgrid/VDBGrid.h"

namespace
{
// The name is the key for pages->Grid: the selection reads the period through it, and the curve
// commands reload the same grid with it.
const wchar_t CurvesVelta[] = L"Кривые ВЕЛТА";

bool HasCurrentRow(const VDBGrid& grid)
{
    // The upper bound matters as much as the lower one: in an empty grid index 0 fails because 0 <
    // 0 is false, so no value is read from a row that is not there.
    return grid.GetCurrentRow() >= 0 && grid.GetCurrentRow() < grid.GetNumberRows();
}

// The code is taken from column 0. An empty result means that there is no current row, which
// differs from a row whose code is an empty string.
std::optional<std::wstring> CurrentCode(const VDBGrid& grid)
{
    if (!HasCurrentRow(grid))
        return std::nullopt;
    return grid.GetCurrentRowValue(0);
}

// An empty result means that the dialog was not confirmed. The choices are read after ShowModal
// has returned, while the dialog object still lives on the stack.
std::optional<VAprCurveRideChoice> ChooseRides(wxWindow* parent, const std::wstring& title,
                                               const VIBDataHandlerParameter& rides, const std::wstring& captions)
{
    VAprCurveResultsDialog dialog(parent, title, rides, captions);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return VAprCurveRideChoice{dialog.GetSelection(), dialog.GetDeleteExisting(), dialog.GetFillGaugeNorm()};
}
} // namespace

// Lends a command the window's state and actions. The transaction, the description and the
// database list are passed as pointers to the window's own objects, and the callbacks capture the
// window, so the context must not outlive it. It is made anew for each command because these
// values can change between two commands.
VMaintenanceContext VBrenkMainFrame::MaintenanceContext()
{
    VMaintenanceContext context;
    context.database = database;
    context.transaction = transaction.get();
    context.description = &currentDatabase;
    context.databaseList = databaseList.get();
    context.backupFolder = backupFolder;
    context.supportSite = ReadSupportSite(*settings);
    context.sqlFolder = WStringToString(VDirectory::Instance().GetSqlDir().GetFullName());
    context.confirmPendingChanges = [this](const std::wstring& caption) { return ConfirmPendingChanges(caption); };
    context.connectDatabase = [this] { ConnectDatabase(); };
    context.disconnectDatabase = [this] { DisconnectDatabase(); };
    context.reloadRootGrids = [this] { ReloadRootGrids(); };
    return context;
}

VCurveSelection VBrenkMainFrame::CurrentCurveSelection() const
{
    VCurveSelection selection;
    selection.directionCode = CurrentCode(*pages->Grid(L"Направления"));
    selection.wayCode = CurrentCode(*pages->Grid(L"Главные пути"));
    // A period is identified by the values of columns 0 and 1 together, so both are copied from
    // the same current row.
    const VDBGrid& periods = *pages->Grid(CurvesVelta);
    if (HasCurrentRow(periods))
        selection.period = VCurvePeriodRow{periods.GetCurrentRowValue(0), periods.GetCurrentRowValue(1)};
    return selection;
}

// Gives the database commands one frame: they are plain functions that know the window just
// through the context.
void VBrenkMainFrame::RunDatabaseCommand(void (*command)(wxWindow*, VMaintenanceContext&))
{
    // The context is built inside the guarded call, so an error while reading the support site or
    // the folder is shown like an error of the command. The lambda captures by reference, so it
    // has to run before this method returns.
    ShowingErrors(this,
                  [&]
                  {
                      VMaintenanceContext context = MaintenanceContext();
                      command(this, context);
                  });
}

void VBrenkMainFrame::OnCreateDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(CreateDatabaseCommand);
}

void VBrenkMainFrame::OnDatabaseSettings(wxCommandEvent&)
{
    RunDatabaseCommand(DatabaseSettingsCommand);
}

void VBrenkMainFrame::OnBackupDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(BackupDatabaseCommand);
}

void VBrenkMainFrame::OnRestoreDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(RestoreDatabaseCommand);
}

void VBrenkMainFrame::OnCheckDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(CheckDatabaseCommand);
}

void VBrenkMainFrame::OnRepairDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(RepairDatabaseCommand);
}

void VBrenkMainFrame::OnFirebirdFileInfo(wxCommandEvent&)
{
    // Takes the parent window alone and no maintenance context, so RunDatabaseCommand does not fit
    // it.
    ShowingErrors(this, [this] { FirebirdFileInfoCommand(this); });
}

// The question is passed as a callback, which leaves the moment of asking to the import. A true
// result leads to the reload, whose own errors are shown separately.
void VBrenkMainFrame::OnImportXml(wxCommandEvent&)
{
    // A failed import rolls the shared transaction back: what it holds is settled by the user first.
    if (ImportChosenXmlFiles(this, database, transaction, [this] { return ConfirmPendingChanges(wxString()); }))
        ShowingErrors(this, [this] { ReloadRootGrids(); });
}

void VBrenkMainFrame::OnRunSqlFile(wxCommandEvent&)
{
    // The statements run in the shared transaction, so the grids over it can show their effect
    // after the reload.
    if (RunChosenSqlFile(this, database, transaction))
        ShowingErrors(this, [this] { ReloadRootGrids(); });
}

void VBrenkMainFrame::OnFillAprCurves(wxCommandEvent&)
{
    // Keeps the dialog out of FillAprCurves: it supplies title, rides and captions and gets back a
    // choice, or nothing when the user cancels.
    const auto choose = [this](const std::wstring& title, const VIBDataHandlerParameter& rides,
                               const std::wstring& captions) { return ChooseRides(this, title, rides, captions); };
    // The current rows are read before the work starts, so the command uses one fixed selection. A
    // true result reloads the curve periods alone.
    if (FillAprCurves(this, database, transaction, CurrentCurveSelection(), choose))
        pages->Grid(CurvesVelta)->Reload();
}

void VBrenkMainFrame::OnUpdateAprCurveWear(wxCommandEvent&)
{
    if (UpdateAprCurveWear(this, database, transaction, CurrentCurveSelection()))
        pages->Grid(CurvesVelta)->Reload();
}

void VBrenkMainFrame::OnTransferAprCurvesToZeroLinePoints(wxCommandEvent&)
{
    // The points go to the plan and the level tables, so these two grids are reloaded and the
    // curve grid is left as it is.
    if (TransferAprCurvesToZeroLinePoints(this, database, transaction, CurrentCurveSelection()))
        for (const wchar_t* name : {L"Точки излома кривых (план)", L"Точки излома кривых (уровень)"})
            pages->Grid(name)->Reload();
}

// Wraps the question for the imports with an empty caption. The returned function captures the
// window and must not be called after the window is gone.
std::function<bool()> VBrenkMainFrame::PendingChangesQuestion()
{
    return [this] { return ConfirmPendingChanges(wxString()); };
}

// Used after imports that call for a fresh connection rather than a mere reload of the grids.
void VBrenkMainFrame::ReconnectAndReload()
{
    // A false result stops here: nothing is connected or reloaded. The connect comes next and the
    // reload last, because the grids read through the new connection; if connecting throws, the
    // reload is skipped and the error is shown.
    if (!DisconnectDatabase())
        return;
    ShowingErrors(this,
                  [this]
                  {
                      ConnectDatabase();
                      ReloadRootGrids();
                  });
}

void VBrenkMainFrame::OnConvertGorsAdminSections(wxCommandEvent&)
{
    if (ConvertAdminSectionsFromGors(this, database, transaction, PendingChangesQuestion()))
        ShowingErrors(this,
                      [this]
                      {
                          // The administrative structure is shown in these three grids, so the
                          // root grids are not reloaded.
                          for (const wchar_t* name : {L"ПЧУ", L"ПД", L"ПДБ"})
                              pages->Grid(name)->Reload();
                      });
}

void VBrenkMainFrame::OnConvertGorsXml(wxCommandEvent&)
{
    if (ConvertFromGorsXml(this, database, transaction, PendingChangesQuestion()))
        ShowingErrors(this, [this] { ReloadRootGrids(); });
}

void VBrenkMainFrame::OnImportGorsCsv(wxCommandEvent&)
{
    ImportGorsPassportCsvFiles(this, database, transaction, PendingChangesQuestion());
}

void VBrenkMainFrame::OnImportEkasuiWayIdsCsv(wxCommandEvent&)
{
    ImportEkasuiWayIdsFromCsv(this, database, transaction, PendingChangesQuestion());
}

void VBrenkMainFrame::OnImportEkasui(wxCommandEvent&)
{
    // A true result leads to a reconnect; otherwise the current connection and its transaction are
    // left alone.
    if (ImportFromEkasui(this, database, transaction, PendingChangesQuestion()))
        ReconnectAndReload();
}

void VBrenkMainFrame::OnImportEkasuiZip(wxCommandEvent&)
{
    if (ImportFromEkasuiZip(this, database, transaction, PendingChangesQuestion()))
        ReconnectAndReload();
}

void VBrenkMainFrame::OnCompareWithEkasui(wxCommandEvent&)
{
    CompareWithEkasui(this, database, transaction);
    // Follows without a condition, so the grids are read again even if the comparison changed
    // nothing.
    ReloadRootGrids();
}

void VBrenkMainFrame::OnImportGorsPackage(wxCommandEvent&)
{
    ImportFromBpdGors(this, database, transaction, PendingChangesQuestion());
    ReconnectAndReload();
}

void VBrenkMainFrame::OnUpdateIndexStatistics(wxCommandEvent&)
{
    // Asked before the long operation, because the shared transaction is started anew at its end
    // and unsaved edits have to be settled by then. A refusal leaves everything as it was.
    if (!ConfirmPendingChanges(wxString()))
        return;
    wxMessageBox(L"Операция может занять продолжительное время.", L"Внимание", wxOK | wxICON_WARNING);
    ShowingErrors(this,
                  [this]
                  {
                      // The application's account is fetched before the administrator's work
                      // begins and handed to UpdateIndexStatistics, which receives the window's
                      // own database object; the lambda ignores the one passed to it.
                      const VApplicationDbAccount application = GetApplicationDbAccount();
                      RunAsAdministrator([&](VIBDatabase&)
                                         { UpdateIndexStatistics(database, application.user, application.password); });
                      // Gives the editor a running shared transaction again. This line and the
                      // message of success are reached when nothing above has thrown.
                      database->StartTransaction(*transaction);
                      wxMessageBox(L"Обновление статистики индексов завершено.", L"Внимание",
                                   wxOK | wxICON_INFORMATION);
                  });
}

void VBrenkMainFrame::RunNstKmCacheCommand(void (*command)(boost::shared_ptr<VIBDatabase>, VIBTransaction&))
{
    // The commit that ends the statement would take the user's unsaved edits along unasked.
    if (!ConfirmPendingChanges(wxString()))
        return;
    ShowingErrors(this,
                  [&]
                  {
                      // A zero handle means that no transaction is active, and the command needs
                      // one. One that is already running is used as it is, not started a second
                      // time.
                      if (transaction->handle == 0)
                          database->StartTransaction(*transaction);
                      command(database, *transaction);
                  });
}

void VBrenkMainFrame::OnRecalcNstKmCache(wxCommandEvent&)
{
    RunNstKmCacheCommand(RecalcNstKmAbsStart);
}

void VBrenkMainFrame::OnClearNstKmCache(wxCommandEvent&)
{
    RunNstKmCacheCommand(ClearNstKmAbsStart);
}

void VBrenkMainFrame::OnExportXml(wxCommandEvent&)
{
    // The export and the report forms receive the database but not the shared transaction, so no
    // question about pending changes comes first.
    ShowingErrors(this, [this] { ExportThroughTemplates(this, database); });
}

void VBrenkMainFrame::OnReportForms(wxCommandEvent&)
{
    ShowingErrors(this, [this] { BuildDatabaseReportForms(this, database); });
}
