/*
 * Carries out the maintenance commands on rides: information dialogs, storing or updating rides in
 * the database, reading the folder or the ride list again, and filling in start coordinates.
 * Register binds command ids to handlers, some of them lambdas that pass straight on to the ride
 * lists. The handlers share the window, controls, lists, layout and database reached through
 * parts. Commands that work on selected rides first update the stored selection and then read it,
 * and this order must be kept. Failures of single rides are gathered or reported one by one, so
 * that the remaining rides are still handled.
 */
#include "admin/mainframe/VAdminMaintenanceCommands.h"

#include <wx/frame.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/strlib/CurrentError.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideWriter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VFileInfoDialog.h"
#include "uilib/dialogs/VTrailInfoDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

#include <wx/msgdlg.h>

namespace
{
// Overload resolution on the item type picks the right function inside PresentFiles, so a list
// with another item type needs its own overload here. Both return a reference into the item, not a
// copy.
const VFileName& RideFileOf(const VFileName& file)
{
    return file;
}

const VFileName& RideFileOf(const VTrailDescription& ride)
{
    return ride.File;
}

// The stored selection of the list as ride files: the files in the folder, and a line of the error log for each
// ride without a file there.
template <typename Items> std::vector<VFileName> PresentFiles(const Items& items, std::wstring& errors)
{
    // An empty folder list is what marks a ride as absent. If all selected rides are absent the
    // result is empty and the error text has one line for each.
    std::vector<VFileName> present;
    for (const auto& item : items)
    {
        const VFileName& file = RideFileOf(*item);
        if (file.GetFolders().empty())
            errors += file.GetName() + L": Файл отсутствует в папке, операция пропущена\n";
        else
            present.push_back(file);
    }
    return present;
}

// The data set of a ride file opened to be saved back; false when it cannot be opened.
bool OpenForChange(VDataSet& ride, const std::wstring& path)
{
    // The handler catches everything, but RethrowUnlessError is called while the exception is
    // still current and can let it travel on. Only when that call returns does the failure become
    // false.
    try
    {
        ride.Open(path, VFileOpenMode::ReadWrite);
    }
    catch (...)
    {
        RethrowUnlessError();
        return false;
    }
    return ride.IsOpen();
}
} // namespace

// The flag chooses the source of the rides, the folder list or the database list; everything after
// PresentFiles is the same for both. The write and its dialog belong to the main-way layout, while
// the redrawing and the final report run in every layout.
void VAdminMaintenanceCommands::StoreOrUpdateRides(bool fromFileList)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        const std::vector<VFileName> present =
            fromFileList ? PresentFiles(parts.controls.fileList.GetSelected().GetItems(), errors)
                         : PresentFiles(parts.controls.trailList.GetSelected().GetItems(), errors);
        VDataExportDialog dialog(&parts.window, L"Выберите данные для занесения/обновления", true);
        // Leaving here skips the write, the redrawing and the report together.
        if (dialog.ShowModal() != wxID_OK)
            return;
        // Filled by the write and then handed to the registration check, so the check must come
        // after it. A ride dropped by PresentFiles never gets this far and appears only in the
        // error text.
        std::vector<VFileName> written;
        errors += WriteRideToDatabase(parts.database.Get(), present, false, true, dialog.GetSelection(), written,
                                      ProgressWindows(), &notices);
        parts.lists.CheckRegistration(written);
    }
    // The folder list is redrawn only when the rides came from it; the database list is redrawn in
    // both cases.
    if (fromFileList)
        parts.controls.fileList.Refresh();
    parts.controls.trailList.Refresh();
    parts.lists.Refresh();
    // Without a curve left out the command ends silently when nothing failed.
    if (notices.empty())
        SaveErrorLogOnFailure(&parts.window, errors, L"dataupd_errors.log");
    else
        ReportDatabaseWrite(&parts.window, errors, notices, L"dataupd_errors.log");
}

// Expects the stored selection to be current, because it reads the first selected item without
// updating anything. Besides the two ids bound in Register it accepts the ids of the lists
// themselves, so a list can be named as the source of the request.
void VAdminMaintenanceCommands::ShowInfo(int kind, int commandId)
{
    if (commandId == VAdminCommandIds::IdShowFileInfo || commandId == VAdminCommandIds::IdFileList ||
        commandId == VAdminCommandIds::IdStationList)
    {
        // Set from the dialog after it closes and read once the lambda is done, so the reloading
        // happens when the dialog no longer exists. An exception before that leaves both false.
        bool filesChanged = false;
        bool databaseChanged = false;
        ShowingErrors(
            &parts.window,
            [&]
            {
                // The casts give both branches of the conditional one type, whatever the two lists
                // hold. The result is a copy, so the dialog does not lean on a list item.
                const VFileName file =
                    kind != VAdminPaneLayout::MainWays
                        ? static_cast<const VFileName&>(*parts.controls.stationList.GetSelected().GetItems().at(0))
                        : static_cast<const VFileName&>(*parts.controls.fileList.GetSelected().GetItems().at(0));
                VFileInfoDialog dialog(&parts.window, file, parts.database.Get(), GetFileInfoCommands());
                dialog.ShowModal();
                filesChanged = dialog.IsFileChanged();
                databaseChanged = dialog.IsDatabaseChanged();
            });
        if (filesChanged)
            parts.lists.ReadFolder(true);
        if (databaseChanged)
            parts.lists.ReloadMainRides();
        return;
    }
    if (commandId == VAdminCommandIds::IdShowTrailInfo || commandId == VAdminCommandIds::IdTrailList ||
        commandId == VAdminCommandIds::IdStationTrailList)
    {
        VTrailListCtrl& rides =
            kind != VAdminPaneLayout::MainWays ? parts.controls.stationTrailList : parts.controls.trailList;
        ShowingErrors(&parts.window,
                      [&]
                      {
                          const std::wstring name = rides.GetSelected().GetItems().at(0)->File.GetName();
                          VTrailInfoDialog dialog(&parts.window, parts.database.Get(), name);
                          dialog.ShowModal();
                      });
        return;
    }
    // Reached by an id that belongs to neither group; the number is shown so that a wrongly bound
    // command can be found.
    wxMessageBox(L"Unbound id=" + std::to_wstring(commandId));
}

