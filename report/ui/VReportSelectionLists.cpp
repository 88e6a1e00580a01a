/*
 * Builds the pages, trees and ride lists in which a user chooses rides, and turns what is chosen
 * into a VReportSelection for the report build. LoadSelectionData fills the controls from the
 * database, after which FillTrailLists narrows the ride lists by the current page's selection and
 * the date limit. GetReportSelection reads the same controls again when a report is wanted. The
 * constructor leaves the date controls null, so CreateDateLimit has to run before loading, filling
 * or reading a selection. The vector pages ties a notebook index to its Page value, and pane
 * visibility decides which ride list is refilled.
 */
#include "report/ui/VReportSelectionLists.h"

#include <memory>

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/ReportBuilding.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportRoadTree.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VTrailInfoDialog.h"
#include "uilib/lists/VMenuAction.h"
#include "uilib/lists/VRepairDescription.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VStationTree.h"

namespace
{
// The context actions of the main ride list under their numbers.
constexpr int UpdateTrailsAction = 10001;
constexpr int DeleteTrailsAction = 10002;
} // namespace

// GetPane answers an unknown name with a shared empty pane instead of failing. That pane has no
// window but is not marked hidden either, so IsOk has to be asked before IsShown.
bool IsPaneShown(wxAuiManager& panes, const wxString& name)
{
    const wxAuiPaneInfo& pane = panes.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

// The controls are children of the notebook or the frame, and wxWidgets deletes them with their
// parent; the pointers kept here own nothing. The main ride list gets the address of trailActions,
// so the map has to stay in place as long as the list uses it, which fits the class being
// non-copyable.
VReportSelectionLists::VReportSelectionLists(wxFrame& frame, wxAuiManager& panes, VReportDatabase& database,
                                             bool showNoTrails)
    : frame(frame), panes(panes), database(database), showNoTrails(showNoTrails)
{
    // The actions are registered before CreateTrailMenu runs, because that method builds the menu
    // entries from the map as it is then. The number serves both as key in the map and as menu id
    // in ShowTrailMenu.
    trailActions.Set(UpdateTrailsAction, std::make_shared<VMenuActionUpdateTrails>());
    trailActions.Set(DeleteTrailsAction, std::make_shared<VMenuActionDeleteTrails>());
    notebook = new wxAuiNotebook(&frame, IdNotebook, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                     wxAUI_NB_WINDOWLIST_BUTTON);
    directionTree = new VDirectionTree(notebook, IdDirectionTree);
    AddPage(directionTree, L"Направления и пути", DirectionsPage);
    roadTree = new VReportRoadTree(notebook, IdRoadTree);
    AddPage(roadTree, L"Дороги и дистанции", RoadsPage);
    repairList = new VRepairListCtrl(notebook, IdRepairList);
    AddPage(repairList, L"Ремонты", RepairsPage);
    routeTree =
        new VUserRouteTree(notebook, IdRouteTree, VDirectory::Instance().GetRoutesDir().GetFullName(), database.Get());
    AddPage(routeTree, L"Маршруты", RoutesPage);
    stationTree = new VStationTree(&frame, IdStationTree);
    trailList = new VTrailListCtrl(&frame, 0, IdTrailList, &trailActions, database.Get());
    stationTrailList = new VTrailListCtrl(&frame, 1, IdStationTrailList, &stationTrailActions, database.Get());
    CreateTrailMenu();
}

// Both appends belong together: pages[i] tells what notebook page i selects. A page added to the
// notebook alone would shift or lose the meaning of the indexes in GetCurrentPage and SelectPage.
void VReportSelectionLists::AddPage(wxWindow* control, const wxString& caption, Page page)
{
    notebook->AddPage(control, caption);
    pages.push_back(page);
}

void VReportSelectionLists::CreateTrailMenu()
{
    trailMenu.Append(IdTrailInfo, L"Информация о поездке");
    trailMenu.Append(IdUpdateTrails, L"Обновить список проездов в базе");
    // The list's own actions; their commands reach the list, over which the menu is shown.
    trailMenu.AppendSeparator();
    BuildActionMenu(trailActions, trailMenu);
}

// Both dates start at today and the controls start enabled; EnableDatesAsLimited brings them in
// line with the box. Realize is not called here, and wxToolBar needs it after controls are added.
void VReportSelectionLists::CreateDateLimit(wxToolBar& toolbar)
{
    dateLimit = new wxCheckBox(&toolbar, IdDateLimit, L"Ограничение по времени:");
    fromLabel = new wxStaticText(&toolbar, wxID_ANY, L"С");
    dateFrom = new wxDatePickerCtrl(&toolbar, IdDateFrom, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN);
    toLabel = new wxStaticText(&toolbar, wxID_ANY, L"До");
    dateTo =
        new wxDatePickerCtrl(&toolbar, IdDateTo, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    bool first = true;
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (wxControl* control :
         {static_cast<wxControl*>(dateLimit), static_cast<wxControl*>(fromLabel), static_cast<wxControl*>(dateFrom),
          static_cast<wxControl*>(toLabel), static_cast<wxControl*>(dateTo)})
    {
        // A separator goes before each control but the first, so five controls get four
        // separators.
        if (!first)
            toolbar.AddSeparator();
        toolbar.AddControl(control);
        first = false;
    }
}

// Only the controls' state changes here; the pickers keep their dates, and the ride filters get
// those dates along with the box's value. wxCheckBox::SetValue sends no event, so code that sets
// the box itself has to call this afterwards.
void VReportSelectionLists::EnableDatesAsLimited()
{
    const bool enable = dateLimit->GetValue();
    for (wxWindow* control : {static_cast<wxWindow*>(fromLabel), static_cast<wxWindow*>(dateFrom),
                              static_cast<wxWindow*>(toLabel), static_cast<wxWindow*>(dateTo)})
        control->Enable(enable);
}

// Needs an open connection, since the pointer is dereferenced for the repair and ride lists. The
// trees and lists are loaded first and FillTrailLists comes last, because it filters the loaded
// rides by the selections in those trees.
void VReportSelectionLists::LoadSelectionData(VProgressInterface* progress)
{
    const boost::shared_ptr<VIBDatabase>& connection = database.Get();
    // LoadWays takes a pointer to the progress pointer. It gets the address of this method's own
    // parameter, which is valid only until the method returns, or null when there is no progress.
    directionTree->LoadWays(connection, showNoTrails, progress != nullptr ? &progress : nullptr,
                            VDirectionTree::AllRoads);
    roadTree->LoadRoads(connection, progress);
    repairList->Reload(*connection, VDirectionTree::AllRoads);
    // The first argument switches the date limit off, so the repairs are listed whatever the box
    // says. The box counts for them once FillTrailLists handles the repairs page.
    repairList->ApplyFilter(false, dateFrom->GetValue(), dateTo->GetValue(), false, std::wstring());
    stationTree->LoadStations(connection, true, nullptr, VStationTree::AllRoads);
    for (VTrailListCtrl* list : {trailList, stationTrailList})
        list->Reload(*connection, progress, database.GetRidesFolder());
    FillTrailLists(-1);
}

// The result is a Page value, not a tab index: with the pages added by the constructor, index 2
// gives RepairsPage. wxWidgets reports no selection as -1, which the first test catches before the
// index is cast to an unsigned type.
int VReportSelectionLists::GetCurrentPage() const
{
    const int index = notebook->GetSelection();
    return index >= 0 && static_cast<std::size_t>(index) < pages.size() ? pages[static_cast<std::size_t>(index)] : -1;
}

// Looks the Page value up in reverse. A value that is not in pages, such as a saved -1, leaves the
// notebook as it is. SetSelection sends the notebook's page events, unlike ChangeSelection.
void VReportSelectionLists::SelectPage(int page)
{
    for (std::size_t index = 0; index < pages.size(); ++index)
        if (pages[index] == page)
            notebook->SetSelection(index);
}

// The two panes are tested separately, and the list of a hidden pane keeps its rows until a later
// call finds the pane shown. Without a connection nothing is touched.
void VReportSelectionLists::FillTrailLists(int page)
{
    if (!database.IsConnected())
        return;
    const bool checked = dateLimit->GetValue();
    const wxDateTime from = dateFrom->GetValue();
    const wxDateTime to = dateTo->GetValue();
    if (IsPaneShown(panes, L"TrailListCtrl"))
    {
        // With page -1 and the roads tab in front, GetCurrentPage yields RoadsPage and the filter
        // is called with kind 1. If the notebook has no page either, the value stays -1 and falls
        // to the default, which leaves the list alone.
        switch (page < 0 ? GetCurrentPage() : page)
        {
        case DirectionsPage:
            trailList->ApplyFilter(0, directionTree->GetSelectedSections(), from, to, checked,
                                   GetTreeItemDepth(*directionTree, directionTree->GetSelection()), std::wstring());
            break;
        case RoadsPage:
            // The road code is filled only when the selected item is at depth 1, a road; for the
            // root or a deeper item it is empty and the sections and the depth carry the
            // selection.
            trailList->ApplyFilter(1, roadTree->GetSelectedSections(), from, to, checked,
                                   GetTreeItemDepth(*roadTree, roadTree->GetSelection()),
                                   roadTree->GetSelectedRoadCode());
            break;
        case RepairsPage:
        {
            // The repair list is itself filtered by the dates, so it goes first and the section is
            // then taken from the filtered list.
            repairList->ApplyFilter(checked, from, to, false, std::wstring());
            VNamedItemList sections;
            repairList->GetSelectedSection(sections);
            trailList->ApplyFilter(2, sections, from, to, checked, 0, std::wstring());
            break;
        }
        case RoutesPage:
        {
            const VNamedItemList sections = routeTree->GetSelectedSections();
            trailList->ApplyFilter(3, sections, from, to, checked,
                                   GetTreeItemDepth(*routeTree, routeTree->GetSelection()), std::wstring());
            break;
        }
        default:
            break;
        }
    }
    if (IsPaneShown(panes, L"TrailListCtrlStw"))
        stationTrailList->ApplyStationFilter(GetTreeItemDepth(*stationTree, stationTree->GetSelection()),
                                             GetTreeSelectionPath(stationTree).ToStdWstring(), checked, from, to);
}

// Each shown row is set or cleared, so an earlier marking does not linger. Away from the repairs
// page, or for a repair with IsInBase false, marking is false and the whole list is deselected.
void VReportSelectionLists::MarkRepairRides()
{
    const auto repair = repairList->GetSelected();
    const bool marking = GetCurrentPage() == RepairsPage && repair->IsInBase;
    const auto& shown = trailList->GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
    {
        const std::wstring name = shown[row]->File.GetName();
        // Rides match by file name. The empty name is excluded, or a ride without a file name
        // would match a repair that lacks its before or after file.
        const bool marked =
            marking && !name.empty() && (name == repair->FileBefore.GetName() || name == repair->FileAfter.GetName());
        trailList->SetItemState(static_cast<long>(row), marked ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // The rows were changed in the control, so the list's stored selection is brought up to date
    // with them.
    trailList->StoreSelection();
}

// The old selection is cleared before the hit row is selected, which leaves at most one repair
// selected. The position is in the repair list's client coordinates, as HitTest expects. The
// refill at the end lets the ride list follow the new repair.
void VReportSelectionLists::SelectRepairAt(const wxPoint& position)
{
    int flags = 0;
    const long row = repairList->HitTest(position, flags);
    repairList->SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (row != wxNOT_FOUND)
    {
        repairList->SetFocus();
        repairList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    FillTrailLists(-1);
}

// The period is set only when the box is checked. A mode other than StationWays and MainWays
// returns with nothing but that period.
VReportSelection VReportSelectionLists::GetReportSelection(int waysMode)
{
    VReportSelection selection;
    if (dateLimit->GetValue())
        selection.period = std::make_pair(dateFrom->GetValue(), dateTo->GetValue());
    if (waysMode == StationWays)
    {
        selection.mode = VReportMode::StationWays;
        // StoreSelection precedes GetSelected so that the rows selected now are the ones read.
        // Only the first ride counts: with three selected, the station, park and way come from the
        // first, and with none stationRide stays unset.
        stationTrailList->StoreSelection();
        const auto& rides = stationTrailList->GetSelected().GetItems();
        if (!rides.empty())
            selection.stationRide =
                VStationRideSelection{rides.front()->StName, rides.front()->Park, rides.front()->WayCode};
        return selection;
    }
    if (waysMode != MainWays)
        return selection;
    selection.mode = VReportMode::MainWays;
    // Rides selected in a hidden list are not taken; selection.rides then stays empty and the
    // page's sections alone describe the choice.
    if (IsPaneShown(panes, L"TrailListCtrl"))
    {
        trailList->StoreSelection();
        for (const auto& ride : trailList->GetSelected().GetItems())
            selection.rides.push_back(ride->Id);
    }
    switch (GetCurrentPage())
    {
    case RoadsPage:
        selection.page = VSelectionPage::Roads;
        selection.sectionsSql = roadTree->GetWaySectionsSql();
        selection.sectionsDescription = roadTree->GetDescription();
        break;
    case RepairsPage:
        selection.page = VSelectionPage::Repairs;
        // The queries are rebuilt from the present selection before GetSectionQuery reads one.
        // This page passes the repair's id instead of a description.
        repairList->UpdateSelectionQueries();
        selection.sectionsSql = repairList->GetSectionQuery();
        selection.repairId = repairList->GetSelected()->Id;
        break;
    case RoutesPage:
        selection.page = VSelectionPage::Routes;
        selection.sectionsSql = routeTree->GetWaySectionsSql();
        selection.sectionsDescription = routeTree->GetDescription();
        break;
    // Covers the directions page and also a notebook without a current page; selection.page keeps
    // its initial value.
    default:
        selection.sectionsSql = directionTree->GetWaySectionsSql();
        selection.sectionsDescription = directionTree->GetDescription();
        break;
    }
    return selection;
}

// The flag flips first because LoadWays is given its new value. Only the directions tree is
// reloaded, and no progress is shown.
void VReportSelectionLists::ToggleShowNoTrails()
{
    showNoTrails = !showNoTrails;
    ShowingErrors(&frame,
                  [this] { directionTree->LoadWays(database.Get(), showNoTrails, nullptr, VDirectionTree::AllRoads); });
}

void VReportSelectionLists::ShowTrailMenu(const wxPoint& position)
{
    // The actions are enabled anew each time, since whether they apply depends on how many rides
    // are selected at this moment. The two fixed commands above the separator are not touched.
    const auto selected = static_cast<std::size_t>(trailList->GetSelectedItemCount());
    for (const auto& [id, action] : trailActions)
        trailMenu.Enable(id, action->IsApplicable(selected));
    trailList->PopupMenu(&trailMenu, position);
}

// Exactly one ride is required: none or two both end in the message box.
void VReportSelectionLists::ShowTrailInfo()
{
    trailList->StoreSelection();
    const auto& selected = trailList->GetSelected().GetItems();
    if (selected.size() != 1)
    {
        wxMessageBox(L"Необходимо выделить одну поездку", wxMessageBoxCaptionStr, wxOK, &frame);
        return;
    }
    VTrailInfoDialog dialog(&frame, database.Get(), selected.front()->File.GetName());
    dialog.ShowModal();
}

// Needs an open connection, as Reload gets the dereferenced database. The progress window lives
// until the method ends and so also covers the refill. Only the main list is read again, but
// FillTrailLists refilters the station list too if its pane is shown.
void VReportSelectionLists::ReloadTrailList(const wchar_t* title)
{
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, title, false));
    trailList->Reload(*database.Get(), progress.get(), database.GetRidesFolder());
    FillTrailLists(-1);
}
