/*
 * Receives the events of the main window (menus, keys, mouse, selections and the state of menu
 * items) and passes them on to the database, lists, window state, template tree and parameter grid
 * it holds by reference, which must therefore outlive it. Changes of date, tree item, repair, page
 * or ways mode end in FillTrailLists, so that the ride lists follow the selection; route commands
 * do so when RunRouteCommand returns true. A build takes the selection as it stands at that moment
 * and goes to the free function BuildReports.
 */
#include "report/ui/VReportCommands.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/ReportBuilding.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VReportWindowState.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/dialogs/VOptionsDialog.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"

namespace
{
// While it lives the watcher's events go to the watcher itself; then to their owner again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* owner) : watcher(watcher), owner(owner)
    {
        // A null watcher, as before StartOptionsWatcher has run, is accepted and left alone, so
        // callers need no check.
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(owner);
    }
    // A copy would hand the watcher back when it is destroyed, while the first guard still counts
    // on it being detached.
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    // Neither pointer is owned; both objects have to outlive the guard.
    wxFileSystemWatcher* watcher;
    wxEvtHandler* owner;
};

// The template item depth of the template tree: root, group, template.
constexpr int TemplateDepth = 2;
// The depths of the routes tree below its hidden root.
constexpr int RouteDepth = 1;
constexpr int SectionDepth = 2;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VReportCommands, wxEvtHandler)
    EVT_CLOSE(VReportCommands::OnClose)
    EVT_KEY_DOWN(VReportCommands::OnKeyDown)
    EVT_RIGHT_DOWN(VReportCommands::OnRightDown)
    EVT_DATE_CHANGED(VReportCommands::IdDateFrom, VReportCommands::OnDateChanged)
    EVT_DATE_CHANGED(VReportCommands::IdDateTo, VReportCommands::OnDateChanged)
    EVT_CHECKBOX(VReportCommands::IdDateLimit, VReportCommands::OnDateLimit)
    EVT_TREE_SEL_CHANGED(VReportCommands::IdDirectionTree, VReportCommands::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportCommands::IdStationTree, VReportCommands::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportCommands::IdRoadTree, VReportCommands::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportCommands::IdRouteTree, VReportCommands::OnTreeSelected)
    EVT_TREE_SEL_CHANGED(VReportCommands::IdTemplateTree, VReportCommands::OnTemplateSelected)
    EVT_LIST_ITEM_SELECTED(VReportCommands::IdRepairList, VReportCommands::OnRepairSelected)
    EVT_AUINOTEBOOK_PAGE_CHANGED(VReportCommands::IdNotebook, VReportCommands::OnPageChanged)
    EVT_FSWATCHER(wxID_ANY, VReportCommands::OnOptionsFileChanged)
    EVT_UPDATE_UI(VReportCommands::IdMainWays, VReportCommands::OnUpdateUI)
    EVT_UPDATE_UI(VReportCommands::IdStationWays, VReportCommands::OnUpdateUI)
    EVT_UPDATE_UI(VReportCommands::IdToggleLog, VReportCommands::OnUpdateUI)
    EVT_UPDATE_UI(VReportCommands::IdShowNoTrails, VReportCommands::OnUpdateUI)
    EVT_UPDATE_UI(VReportCommands::IdBuildReport, VReportCommands::OnUpdateUI)
    EVT_UPDATE_UI(VReportCommands::IdBuildCheckedReports, VReportCommands::OnUpdateUI)
    EVT_MENU(VReportCommands::IdConnectDatabase, VReportCommands::OnConnectDatabase)
    EVT_MENU(VReportCommands::IdDisconnectDatabase, VReportCommands::OnDisconnectDatabase)
    EVT_MENU(VReportCommands::IdExit, VReportCommands::OnExit)
    EVT_MENU(VReportCommands::IdMainWays, VReportCommands::OnMainWays)
    EVT_MENU(VReportCommands::IdStationWays, VReportCommands::OnStationWays)
    EVT_MENU(VReportCommands::IdToggleLog, VReportCommands::OnToggleLog)
    EVT_MENU(VReportCommands::IdShowNoTrails, VReportCommands::OnShowNoTrails)
    EVT_MENU(VReportCommands::IdReportOptions, VReportCommands::OnReportOptions)
    EVT_MENU(VReportCommands::IdAbout, VReportCommands::OnAbout)
    EVT_MENU(VReportCommands::IdTrailInfo, VReportCommands::OnTrailInfo)
    EVT_MENU(VReportCommands::IdUpdateTrails, VReportCommands::OnUpdateTrails)
    EVT_MENU(VReportCommands::IdBuildReport, VReportCommands::OnBuildReport)
    EVT_MENU(VReportCommands::IdBuildCheckedReports, VReportCommands::OnBuildCheckedReports)
    EVT_MENU_RANGE(VReportCommands::IdImportRoute, VReportCommands::IdDeleteSection, VReportCommands::OnRouteCommand)
