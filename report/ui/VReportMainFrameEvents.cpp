// The main window's own events: the keys and right clicks the controls hand up, the selections of the pages and
// of the template tree, the date limit, the option files changing on disk, the menus' states and the commands of
// the window itself.

#include <wx/aui/auibook.h>
#include <wx/dateevt.h>
#include <wx/listctrl.h>

#include "baselib/log/VProgramLog.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportMainFrame.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VReportWindowState.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/dialogs/VOptionsDialog.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"

namespace
{
// While it lives the watcher's events go to the watcher itself; then to the frame again, on every way out.
class VWatcherDetached
{
public:
    // The watcher may be null, and then both ends do nothing. The frame is kept only to be made
    // owner again, so the watcher and the frame must both outlive this object.
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* frame) : watcher(watcher), frame(frame)
    {
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(frame);
    }
    // A copy would give the events back to the frame as soon as it was destroyed, while the first
    // object was still holding them off.
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    wxFileSystemWatcher* watcher;
    wxEvtHandler* frame;
};

// The template item depth of the template tree: root, group, template.
constexpr int TemplateDepth = 2;
// The depths of the routes tree below its hidden root.
constexpr int RouteDepth = 1;
// These are compared with GetTreeItemDepth: a route lies at depth 1 and a section inside it at
// depth 2. The handlers below use 0 when there is no item.
constexpr int SectionDepth = 2;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VReportMainFrame, wxFrame)
    EVT_CLOSE(VReportMainFrame::OnClose)
    EVT_KEY_DOWN(VReportMainFrame::OnKeyDown)
    EVT_RIGHT_DOWN(VReportMainFrame::OnRightDown)
    EVT_DATE_CHANGED(VReportMainFrame::IdDateFrom, VReportMainFrame::OnDateChanged)
    EVT_DATE_CHANGED(VReportMainFrame::IdDateTo, VReportMainFrame::OnDateChanged)
    EVT_CHECKBOX(VReportMainFrame::IdDateLimit, VReportMainFrame::OnDateLimit)
    EVT_TREE_SEL_CHANGED(VReportMainFrame::IdDirectionTree, VReportMainFrame::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportMainFrame::IdStationTree, VReportMainFrame::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportMainFrame::IdRoadTree, VReportMainFrame::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportMainFrame::IdRouteTree, VReportMainFrame::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportMainFrame::IdTemplateTree, VReportMainFrame::OnTemplateSelected)
    EVT_LIST_ITEM_SELECTED(VReportMainFrame::IdRepairList, VReportMainFrame::OnRepairSelected)
    EVT_AUINOTEBOOK_PAGE_CHANGED(VReportMainFrame::IdNotebook, VReportMainFrame::OnPageChanged)
    EVT_FSWATCHER(wxID_ANY, VReportMainFrame::OnOptionsFileChanged)
    EVT_UPDATE_UI(VReportMainFrame::IdMainWays, VReportMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VReportMainFrame::IdStationWays, VReportMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VReportMainFrame::IdToggleLog, VReportMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VReportMainFrame::IdShowNoTrails, VReportMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VReportMainFrame::IdBuildReport, VReportMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VReportMainFrame::IdBuildCheckedReports, VReportMainFrame::OnUpdateUI)
    EVT_MENU(VReportMainFrame::IdConnectDatabase, VReportMainFrame::OnConnectDatabase)
    EVT_MENU(VReportMainFrame::IdDisconnectDatabase, VReportMainFrame::OnDisconnectDatabase)
    EVT_MENU(VReportMainFrame::IdExit, VReportMainFrame::OnExit)
    EVT_MENU(VReportMainFrame::IdMainWays, VReportMainFrame::OnMainWays)
    EVT_MENU(VReportMainFrame::IdStationWays, VReportMainFrame::OnStationWays)
    EVT_MENU(VReportMainFrame::IdToggleLog, VReportMainFrame::OnToggleLog)
    EVT_MENU(VReportMainFrame::IdShowNoTrails, VReportMainFrame::OnShowNoTrails)
    EVT_MENU(VReportMainFrame::IdReportOptions, VReportMainFrame::OnReportOptions)
    EVT_MENU(VReportMainFrame::IdAbout, VReportMainFrame::OnAbout)
    EVT_MENU(VReportMainFrame::IdTrailInfo, VReportMainFrame::OnTrailInfo)
    EVT_MENU(VReportMainFrame::IdUpdateTrails, VReportMainFrame::OnUpdateTrails)
    EVT_MENU(VReportMainFrame::IdBuildReport, VReportMainFrame::OnBuildReport)
    EVT_MENU(VReportMainFrame::IdBuildCheckedReports, VReportMainFrame::OnBuildCheckedReports)
    EVT_MENU_RANGE(VReportMainFrame::IdImportRoute, VReportMainFrame::IdDeleteSection, VReportMainFrame::OnRouteCommand)