// The bindings keep a pointer to this object, in the lambdas as well as in the member handlers, so
// it must live as long as the registry can call them. Both information commands share one handler,
// which tells them apart by the event id.
void VAdminMaintenanceCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdShowFileInfo, *this, &VAdminMaintenanceCommands::OnShowInfo);
    registry.Add(VAdminCommandIds::IdShowTrailInfo, *this, &VAdminMaintenanceCommands::OnShowInfo);
    registry.Add(VAdminCommandIds::IdRefreshList, [this](wxCommandEvent&) { parts.lists.ReadFolder(false); });
    registry.Add(VAdminCommandIds::IdRereadFolder, [this](wxCommandEvent&) { parts.lists.ReadFolder(true); });
    registry.Add(VAdminCommandIds::IdDeleteFiles, [this](wxCommandEvent&) { parts.lists.DeleteFiles(); });
    registry.Add(VAdminCommandIds::IdStoreOrUpdateTrail, *this, &VAdminMaintenanceCommands::OnStoreOrUpdateTrail);
    registry.Add(VAdminCommandIds::IdUpdateTrailInBase, *this, &VAdminMaintenanceCommands::OnUpdateTrailInBase);
    registry.Add(VAdminCommandIds::IdUpdateTrailListInBase, [this](wxCommandEvent&) { parts.lists.ReloadMainRides(); });
    registry.Add(VAdminCommandIds::IdUpdateStartCoordinates, *this,
                 &VAdminMaintenanceCommands::OnUpdateStartCoordinates);
}

void VAdminMaintenanceCommands::OnShowInfo(wxCommandEvent& event)
{
    // Must come before ShowInfo, which takes its item from the stored selection.
    parts.lists.UpdateSelection();
    ShowInfo(parts.layout.GetKind(), event.GetId());
}

void VAdminMaintenanceCommands::OnStoreOrUpdateTrail(wxCommandEvent&)
{
    StoreOrUpdateRides(true);
}

void VAdminMaintenanceCommands::OnUpdateTrailInBase(wxCommandEvent&)
{
    StoreOrUpdateRides(false);
}

void VAdminMaintenanceCommands::OnUpdateStartCoordinates(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // The paths are taken once, before the loop, so the run has a fixed length for the progress
    // range and for the stop check.
    const std::vector<VFileName> files = parts.lists.GetSelectedFilePaths();
    VProgressWindow progress(1, L"Обновление географических координат начала поездки", false, &parts.window);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    for (std::size_t n = 0; n < files.size(); ++n)
    {
        const VFileName& file = files[n];
        // Checked before the file is opened, so a stop never falls in the middle of a ride. With
        // five files and a stop at n = 2, files 0 and 1 have been handled and files 2 to 4 are
        // left untouched.
        if (ProgramEndsTheRun(progress, L"Обновление координат начала поездок прервано", n, files.size()))
            break;
        progress.SetMessage(0, file.GetName());
        VDataSet ride;
        if (!OpenForChange(ride, file.GetFullName()))
        {
            wxMessageBox(L"Не удалось открыть для чтения файл " + file.GetFullName());
            continue;
        }
        // Start coordinates are never taken from a ride that lost its satellite positions: it is skipped with the text.
        std::wstring text;
        // The history is in the list because AddHistory extends it later. When loading is refused
        // the file is not saved, the reason goes to the log without a message box, and the
        // progress still advances by one.
        if (!ride.LoadUnlessLost({PRM_HISTORY, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_LATITUDE, PRM_LONGITUDE}))
        {
            GetProgramLog().Write(VLogRecord(file.GetName() + L": " + ride.GetLastError(), LogLevelError));
            progress.Step(0);
            continue;
        }
        if (ride.FillStartCoordinates(text))
        {
            // The entry has to be added before Save so that it is written together with the new
            // coordinates.
            ride.AddHistory(text);
            // A change that did not reach the file is not reported as made.
            if (ride.Save(L""))
                GetProgramLog().Write(VLogRecord(file.GetName() + L": " + text, LogLevelInfo));
            else
                ShowErrorMessage(L"Не удалось сохранить файл " + file.GetFullName(), &parts.window);
        }
        else
        {
            // Here the text explains why no coordinates could be filled in; the file is left
            // unsaved and the loop goes on.
            wxMessageBox(wxString(text));
            GetProgramLog().Write(VLogRecord(text, LogLevelError));
        }
        progress.Step(0);
    }
}
