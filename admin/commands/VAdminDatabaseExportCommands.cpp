/*
 * Adds rides and station curves to the database and deletes whole rides or chosen kinds of their
 * data. The handlers update the selection first, copy the chosen file names into a vector of their
 * own, pass them to the database functions, and then bring registration marks and lists up to
 * date. The layout selects between main-way and station rides. Errors are gathered into one text
 * and logged at the end, except in the ride deletion, which shows each one as it happens.
 */
#include "admin/commands/VAdminDatabaseExportCommands.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/dbwriter/StationRides.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/lists/RideListLookup.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

namespace
{
// Copies the file part of each list item, so the result does not depend on later changes to the
// list.
template <typename Items> std::vector<VFileName> RideFiles(const Items& items)
{
    std::vector<VFileName> files;
    for (const auto& item : items)
        files.push_back(*item);
    return files;
}

// The counterpart of RideFiles for ride lists, whose items hold the file name in a field.
std::vector<VFileName> TrailFiles(const VListTrails& rides)
{
    std::vector<VFileName> files;
    for (const auto& ride : rides.GetItems())
        files.push_back(ride->File);
    return files;
}

// Takes its argument by value, so the caller's list keeps its order; a moved-in vector is sorted
// without a copy.
std::vector<VFileName> Sorted(std::vector<VFileName> files)
{
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

void VAdminDatabaseExportCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdExportToDatabase, *this, &VAdminDatabaseExportCommands::OnExportToDatabase);
    registry.Add(VAdminCommandIds::IdExportCurvesToDatabase, *this,
                 &VAdminDatabaseExportCommands::OnExportCurvesToDatabase);
    registry.Add(VAdminCommandIds::IdDeleteRidesFromDatabase, *this,
                 &VAdminDatabaseExportCommands::OnDeleteRidesFromDatabase);
    registry.Add(VAdminCommandIds::IdDeleteDataPartially, *this, &VAdminDatabaseExportCommands::OnDeleteDataPartially);
}

void VAdminDatabaseExportCommands::OnExportToDatabase(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        // Registered rides are left as they are: this command only adds rides.
        std::vector<VFileName> files;
        for (const auto& item : parts.listModel.GetMainSelection().GetItems())
            if (!item->IsInBase)
                files.push_back(*item);
        // Tested before the dialog opens, so the user is not asked to choose data when there is
        // nothing to add.
        if (files.empty())
        {
            wxMessageBox(wxString::FromUTF8("В списке отсутствуют файлы, не занесенные в базу"),
                         wxString::FromUTF8("Операция не удалась"), wxOK | wxICON_WARNING, &parts.window);
            return;
        }
        VDataExportDialog dialog(&parts.window, L"Выберите данные для экспорта", false);
        if (dialog.ShowModal() != wxID_OK)
        {
            parts.lists.Refresh();
            return;
        }
        std::vector<VFileName> written;
        // The first flag is true only in the curve export below; here the data to write come from
        // the dialog's choice.
        errors = WriteRideToDatabase(parts.database.Get(), files, false, false, dialog.GetSelection(), written,
                                     ProgressWindows(), &notices);
        parts.lists.CheckRegistration(written);
    }
    else if (parts.layout.GetKind() == VAdminPaneLayout::StationWays)
    {
        // Unlike the main ways, registered station rides are not filtered out, and no choice of
        // data is offered.
        const std::vector<VFileName> files = Sorted(RideFiles(parts.listModel.GetStationSelection().GetItems()));
        errors = WriteStationRidesToDatabase(parts.database.Get(), files, ProgressWindows());
        // The station write returns no list of written rides, so all files passed to it are
        // checked.
        parts.lists.CheckRegistration(files);
    }
    parts.lists.Refresh();
    // The main-way write ends with its closing message also when nothing failed.
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
        ReportDatabaseWrite(&parts.window, errors, notices, L"dataexport_errors.log");
    else
        SaveErrorLogOnFailure(&parts.window, errors, L"dataexport_errors.log");
}

