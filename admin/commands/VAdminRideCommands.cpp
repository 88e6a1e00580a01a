/*
 * Binds menu ids to handlers that mostly hand one selected ride to a modal dialog. Handlers that
 * work on the list model call UpdateSelection first, take the first selected file, and give the
 * file back to the model and refresh the lists only once the dialog was accepted. Restoring the
 * course runs over the whole selection as a batch instead, and connecting a database does not
 * depend on the selection at all.
 */
#include "admin/commands/VAdminRideCommands.h"

#include <memory>
#include <string>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/string.h>

#include "admin/commands/VRideBatch.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "admin/mainframe/VAdminSettings.h"
#include "baselib/folders/VDirectory.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/ErrorBoxes.h"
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
    // The file name is returned by value, so the caller's copy stays valid when the selection
    // changes while a dialog is open. The model must be brought up to date with UpdateSelection
    // before this call.
    return *model.GetMainSelection().GetItems().at(0);
}

// Letter by letter without regard to case.
bool SameFolder(const VFileName& first, const VFileName& second)
{
    // Only case is levelled out: D:\Rides and d:\rides are the same folder, while two spellings of
    // one folder that differ in anything else count as different.
    return wxString(first.GetPath()).Lower() == wxString(second.GetPath()).Lower();
}
} // namespace

void VAdminRideCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(38, *this, &VAdminRideCommands::OnCorrectOpMarks);
    registry.Add(151, *this, &VAdminRideCommands::OnUnderCarCameras);
    registry.Add(164, *this, &VAdminRideCommands::OnImportAvikonImages);
    registry.Add(119, *this, &VAdminRideCommands::OnComplexJoints);
    registry.Add(42, *this, &VAdminRideCommands::OnRecountFile);
    registry.Add(139, *this, &VAdminRideCommands::OnRestoreCourseFromRich);
    registry.Add(24, *this, &VAdminRideCommands::OnCopyParameters);
    // Id 0 is an ordinary command here, not a mark for "no command".
    registry.Add(0, *this, &VAdminRideCommands::OnConnectDatabase);
}

void VAdminRideCommands::OnCorrectOpMarks(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    VOpMarksDialog dialog(&parts.window, FirstMainFile(parts.listModel).GetFullName(),
                          VDirectory::Instance().GetReportDir().GetFullName());
    // The dialog's answer is not needed: this handler neither saves the ride nor touches the lists
    // afterwards.
    dialog.ShowModal();
}

void VAdminRideCommands::OnUnderCarCameras(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // Shared ownership, because the dialog below receives the same data set.
    auto ride = std::make_shared<VDataSet>();
    if (!ride->OpenWithLosses(FirstMainFile(parts.listModel).GetFullName(), VFileOpenMode::Read))
    {
        ShowErrorMessage(ride->GetLastError(), &parts.window);
        return;
    }
    // Has to follow the opening, since the ride date passed here is read from the opened ride.
    ride->LoadAprinfoOrUseFile(*parts.database.Get(), ride->GetRideDate());
    VRailViewDialog dialog(&parts.window, ride);
    dialog.ShowModal();
}

void VAdminRideCommands::OnImportAvikonImages(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // Taken before the dialog opens, so the file given back to the model at the end is the one
    // that was opened, whatever is selected by then.
    const VFileName file = FirstMainFile(parts.listModel);
    auto ride = std::make_shared<VDataSet>();
    // The pictures are saved into the ride: a ride without its a-priori data is not written, and is told why.
    if (!ride->Open(file.GetFullName(), VFileOpenMode::ReadWrite))
    {
        ShowErrorMessage(ride->GetLastError(), &parts.window);
        return;
    }
    VAvikonDialog dialog(&parts.window, ride);
    // Leaving here skips Save, so this handler writes nothing into the ride after a cancelled
    // import.
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!ride->Save(L""))
    {
        ShowErrorMessage(ride->GetLastError(), &parts.window);
        return;
    }
    // Reached only after a successful save; a failed one returns above and leaves the model as it
    // was.
    parts.listModel.AddFile(file);
    parts.lists.Refresh();
}

void VAdminRideCommands::OnComplexJoints(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    const VFileName file = FirstMainFile(parts.listModel);
    // The dialog gets the path and not an opened ride, so there is no opening or saving to check
    // here.
    VComplexJointsDialog dialog(&parts.window, file.GetFullName(), parts.database.Get());
    if (dialog.ShowModal() != wxID_OK)
        return;
    parts.listModel.AddFile(file);
    parts.controls.fileList.Refresh();
    parts.lists.Refresh();
}