wxEND_EVENT_TABLE()
    // clang-format on

    void VReportMainFrame::OnClose(wxCloseEvent&)
{
    // The close event is not vetoed, so every close request ends here, the one from OnExit
    // included. For a top-level window Destroy puts the deletion off until pending events are
    // handled.
    Destroy();
}

// Works in two stages: first the editing keys of the routes tree, then Alt+A and Alt+S for the two
// ways modes. Any other key is skipped, so that its normal handling goes on.
void VReportMainFrame::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    VUserRouteTree* routeTree = lists->GetRouteTree();
    // The route keys only from the routes tree: Delete in another list deletes no route.
    if (event.GetEventObject() == routeTree && (key == WXK_INSERT || key == WXK_F2 || key == WXK_DELETE))
    {
        const wxTreeItemId item = routeTree->GetSelection();
        const int depth = item.IsOk() ? GetTreeItemDepth(*routeTree, item) : 0;
        // Insert makes a section when a section is selected and a route otherwise, so it also
        // works with nothing selected. F2 and Delete need an item: at depth 1 they act on the
        // route, at depth 2 on the section, and at depth 0 the command stays 0.
        int command = 0;
        if (key == WXK_INSERT)
            command = depth == SectionDepth ? IdCreateSection : IdCreateRoute;
        else if (depth == RouteDepth)
            command = key == WXK_F2 ? IdRenameRoute : IdDeleteRoute;
        else if (depth == SectionDepth)
            command = key == WXK_F2 ? IdEditSection : IdDeleteSection;
        // Zero means that the key does not fit the selection. RunRouteCommand does not refill the
        // ride lists itself, so its result has to be used here, as in OnRouteCommand.
        if (command != 0 && RunRouteCommand(command))
            lists->FillTrailLists();
        // The key is used up even when no command was run: without Skip it goes no further.
        return;
    }
    if (event.AltDown() && key == 'A')
        ChooseWaysMode(MainWays);
    else if (event.AltDown() && key == 'S')
        ChooseWaysMode(StationWays);
    else
        event.Skip();
}

// The id in the event tells which control was clicked. Clicks in the repair list and the routes
// tree count only while their page is the current one, and they end here. A click in the ride list
// opens its menu and is then still skipped.
void VReportMainFrame::OnRightDown(wxMouseEvent& event)
{
    if (event.GetId() == IdRepairList && lists->GetCurrentPage() == RepairsPage)
    {
        lists->SelectRepairAt(event.GetPosition());
        return;
    }
    if (event.GetId() == IdRouteTree && lists->GetCurrentPage() == RoutesPage)
    {
        ShowRouteMenu(event.GetPosition());
        return;
    }
    if (event.GetId() == IdTrailList)
        lists->ShowTrailMenu(event.GetPosition());
    event.Skip();
}

