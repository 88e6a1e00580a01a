// The main window's own events: closing, the toolbar's filters, the trees, the right clicks and keys that the
// lists hand up, the option files changing on disk, the menus' enabled and check states; and the view commands.

#include <memory>
#include <vector>

#include <wx/dateevt.h>
#include <wx/fswatcher.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "admin/mainframe/CommandUpdateRules.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VAdminMenus.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "admin/mainframe/VAdminToolbar.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

// clang-format off
wxBEGIN_EVENT_TABLE(VAdminMainFrame, wxFrame)
    EVT_SHOW(VAdminMainFrame::OnShow)
    EVT_CLOSE(VAdminMainFrame::OnClose)
    EVT_SIZE(VAdminMainFrame::OnSize)
    EVT_DATE_CHANGED(VAdminMainFrame::IdDateFrom, VAdminMainFrame::OnDateChanged)
    EVT_DATE_CHANGED(VAdminMainFrame::IdDateTo, VAdminMainFrame::OnDateChanged)
    EVT_CHECKBOX(VAdminMainFrame::IdTimeLimit, VAdminMainFrame::OnTimeLimit)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VAdminMainFrame::OnTreeSelChanged)
    EVT_COMBOBOX(wxID_ANY, VAdminMainFrame::OnRoadSelected)
    EVT_RIGHT_DOWN(VAdminMainFrame::OnRightDown)
    EVT_KEY_DOWN(VAdminMainFrame::OnKeyDown)
    EVT_FSWATCHER(wxID_ANY, VAdminMainFrame::OnOptionsFileChanged)
    EVT_UPDATE_UI(VAdminMainFrame::IdMainWays, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VAdminMainFrame::IdStationWays, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VAdminMainFrame::IdToggleLog, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VAdminMainFrame::IdToggleTrailList, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VAdminMainFrame::IdToggleNoParks, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VAdminMainFrame::IdWideScreenLayout, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(37, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(16, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(17, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(38, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(24, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(23, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(25, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(28, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(66, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(36, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(166, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(52, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(53, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(42, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(43, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(87, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(39, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(62, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(55, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(56, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(71, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(122, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(123, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(65, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(77, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(85, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(79, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(108, VAdminMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(128, VAdminMainFrame::OnUpdateUI)
wxEND_EVENT_TABLE()
// clang-format on

void VAdminMainFrame::OnShow(wxShowEvent&) {}

// The event is taken without Skip, so wxFrame's own size handler behind this one does not get it.
// A Skip added here would bring that sizing back.
void VAdminMainFrame::OnSize(wxSizeEvent&)
{
    // The pane manager lays the panes out itself; the frame's own sizing would fight it.
}

// CanVeto decides how hard the graph windows are pressed: a close that can be refused asks them
// with force false, and one that cannot passes force true.
void VAdminMainFrame::OnClose(wxCloseEvent& event)
{
    // A graph window whose user keeps its edits open keeps the program open when it may stay; a close that
    // cannot be refused closes the graph windows for good before the frame goes.
    if (!CloseGraphWindows(!event.CanVeto()) && event.CanVeto())
    {
        // The frame stays and its children are not asked. Graph windows that agreed are closed all
        // the same, because CloseGraphWindows goes on to the next window after a refusal.
        event.Veto();
        return;
    }
    // A copy: a child that closes may leave the list of children.
    const std::vector<wxWindow*> children(GetChildren().begin(), GetChildren().end());
    // The answers are ignored. The close is decided by now, and a child that refuses does not hold
    // the frame.
    for (wxWindow* child : children)
        child->Close(false);
    // Skip hands the event to the toolkit's default close handling, which destroys the frame;
    // without it the window would stay open.
    event.Skip();
}

// Both date pickers of the toolbar come here, and which end of the period moved makes no
// difference.
void VAdminMainFrame::OnDateChanged(wxDateEvent& event)
{
    event.Skip();
    lists->Refresh();
}

// The event ends here, unlike in OnDateChanged, which passes it on.
void VAdminMainFrame::OnTimeLimit(wxCommandEvent&)
{
    toolbar->ShowTimeFilter();
    lists->Refresh();
}

// Bound for wxID_ANY, so a new selection in either tree arrives here and the sender is not asked.
void VAdminMainFrame::OnTreeSelChanged(wxTreeEvent&)
{
    lists->Refresh();
}

// Reloads both trees, whichever layout is in use, so that a later switch of the layout finds the
// new road there too. The road is read from the toolbar and not from the event.
void VAdminMainFrame::OnRoadSelected(wxCommandEvent& event)
{
    wxStatusBar* status = GetStatusBar();
    // Paired with the Thaw after the loads. A return added in between would leave the status bar
    // frozen.
    status->Freeze();
    std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка направлений", true));
    // The loaders take the address of this pointer, hence the separate variable; the window itself
    // stays owned by progress and lives until the end of the method, so through the refresh of the
    // lists as well.
    VProgressInterface* sink = progress.get();
    const std::wstring road = toolbar->GetSelectedRoad();
    directionTree->LoadWays(connection->Get(), true, &sink, road);
    progress->SetMessage(0, L"Загрузка списка поездок");
    progress->SetRange(0, 100);
    progress->SetPosition(0, 0);
    progress->SetMessage(0, L"Загрузка станций");
    // Range and position start afresh, so the bar does not go on from where the directions left
    // it.
    progress->SetRange(0, 100);
    progress->SetPosition(0, 0);
    stationTree->LoadStations(connection->Get(), showNoParks, &sink, road);
    // The focus goes to the tree that belongs to the layout kind; with a kind that is neither of
    // the two it stays where it was.
    if (GetLayoutKind() == MainWays)
        directionTree->SetFocus();
    else if (GetLayoutKind() == StationWays)
        stationTree->SetFocus();
    status->Thaw();
    // Comes after both loads, so the lists are refreshed when the trees already hold the new road.
    lists->Refresh();
    event.Skip();
}

void VAdminMainFrame::OnRightDown(wxMouseEvent& event)
{
    wxMenu* menu = nullptr;
    // The id is that of the list that was clicked. Both trail lists share one menu, and an unknown
    // id leaves the pointer null, so nothing pops up.
    switch (event.GetId())
    {
    case IdFileList:
        menu = &menus->GetFileListMenu();
        break;
    case IdTrailList:
    case IdStationTrailList:
        menu = &menus->GetTrailListMenu();
        break;
    case IdStationList:
        menu = &menus->GetStationListMenu();
        break;
    default:
        break;
    }
    auto* list = dynamic_cast<wxWindow*>(event.GetEventObject());
    // A menu can be empty when none of its items found a handler. The position counts from the
    // list, so the menu pops up on the list and not on the frame; its commands still reach the
    // frame, since command events travel up to the parents.
    if (menu != nullptr && list != nullptr && menu->GetMenuItemCount() > 0)
        list->PopupMenu(menu, event.GetPosition());
    event.Skip();
}

void VAdminMainFrame::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Delete is used up here even when nothing is selected. Only the file list of the current
    // layout counts: with three files selected in the station list and none in the main one, the
    // key does nothing in the MainWays layout.
    if (key == WXK_DELETE)
    {
        if ((GetLayoutKind() == MainWays && fileList->GetSelectedItemCount() > 0) ||
            (GetLayoutKind() == StationWays && stationList->GetSelectedItemCount() > 0))
            lists->DeleteFiles();
        return;
    }
    // Key codes of letters are upper case in a key-down event whatever Shift is, so one comparison
    // is enough.
    if (key == 'R' && event.ControlDown())
    {
        lists->ReadFolder(false);
        return;
    }
    if (event.AltDown() && (key == 'A' || key == 'S'))
    {
        // Only the kind changes. With variant 1 in use, Alt+S leads to StationWays with variant 1
        // again.
        ApplyLayout(key == 'A' ? MainWays : StationWays, GetLayoutVariant());
        return;
    }
    // Other keys go on to the toolkit, so that the lists keep their usual handling of them.
    event.Skip();
}

// Gathers the window's state anew for each command asked about and leaves the decision to
// CommandUiState. The toolkit sends these events often, also in idle time, so the queries made
// here should stay cheap.
void VAdminMainFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    VFrameUiState state;
    state.layout = GetLayoutKind();
    state.mainFilesSelected = static_cast<std::size_t>(fileList->GetSelectedItemCount());
    state.stationFilesSelected = static_cast<std::size_t>(stationList->GetSelectedItemCount());
    state.mainTrailsSelected = static_cast<std::size_t>(trailList->GetSelectedItemCount());
    state.stationTrailsSelected = static_cast<std::size_t>(stationTrailList->GetSelectedItemCount());
    state.directionSections = directionTree->GetSelectedSections().GetCount();
    state.logShown = layout.PaneShown(LogPaneName);
    // The pane names must be the ones ToggleTrailList uses, or the check mark would tell of
    // another pane than the command switches.
    state.trailListShown = GetLayoutKind() == MainWays      ? layout.PaneShown(L"TrailListCtrl")
                           : GetLayoutKind() == StationWays ? layout.PaneShown(L"StTrailListCtrl")
                                                       : false;
    state.stationsWithoutParks = showNoParks;
    state.wideLayout = GetLayoutVariant() == 1;
    const VCommandUiState command = CommandUiState(event.GetId(), state);
    // Either answer may be empty; that side of the menu item is then left as it is.
    if (command.enabled)
        event.Enable(*command.enabled);
    if (command.checked)
        event.Check(*command.checked);
}

void VAdminMainFrame::ToggleTrailList()
{
    if (GetLayoutKind() == MainWays)
        layout.TogglePane(L"TrailListCtrl");
    else if (GetLayoutKind() == StationWays)
        layout.TogglePane(L"StTrailListCtrl");
}

// The flag is turned first because the load takes its new value. OnRoadSelected and OpenDatabase
// read the same flag, so the choice holds for the next road too. The check mark follows with the
// next OnUpdateUI.
void VAdminMainFrame::ToggleNoParks()
{
    showNoParks = !showNoParks;
    stationTree->LoadStations(connection->Get(), showNoParks, nullptr, toolbar->GetSelectedRoad());
}
