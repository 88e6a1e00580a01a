// The station-way commands over surveyed objects: a ride's operator marks bound to the station's object points,
// the points given their heights from the profile of the selected rides, and those heights cleared again.

#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "admin/dialogs/VAttachmentsDialog.h"
#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "calclib/dbwriter/StationObjectHeights.h"
#include "calclib/dbwriter/StationRides.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VStationDescription.h"
#include "uilib/lists/VStationListCtrl.h"

void VAdminMainFrame::OnBindObjects(wxCommandEvent&)
{
    UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    const boost::shared_ptr<VStationDescription> ride = listModel->GetStationSelection().GetItems().at(0);
    if (!ride->IsInBase)
    {
        wxMessageBox(wxString::FromUTF8("Для привязки объектов файл должен быть занесён в базу"),
                     wxString::FromUTF8("Файл не зарегистрирован"), wxOK | wxICON_WARNING, this);
        return;
    }
    VAttachmentsDialog dialog(this, ride->GetName(), ride->Way, GetDatabase());
    if (dialog.ShowModal() != wxID_OK)
        return;
    CheckRegistration({*ride});
    RefreshLists();
    stationList->Refresh();
}

void VAdminMainFrame::OnCalcProfile(wxCommandEvent&)
{
    UpdateSelection();
    const auto& selected = listModel->GetStationSelection().GetItems();
    std::vector<VFileName> work;
    for (const auto& item : selected)
        work.push_back(*item);
    std::wstring errors;
    {
        VProgressWindow progress(1, L"Расчет профиля", false, this);
        while (!work.empty())
        {
            // The ride with the most bound marks first, registered rides before unregistered ones (-1), in
            // selection order among equals: a point that has a height keeps it, so the first ride to reach a
            // point gives it its height.
            std::size_t chosen = 0;
            std::int64_t most = -2;
            for (std::size_t i = 0; i < work.size(); ++i)
            {
                const std::int64_t count = CountStationRideData(GetDatabase(), work[i].GetName(), false);
                if (count > most)
                {
                    most = count;
                    chosen = i;
                }
            }
            progress.SetMessage(0, work[chosen].GetName());
            const std::wstring error = SetStationObjectHeights(GetDatabase(), work[chosen]);
            if (!error.empty())
                errors += work[chosen].GetFullName() + L"\n" + error + L"\n\n";
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(chosen));
        }
    }
    for (const auto& item : selected)
        GetLists().CountOpMarksWithHeight(*item);
    fileList->Refresh();
    stationList->Refresh();
    SaveErrorLogOnFailure(this, errors);
}

void VAdminMainFrame::OnDeleteProfileResults(wxCommandEvent&)
{
    UpdateSelection();
    std::wstring errors;
    const auto& selected = listModel->GetStationSelection().GetItems();
    for (const auto& item : selected)
    {
        const std::wstring error = ResetStationParkHeights(GetDatabase(), item->GetName());
        if (!error.empty())
            errors += item->GetFullName() + L"\n" + error + L"\n\n";
    }
    for (const auto& item : selected)
        GetLists().CountOpMarksWithHeight(*item);
    fileList->Refresh();
    stationList->Refresh();
    SaveErrorLogOnFailure(this, errors);
}
