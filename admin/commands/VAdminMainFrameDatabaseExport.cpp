// The frame's commands that move rides between the ride files and the database: the selected rides written into it
// with the chosen kinds of their results, the curves of registered station rides, and rides deleted from it in
// whole or in part. The lists show the registration afterwards.

#include "admin/mainframe/VAdminMainFrame.h"

#include <algorithm>

#include <wx/msgdlg.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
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
// Works for lists whose items point to something convertible to VFileName. Each name is copied
// into the result, so the vector stays valid when the list it came from is refreshed afterwards.
// An empty list gives an empty vector.
template <typename Items> std::vector<VFileName> RideFiles(const Items& items)
{
    std::vector<VFileName> files;
    for (const auto& item : items)
        files.push_back(*item);
    return files;
}

// Counterpart of RideFiles for the trail lists, whose items carry the file in their File member
// instead of being convertible to one.
std::vector<VFileName> TrailFiles(const VListTrails& rides)
{
    std::vector<VFileName> files;
    for (const auto& ride : rides.GetItems())
        files.push_back(ride->File);
    return files;
}

// Takes the vector by value, so a caller can hand over a temporary or a moved vector and get it
// back ordered by the comparison of VFileName.
std::vector<VFileName> Sorted(std::vector<VFileName> files)
{
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

void VAdminMainFrame::OnExportToDatabase(wxCommandEvent&)
{
    UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    if (GetLayoutKind() == MainWays)
    {
        // Registered rides are left as they are: this command only adds rides.
        std::vector<VFileName> files;
        for (const auto& item : listModel->GetMainSelection().GetItems())
            if (!item->IsInBase)
                files.push_back(*item);
        // When every selected ride is registered already, or none is selected, the command ends
        // before the dialog and the database is not touched.
        if (files.empty())
        {
            wxMessageBox(wxString::FromUTF8("В списке отсутствуют файлы, не занесенные в базу"),
                         wxString::FromUTF8("Операция не удалась"), wxOK | wxICON_WARNING, this);
            return;
        }
        VDataExportDialog dialog(this, L"Выберите данные для экспорта", false);
        if (dialog.ShowModal() != wxID_OK)
        {
            // Cancelling skips the write and its closing message, but the lists are still
            // refreshed.
            RefreshLists();
            return;
        }
        std::vector<VFileName> written;
        // The writer reports through three ways: the returned error text, the notices, and the
        // rides put into written. Only the rides in written have their registration checked, not
        // the whole choice.
        errors = WriteRideToDatabase(GetDatabase(), files, false, false, dialog.GetSelection(), written, ProgressWindows(),
                                     &notices);
        CheckRegistration(written);
    }
    else if (GetLayoutKind() == StationWays)
    {
        // Unlike the main-way branch, this one does not filter by IsInBase, so rides already
        // registered are handed to the writer as well.
        const std::vector<VFileName> files = Sorted(RideFiles(listModel->GetStationSelection().GetItems()));
        errors = WriteStationRidesToDatabase(GetDatabase(), files, ProgressWindows());
        // The station writer returns only error text and no list of the rides done, so the
        // registration of all the files given to it is checked.
        CheckRegistration(files);
    }
    RefreshLists();
    // The main-way write ends with its closing message also when nothing failed.
    if (GetLayoutKind() == MainWays)
        ReportDatabaseWrite(this, errors, notices, L"dataexport_errors.log");
    else
        SaveErrorLogOnFailure(this, errors, L"dataexport_errors.log");
}

void VAdminMainFrame::OnExportCurvesToDatabase(wxCommandEvent&)
{
    UpdateSelection();
    if (GetLayoutKind() != StationWays)
        return;
    // Only rides already in the database are collected here, the opposite of the filter in
    // OnExportToDatabase.
    std::vector<VFileName> files;
    for (const auto& item : listModel->GetStationSelection().GetItems())
        if (item->IsInBase)
            files.push_back(*item);
    files = Sorted(std::move(files));
    std::vector<VFileName> written;
    std::wstring notices;
    // The same writer as for whole rides, here with its first flag set and an empty choice of
    // result kinds.
    const std::wstring errors =
        WriteRideToDatabase(GetDatabase(), files, true, false, {}, written, ProgressWindows(), &notices);
    CheckRegistration(files);
    RefreshLists();
    // Without a curve left out the command ends silently when nothing failed.
    if (notices.empty())
        SaveErrorLogOnFailure(this, errors, L"stdataexport_errors.log");
    else
        ReportDatabaseWrite(this, errors, notices, L"stdataexport_errors.log");
}

void VAdminMainFrame::OnDeleteRidesFromDatabase(wxCommandEvent&)
{
    UpdateSelection();
    if (wxMessageBox(wxString::FromUTF8("Удалить выбранные поездки из базы?"),
                     wxString::FromUTF8("Удаление поездок из базы"), wxYES_NO | wxICON_WARNING, this) != wxYES)
        return;
    const bool station = GetLayoutKind() == StationWays;
    if (station || GetLayoutKind() == MainWays)
    {
        // Binds the list of the current layout once, so the loop below serves both layouts.
        VTrailListCtrl& rides = station ? *stationTrailList : *trailList;
        // The names are copied out before the loop, because PutRide changes the list behind the
        // control while the loop runs.
        const std::vector<VFileName> files = TrailFiles(rides.GetSelected());
        // The station layout shows no progress.
        std::unique_ptr<VProgressWindow> progress;
        if (!station)
        {
            progress = std::make_unique<VProgressWindow>(1, L"Удаление поездок из базы", false, this);
            // One step per ride, taken after a failure too: with three rides the bar reaches 3 of
            // 3 even if the second could not be deleted.
            progress->SetRange(0, static_cast<unsigned>(files.size()));
        }
        for (const VFileName& ride : files)
        {
            const std::wstring& name = ride.GetName();
            if (progress)
                progress->SetMessage(0, name);
            // An empty string means success. Otherwise the text is shown in a box, the ride keeps
            // its place in the lists, and the loop goes on with the next one.
            const std::wstring error =
                station ? DeleteStationRideRecord(GetDatabase(), ride) : DeleteRideRecord(GetDatabase(), ride);
            if (error.empty())
            {
                // The ride leaves the lists also when its row had gone already.
                PutRide(rides.GetAll(), name, nullptr);
                // The trail list loses the ride, while the file list keeps its entry and only has
                // the registration mark taken off.
                if (station)
                    MarkRegistered(stationList->GetAll(), name, false);
                else
                    MarkRegistered(fileList->GetAll(), name, false);
            }
            else
                wxMessageBox(wxString(error), wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR, this);
            if (progress)
                progress->Step(0);
        }
    }
    RefreshLists();
}

void VAdminMainFrame::OnDeleteDataPartially(wxCommandEvent&)
{
    UpdateSelection();
    std::wstring errors;
    if (GetLayoutKind() == MainWays)
    {
        const std::vector<VFileName> files = TrailFiles(trailList->GetSelected());
        VDataExportDialog dialog(this, L"Выберите данные для удаления", false);
        if (dialog.ShowModal() != wxID_OK)
            return;
        // Deletes only the kinds of data ticked in the dialog; the rides stay in the trail list.
        // In layouts other than the main one errors stays empty and the command only redraws the
        // lists.
        errors = DeleteRideDataPartially(GetDatabase(), files, dialog.GetSelection(), nullptr);
    }
    fileList->Refresh();
    trailList->Refresh();
    RefreshLists();
    SaveErrorLogOnFailure(this, errors, L"dataupd_errors.log");
}