wxEND_EVENT_TABLE()
// clang-format on

VReportCommands::VReportCommands(wxFrame& frame, wxAuiManager& panes, VReportDatabase& database,
                                 VReportSelectionLists& lists, VReportWindowState& state,
                                 VReportTemplateTree& templates, VReportParametersGrid& parameters)
    : frame(frame), panes(panes), database(database), lists(lists), state(state), templates(templates),
      parameters(parameters)
{
    CreateRouteMenu();
}

// Sets no check marks and greys nothing: OnUpdateUI supplies those states while the program runs.
void VReportCommands::CreateMenuBar()
{
    auto* file = new wxMenu;
    file->Append(IdConnectDatabase, L"Подключить БД...");
    file->Append(IdDisconnectDatabase, L"Отключить БД");
    file->AppendSeparator();
    file->Append(IdExit, L"Выход");
    auto* view = new wxMenu;
    // The keys in brackets are plain label text, since wx takes an accelerator only after a tab
    // character. OnKeyDown is what answers them.
    view->AppendCheckItem(IdMainWays, L"Главные пути (Alt+A)");
    view->AppendCheckItem(IdStationWays, L"Станционные пути (Alt+S)");
    view->AppendSeparator();
    view->AppendCheckItem(IdToggleLog, L"Показать журнал");
    view->AppendCheckItem(IdShowNoTrails, L"Показать направления без поездок");
    auto* reports = new wxMenu;
    reports->Append(IdBuildReport, L"Построить отчет");
    reports->Append(IdBuildCheckedReports, L"Построить выбранные отчеты");
    auto* options = new wxMenu;
    options->Append(IdReportOptions, L"Настройка отчетных форм");
    auto* help = new wxMenu;
    help->Append(IdAbout, L"О программе...");
    auto* bar = new wxMenuBar;
    bar->Append(file, L"Файл");
    bar->Append(view, L"Вид");
    bar->Append(reports, L"Отчеты");
    bar->Append(options, L"Настройки");
    bar->Append(help, L"Справка");
    // The frame takes over the bar, and the bar its menus, so nothing made here is deleted by
    // hand.
    frame.SetMenuBar(bar);
}

// Filled once, from the constructor; ShowRouteMenu later only enables or greys the items.
void VReportCommands::CreateRouteMenu()
{
    routeMenu.Append(IdImportRoute, L"Импортировать маршрут");
    routeMenu.Append(IdExportRoute, L"Экспортировать маршрут");
    routeMenu.AppendSeparator();
    routeMenu.Append(IdCreateRoute, L"Создать маршрут");
    routeMenu.Append(IdRenameRoute, L"Переименовать маршрут");
    routeMenu.Append(IdDeleteRoute, L"Удалить маршрут");
    routeMenu.AppendSeparator();
    routeMenu.Append(IdCreateSection, L"Создать участок");
    routeMenu.Append(IdEditSection, L"Редактировать участок");
    routeMenu.Append(IdDeleteSection, L"Удалить участок");
}

void VReportCommands::StartOptionsWatcher()
{
    // A second call keeps the running watcher, so the folder is not watched twice.
    if (optionsWatcher)
        return;
    optionsWatcher = std::make_shared<wxFileSystemWatcher>();
    // Without this the events would go to the watcher object itself and not reach the event table
    // of this class.
    optionsWatcher->SetOwner(this);
    // The folder is watched, not single files, so a change to any file directly in it is reported.
    optionsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

void VReportCommands::OnClose(wxCloseEvent&)
{
    // Destroy puts the deletion of the frame off until pending events are handled, so it is fine
    // to call from the frame's own close event.
    frame.Destroy();
}

void VReportCommands::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    VUserRouteTree* routeTree = lists.GetRouteTree();
    // The route keys only from the routes tree: Delete in another list deletes no route.
    if (event.GetEventObject() == routeTree && (key == WXK_INSERT || key == WXK_F2 || key == WXK_DELETE))
    {
        const wxTreeItemId item = routeTree->GetSelection();
        // Depth 0 stands for no selected item; routes are at 1 and their sections at 2.
        const int depth = item.IsOk() ? GetTreeItemDepth(*routeTree, item) : 0;
        // Insert creates a section when a section is selected and a route otherwise, even with
        // nothing selected. F2 and Delete need an item: on a section at depth 2, Delete becomes
        // IdDeleteSection, and without a selection the command stays 0 and nothing runs.
        int command = 0;
        if (key == WXK_INSERT)
            command = depth == SectionDepth ? IdCreateSection : IdCreateRoute;
        else if (depth == RouteDepth)
            command = key == WXK_F2 ? IdRenameRoute : IdDeleteRoute;
        else if (depth == SectionDepth)
            command = key == WXK_F2 ? IdEditSection : IdDeleteSection;
        // The key counts as handled even when no command was found or the command returned false,
        // so the tree does not get it.
        if (command != 0 && RunRouteCommand(command))
            lists.FillTrailLists();
        return;
    }
    // Key-down events carry the upper-case code of a letter with or without Shift. Keys not used
    // here are skipped and so reach the control that has the focus.
    if (event.AltDown() && key == 'A')
        ChooseWaysMode(MainWays);
    else if (event.AltDown() && key == 'S')
        ChooseWaysMode(StationWays);
    else
        event.Skip();
}