// Selects the item under the mouse first, because the route commands get no item from the menu and
// the selection is how the user's choice reaches the tree. A click on empty space leaves the
// selection as it was.
void VReportMainFrame::ShowRouteMenu(const wxPoint& position)
{
    VUserRouteTree* routeTree = lists->GetRouteTree();
    int flags = 0;
    const wxTreeItemId item = routeTree->HitTest(position, flags);
    if (item.IsOk())
        routeTree->SelectItem(item);
    const int depth = item.IsOk() ? GetTreeItemDepth(*routeTree, item) : 0;
    const bool route = depth == RouteDepth;
    const bool section = item.IsOk() && !route;
    // A click on a route offers everything here but editing and deleting a section. A click on a
    // section offers only the three section commands, and a click on empty space only the creation
    // of a route.
    routeMenu.Enable(IdCreateRoute, route || !item.IsOk());
    for (const int id : {IdRenameRoute, IdDeleteRoute})
        routeMenu.Enable(id, route);
    routeMenu.Enable(IdCreateSection, route || section);
    for (const int id : {IdEditSection, IdDeleteSection})
        routeMenu.Enable(id, section);
    routeTree->PopupMenu(&routeMenu, position);
}

// Runs the command on the routes tree and returns true when the caller must fill the ride lists
// again. Exporting and renaming always return false, importing and creating a route always true;
// the other commands pass on what the tree answers.
bool VReportMainFrame::RunRouteCommand(int id)
{
    VUserRouteTree* routeTree = lists->GetRouteTree();
    switch (id)
    {
    case IdImportRoute:
        routeTree->ImportRouteCommand();
        return true;
    case IdExportRoute:
        routeTree->ExportRouteCommand();
        return false;
    case IdCreateRoute:
        routeTree->CreateRouteCommand();
        return true;
    case IdRenameRoute:
        routeTree->RenameRouteCommand();
        return false;
    case IdDeleteRoute:
        return routeTree->DeleteRouteCommand();
    case IdCreateSection:
        return routeTree->CreateSectionCommand();
    case IdEditSection:
        return routeTree->EditSectionCommand();
    case IdDeleteSection:
        return routeTree->DeleteSectionCommand();
    default:
        return false;
    }
}

// The whole id range from IdImportRoute to IdDeleteSection arrives here, so an id placed between
// them also needs a case in RunRouteCommand. Without one it does nothing.
void VReportMainFrame::OnRouteCommand(wxCommandEvent& event)
{
    if (RunRouteCommand(event.GetId()))
        lists->FillTrailLists();
}

void VReportMainFrame::OnDateChanged(wxDateEvent& event)
{
    event.Skip();
    lists->FillTrailLists();
}

void VReportMainFrame::OnDateLimit(wxCommandEvent&)
{
    // The pickers are brought in line with the check box before the lists are filled again.
    lists->EnableDatesAsLimited();
    lists->FillTrailLists();
}

// Shared by the direction, station, road and route trees. It does not look at which one sent the
// event, since FillTrailLists takes no argument and works out the selection itself.
void VReportMainFrame::OnTreeSelected(wxTreeEvent& event)
{
    event.Skip();
    lists->FillTrailLists();
}

void VReportMainFrame::OnRepairSelected(wxListEvent& event)
{
    event.Skip();
    lists->FillTrailLists();
    // The marks come after the refill, so that they are set on the rides just listed.
    // OnPageChanged keeps the same order.
    lists->MarkRepairRides();
}

void VReportMainFrame::OnTemplateSelected(wxTreeEvent& event)
{
    // Parameters are shown only for an item at depth 2 that has a template. For the root or a
    // group the grid is emptied, so that no parameters of the template selected before stay in
    // view.
    const auto report = templateTree->GetCurrentTemplate();
    // Loading the parameters uses the database and may fail; ShowingErrors wraps the call so that
    // a failure is reported over this window.
    if (GetTreeItemDepth(*templateTree, event.GetItem()) == TemplateDepth && report)
        ShowingErrors(this, [&] { parametersGrid->SetTemplate(report, database->Get()); });
    else if (parametersGrid->GetNumberRows() > 0)
        parametersGrid->DeleteRows(0, parametersGrid->GetNumberRows());
}

void VReportMainFrame::OnPageChanged(wxAuiNotebookEvent& event)
{
    // There is no old page when the notebook gets its first one. That is not a choice of the user,
    // and the lists are not filled for it.
    if (event.GetOldSelection() == wxNOT_FOUND)
        return;
    event.Skip();
    lists->FillTrailLists();
    lists->MarkRepairRides();
}

