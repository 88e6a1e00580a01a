/*
 * Runs the three evaluation commands and carries their outcome into the repair's record and the
 * lists. The first evaluation and the year-after one take their rides from the selection, while
 * the repeated one looks them up by the names kept with the stored estimate. Each handler checks
 * its ride and its repair before it starts a request, and each refusal shows a box and returns
 * with nothing changed in the record. After a request the record is altered in place and the lists
 * are refreshed to show it.
 */
#include <string>
#include <utility>
#include <vector>

#include "calclib/dbwriter/RideDataStatus.h"
#include "repair/ui/RepairEstimateRequest.h"
#include "repair/ui/RepairEstimateRides.h"
#include "repair/ui/VRepairEstimateCommands.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/RideListLookup.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VRepairListCtrl.h"

namespace
{
// Each command needs a ride after the works. A missing ride before is not refused here but passed
// on as an empty name.
const wchar_t* const ChooseRideAfter = L"Необходимо выбрать файл после ремонта";

// The first selected ride of the list; the empty name when none is selected.
VFileName FirstSelected(VFileListCtrl& list)
{
    const auto& selected = list.GetSelected().GetItems();
    return selected.empty() ? VFileName() : VFileName(*selected.front());
}

// The first ride among all rows of the list whose file name is the name; the empty name when there is none.
VFileName FindRide(VFileListCtrl& list, const std::wstring& name)
{
    // An empty name is turned away before the search, so it cannot match a row without a name.
    if (!name.empty())
        for (const auto& ride : list.GetAll().GetItems())
            if (ride->GetName() == name)
                return *ride;
    return VFileName();
}

// The request's message is optional detail on success: an empty one gives the plain sentence,
// another is added after a colon.
void ShowEstimated(const std::wstring& message, wxWindow* parent)
{
    VMessageBox(message.empty() ? L"Оценка ремонта занесена в базу" : L"Оценка ремонта занесена в базу: " + message,
                L"Сообщение", wxOK | wxICON_INFORMATION, parent);
}

// Repeats in the record what the request has stored, so the row is right without reading the
// repairs again. The date is today's, in the form the list shows.
void MarkEstimated(VRepairDescription& repair, const VFileName& before, const VFileName& after,
                   const VFileName& yearAfter)
{
    repair.IsInBase = true;
    repair.EstimateDate = VDateTime::Now().FormatDotDate();
    repair.FileBefore = before;
    repair.FileAfter = after;
    repair.FileYearAfter = yearAfter;
}
} // namespace

// The window, the lists and the model are held by reference and must outlive this object; the
// database is shared.
VRepairEstimateCommands::VRepairEstimateCommands(wxWindow& frame, boost::shared_ptr<VIBDatabase> database,
                                                 VRepairListCtrl& repairs, VFileListCtrl& ridesBefore,
                                                 VFileListCtrl& ridesAfter, VListModel& listModel,
                                                 SelectedRepair selectedRepair)
    : frame(frame), database(std::move(database)), repairs(repairs), ridesBefore(ridesBefore), ridesAfter(ridesAfter),
      listModel(listModel), selectedRepair(std::move(selectedRepair))
{
}

void VRepairEstimateCommands::OnEstimateRepair(wxCommandEvent&)
{
    // The selection is stored before FirstSelected asks the lists for their selected items.
    ridesBefore.StoreSelection();
    ridesAfter.StoreSelection();
    const VFileName before = FirstSelected(ridesBefore);
    const VFileName after = FirstSelected(ridesAfter);
    if (after.GetName().empty())
    {
        VMessageBox(ChooseRideAfter, L"Ошибка", wxICON_ERROR, &frame);
        return;
    }
    // A null repair needs no message here, as selectedRepair has already shown one.
    const auto repair = selectedRepair();
    if (!repair)
        return;
    std::wstring message;
    // The false asks for a first evaluation, so a repair that has an estimate comes back as
    // AlreadyEstimated. The year-after ride is empty, being entered by its own command.
    switch (StartRepairEstimate(false, database, repair->Id, before, after, VFileName(), message, ProgressWindows()))
    {
    case VEstimateOutcome::Estimated:
        MarkEstimated(*repair, before, after, VFileName());
        ShowEstimated(message, &frame);
        break;
    case VEstimateOutcome::AlreadyEstimated:
        // The stored estimate and the row that shows it stay as they are.
        VMessageBox(message, L"Сообщение", wxOK | wxICON_INFORMATION, &frame);
        break;
    case VEstimateOutcome::Failed:
        // The repair had no estimate, and the failed request stored none.
        repair->IsInBase = false;
        repair->EstimateDate.clear();
        repair->FileBefore = VFileName();
        repair->FileAfter = VFileName();
        repair->FileYearAfter = VFileName();
        VMessageBox(message, L"Ошибка", wxOK | wxICON_ERROR, &frame);
        break;
    }
    repairs.Refresh();
    ridesBefore.Refresh();
    ridesAfter.Refresh();
}