void VReportCommands::OnRightDown(wxMouseEvent& event)
{
    // The repair list and the routes tree return without Skip, so their default handling of the
    // click does not follow. The ride list shows its menu and then lets the event go on.
    if (event.GetId() == IdRepairList && lists.GetCurrentPage() == RepairsPage)
    {
        lists.SelectRepairAt(event.GetPosition());
        return;
    }
    if (event.GetId() == IdRouteTree && lists.GetCurrentPage() == RoutesPage)
    {
        ShowRouteMenu(event.GetPosition());
        return;
    }
    if (event.GetId() == IdTrailList)
        lists.ShowTrailMenu(event.GetPosition());
    event.Skip();
}

void VReportCommands::ShowRouteMenu(const wxPoint& position)
{
    VUserRouteTree* routeTree = lists.GetRouteTree();
    int flags = 0;
    // A click on empty space gives an invalid item and leaves the selection as it was.
    const wxTreeItemId item = routeTree->HitTest(position, flags);
    // Selected before the menu opens, because the route commands are not told where the click was
    // and work from the tree's selection.
    if (item.IsOk())
        routeTree->SelectItem(item);
    const int depth = item.IsOk() ? GetTreeItemDepth(*routeTree, item) : 0;
    const bool route = depth == RouteDepth;
    const bool section = item.IsOk() && !route;
    // On empty space a route can be created but not renamed or deleted; on a route all of its own
    // commands and a new section are open; on a section only the section commands. Import and
    // export are not touched here and stay enabled.
    routeMenu.Enable(IdCreateRoute, route || !item.IsOk());
    for (const int id : {IdRenameRoute, IdDeleteRoute})
        routeMenu.Enable(id, route);
    routeMenu.Enable(IdCreateSection, route || section);
    for (const int id : {IdEditSection, IdDeleteSection})
        routeMenu.Enable(id, section);
    // The position is relative to the tree, so the tree and not the frame has to open the menu.
    routeTree->PopupMenu(&routeMenu, position);
}

// Runs the command for the menu and the keys alike. The result tells the caller whether the ride
// lists have to be filled again.
bool VReportCommands::RunRouteCommand(int id)
{
    VUserRouteTree* routeTree = lists.GetRouteTree();
    switch (id)
    {
    case IdImportRoute:
        // Import and creation are followed by a refill whatever came of them; deletion and the
        // section commands answer for themselves.
        routeTree->ImportRouteCommand();
        return true;
    case IdExportRoute:
        // Writing a route out does not alter the selection, so the rides stay as they are; a new
        // name does not alter them either.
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

// The event table sends the whole id range from IdImportRoute to IdDeleteSection here, so new
// route commands have to get ids within it and a case in RunRouteCommand. An id without a case
// does nothing.
void VReportCommands::OnRouteCommand(wxCommandEvent& event)
{
    if (RunRouteCommand(event.GetId()))
        lists.FillTrailLists();
}

void VReportCommands::OnDateChanged(wxDateEvent& event)
{
    event.Skip();
    lists.FillTrailLists();
}

void VReportCommands::OnDateLimit(wxCommandEvent&)
{
    lists.EnableDatesAsLimited();
    lists.FillTrailLists();
}

// Shared by the direction, station, road and route trees. It need not ask which one changed, as
// the lists are refilled as a whole.
void VReportCommands::OnTreeSelected(wxTreeEvent& event)
{
    event.Skip();
    lists.FillTrailLists();
}

void VReportCommands::OnRepairSelected(wxListEvent& event)
{
    event.Skip();
    lists.FillTrailLists();
    // Comes after the filling, so that the marks are set on the new rows.
    lists.MarkRepairRides();
}

void VReportCommands::OnTemplateSelected(wxTreeEvent& event)
{
    const auto report = templates.GetCurrentTemplate();
    // The grid has values only for a template. The root, a group or a missing current template
    // empties it, so that no parameters of the former template stay on view.
    if (GetTreeItemDepth(templates, event.GetItem()) == TemplateDepth && report)
        ShowingErrors(&frame, [&] { parameters.SetTemplate(report, database.Get()); });
    else if (parameters.GetNumberRows() > 0)
        parameters.DeleteRows(0, parameters.GetNumberRows());
}

void VReportCommands::OnPageChanged(wxAuiNotebookEvent& event)
{
    // A change from no page at all is the notebook getting its first one, not a choice between
    // pages, so there is nothing to refill.
    if (event.GetOldSelection() == wxNOT_FOUND)
        return;
    event.Skip();
    lists.FillTrailLists();
    lists.MarkRepairRides();
}

void VReportCommands::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    // The event is used for the log only. Which file changed is not looked at: all three option
    // files are loaded again each time.
    GetProgramLog().Write(VLogRecord(event.ToString().ToStdWstring(), LogLevelDebug));
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
}

// wx asks for these states again and again, mostly when idle, so the cases only query and change
// nothing.
void VReportCommands::OnUpdateUI(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case IdMainWays:
        // The notebook pane decides both ways items, one by the reverse of the other, so exactly
        // one of them is checked.
        event.Check(IsPaneShown(panes, L"AuiNotebook"));
        break;
    case IdStationWays:
        event.Check(!IsPaneShown(panes, L"AuiNotebook"));
        break;
    case IdToggleLog:
        event.Check(IsPaneShown(panes, L"LogText"));
        break;
    case IdShowNoTrails:
        event.Check(lists.GetShowNoTrails());
        break;
    case IdBuildReport:
        // A selected group enables the item too; OnBuildReport copes with that by passing an empty
        // list when there is no current template.
        event.Enable(templates.GetSelection().IsOk());
        break;
    case IdBuildCheckedReports:
        event.Enable(templates.HasCheckedTemplates());
        break;
    default:
        break;
    }
}

