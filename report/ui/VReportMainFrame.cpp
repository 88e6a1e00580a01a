#include "report/ui/VReportMainFrame.h"

#include <functional>

#include <boost/format.hpp>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "report/ui/ReportBuilding.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportPackages.h"
#include "report/ui/VReportRoadTree.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/lists/VMenuAction.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"
#include "uilib/trees/VStationTree.h"

namespace
{
void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
}

// The context actions of the main ride list under their numbers.
constexpr int UpdateTrailsAction = 10001;
constexpr int DeleteTrailsAction = 10002;
} // namespace

const std::vector<std::wstring> VReportMainFrame::MainWaysPanes = {L"AuiNotebook", L"TrailListCtrl", L"ReportTree",
                                                                   L"ParametersGrid", L"LogText"};
const std::vector<std::wstring> VReportMainFrame::StationWaysPanes = {L"StationTree", L"TrailListCtrlStw",
                                                                      L"ReportTree", L"ParametersGrid", L"LogText"};

VReportMainFrame::VReportMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style)
{
    trailActions.Set(UpdateTrailsAction, std::make_shared<VMenuActionUpdateTrails>());
    trailActions.Set(DeleteTrailsAction, std::make_shared<VMenuActionDeleteTrails>());
    Bind(VEVT_UPDATE_LIST, &VReportMainFrame::OnUpdateList, this);
    MainFrameInstance() = this;
    SetIcon(wxIcon(ADMIN_ICON_XPM));
    try
    {
        Build();
    }
    catch (...)
    {
        // The toolkit destroys the children; what the frame registered elsewhere goes now.
        paneManager.UnInit();
        if (MainFrameInstance() == this)
            MainFrameInstance() = nullptr;
        throw;
    }
}