void VReportMainFrame::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    GetProgramLog().Write(VLogRecord(event.ToString().ToStdWstring(), LogLevelDebug));
    // The event does not decide what is read: a change of one file loads all three option sets
    // again. VWatcherDetached keeps this handler from running while the options dialog is open.
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
}

void VReportMainFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case IdMainWays:
        // The notebook pane belongs to MainWaysPanes and not to StationWaysPanes, so its
        // visibility tells the mode. The two menu items test the same pane with opposite results,
        // and exactly one of them is checked.
        event.Check(IsPaneShown(paneManager, L"AuiNotebook"));
        break;
    case IdStationWays:
        event.Check(!IsPaneShown(paneManager, L"AuiNotebook"));
        break;
    case IdToggleLog:
        event.Check(IsPaneShown(paneManager, L"LogText"));
        break;
    case IdShowNoTrails:
        event.Check(lists->GetShowNoTrails());
        break;
    case IdBuildReport:
        // Any selected item enables the command, a group too; OnBuildReport then looks for the
        // template itself.
        event.Enable(templateTree->GetSelection().IsOk());
        break;
    case IdBuildCheckedReports:
        event.Enable(templateTree->HasCheckedTemplates());
        break;
    default:
        break;
    }
}

void VReportMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    database->ChooseAndConnect();
}

void VReportMainFrame::OnDisconnectDatabase(wxCommandEvent&)
{
    database->DisconnectShowingErrors();
}

void VReportMainFrame::OnExit(wxCommandEvent&)
{
    // Close sends the close event, so leaving by the menu takes the same way through OnClose as
    // the window's own button. The argument true says that the close may not be vetoed.
    Close(true);
}

// The menu commands and the Alt keys meet here, so that switching the mode and refilling the lists
// stay together.
void VReportMainFrame::ChooseWaysMode(int mode)
{
    state->SwitchWaysMode(mode);
    // The ride list of the mode's pane set shows the rides of its selection.
    lists->FillTrailLists();
}

void VReportMainFrame::OnMainWays(wxCommandEvent&)
{
    ChooseWaysMode(MainWays);
}

void VReportMainFrame::OnStationWays(wxCommandEvent&)
{
    ChooseWaysMode(StationWays);
}

void VReportMainFrame::OnToggleLog(wxCommandEvent&)
{
    state->ToggleLog();
}

void VReportMainFrame::OnShowNoTrails(wxCommandEvent&)
{
    lists->ToggleShowNoTrails();
}

void VReportMainFrame::OnReportOptions(wxCommandEvent&)
{
    // The dialog edits the same VBuildReportOptions instance that OnOptionsFileChanged loads from
    // disk, and its modal loop goes on delivering events. Holding the watcher off keeps a file
    // change from overwriting the values being edited. Declared before the dialog, this object is
    // destroyed after it.
    const VWatcherDetached detached(optionsWatcher.get(), this);
    VOptionsDialog dialog(this, L"Настройка отчетных форм", VBuildReportOptions::Instance());
    dialog.ShowModal();
}

void VReportMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа построения отчетных форм");
}

void VReportMainFrame::OnTrailInfo(wxCommandEvent&)
{
    lists->ShowTrailInfo();
}

void VReportMainFrame::OnUpdateTrails(wxCommandEvent&)
{
    lists->ReloadTrailList(L"Обновление поездок в базе");
}

// An event without files or without lists causes no reload.
void VReportMainFrame::OnUpdateList(VUpdateListEvent& event)
{
    // After an action of the ride list on its rides: the list as the database holds them now.
    if (!event.GetFiles().empty() && !event.GetLists().empty())
        lists->ReloadTrailList(L"Обновление списка файлов");
}

void VReportMainFrame::OnBuildReport(wxCommandEvent&)
{
    // Stays empty when the selection has no template, and BuildReports then gets an empty list.
    std::vector<boost::shared_ptr<VXMLReportBuilder>> templates;
    if (const auto current = templateTree->GetCurrentTemplate())
        templates.push_back(current);
    BuildReports(templates);
}

void VReportMainFrame::OnBuildCheckedReports(wxCommandEvent&)
{
    BuildReports(templateTree->GetCheckedTemplates());
}
