// The database commands of the main window over the selected rides: the measured data of registered rides
// updated, the rides of the selected files deleted from the database, the curves of station rides deleted. Each
// goes on past a failed ride and shows the collected failures at the end.

#include <set>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/dbwriter/StationRides.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

namespace
{
// The ride leaves the database list at once, before the lists are refreshed.
void RemoveRide(VListTrails& rides, const std::wstring& name)
{
    // A negative index means the name is not listed, and the call then does nothing, so it may be
    // made for a ride that the list does not show.
    const std::int64_t found = rides.FindByName(name);
    if (found >= 0)
        rides.GetItems().erase(rides.GetItems().begin() + found);
}

// A template because the main and the station files are lists of different types that share
// FindByName and SetInBase. Only the mark is cleared: the file itself is still in its folder and
// stays in the list.
template <typename Files> void ClearRegistration(Files& files, const std::wstring& name)
{
    const std::int64_t found = files.FindByName(name);
    if (found >= 0)
        files.SetInBase(static_cast<std::size_t>(found), false);
}

// The caller chooses the ending: for name A and error x, one line break gives "A", "x" on two
// lines, and two breaks add an empty line before the next failure.
std::wstring Failure(const std::wstring& name, const std::wstring& error, const wchar_t* end)
{
    return name + L"\n" + error + end;
}
} // namespace

void VAdminMainFrame::OnUpdateRidesInDatabase(wxCommandEvent&)
{
    UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    // Only the main-way layout writes anything. In the others both texts stay empty and the
    // command comes down to refreshing the lists.
    if (GetLayoutKind() == MainWays)
    {
        std::vector<VFileName> found;
        // The rides come from the database list, so some may have no file at hand. Such a ride has
        // an empty folder in its file name; it is noted as a failure and kept away from the
        // writer.
        for (const auto& ride : trailList->GetSelected().GetItems())
        {
            if (ride->File.GetFolders().empty())
                errors += Failure(ride->File.GetName(), L"Файл отсутствует в папке, операция пропущена", L"\n\n");
            else
                found.push_back(ride->File);
        }
        std::vector<VFileName> written;
        // Appends to the text, because it may already hold the rides without a file. The writer
        // fills written, and only those rides have their registration checked afterwards.
        errors +=
            WriteRideToDatabase(GetDatabase(), found, false, true, {ChangedDataKinds}, written, ProgressWindows(), &notices);
        CheckRegistration(written);
    }
    fileList->Refresh();
    trailList->Refresh();
    RefreshLists();
    ReportDatabaseWrite(this, errors, notices, L"dataupd_errors.log");
}

void VAdminMainFrame::OnDeleteFileRidesFromDatabase(wxCommandEvent&)
{
    UpdateSelection();
    wxMessageDialog question(this, wxString::FromUTF8("Удалить выбранные поездки из базы?"),
                             wxString::FromUTF8("Удаление файлов"), wxYES_NO | wxICON_WARNING);
    if (question.ShowModal() != wxID_YES)
        return;
    std::wstring errors;
    {
        // The inner block closes the progress window before the lists are refreshed and the
        // failures are shown.
        VProgressWindow progress(1, L"Удаление поездок из базы", false, this);
        if (GetLayoutKind() == MainWays)
        {
            // This is a reference to the model's selection, not a copy, so nothing inside the loop
            // may change the selection. The full refresh waits until the loop is over.
            const auto& selected = listModel->GetMainSelection().GetItems();
            progress.SetRange(0, static_cast<unsigned>(selected.size()));
            for (std::size_t i = 0; i < selected.size(); ++i)
            {
                const std::wstring name = selected[i]->GetName();
                // The count shown starts from one: the second of five rides reads "Поездка 2 из
                // 5".
                progress.SetMessage(0, L"Поездка " + std::to_wstring(i + 1) + L" из " +
                                           std::to_wstring(selected.size()) + L": " + name);
                if (selected[i]->IsInBase)
                {
                    const std::wstring error = DeleteRideRecord(GetDatabase(), *selected[i]);
                    if (error.empty())
                    {
                        // Both lists change only after the database confirmed the deletion with an
                        // empty error text. A ride that failed keeps its mark and its place, so
                        // the command can be repeated for it.
                        ClearRegistration(listModel->GetMainFiles(), name);
                        RemoveRide(trailList->GetAll(), name);
                    }
                    else
                        errors += Failure(name, error, L"\n");
                }
                // Steps for unregistered and failed rides too, since the range is the number of
                // all selected files; otherwise the bar would not reach its end.
                progress.Step(0);
            }
        }
        else if (GetLayoutKind() == StationWays)
        {
            const auto& selected = listModel->GetStationSelection().GetItems();
            progress.SetRange(0, static_cast<unsigned>(selected.size()));
            for (const auto& file : selected)
            {
                const std::wstring name = file->GetName();
                progress.SetMessage(0, name);
                if (file->IsInBase)
                {
                    // A station ride is deleted by its name alone, where a main-way ride is passed
                    // as its whole description.
                    const std::wstring error = DeleteStationRide(GetDatabase(), name);
                    if (error.empty())
                    {
                        ClearRegistration(listModel->GetStationFiles(), name);
                        RemoveRide(stationTrailList->GetAll(), name);
                    }
                    else
                        errors += Failure(name, error, L"\n");
                }
                progress.Step(0);
            }
        }
    }
    RefreshLists();
    SaveErrorLogOnFailure(this, errors);
}

void VAdminMainFrame::OnDeleteStationCurves(wxCommandEvent&)
{
    UpdateSelection();
    std::wstring errors;
    std::vector<VFileName> files;
    for (const auto& file : listModel->GetStationSelection().GetItems())
    {
        // Every selected file is collected, including those whose deletion fails below, so the
        // registration of all of them is checked again.
        files.push_back(*file);
        const std::wstring error = DeleteStationCurvesOfRide(GetDatabase(), *file);
        if (!error.empty())
            errors += Failure(file->GetName(), error, L"\n\n");
    }
    // The marks are not cleared by hand as they are after deleting a whole ride: only curves were
    // removed here, and the check settles what the lists show.
    CheckRegistration(files);
    RefreshLists();
    SaveErrorLogOnFailure(this, errors);
}
