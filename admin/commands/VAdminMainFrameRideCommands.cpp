// The thin ride commands of the main window: the selected ride handed to a dialog of its own (operator marks,
// recount, under-car cameras and their images, complex joints, a copy of its parameters), the course restored
// from the rich, a measurement file imported as a station ride, and another database connected. Each brings the
// lists up to date with the files it changed.

#include <memory>
#include <string>

#include <wx/fileconf.h>
#include <wx/statusbr.h>
#include <wx/string.h>

#include "admin/commands/VRideBatch.h"
#include "admin/dialogs/VImportStationTrailDialog.h"
#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VAdminSettings.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VStationRideImport.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/dialogs/VCopyParamDialog.h"
#include "uilib/dialogs/VOpMarksDialog.h"
#include "uilib/dialogs/VRailViewDialog.h"
#include "uilib/dialogs/VRecountDialog.h"
#include "uilib/joints/VAvikonDialog.h"
#include "uilib/joints/VComplexJointsDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"

namespace
{
// The first selected main-way file: the out-of-range error that the main loop shows when none is selected.
VFileName FirstMainFile(VListModel& model)
{
    // The checked at(0) throws std::out_of_range on an empty selection, so a handler stops here
    // before it opens a ride or a dialog. The result is a copy of the item's file name, not a
    // reference into the list, so a handler can keep it while the list is changed by AddFile later
    // on.
    return *model.GetMainSelection().GetItems().at(0);
}

// Letter by letter without regard to case.
bool SameFolder(const VFileName& first, const VFileName& second)
{
    // A comparison of text alone: D:\Rides and d:\rides are the same folder, while a mapped drive
    // and the network path behind it count as different ones.
    return wxString(first.GetPath()).Lower() == wxString(second.GetPath()).Lower();
}
} // namespace

void VAdminMainFrame::OnCorrectOpMarks(wxCommandEvent&)
{
    // The selection has to be brought up to date first, here and in the handlers below, because
    // the file is then taken from the selection held by the list model.
    UpdateSelection();
    VOpMarksDialog dialog(this, FirstMainFile(*listModel).GetFullName(),
                          VDirectory::Instance().GetReportDir().GetFullName());
    dialog.ShowModal();
}

void VAdminMainFrame::OnUnderCarCameras(wxCommandEvent&)
{
    UpdateSelection();
    // Shared, because the dialog gets the open ride itself and not a path. It is opened for
    // reading, as this command saves nothing.
    auto ride = std::make_shared<VDataSet>();
    if (!ride->Open(FirstMainFile(*listModel).GetFullName(), VFileOpenMode::Read))
    {
        ShowErrorMessage(ride->GetLastError(), this);
        return;
    }
    // The passport data are those of the day of the ride, not of today. The date is asked of the
    // ride, so this has to follow a successful Open.
    ride->LoadAprinfoFromDB(*GetDatabase(), ride->GetRideDate());
    VRailViewDialog dialog(this, ride);
    dialog.ShowModal();
}

void VAdminMainFrame::OnImportAvikonImages(wxCommandEvent&)
{
    UpdateSelection();
    const VFileName file = FirstMainFile(*listModel);
    auto ride = std::make_shared<VDataSet>();
    if (!ride->Open(file.GetFullName(), VFileOpenMode::ReadWrite))
        return;
    // The dialog works on the ride opened here for writing. Any answer but OK leaves before the
    // Save below.
    VAvikonDialog dialog(this, ride);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A failed save returns before AddFile, so the list keeps its present entry for the ride.
    if (!ride->Save(L""))
    {
        ShowErrorMessage(ride->GetLastError(), this);
        return;
    }
    listModel->AddFile(file);
    RefreshLists();
}

void VAdminMainFrame::OnComplexJoints(wxCommandEvent&)
{
    UpdateSelection();
    const VFileName file = FirstMainFile(*listModel);
    // Unlike the image import above, this dialog gets the path and the database instead of an open
    // ride, so there is no Save here: OK is the sign that the list entry has to be renewed.
    VComplexJointsDialog dialog(this, file.GetFullName(), GetDatabase());
    if (dialog.ShowModal() != wxID_OK)
        return;
    listModel->AddFile(file);
    fileList->Refresh();
    RefreshLists();
}

