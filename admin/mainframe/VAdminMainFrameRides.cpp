// The frame's ride maintenance commands: rides stored or updated in the database, the database list reloaded, the
// start coordinates of rides, and file and ride information.

#include "admin/mainframe/VAdminMainFrame.h"

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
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
// The two overloads let one PresentFiles template take the items of both lists: a file item is its
// own ride file, while a database ride carries its file as a member. The result refers into the
// item and is valid only while that item lives.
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
    // The order of the selection is kept. With three rides selected, one of them with no folders,
    // two files are returned and one line is appended to the error text, which keeps whatever it
    // held before.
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

// Stores or updates the rides of the main-way file list or of the main database list.
void StoreOrUpdateRides(VAdminMainFrame& frame, bool fromFileList)
{
    // The lists are asked below for their stored selection, so it has to be brought up to date
    // first; otherwise the command would work on an earlier one.
    frame.UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    // In any other layout nothing is written: both texts stay empty and the command goes on to
    // redraw the lists.
    if (frame.GetLayoutKind() == VAdminMainFrame::MainWays)
    {
        const std::vector<VFileName> present =
            fromFileList ? PresentFiles(frame.GetFileList()->GetSelected().GetItems(), errors)
                         : PresentFiles(frame.GetTrailList()->GetSelected().GetItems(), errors);
        VDataExportDialog dialog(&frame, L"Выберите данные для занесения/обновления", true);
        // Cancelling leaves before the database is touched, so there is nothing to redraw either.
        if (dialog.ShowModal() != wxID_OK)
            return;
        // The list starts empty and is filled by the write, so the registration check covers the
        // files reported there and not the whole selection. Errors of the write are appended to
        // the lines for absent files, and one log carries both.
        std::vector<VFileName> written;
        errors += WriteRideToDatabase(frame.GetDatabase(), present, false, true, dialog.GetSelection(), written,
                                      ProgressWindows(), &notices);
        frame.CheckRegistration(written);
    }
    if (fromFileList)
        frame.GetFileList()->Refresh();
    frame.GetTrailList()->Refresh();
    frame.RefreshLists();
    // Without a curve left out the command ends silently when nothing failed.
    if (notices.empty())
        SaveErrorLogOnFailure(&frame, errors, L"dataupd_errors.log");
    else
        ReportDatabaseWrite(&frame, errors, notices, L"dataupd_errors.log");
}

// The data set of a ride file opened to be saved back; false when it cannot be opened.
bool OpenForChange(VDataSet& ride, const std::wstring& path)
{
    // Both exception families end as a plain false, which lets the caller report the file and go
    // on with the next one. Anything thrown outside them still passes through.
    try
    {
        ride.Open(path, VFileOpenMode::ReadWrite);
    }
    catch (const VException&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    // A call that returns without throwing is not taken as success by itself; the data set is
    // asked whether it is open.
    return ride.IsOpen();
}
} // namespace

// Works on the stored selection and does not update it, so a direct caller must have done that, as
// OnShowInfo does. The kind chooses between the station lists and the main-way lists, the command
// id between file and ride information.
void VAdminMainFrame::ShowInfo(int kind, int commandId)
{
    if (commandId == IdShowFileInfo || commandId == IdFileList || commandId == IdStationList)
    {
        // Both flags are declared outside the lambda so that they outlive the dialog. If an
        // exception cuts the lambda short before they are assigned, they stay false and nothing is
        // reloaded.
        bool filesChanged = false;
        bool databaseChanged = false;
        ShowingErrors(this,
                      [&]
                      {
                          const VFileName file =
                              kind != MainWays
                                  ? static_cast<const VFileName&>(*stationList->GetSelected().GetItems().at(0))
                                  : static_cast<const VFileName&>(*fileList->GetSelected().GetItems().at(0));
                          VFileInfoDialog dialog(this, file, GetDatabase(), GetFileInfoCommands());
                          dialog.ShowModal();
                          filesChanged = dialog.IsFileChanged();
                          databaseChanged = dialog.IsDatabaseChanged();
                      });
        // A changed file needs a forced reading of the folder, since ReadFolder turns any non-zero
        // value into true; a changed database needs only the ride list loaded again. One dialog
        // can cause both.
        if (filesChanged)
            ReadFolder(1);
        if (databaseChanged)
            lists->ReloadMainRides();
        return;
    }
    if (commandId == IdShowTrailInfo || commandId == IdTrailList || commandId == IdStationTrailList)
    {
        VTrailListCtrl* rides = kind != MainWays ? stationTrailList : trailList;
        ShowingErrors(this,
                      [&]
                      {
                          // With an empty selection at(0) throws instead of reading past the end,
                          // so no dialog is created.
                          const std::wstring name = rides->GetSelected().GetItems().at(0)->File.GetName();
                          VTrailInfoDialog dialog(this, GetDatabase(), name);
                          dialog.ShowModal();
                      });
        return;
    }
    wxMessageBox(L"Unbound id=" + std::to_wstring(commandId));
}

void VAdminMainFrame::OnShowInfo(wxCommandEvent& event)
{
    UpdateSelection();
    ShowInfo(GetLayoutKind(), event.GetId());
}

void VAdminMainFrame::OnRefreshList(wxCommandEvent&)
{
    // Zero makes this the unforced reading, in contrast to the forced one after a file was changed
    // in ShowInfo.
    ReadFolder(0);
}

void VAdminMainFrame::OnStoreOrUpdateTrail(wxCommandEvent&)
{
    StoreOrUpdateRides(*this, true);
}

void VAdminMainFrame::OnUpdateTrailInBase(wxCommandEvent&)
{
    StoreOrUpdateRides(*this, false);
}

void VAdminMainFrame::OnUpdateTrailListInBase(wxCommandEvent&)
{
    lists->ReloadMainRides();
}

void VAdminMainFrame::OnUpdateStartCoordinates(wxCommandEvent&)
{
    UpdateSelection();
    const std::vector<VFileName> files = GetSelectedFilePaths();
    VProgressWindow progress(1, L"Обновление географических координат начала поездки", false, this);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    for (const VFileName& file : files)
    {
        progress.SetMessage(0, file.GetName());
        // Declared inside the loop, so every file starts with a fresh data set and nothing loaded
        // for one ride can reach the next.
        VDataSet ride;
        if (!OpenForChange(ride, file.GetFullName()))
        {
            wxMessageBox(L"Не удалось открыть для чтения файл " + file.GetFullName());
            continue;
        }
        // The history is loaded along with the coordinates because an entry is added to it before
        // the file is saved.
        for (const int code : {PRM_HISTORY, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_LATITUDE, PRM_LONGITUDE})
            ride.Load(code);
        // The text has two roles: on success it is the history entry and the log line, on failure
        // the explanation shown to the user and logged as an error.
        std::wstring text;
        if (ride.FillStartCoordinates(text))
        {
            ride.AddHistory(text);
            // A change that did not reach the file is not reported as made.
            if (ride.Save(L""))
                GetProgramLog().Write(VLogRecord(file.GetName() + L": " + text, LogLevelInfo));
            else
                ShowErrorMessage(L"Не удалось сохранить файл " + file.GetFullName(), this);
        }
        else
        {
            wxMessageBox(wxString(text));
            GetProgramLog().Write(VLogRecord(text, LogLevelError));
        }
        progress.Step(0);
    }
}