void VReportMainFrame::Build()
{
    CheckParameterDescriptions(GetParameterDescriptions());
    WriteStartLines(OpenProgramLog(L"report", LogLevelDebug));
    LoadOptionFiles();

    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка программы...", false));
    paneManager.SetManagedWindow(this);
    logViewer = new VLogViewer(this, wxID_ANY);

    OpenSettings();
    showNoTrails = settings->ReadBool(L"show_no_trails", true);
    GetProgramLog().SetLevel(settings->ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    database = std::make_unique<VReportDatabase>(*this, *settings,
                                                 [this](VProgressInterface* loading) { LoadSelectionData(loading); });
    database->Open();

    CreatePanes();
    CreateMenus();
    CreateToolbar();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
    if (database->IsConnected())
        LoadSelectionData(progress.get());
    routeTree->LoadRoutesFolder();
    RestoreState();
    FillTrailLists(-1);
    ApplyWindowTheme(this);
}

void VReportMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    Log(LogLevelInfo, L"Начало работы (Отчетные формы: " + GetProgramVersion() + L")");
    Log(LogLevelInfo,
        L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    Log(LogLevelInfo, LocalServerLine());
    Log(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
}

void VReportMainFrame::LoadOptionFiles()
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
}

void VReportMainFrame::OpenSettings()
{
    settings = OpenSettingsFile(L".report");
    reportParameters = OpenSettingsFile(L".rep_parameters");
}

void VReportMainFrame::AddPage(wxWindow* control, const wxString& caption, Page page)
{
    notebook->AddPage(control, caption);
    pages.push_back(page);
}

void VReportMainFrame::CreatePanes()
{
    notebook = new wxAuiNotebook(this, IdNotebook, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                     wxAUI_NB_WINDOWLIST_BUTTON);
    directionTree = new VDirectionTree(notebook, IdDirectionTree);
    AddPage(directionTree, L"Направления и пути", DirectionsPage);
    roadTree = new VReportRoadTree(notebook, IdRoadTree);
    AddPage(roadTree, L"Дороги и дистанции", RoadsPage);
    repairList = new VRepairListCtrl(notebook, IdRepairList);
    AddPage(repairList, L"Ремонты", RepairsPage);
    routeTree =
        new VUserRouteTree(notebook, IdRouteTree, VDirectory::Instance().GetRoutesDir().GetFullName(), database->Get());
    AddPage(routeTree, L"Маршруты", RoutesPage);
    stationTree = new VStationTree(this, IdStationTree);
    trailList = new VTrailListCtrl(this, 0, IdTrailList, &trailActions, database->Get());
    stationTrailList = new VTrailListCtrl(this, 1, IdStationTrailList, &stationTrailActions, database->Get());

    auto* templatePanel = new wxPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    templateTree = new VReportTemplateTree(templatePanel, IdTemplateTree);
    packages = new VReportPackages(templatePanel, *templateTree, *settings);
    column->Add(packages, 0, wxEXPAND);
    column->Add(templateTree, 1, wxEXPAND);
    templatePanel->SetSizer(column);
    parametersGrid = new VReportParametersGrid(this, IdParameters);

    wxAuiPaneInfo pane;
    pane.Dockable(true).Floatable(false).Movable(true).CaptionVisible(true).CloseButton(false);
    paneManager.AddPane(notebook,
                        wxAuiPaneInfo(pane).Name(L"AuiNotebook").Caption(L"Выбор участков пути").Left().Position(0));
    paneManager.AddPane(
        stationTree, wxAuiPaneInfo(pane).Name(L"StationTree").Caption(L"Выбор станционных путей").Left().Position(0));
    paneManager.AddPane(trailList,
                        wxAuiPaneInfo(pane).Name(L"TrailListCtrl").Caption(L"Список проездов").Left().Position(1));
    paneManager.AddPane(stationTrailList,
                        wxAuiPaneInfo(pane).Name(L"TrailListCtrlStw").Caption(L"Список проездов").Left().Position(1));
    paneManager.AddPane(templatePanel,
                        wxAuiPaneInfo(pane).Name(L"ReportTree").Caption(L"Отчетные формы").Center().Position(0));
    paneManager.AddPane(
        parametersGrid,
        wxAuiPaneInfo(pane).Name(L"ParametersGrid").Caption(L"Настройки отчетной формы").Center().Position(1));
    paneManager.AddPane(logViewer, wxAuiPaneInfo(pane).Name(L"LogText").Caption(L"Журнал").Bottom().CloseButton(true));
}

void VReportMainFrame::RestorePaneLayout()
{
    if (waysMode != MainWays && waysMode != StationWays)
        return;
    const bool main = waysMode == MainWays;
    wxString& saved = main ? mainWaysPerspective : stationWaysPerspective;
    const wxString& defaults = main ? mainWaysDefaults : stationWaysDefaults;
    if (!RestoreSavedLayout(paneManager, saved, defaults, main ? *trailList : *stationTrailList))
        saved = defaults;
}

void VReportMainFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(IdConnectDatabase, L"Подключить БД...");
    file->Append(IdDisconnectDatabase, L"Отключить БД");
    file->AppendSeparator();
    file->Append(IdExit, L"Выход");
    auto* view = new wxMenu;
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
    SetMenuBar(bar);

    trailMenu.Append(IdTrailInfo, L"Информация о поездке");
    trailMenu.Append(IdUpdateTrails, L"Обновить список проездов в базе");
    // The list's own actions; their commands reach the list, over which the menu is shown.
    trailMenu.AppendSeparator();
    BuildActionMenu(trailActions, trailMenu);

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

void VReportMainFrame::CreateToolbar()
{
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL);
    dateLimit = new wxCheckBox(toolbar, IdDateLimit, L"Ограничение по времени:");
    fromLabel = new wxStaticText(toolbar, wxID_ANY, L"С");
    dateFrom =
        new wxDatePickerCtrl(toolbar, IdDateFrom, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    toLabel = new wxStaticText(toolbar, wxID_ANY, L"До");
    dateTo =
        new wxDatePickerCtrl(toolbar, IdDateTo, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    bool first = true;
    for (wxControl* control :
         {static_cast<wxControl*>(dateLimit), static_cast<wxControl*>(fromLabel), static_cast<wxControl*>(dateFrom),
          static_cast<wxControl*>(toLabel), static_cast<wxControl*>(dateTo)})
    {
        if (!first)
            toolbar->AddSeparator();
        toolbar->AddControl(control);
        first = false;
    }
    toolbar->Realize();
}

void VReportMainFrame::LoadSelectionData(VProgressInterface* progress)
{
    const boost::shared_ptr<VIBDatabase>& connection = database->Get();
    directionTree->LoadWays(connection, showNoTrails, progress != nullptr ? &progress : nullptr,
                            VDirectionTree::AllRoads);
    roadTree->LoadRoads(connection, progress);
    repairList->Reload(*connection, VDirectionTree::AllRoads);
    repairList->ApplyFilter(false, dateFrom->GetValue(), dateTo->GetValue(), false, std::wstring());
    stationTree->LoadStations(connection, true, nullptr, VStationTree::AllRoads);
    for (VTrailListCtrl* list : {trailList, stationTrailList})
        list->Reload(*connection, progress, database->GetRidesFolder());
    FillTrailLists(-1);
}

int VReportMainFrame::GetCurrentPage() const
{
    const int index = notebook->GetSelection();
    return index >= 0 && static_cast<std::size_t>(index) < pages.size() ? pages[static_cast<std::size_t>(index)] : -1;
}

void VReportMainFrame::FillTrailLists(int page)
{
    if (!database->IsConnected())
        return;
    const bool checked = dateLimit->GetValue();
    const wxDateTime from = dateFrom->GetValue();
    const wxDateTime to = dateTo->GetValue();
    if (PaneShown(L"TrailListCtrl"))
    {
        switch (page < 0 ? GetCurrentPage() : page)
        {
        case DirectionsPage:
            trailList->ApplyFilter(0, directionTree->GetSelectedSections(), from, to, checked,
                                   GetTreeItemDepth(*directionTree, directionTree->GetSelection()), std::wstring());
            break;
        case RoadsPage:
            trailList->ApplyFilter(1, roadTree->GetSelectedSections(), from, to, checked,
                                   GetTreeItemDepth(*roadTree, roadTree->GetSelection()),
                                   roadTree->GetSelectedRoadCode());
            break;
        case RepairsPage:
        {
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
    if (PaneShown(L"TrailListCtrlStw"))
        stationTrailList->ApplyStationFilter(GetTreeItemDepth(*stationTree, stationTree->GetSelection()),
                                             GetTreeSelectionPath(stationTree).ToStdWstring(), checked, from, to);
}

VReportSelection VReportMainFrame::GetReportSelection()
{
    VReportSelection selection;
    if (dateLimit->GetValue())
        selection.period = std::make_pair(dateFrom->GetValue(), dateTo->GetValue());
    if (waysMode == StationWays)
    {
        selection.mode = VReportMode::StationWays;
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
    if (PaneShown(L"TrailListCtrl"))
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
        repairList->UpdateSelectionQueries();
        selection.sectionsSql = repairList->GetSectionQuery();
        selection.repairId = repairList->GetSelected()->Id;
        break;
    case RoutesPage:
        selection.page = VSelectionPage::Routes;
        selection.sectionsSql = routeTree->GetWaySectionsSql();
        selection.sectionsDescription = routeTree->GetDescription();
        break;
    default:
        selection.sectionsSql = directionTree->GetWaySectionsSql();
        selection.sectionsDescription = directionTree->GetDescription();
        break;
    }
    return selection;
}

void VReportMainFrame::BuildReports(const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates)
{
    // A value being typed in the grid does not stay over the build.
    parametersGrid->HideCellEditControl();
    ::BuildReports(this, database->Get(), GetReportSelection(), templates);
}

void VReportMainFrame::StartOptionsWatcher()
{
    if (optionsWatcher)
        return;
    optionsWatcher = std::make_shared<wxFileSystemWatcher>();
    optionsWatcher->SetOwner(this);
    optionsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

VReportMainFrame::~VReportMainFrame()
{
    // Each step on its own: a failed one does not keep the settings from being written.
    const auto step = [](const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& error)
        {
            Log(LogLevelError, StringToWString(error.what()));
        }
        catch (...)
        {
            Log(LogLevelError, L"Не удалось сохранить настройки главного окна");
        }
    };
    step([this] { database->Disconnect(); });
    step(
        [this]
        {
            settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
            settings->Write(L"show_no_trails", showNoTrails);
            SaveState();
        });
    step([this] { paneManager.UnInit(); });
    step([this] { reportParameters.reset(); });
    step([this] { settings.reset(); });
    step([this] { database.reset(); });
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

bool VReportMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}