void VAdminMainFrame::OnRecountFile(wxCommandEvent&)
{
    UpdateSelection();
    // The two layouts keep separate selections and separate lists, so each branch reads and renews
    // its own. In a layout that is neither of the two the command does nothing.
    if (GetLayoutKind() == MainWays)
    {
        const VFileName file = FirstMainFile(*listModel);
        VRecountDialog dialog(this, file.GetFullName());
        if (dialog.ShowModal() == wxID_OK)
        {
            listModel->AddFile(file);
            RefreshLists();
        }
    }
    else if (GetLayoutKind() == StationWays)
    {
        // FirstMainFile reads the main-way selection, so the station ride is taken here directly,
        // with the same out-of-range error when none is selected.
        const VFileName file = *listModel->GetStationSelection().GetItems().at(0);
        VRecountDialog dialog(this, file.GetFullName());
        if (dialog.ShowModal() == wxID_OK)
        {
            listModel->AddStationFile(file);
            RefreshLists();
        }
    }
}

void VAdminMainFrame::OnRestoreCourseFromRich(wxCommandEvent&)
{
    UpdateSelection();
    // A ride that cannot be opened or saved is logged and the next goes on; the failed ones are shown at the end.
    VRideBatch batch(L"Восстановление кривизны и курса по рихтовке в файле ", L" завершено с ошибкой");
    for (const VFileName& file : GetSelectedFilePaths())
        batch.Run(file,
                  [&]
                  {
                      const std::wstring path = file.GetFullName();
                      // Local to the work of one ride, so each ride is destroyed before the next
                      // one is opened.
                      VDataSet ride;
                      if (!ride.Open(path, VFileOpenMode::ReadWrite))
                      {
                          batch.Fail(file, L"Не удалось открыть файл " + path + L": " + ride.GetLastError());
                          // Leaves the work of this ride and not the command: when the second of
                          // three rides cannot be opened, the third is still restored, and the box
                          // comes once, after the loop.
                          return;
                      }
                      ride.RestoreCourseFromRich();
                      if (!ride.Save(L""))
                          batch.Fail(file, L"Не удалось сохранить файл " + path + L": " + ride.GetLastError());
                  });
    if (batch.GetFailedCount() > 0)
        ShowErrorMessage(batch.Report(), this);
}

void VAdminMainFrame::OnCopyParameters(wxCommandEvent&)
{
    const VFileName source(GetSelectedFilePath());
    VCopyParamDialog dialog(this, source.GetFullName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const VFileName& target = dialog.GetTarget();
    // A copy written to another folder does not concern the lists shown, so nothing is added or
    // refreshed for it.
    if (!SameFolder(target, source))
        return;
    // The kind of the file has to match the active layout: a C4F target goes into the main-way
    // list, an S4F target into the station list. A target of the other kind is not added, though
    // the lists are still refreshed below.
    if (GetLayoutKind() == MainWays && target.IsC4F())
    {
        listModel->AddFile(target);
        // Saved after AddFile, so that the cache holds the new entry too.
        listModel->SaveMainCache();
    }
    else if (GetLayoutKind() == StationWays && target.IsS4F())
    {
        listModel->AddStationFile(target);
        listModel->SaveStationCache();
    }
    RefreshLists();
}

void VAdminMainFrame::OnImportInm(wxCommandEvent&)
{
    VImportStationTrailDialog dialog(this, GetDatabase().get(), lastFolder, GetConnection().GetRidesFolder());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Declared outside the block below, so that the text outlives the progress window, which is
    // closed before any error log is offered.
    std::wstring errors;
    {
        VProgressWindow progress(1, L"Импорт измерений", false, this);
        progress.SetMessage(0, L"Создание файла S4F");
        ShowingErrors(this,
                      [&]
                      {
                          errors = ImportMeasurementsToS4F(dialog.GetImport(),
                                                           VDetectOptions::Instance().GetVar(L"VPS").GetValue());
                      });
    }
    // Text here means that the import failed: it goes to the program log as a warning and to the
    // user, and the folder is not read again.
    if (!errors.empty())
    {
        GetProgramLog().Write(VLogRecord(errors, LogLevelWarn));
        SaveErrorLogOnFailure(this, errors);
        return;
    }
    // The new file was written by the import and not through the list model, so the folder is read
    // again before the lists are redrawn.
    ReadFolder(1);
    RefreshLists();
}

void VAdminMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    VOpenBaseDialog dialog(this, true, &GetSettings().GetDatabases());
    // This dialog confirms with wxID_OPEN, not wxID_OK. The graph windows are asked to close after
    // that answer alone, and if they do not, the present database stays connected.
    if (dialog.ShowModal() != wxID_OPEN || !CloseGraphWindows(false))
        return;
    wxStatusBar* status = GetStatusBar();
    if (status != nullptr)
        status->Freeze();
    std::wstring road = L"Все дороги";
    OpenDatabase(GetSettings().GetDatabases(), road);
    RefreshLists();
    // Each Freeze needs its Thaw, under the same null check, as a frame may have no status bar.
    // The statistics are shown after it, when the bar paints again.
    if (status != nullptr)
        status->Thaw();
    ShowListStatistics();
}
