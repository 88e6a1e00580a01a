/*
 * Keeps the repair list and the two ride lists in step. Load reads the registered rides, the
 * repairs and the ride files; after that, a change of filter or selection works on what is in
 * memory, while ReloadRepairList reads the repairs again. The order is the same throughout: filter
 * the repairs, settle which one is selected, fill the ride lists for it, then mark the rides of
 * its estimate. A selected record with the id -1 stands for no selection.
 */
#include "repair/ui/VRepairLists.h"

#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <boost/format.hpp>

#include <wx/fileconf.h>
#include <wx/frame.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/RussianCounts.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "repair/ui/VRepairDatabase.h"
#include "repair/ui/VRepairFilterBar.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VFileInfoDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VNamedItemList.h"

namespace
{
// A moment to the minute: seconds and milliseconds do not count.
auto ToMinute(const VDateTime& date)
{
    // Tuples compare from the left, year first, so the order of the fields is what makes the
    // comparison chronological.
    return std::make_tuple(date.year, date.month, date.day, date.hour, date.minute);
}

auto ToSecond(const VDateTime& date)
{
    return std::make_tuple(date.year, date.month, date.day, date.hour, date.minute, date.second);
}

// Earlier, or within the same minute.
bool NotLaterThan(const VDateTime& a, const VDateTime& b)
{
    // With b at 10:30:20, a ride at 10:30:50 still passes because the minute is the same, while
    // one at 10:31:00 does not.
    return ToSecond(a) < ToSecond(b) || ToMinute(a) == ToMinute(b);
}

// Later, or within the same minute.
bool NotEarlierThan(const VDateTime& a, const VDateTime& b)
{
    return ToSecond(a) > ToSecond(b) || ToMinute(a) == ToMinute(b);
}

bool NotAfter(const VWayCoord& a, const VWayCoord& b)
{
    // Metres count only within the same kilometre: 12 km 900 m is not after 13 km 100 m, although
    // 900 is more than 100. Equal points pass as well.
    return a.km < b.km || (a.km == b.km && a.m <= b.m);
}

// The ride runs over the whole section of the repair on its way.
bool CoversRepair(const VFileDescription& ride, const VRepairDescription& repair)
{
    // For a repair from 10 km 200 m to 12 km 500 m, a ride from 10 km 0 m to 13 km 0 m covers it,
    // and one starting at 10 km 300 m does not. A ride with exactly the same ends counts as
    // covering. Both sections are expected to run from the smaller coordinate to the larger.
    return ride.Dir == repair.DirCode && ride.Way == repair.WayCode &&
           NotAfter(ride.Section.start, repair.Section.start) && NotAfter(repair.Section.end, ride.Section.end);
}

// Sets the message of the window's title and starts its bar anew at 0 of 100.
void Restart(VProgressInterface& progress, const wchar_t* title)
{
    progress.SetTitle(title);
    progress.SetRange(0, 100);
    progress.SetPosition(0, 0);
}

// The list shows exactly the rides given, in their order, none selected.
void ShowRides(VFileListCtrl& list, const std::vector<boost::shared_ptr<VFileDescription>>& rides)
{
    // Only the shared pointers are copied, so a row refers to the same ride record as the list
    // model.
    list.GetAll().GetItems() = rides;
    list.ApplyFilter(VNamedItemList(), wxDateTime(), wxDateTime(), false, 0);
}

// Every row of the list showing the ride of the estimate is selected and focused, every other one neither. The
// database keeps a ride by its file name; the list's rides are files of one folder.
void SelectRide(VFileListCtrl& list, const VFileName* ride)
{
    const auto& shown = list.GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
    {
        // A null ride or one with an empty name chooses no row; the loop still runs, because it
        // also clears the marks left from the previous repair.
        const bool chosen = ride != nullptr && !ride->GetName().empty() && shown[row]->GetName() == ride->GetName();
        const long state = chosen ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0;
        // The mask names both flags, so a state of 0 takes selection and focus away instead of
        // leaving them unchanged.
        list.SetItemState(static_cast<long>(row), state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // Done after the loop, so that the stored selection matches the rows just marked.
    list.StoreSelection();
}
} // namespace

VRepairLists::VRepairLists(wxFrame& frame, VRepairDatabase& base, const VRepairFilterBar& filters,
                           VRepairListCtrl& repairs, VFileListCtrl& ridesBefore, VFileListCtrl& ridesAfter)
    : frame(frame), base(base), filters(filters), repairs(repairs), ridesBefore(ridesBefore), ridesAfter(ridesAfter),
      trails(std::make_unique<VListTrails>()), listModel(std::make_shared<VListModel>(std::wstring()))
{
}

// Defined here, where VListTrails is a complete type; the header only declares it, and its
// unique_ptr could not delete it there.
VRepairLists::~VRepairLists() = default;

void VRepairLists::Load()
{
    {
        // The inner block ends the life of the progress window before the ride files are read and
        // the lists are filled.
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка информации", false));
        Restart(*progress, L"Загрузка файлов из базы");
        // Emptied first, so that a repeated Load starts from no rides instead of adding to the
        // earlier ones.
        trails->GetItems().clear();
        trails->ReadFromDatabase(*base.Get(), MainWayTrails, base.GetRidesFolder(), progress.get());
        Restart(*progress, L"Загрузка ремонтов");
        repairs.Reload(*base.Get(), base.GetSelectedRoad());
    }
    // Needs the trails read above, which it takes as an argument, so it cannot move ahead of them.
    listModel->ReadMainWayFiles(base.GetRidesFolder(), *trails, false);
    UpdateRepairList();
}

void VRepairLists::UpdateRepairList()
{
    // The filter comes first because it decides which repairs are shown, and the ride lists are
    // built from the repair selected after it. The rides can be marked only once their rows exist.
    filters.Apply(repairs);
    FillRideLists();
    SelectEstimateRides();
    ShowRepairCount();
}

void VRepairLists::ReloadRepairList(const std::wstring& roadName, std::int32_t selectedId)
{
    repairs.Reload(*base.Get(), roadName);
    filters.Apply(repairs);
    // Selecting comes after the filter, so that the id is looked for in the list as it is finally
    // shown.
    repairs.SelectById(selectedId);
    // The ride lists follow the repair now selected.
    FillRideLists();
    SelectEstimateRides();
    ShowRepairCount();
}

void VRepairLists::ShowRepairCount(const wchar_t* prefix)
{
    frame.PushStatusText(wxString(prefix) + wxString(L"В списке " + CountedText(repairs.GetShown().GetCount(),
                                                                                {L"ремонт", L"ремонта", L"ремонтов"})));
}

void VRepairLists::FillRideLists()
{
    std::vector<boost::shared_ptr<VFileDescription>> before;
    std::vector<boost::shared_ptr<VFileDescription>> after;
    const auto repair = repairs.GetSelected();
    // Without a selected repair both vectors stay empty and are still shown, which clears the
    // rides of the previous one.
    if (repair->Id != -1)
        for (const auto& ride : listModel->GetMainFiles().GetItems())
        {
            if (!CoversRepair(*ride, *repair))
                continue;
            // For works from 10 May 08:00 to 12 May 17:00, a ride at 08:00:40 on 10 May goes
            // before, one at 17:00 on 12 May goes after, and one on 11 May goes into neither list.
            // If the works start and end within one minute, a ride of that minute is listed only
            // as before, since that test comes first.
            if (NotLaterThan(ride->RailDate, repair->StartDate))
                before.push_back(ride);
            else if (NotEarlierThan(ride->RailDate, repair->EndDate))
                after.push_back(ride);
        }
    ShowRides(ridesBefore, before);
    ShowRides(ridesAfter, after);
}

void VRepairLists::SelectEstimateRides()
{
    const auto repair = repairs.GetSelected();
    // The file names count only while the repair has an estimate in the database; otherwise null
    // is passed and the marks are cleared.
    SelectRide(ridesBefore, repair->IsInBase ? &repair->FileBefore : nullptr);
    SelectRide(ridesAfter, repair->IsInBase ? &repair->FileAfter : nullptr);
}

bool VRepairLists::ShowReadyForEstimate()
{
    // After an error the count is left alone, since its prefix would announce a filter that was
    // not applied.
    if (!ShowingErrors(&frame, [this] { repairs.ShowReadyForEstimate(*trails, *base.Get()); }))
        return false;
    ShowRepairCount(L"Включен фильтр по доступности оценки :: ");
    return true;
}

boost::shared_ptr<VRepairDescription> VRepairLists::GetSelectedRepair()
{
    auto repair = repairs.GetSelected();
    if (repair->Id != -1)
        return repair;
    VMessageBox(L"Должен быть выделен ремонт", L"Ошибка", wxOK | wxCENTRE, &frame);
    return nullptr;
}

void VRepairLists::ShowRideInfo(VFileListCtrl& list)
{
    ridesBefore.StoreSelection();
    ridesAfter.StoreSelection();
    const auto& selected = list.GetSelected().GetItems();
    // The selection of both lists has been stored by now, even when there is no ride to show.
    if (selected.empty())
        return;
    WriteLog(LogLevelInfo, L"ID=" + std::to_wstring(list.GetId()) + L" Selected=" + std::to_wstring(selected.size()));
    WriteLog(LogLevelInfo, selected.front()->GetFullName());
    ShowingErrors(&frame,
                  [&]
                  {
                      // The dialog is built and run inside the guarded call, so an error from
                      // either step is reported in a box.
                      VFileInfoDialog dialog(&frame, *selected.front(), base.Get());
                      dialog.ShowModal();
                  });
}

void VRepairLists::RestoreSelection(const wxConfigBase& settings)
{
    // The list has to be filled before a repair can be selected by id. The ride lists are then
    // filled a second time, because this call filled them for the selection before the stored one.
    // A setting that is absent leaves the selection or the sort order unchanged.
    UpdateRepairList();
    if (const std::optional<std::int32_t> repairId = ReadWholeSetting(settings, L"SelectedRepair"))
        repairs.SelectById(*repairId);
    FillRideLists();
    SelectEstimateRides();
    if (const std::optional<std::int32_t> sortState = ReadWholeSetting(settings, L"RepairSortType"))
        repairs.SetSortState(*sortState);
}

void VRepairLists::WriteSettings(wxConfigBase& settings) const
{
    // The two key names must stay the same as in RestoreSelection, or the stored values are not
    // found again.
    settings.Write(L"RepairSortType", wxString::Format(L"%d", repairs.GetSortState()));
    settings.Write(L"SelectedRepair", wxString(repairs.GetSelectedIdText()));
}

void VRepairLists::OnRepairSelected(wxListEvent& event)
{
    // Comes before the ride lists are filled, as they are built from the repair that the control
    // reports as selected.
    repairs.UpdateSelectionQueries();
    FillRideLists();
    SelectEstimateRides();
    event.Skip();
}

void VRepairLists::OnUpdateList(VUpdateListEvent& event)
{
    const std::vector<VFileName> files = event.GetFiles();
    const std::set<int> lists = event.GetLists();
    if (files.empty() || lists.empty())
        return;
    const std::unique_ptr<VProgressInterface> progress(
        CreateProgressWindow(1, L"Обновление списка файлов", false));
    progress->SetRange(0, static_cast<unsigned>(files.size()));
    VListFiles& model = listModel->GetMainFiles();
    for (const VFileName& file : files)
    {
        progress->SetMessage(0, file.GetName());
        // A file the model already has by name is not added twice; only its registration is read
        // again below.
        if (model.FindByName(file.GetName()) < 0)
            listModel->AddFile(file);
        // Looked up anew, since the file may have just been added. A negative index means the
        // model still does not have it, and there is no entry to mark.
        const std::int64_t index = model.FindByName(file.GetName());
        if (index >= 0)
            model.SetInBase(static_cast<std::size_t>(index), CheckRideRegistered(base.Get(), file));
        // Steps for every file, whether added or not, so that the bar reaches its end at the
        // number of files.
        progress->Step(0);
    }
    // Once after the loop, so that the ride lists are rebuilt a single time however many files
    // came in.
    UpdateRepairList();
}