void VAdminRideCommands::OnRecountFile(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // The layout decides which selection is read and which list takes the file back. In a layout
    // other than these two the command does nothing.
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        const VFileName file = FirstMainFile(parts.listModel);
        VRecountDialog dialog(&parts.window, file.GetFullName());
        if (dialog.ShowModal() == wxID_OK)
        {
            parts.listModel.AddFile(file);
            parts.lists.Refresh();
        }
    }
    else if (parts.layout.GetKind() == VAdminPaneLayout::StationWays)
    {
        // As with the main ways, at(0) throws the out-of-range error when no station file is
        // selected.
        const VFileName file = *parts.listModel.GetStationSelection().GetItems().at(0);
        VRecountDialog dialog(&parts.window, file.GetFullName());
        if (dialog.ShowModal() == wxID_OK)
        {
            parts.listModel.AddStationFile(file);
            parts.lists.Refresh();
        }
    }
}

void VAdminRideCommands::OnRestoreCourseFromRich(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // A ride that cannot be opened or saved is logged and the next goes on; the failed ones are shown at the end.
    VRideBatch batch(L"Восстановление кривизны и курса по рихтовке в файле ", L" завершено с ошибкой");
    for (const VFileName& file : parts.lists.GetSelectedFilePaths())
        batch.Run(file,
                  [&]
                  {
                      const std::wstring path = file.GetFullName();
                      // A fresh data set for each file, so nothing of one ride is carried over
                      // into the next.
                      VDataSet ride;
                      if (!ride.Open(path, VFileOpenMode::ReadWrite))
                      {
                          batch.Fail(file, L"Не удалось открыть файл " + path + L": " + ride.GetLastError());
                          // Ends the work on this file only: the return leaves the lambda, not the
                          // loop around it.
                          return;
                      }
                      ride.RestoreCourseFromRich();
                      if (!ride.Save(L""))
                          batch.Fail(file, L"Не удалось сохранить файл " + path + L": " + ride.GetLastError());
                  });
    // With no failures the command ends without a message. If 2 of 5 files fail, the other 3 are
    // already saved when the report appears.
    if (batch.GetFailedCount() > 0)
        ShowErrorMessage(batch.Report(), &parts.window);
}

void VAdminRideCommands::OnCopyParameters(wxCommandEvent&)
{
    const VFileName source(parts.lists.GetSelectedFilePath());
    VCopyParamDialog dialog(&parts.window, source.GetFullName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A reference into the dialog, valid because the dialog object lives to the end of this
    // handler.
    const VFileName& target = dialog.GetTarget();
    // A copy made into another folder changes neither the model nor the lists, so there is nothing
    // to refresh.
    if (!SameFolder(target, source))
        return;
    // The copy is added only if its type fits the layout: a C4F file among the main ways, an S4F
    // file among the station ways. A mismatch adds nothing, yet the lists are still refreshed.
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays && target.IsC4F())
    {
        parts.listModel.AddFile(target);
        parts.listModel.SaveMainCache();
    }
    else if (parts.layout.GetKind() == VAdminPaneLayout::StationWays && target.IsS4F())
    {
        parts.listModel.AddStationFile(target);
        parts.listModel.SaveStationCache();
    }
    parts.lists.Refresh();
}

void VAdminRideCommands::OnConnectDatabase(wxCommandEvent&)
{
    VOpenBaseDialog dialog(&parts.window, true, &parts.settings.GetDatabases());
    // The dialog confirms with wxID_OPEN, not wxID_OK. The graph windows are asked to close only
    // after that, and if they refuse, the present database stays connected.
    if (dialog.ShowModal() != wxID_OPEN || !parts.services.CloseGraphWindows(false))
        return;
    wxStatusBar* status = parts.window.GetStatusBar();
    // A wxFrame may have no status bar. Freeze must be matched by the Thaw below, which is why
    // both stand under the same test.
    if (status != nullptr)
        status->Freeze();
    std::wstring road = L"Все дороги";
    parts.services.OpenDatabase(road);
    parts.lists.Refresh();
    if (status != nullptr)
        status->Thaw();
    parts.lists.ShowStatistics();
}
