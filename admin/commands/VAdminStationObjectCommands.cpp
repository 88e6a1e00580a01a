/*
 * Serves three menu commands on the station rides chosen in the lists. Each handler calls
 * UpdateSelection before it reads the selection, does its work through the database and repaints
 * the lists afterwards. The two height commands go on past a ride that fails: its error is added
 * to one text, which is handed to SaveErrorLogOnFailure at the end. They share no state of their
 * own, just the window, lists and database reached through parts.
 */
#include "admin/commands/VAdminStationObjectCommands.h"

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/dialogs/VAttachmentsDialog.h"
#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "calclib/dbwriter/StationObjectHeights.h"
#include "calclib/dbwriter/StationRides.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VStationDescription.h"
#include "uilib/lists/VStationListCtrl.h"

void VAdminStationObjectCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(39, *this, &VAdminStationObjectCommands::OnBindObjects);
    registry.Add(40, *this, &VAdminStationObjectCommands::OnCalcProfile);
    registry.Add(41, *this, &VAdminStationObjectCommands::OnDeleteProfileResults);
}

void VAdminStationObjectCommands::OnBindObjects(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    const boost::shared_ptr<VStationDescription> ride = parts.listModel.GetStationSelection().GetItems().at(0);
    // Checked before the dialog opens, because the dialog is given the ride's name and way to work
    // with in the database. Other selected rides are ignored.
    if (!ride->IsInBase)
    {
        wxMessageBox(wxString::FromUTF8("Для привязки объектов файл должен быть занесён в базу"),
                     wxString::FromUTF8("Файл не зарегистрирован"), wxOK | wxICON_WARNING, &parts.window);
        return;
    }
    VAttachmentsDialog dialog(&parts.window, ride->GetName(), ride->Way, parts.database.Get());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Reached only when the dialog was accepted; a cancelled dialog leaves the lists untouched.
    parts.lists.CheckRegistration({*ride});
    parts.lists.Refresh();
    parts.controls.stationList.Refresh();
}

// Takes the rides one at a time from a shrinking work list. The counts are queried again in each
// round, so three rides cost 3 + 2 + 1 = 6 queries.
void VAdminStationObjectCommands::OnCalcProfile(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    const auto& selected = parts.listModel.GetStationSelection().GetItems();
    // Copies, so that erasing finished rides leaves the selection whole for the progress total and
    // the recount below.
    std::vector<VFileName> work;
    for (const auto& item : selected)
        work.push_back(*item);
    std::wstring errors;
    {
        // The block closes the progress window before the recount and the error report.
        VProgressWindow progress(1, L"Расчет профиля", false, &parts.window);
        while (!work.empty())
        {
            // With five rides selected and three left, the progress is 2 of 5. Stopping here keeps
            // the heights already set and still reports the errors gathered so far.
            if (ProgramEndsTheRun(progress, L"Расчет профиля прерван", selected.size() - work.size(), selected.size()))
                break;
            // The ride with the most bound marks first, registered rides before unregistered ones (-1), in
            // selection order among equals: a point that has a height keeps it, so the first ride to reach a
            // point gives it its height.
            std::size_t chosen = 0;
            // Below the -1 of an unregistered ride, so some ride is chosen in each round. Counts
            // of 4, -1 and 4 give the order first, third, second; the strict comparison keeps the
            // earlier of two equals.
            std::int64_t most = -2;
            for (std::size_t i = 0; i < work.size(); ++i)
            {
                const std::int64_t count = CountStationRideData(parts.database.Get(), work[i].GetName(), false);
                if (count > most)
                {
                    most = count;
                    chosen = i;
                }
            }
            progress.SetMessage(0, work[chosen].GetName());
            const std::wstring error = SetStationObjectHeights(parts.database.Get(), work[chosen]);
            if (!error.empty())
                errors += work[chosen].GetFullName() + L"\n" + error + L"\n\n";
            // Erased after a failure too; otherwise the same ride would be chosen again and the
            // loop would not end.
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(chosen));
        }
    }
    for (const auto& item : selected)
        parts.lists.CountOpMarksWithHeight(*item);
    parts.controls.fileList.Refresh();
    parts.controls.stationList.Refresh();
    SaveErrorLogOnFailure(&parts.window, errors);
}

void VAdminStationObjectCommands::OnDeleteProfileResults(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    const auto& selected = parts.listModel.GetStationSelection().GetItems();
    for (const auto& item : selected)
    {
        const std::wstring error = ResetStationParkHeights(parts.database.Get(), item->GetName());
        if (!error.empty())
            errors += item->GetFullName() + L"\n" + error + L"\n\n";
    }
    // A separate pass after the last reset: rides can share points, so a count taken in between
    // could be outdated by a later ride.
    for (const auto& item : selected)
        parts.lists.CountOpMarksWithHeight(*item);
    parts.controls.fileList.Refresh();
    parts.controls.stationList.Refresh();
    SaveErrorLogOnFailure(&parts.window, errors);
}