void VReportCommands::OnConnectDatabase(wxCommandEvent&)
{
    database.ChooseAndConnect();
}

void VReportCommands::OnDisconnectDatabase(wxCommandEvent&)
{
    database.DisconnectShowingErrors();
}

void VReportCommands::OnExit(wxCommandEvent&)
{
    // Goes through OnClose like the window's close button; true means that the close cannot be
    // vetoed.
    frame.Close(true);
}

// The menu items and Alt+A and Alt+S meet here. No check mark is set, as OnUpdateUI reads it from
// the panes.
void VReportCommands::ChooseWaysMode(int mode)
{
    state.SwitchWaysMode(mode);
    // The ride list of the mode's pane set shows the rides of its selection.
    lists.FillTrailLists();
}

void VReportCommands::OnMainWays(wxCommandEvent&)
{
    ChooseWaysMode(MainWays);
}

void VReportCommands::OnStationWays(wxCommandEvent&)
{
    ChooseWaysMode(StationWays);
}

void VReportCommands::OnToggleLog(wxCommandEvent&)
{
    state.ToggleLog();
}

void VReportCommands::OnShowNoTrails(wxCommandEvent&)
{
    lists.ToggleShowNoTrails();
}

void VReportCommands::OnReportOptions(wxCommandEvent&)
{
    // While the dialog edits the options in memory, a write into the config folder must not reach
    // OnOptionsFileChanged, which would load the file over them. Declared before the dialog, the
    // guard is destroyed after it, so events return only when the dialog is gone.
    const VWatcherDetached detached(optionsWatcher.get(), this);
    VOptionsDialog dialog(&frame, L"Настройка отчетных форм", VBuildReportOptions::Instance());
    dialog.ShowModal();
}

void VReportCommands::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа построения отчетных форм");
}

void VReportCommands::OnTrailInfo(wxCommandEvent&)
{
    lists.ShowTrailInfo();
}

void VReportCommands::OnUpdateTrails(wxCommandEvent&)
{
    lists.ReloadTrailList(L"Обновление поездок в базе");
}

void VReportCommands::OnBuildReport(wxCommandEvent&)
{
    // May stay empty: the build then asks for the documents folder and ends without a message.
    std::vector<boost::shared_ptr<VXMLReportBuilder>> chosen;
    if (const auto current = templates.GetCurrentTemplate())
        chosen.push_back(current);
    BuildReports(chosen);
}

void VReportCommands::OnBuildCheckedReports(wxCommandEvent&)
{
    BuildReports(templates.GetCheckedTemplates());
}

// The ways mode comes from the window state and the rest of the selection from the lists. The
// leading :: is needed, because inside the class the bare name means this member, which takes only
// the templates.
void VReportCommands::BuildReports(const std::vector<boost::shared_ptr<VXMLReportBuilder>>& chosen)
{
    // A value being typed in the grid does not stay over the build.
    parameters.HideCellEditControl();
    ::BuildReports(&frame, database.Get(), lists.GetReportSelection(state.GetWaysMode()), chosen);
}