void VRepairEstimateCommands::OnReestimateRepair(wxCommandEvent&)
{
    const auto repair = selectedRepair();
    if (!repair)
        return;
    // The names come in the order before, after and, when there is one, year after. Fewer than two
    // cannot tell which rides to use, so the command stops.
    const std::vector<std::wstring> names = GetEstimateRideNames(*database, repair->Id);
    if (names.size() < 2)
    {
        VMessageBox(L"Не удалось получить список проездов, по которым оценен ремонт", L"Ошибка", wxOK | wxCENTRE,
                    &frame);
        return;
    }
    // All rows are searched, whatever is selected. A stored ride that is no longer in the list
    // gives an empty name, which stops the command only for the ride after.
    const VFileName before = FindRide(ridesBefore, names[0]);
    const VFileName after = FindRide(ridesAfter, names[1]);
    // Three names give a year-after ride; two leave it empty.
    const VFileName yearAfter = names.size() == 3 ? FindRide(ridesAfter, names[2]) : VFileName();
    if (after.GetName().empty())
    {
        VMessageBox(ChooseRideAfter, L"Ошибка", wxOK | wxCENTRE, &frame);
        return;
    }
    std::wstring message;
    // The true asks to replace the stored estimate. Any outcome but Estimated is shown as an
    // error, and the record keeps its former date and rides.
    if (StartRepairEstimate(true, database, repair->Id, before, after, yearAfter, message, ProgressWindows()) ==
        VEstimateOutcome::Estimated)
    {
        MarkEstimated(*repair, before, after, yearAfter);
        ShowEstimated(message, &frame);
    }
    else
        VMessageBox(message, L"Ошибка", wxOK | wxICON_ERROR, &frame);
    repairs.Refresh();
    ridesBefore.Refresh();
    ridesAfter.Refresh();
}

void VRepairEstimateCommands::OnEstimateYearAfter(wxCommandEvent&)
{
    ridesBefore.StoreSelection();
    ridesAfter.StoreSelection();
    // The year-after ride is picked in the list of rides after the works, which serves both
    // commands.
    const VFileName yearAfter = FirstSelected(ridesAfter);
    if (yearAfter.GetName().empty())
    {
        VMessageBox(ChooseRideAfter, L"Ошибка", wxOK | wxCENTRE, &frame);
        return;
    }
    const auto repair = selectedRepair();
    if (!repair)
        return;
    // The returned text is the error itself; an empty text means success.
    const std::wstring error = StartYearAfterEstimate(database, repair->Id, yearAfter, ProgressWindows());
    if (!error.empty())
        VMessageBox(error, L"Ошибка", wxOK | wxCENTRE, &frame);
    else
    {
        VMessageBox(L"СССП через год после ремонта занесена в базу", L"Сообщение", wxOK | wxICON_INFORMATION, &frame);
        // Only the year-after ride changes; the date and the two main rides still describe the
        // stored estimate.
        repair->FileYearAfter = yearAfter;
    }
    // The ride may have been entered into the database on the way, also when the request failed later.
    if (CheckRideRegistered(database, yearAfter))
        MarkRegistered(listModel.GetMainFiles(), yearAfter.GetName(), true);
    repairs.Refresh();
    ridesAfter.Refresh();
}
