/*
 * Runs three database operations over the rides selected in the main window: rewriting changed
 * data, deleting rides and deleting station curves. Each handler first updates the selection,
 * works through the rides while gathering failures as text, then refreshes the lists and reports
 * the gathered text at the end. One failed ride therefore does not stop the others. The pane
 * layout decides whether main-way or station rides are handled, except for the curve deletion,
 * which reads the station selection directly.
 */
#include "admin/commands/VAdminDatabaseCommands.h"

#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/progress/ProgramEndOfRun.h"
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
// The closing line of a deletion the program's end cut short.
const wchar_t DeletionCut[] = L"Удаление поездок из базы прервано";

// The ride leaves the database list at once, before the lists are refreshed.
void RemoveRide(VListTrails& rides, const std::wstring& name)
{
    // A negative index means the name is not in the list, which then stays as it is.
    const std::int64_t found = rides.FindByName(name);
    if (found >= 0)
        rides.GetItems().erase(rides.GetItems().begin() + found);
}

// A template because the main and station file lists are both passed here; it needs only
// FindByName and SetInBase. An unknown name changes nothing.
template <typename Files> void ClearRegistration(Files& files, const std::wstring& name)
{
    const std::int64_t found = files.FindByName(name);
    if (found >= 0)
        files.SetInBase(static_cast<std::size_t>(found), false);
}

// One entry of the gathered error text; the caller's ending sets the gap to the next entry, a line
// break or a blank line.
std::wstring Failure(const std::wstring& name, const std::wstring& error, const wchar_t* end)
{
    return name + L"\n" + error + end;
}
} // namespace

void VAdminDatabaseCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(53, *this, &VAdminDatabaseCommands::OnDeleteFileRidesFromDatabase);
    registry.Add(77, *this, &VAdminDatabaseCommands::OnUpdateRidesInDatabase);
    registry.Add(60, *this, &VAdminDatabaseCommands::OnDeleteStationCurves);
}

// Writes only in the main-way layout; in the others both texts stay empty and just the refresh and
// the report follow.
void VAdminDatabaseCommands::OnUpdateRidesInDatabase(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
    {
        std::vector<VFileName> found;
        for (const auto& ride : parts.controls.trailList.GetSelected().GetItems())
        {
            // A ride can be listed from the database with no file in the folder. It has no data to
            // write, so it is reported and the rest go on.
            if (ride->File.GetFolders().empty())
                errors += Failure(ride->File.GetName(), L"Файл отсутствует в папке, операция пропущена", L"\n\n");
            else
                found.push_back(ride->File);
        }
        std::vector<VFileName> written;
        // Appended with +=, so the entries for missing files gathered above are kept.
        errors += WriteRideToDatabase(parts.database.Get(), found, false, true, {ChangedDataKinds}, written,
                                      ProgressWindows(), &notices);
        // Only the rides the write has put into written are checked again.
        parts.lists.CheckRegistration(written);
    }
    parts.controls.fileList.Refresh();
    parts.controls.trailList.Refresh();
    parts.lists.Refresh();
    ReportDatabaseWrite(&parts.window, errors, notices, L"dataupd_errors.log");
}

void VAdminDatabaseCommands::OnDeleteFileRidesFromDatabase(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    wxMessageDialog question(&parts.window, wxString::FromUTF8("Удалить выбранные поездки из базы?"),
                             wxString::FromUTF8("Удаление файлов"), wxYES_NO | wxICON_WARNING);
    if (question.ShowModal() != wxID_YES)
        return;
    std::wstring errors;
    {
        // The inner block closes the progress window before the lists are refreshed and errors are
        // shown.
        VProgressWindow progress(1, L"Удаление поездок из базы", false, &parts.window);
        if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
        {
            const auto& selected = parts.listModel.GetMainSelection().GetItems();
            progress.SetRange(0, static_cast<unsigned>(selected.size()));
            for (std::size_t i = 0; i < selected.size(); ++i)
            {
                // Asked before a ride is begun, so a stop falls between rides; i is the number
                // already handled.
                if (ProgramEndsTheRun(progress, DeletionCut, i, selected.size()))
                    break;
                const std::wstring name = selected[i]->GetName();
                progress.SetMessage(0, L"Поездка " + std::to_wstring(i + 1) + L" из " +
                                           std::to_wstring(selected.size()) + L": " + name);
                // Unregistered files are passed over but still advance the progress: of 5 selected
                // with 2 unregistered, 3 are deleted and 5 steps made.
                if (selected[i]->IsInBase)
                {
                    const std::wstring error = DeleteRideRecord(parts.database.Get(), *selected[i]);
                    // An empty text means success. Only then do the lists change, so a ride that
                    // failed stays shown as registered.
                    if (error.empty())
                    {
                        ClearRegistration(parts.listModel.GetMainFiles(), name);
                        RemoveRide(parts.controls.trailList.GetAll(), name);
                    }
                    else
                        errors += Failure(name, error, L"\n");
                }
                progress.Step(0);
            }
        }
        else if (parts.layout.GetKind() == VAdminPaneLayout::StationWays)
        {
            // The same course as for main ways, but the ride is deleted by name alone and the
            // station lists are updated.
            const auto& selected = parts.listModel.GetStationSelection().GetItems();
            progress.SetRange(0, static_cast<unsigned>(selected.size()));
            for (std::size_t i = 0; i < selected.size(); ++i)
            {
                const auto& file = selected[i];
                if (ProgramEndsTheRun(progress, DeletionCut, i, selected.size()))
                    break;
                const std::wstring name = file->GetName();
                progress.SetMessage(0, name);
                if (file->IsInBase)
                {
                    const std::wstring error = DeleteStationRide(parts.database.Get(), name);
                    if (error.empty())
                    {
                        ClearRegistration(parts.listModel.GetStationFiles(), name);
                        RemoveRide(parts.controls.stationTrailList.GetAll(), name);
                    }
                    else
                        errors += Failure(name, error, L"\n");
                }
                progress.Step(0);
            }
        }
    }
    // Reached after an interrupted run too, so the lists show the deletions already made.
    parts.lists.Refresh();
    SaveErrorLogOnFailure(&parts.window, errors);
}

void VAdminDatabaseCommands::OnDeleteStationCurves(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::wstring errors;
    std::vector<VFileName> files;
    for (const auto& file : parts.listModel.GetStationSelection().GetItems())
    {
        // Collected before the outcome is known, so the registration of rides whose deletion
        // failed is checked as well.
        files.push_back(*file);
        const std::wstring error = DeleteStationCurvesOfRide(parts.database.Get(), *file);
        if (!error.empty())
            errors += Failure(file->GetName(), error, L"\n\n");
    }
    parts.lists.CheckRegistration(files);
    parts.lists.Refresh();
    SaveErrorLogOnFailure(&parts.window, errors);
}