void VAdminDatabaseExportCommands::OnExportCurvesToDatabase(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // Curves are exported only for station rides; in another layout the command ends without a
    // message or a refresh.
    if (parts.layout.GetKind() != VAdminPaneLayout::StationWays)
        return;
    std::vector<VFileName> files;
    for (const auto& item : parts.listModel.GetStationSelection().GetItems())
        if (item->IsInBase)
            files.push_back(*item);
    files = Sorted(std::move(files));
    std::vector<VFileName> written;
    std::wstring notices;
    // With the first flag true and an empty choice of data. An empty file list is passed on as
    // well.
    const std::wstring errors =
        WriteRideToDatabase(parts.database.Get(), files, true, false, {}, written, ProgressWindows(), &notices);
    // Checks all the files handed over, not just those in written, so a ride the write left out is
    // looked up too.
    parts.lists.CheckRegistration(files);
    parts.lists.Refresh();
    // Without a curve left out the command ends silently when nothing failed.
    if (notices.empty())
        SaveErrorLogOnFailure(&parts.window, errors, L"stdataexport_errors.log");
    else
        ReportDatabaseWrite(&parts.window, errors, notices, L"stdataexport_errors.log");
}

void VAdminDatabaseExportCommands::OnDeleteRidesFromDatabase(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    if (wxMessageBox(wxString::FromUTF8("Удалить выбранные поездки из базы?"),
                     wxString::FromUTF8("Удаление поездок из базы"), wxYES_NO | wxICON_WARNING, &parts.window) != wxYES)
        return;
    // Chosen once and used through the loop, so the list, the delete function and the registration
    // marks belong to the same kind of ride.
    const bool station = parts.layout.GetKind() == VAdminPaneLayout::StationWays;
    if (station || parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        VTrailListCtrl& rides = station ? parts.controls.stationTrailList : parts.controls.trailList;
        // A copy is needed because PutRide changes the ride list while the loop is running.
        const std::vector<VFileName> files = TrailFiles(rides.GetSelected());
        // The station layout shows no progress.
        std::unique_ptr<VProgressWindow> progress;
        if (!station)
        {
            progress = std::make_unique<VProgressWindow>(1, L"Удаление поездок из базы", false, &parts.window);
            progress->SetRange(0, static_cast<unsigned>(files.size()));
        }
        // In the station layout progress is null, so the check for the program's end is skipped
        // together with the messages and steps.
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const VFileName& ride = files[i];
            if (progress && ProgramEndsTheRun(*progress, L"Удаление поездок из базы прервано", i, files.size()))
                break;
            const std::wstring& name = ride.GetName();
            if (progress)
                progress->SetMessage(0, name);
            // Both functions return an empty text on success, which lets one branch below serve
            // both kinds.
            const std::wstring error = station ? DeleteStationRideRecord(parts.database.Get(), ride)
                                               : DeleteRideRecord(parts.database.Get(), ride);
            if (error.empty())
            {
                // The ride leaves the lists also when its row had gone already.
                PutRide(rides.GetAll(), name, nullptr);
                // The file itself remains, so its entry in the file list is kept and only loses
                // its registered mark.
                if (station)
                    MarkRegistered(parts.controls.stationList.GetAll(), name, false);
                else
                    MarkRegistered(parts.controls.fileList.GetAll(), name, false);
            }
            else
                wxMessageBox(wxString(error), wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR, &parts.window);
            // Stepped after failures too, so the bar reaches its end, files.size() steps, when no
            // ride is cut off.
            if (progress)
                progress->Step(0);
        }
    }
    parts.lists.Refresh();
}

// Deletes chosen kinds of data from the selected main-way rides. The rides stay in the lists, so
// registration marks are not touched. In other layouts only the refresh follows, with no errors to
// log.
void VAdminDatabaseExportCommands::OnDeleteDataPartially(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        // Taken before the dialog opens, so the deletion works on the rides selected when the
        // command was given.
        const std::vector<VFileName> files = TrailFiles(parts.controls.trailList.GetSelected());
        VDataExportDialog dialog(&parts.window, L"Выберите данные для удаления", false);
        // Cancelling leaves before anything is deleted, and the lists are not refreshed.
        if (dialog.ShowModal() != wxID_OK)
            return;
        errors = DeleteRideDataPartially(parts.database.Get(), files, dialog.GetSelection(), nullptr);
    }
    parts.controls.fileList.Refresh();
    parts.controls.trailList.Refresh();
    parts.lists.Refresh();
    SaveErrorLogOnFailure(&parts.window, errors, L"dataupd_errors.log");
}
