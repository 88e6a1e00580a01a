#include "admin/mainframe/VAdminMainFrame.h"

#include <cstdint>
#include <exception>
#include <optional>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/fileconf.h>
#include <wx/fswatcher.h>
#include <wx/icon.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminReportCommands.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeNumbers.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

namespace
{
constexpr const wchar_t* AllRoads = L"Все дороги";
// The form of the remembered dates of the time filter.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";

// The settings key of each perspective: by kind (true for main ways) and variant.
const wchar_t* PerspectiveKey(bool mainWays, int variant)
{
    if (mainWays)
        return variant == 0 ? L"MainWaysPerspective" : L"MainWaysPerspective_20190523";
    return variant == 0 ? L"StWaysPerspective" : L"StWaysPerspective_20190523";
}

const wchar_t* const MainPanes[] = {L"DirectionTree", L"FileListCtrl", L"TrailListCtrl"};
const wchar_t* const StationPanes[] = {L"StationTree", L"StationListCtrl", L"StTrailListCtrl"};

void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
}
} // namespace

VAdminMainFrame::VAdminMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style),
      contextActions(std::make_unique<VMenuActionRegistry>(FirstActionId, GetFileInfoCommands()))
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
    MainFrameInstance() = this;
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

void VAdminMainFrame::Build()
{
    CheckParameterDescriptions(GetParameterDescriptions());
    std::wstring logFailure;
    const std::vector<std::wstring> removedLogs = OpenLog(logFailure);
    WriteStartLines(removedLogs, logFailure);
    Bind(VEVT_UPDATE_LIST, &VAdminMainFrame::OnUpdateList, this);
    LoadOptionFiles();

    connection = std::make_unique<VAdminDatabase>(*this, [this] { CloseGraphWindows(true); });
    listModel = std::make_shared<VListModel>(connection->GetRidesFolder());
    SetIcon(wxIcon(ADMIN_ICON_XPM));
    CreateMenus();
    OpenSettings();
    GetProgramLog().SetLevel(adminSettings->ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    selectedGraphGroup = adminSettings->Read(L"SelectedGraphGroup", wxEmptyString).ToStdWstring();
    selectedGraphName = adminSettings->Read(L"SelectedGraphName", wxEmptyString).ToStdWstring();

    CreateToolbar();
    ReadTimeFilter();
    lastFolder = connection->GetRidesFolder();
    CreatePanes();
    reports = std::make_unique<VAdminReportCommands>(
        *this, connection->Get(), VReportSettings{*adminSettings, *reportParameters, *exportParameters}, *trailList,
        *directionTree, [this] { UpdateSelection(); });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &VAdminMainFrame::OnShowInfo, this);
    CreatePerspectives();
    for (const wchar_t* name : MainPanes)
        Pane(name).Hide();
    logViewer = new VLogViewer(this, wxID_ANY);
    paneManager.AddPane(logViewer, wxAuiPaneInfo()
                                       .Name(LogPaneName)
                                       .Caption(L"Журнал")
                                       .Bottom()
                                       .Layer(1)
                                       .Floatable(false)
                                       .Dockable(false)
                                       .BottomDockable(true)
                                       .Movable(true)
                                       .CloseButton(true));
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0);
    const int widths[] = {300, 300, 250};
    GetStatusBar()->SetFieldsCount(3, widths);

    const long variant = adminSettings->ReadLong(L"CurLayout", 0);
    const long kind = adminSettings->ReadLong(L"CurPerspective", 0);
    layoutKind = -1;
    layoutVariant = -1;
    ApplyLayout(static_cast<int>(kind), static_cast<int>(variant));

    std::wstring road = adminSettings->Read(L"SelectedRoad", AllRoads).ToStdWstring();
    showNoParks = adminSettings->ReadBool(L"ShowNoParks", true);
    OpenDatabase(*databaseDescriptions, road);
    RestoreSelections();
    RefreshLists();
    ApplyWindowTheme(this);
    LogListedRides();
}

void VAdminMainFrame::LogListedRides()
{
    const bool main = layoutKind != StationWays;
    const long files = main ? fileList->GetItemCount() : stationList->GetItemCount();
    const long rides = main ? trailList->GetItemCount() : stationTrailList->GetItemCount();
    Log(LogLevelInfo, L"Файлов в папке: " + std::to_wstring(files) + L", поездок в базе: " + std::to_wstring(rides));
}

std::vector<std::wstring> VAdminMainFrame::OpenLog(std::wstring& failure)
{
    const VFileName& folder = VDirectory::Instance().GetLogDir();
    std::vector<std::wstring> removed;
    try
    {
        removed = RemoveOldLogs(folder, L"admin");
    }
    catch (const std::exception& error)
    {
        // An old log that stays costs some disk; the start goes on and says so.
        failure = StringToWString(error.what());
    }
    GetProgramLog().Open(VFileName(folder, MakeStampedFileName(L"admin", L"log")).GetFullName(), LogLevelDebug);
    return removed;
}

void VAdminMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs, const std::wstring& failure)
{
    Log(LogLevelInfo, L"Начало работы (Ворнек: " + GetProgramVersion() + L")");
    Log(LogLevelInfo,
        L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    Log(LogLevelInfo, LocalServerLine());
    Log(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
    if (!failure.empty())
        Log(LogLevelWarn, L"Не удалось удалить устаревшие журналы: " + failure);
}

void VAdminMainFrame::LoadOptionFiles()
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
}

void VAdminMainFrame::OpenSettings()
{
    adminSettings = OpenSettingsFile(L".admin");
    databaseDescriptions = OpenSettingsFile(L".databases");
    ApplyServiceAccount(*databaseDescriptions);
    reportParameters = OpenSettingsFile(L".rep_parameters");
    exportParameters = OpenSettingsFile(L".export_parameters");
}

void VAdminMainFrame::CreateToolbar()
{
    toolbar = CreateToolBar(wxTB_HORIZONTAL);
    roadSelector = new wxComboBox(toolbar, wxID_ANY, AllRoads, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY);
    timeLimit = new wxCheckBox(toolbar, IdTimeLimit, L"Ограничение по времени:");
    timeLimit->SetValue(true);
    fromLabel = new wxStaticText(toolbar, wxID_ANY, L"С");
    dateFrom = new wxDatePickerCtrl(toolbar, IdDateFrom, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    toLabel = new wxStaticText(toolbar, wxID_ANY, L"До");
    dateTo = new wxDatePickerCtrl(toolbar, IdDateTo, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                  wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    bool first = true;
    for (wxControl* control : std::initializer_list<wxControl*>{roadSelector, timeLimit, fromLabel, dateFrom,
                                                                toLabel, dateTo})
    {
        if (!first)
            toolbar->AddSeparator();
        toolbar->AddControl(control);
        first = false;
    }
    toolbar->Realize();
}

void VAdminMainFrame::ReadTimeFilter()
{
    for (auto [key, picker] : {std::pair{L"DateFrom", dateFrom}, std::pair{L"DateTo", dateTo}})
    {
        wxString text;
        if (!adminSettings->Read(key, &text))
            continue;
        wxDateTime date;
        if (date.ParseFormat(text, DateFormat) && date.IsValid())
            picker->SetValue(date);
        else
            Log(LogLevelWarn, std::wstring(L"Неверная дата в настройке ") + key + L": " + text.ToStdWstring());
    }
    timeLimit->SetValue(adminSettings->ReadBool(L"Checked", false));
    ShowTimeFilter(timeLimit->GetValue());
}

void VAdminMainFrame::CreatePanes()
{
    paneManager.SetManagedWindow(this);
    directionTree = new VDirectionTree(this, GetId());
    fileList = new VFileListCtrl(this, IdFileList, &contextActions->mainWayFiles, connection->Get());
    trailList = new VTrailListCtrl(this, 0, IdTrailList, &contextActions->mainWayRides, connection->Get());
    stationTree = new VStationTree(this, wxID_ANY);
    stationList = new VStationListCtrl(this, IdStationList, &contextActions->stationFiles, connection->Get());
    stationTrailList =
        new VTrailListCtrl(this, 1, IdStationTrailList, &contextActions->stationRides, connection->Get());

    wxAuiPaneInfo pane;
    pane.Floatable(false).Dockable(true).Movable(true).CaptionVisible(true).CloseButton(false);
    const struct
    {
        const wchar_t* name;
        const wchar_t* caption;
        wxWindow* window;
        bool closeButton;
    } panes[] = {
        {L"DirectionTree", L"Главные пути", directionTree, false},
        {L"FileListCtrl", L"Файлы в папке", fileList, false},
        {L"TrailListCtrl", L"Файлы в базе", trailList, true},
        {L"StationTree", L"Станционные пути", stationTree, false},
        {L"StationListCtrl", L"Файлы в папке", stationList, false},
        {L"StTrailListCtrl", L"Файлы в базе", stationTrailList, true},
    };
    for (const auto& each : panes)
        paneManager.AddPane(each.window, pane.Name(each.name).Caption(each.caption).CloseButton(each.closeButton));
}

void VAdminMainFrame::CreatePerspectives()
{
    for (const bool mainWays : {true, false})
        for (const int variant : {0, 1})
        {
            const auto& shown = mainWays ? MainPanes : StationPanes;
            const auto& hidden = mainWays ? StationPanes : MainPanes;
            for (const wchar_t* name : shown)
                Pane(name).Show().Center();
            if (variant == 1)
                Pane(shown[0]).Left().BestSize(400, -1);
            for (const wchar_t* name : hidden)
                Pane(name).Hide();
            const wxString defaults = paneManager.SavePerspective();
            (mainWays ? mainDefaultPerspectives : stationDefaultPerspectives)[variant] = defaults;
            const wxString stored = adminSettings->Read(PerspectiveKey(mainWays, variant), wxEmptyString);
            (mainWays ? mainPerspectives : stationPerspectives)[variant] = stored.empty() ? defaults : stored;
        }
}

void VAdminMainFrame::RestorePaneLayout()
{
    if (layoutKind != MainWays && layoutKind != StationWays)
        return;
    const bool mainWays = layoutKind == MainWays;
    wxString& layout = (mainWays ? mainPerspectives : stationPerspectives)[layoutVariant];
    const wxString& defaults = (mainWays ? mainDefaultPerspectives : stationDefaultPerspectives)[layoutVariant];
    if (!RestoreSavedLayout(paneManager, layout, defaults,
                            mainWays ? *static_cast<wxListCtrl*>(fileList) : *stationList))
        layout = defaults;
    RefreshLists();
}

void VAdminMainFrame::RestoreSelections()
{
    wxString path;
    if (adminSettings->Read(L"SelectedDirectionWay", &path))
        directionTree->SelectPath(path.ToStdWstring());
    if (adminSettings->Read(L"SelectedStation", &path))
        stationTree->SelectPath(path.ToStdWstring());
    for (auto [key, list] : {std::pair{L"mainSortType", static_cast<wxListCtrl*>(fileList)},
                             std::pair{L"stSortType", static_cast<wxListCtrl*>(stationList)}})
    {
        wxString text;
        if (!adminSettings->Read(key, &text))
            continue;
        const std::optional<std::int32_t> state = ParseWholeInt32(text.ToStdWstring());
        if (!state)
        {
            // A damaged setting costs the remembered order, never the start.
            Log(LogLevelWarn, std::wstring(L"Неверный порядок сортировки в настройке ") + key + L": " +
                                  text.ToStdWstring());
            continue;
        }
        if (list == fileList)
            fileList->SetSortState(*state);
        else
            stationList->SetSortState(*state);
    }
}

VAdminMainFrame::~VAdminMainFrame()
{
    try
    {
        connection->Close();
        WriteSettings();
        paneManager.UnInit();
        adminSettings.reset();
        databaseDescriptions.reset();
        reportParameters.reset();
        exportParameters.reset();
    }
    catch (const std::exception& error)
    {
        Log(LogLevelError, StringToWString(error.what()));
    }
    catch (...)
    {
        Log(LogLevelError, L"Не удалось сохранить настройки главного окна");
    }
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

void VAdminMainFrame::WriteSettings()
{
    wxFileConfig& settings = *adminSettings;
    settings.Write(L"DateFrom", dateFrom->GetValue().Format(DateFormat));
    settings.Write(L"DateTo", dateTo->GetValue().Format(DateFormat));
    settings.Write(L"Checked", timeLimit->GetValue());
    settings.Write(L"SelectedRoad", roadSelector->GetStringSelection());
    settings.Write(L"SelectedDirectionWay", GetTreeSelectionPath(directionTree));
    settings.Write(L"SelectedStation", GetTreeSelectionPath(stationTree));
    settings.Write(L"mainSortType", wxString::Format(L"%d", fileList->GetSortState()));
    settings.Write(L"stSortType", wxString::Format(L"%d", stationList->GetSortState()));
    settings.Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    settings.Write(L"ShowNoParks", showNoParks);
    settings.Write(L"SelectedGraphGroup", wxString(selectedGraphGroup));
    settings.Write(L"SelectedGraphName", wxString(selectedGraphName));
    if (layoutKind == MainWays)
        mainPerspectives[layoutVariant] = paneManager.SavePerspective();
    else if (layoutKind == StationWays)
        stationPerspectives[layoutVariant] = paneManager.SavePerspective();
    settings.Write(L"CurPerspective", layoutKind);
    settings.Write(L"CurLayout", layoutVariant);
    settings.Write(L"ShowLog", PaneShown(LogPaneName));
    for (const bool mainWays : {true, false})
        for (const int variant : {0, 1})
        {
            const std::map<int, wxString>& perspectives = mainWays ? mainPerspectives : stationPerspectives;
            const auto found = perspectives.find(variant);
            settings.Write(PerspectiveKey(mainWays, variant), found == perspectives.end() ? wxString() : found->second);
        }
}

wxAuiPaneInfo& VAdminMainFrame::Pane(const wxString& name)
{
    return paneManager.GetPane(name);
}

bool VAdminMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = Pane(name);
    return pane.IsOk() && pane.IsShown();
}

void VAdminMainFrame::TogglePane(const wxString& name)
{
    wxAuiPaneInfo& pane = Pane(name);
    pane.Show(!pane.IsShown());
    paneManager.Update();
}

void VAdminMainFrame::ApplyLayout(int kind, int variant)
{
    if (kind == layoutKind && variant == layoutVariant)
        return;
    if (layoutKind >= 0 && layoutVariant >= 0)
    {
        if (layoutKind == MainWays)
            mainPerspectives[layoutVariant] = paneManager.SavePerspective();
        else if (layoutKind == StationWays)
            stationPerspectives[layoutVariant] = paneManager.SavePerspective();
    }
    wxMenuBar* bar = GetMenuBar();
    if (kind == MainWays)
    {
        paneManager.LoadPerspective(mainPerspectives[variant], false);
        bar->Enable(IdToggleTrailList, true);
        bar->Enable(IdToggleNoParks, false);
        directionTree->SetFocus();
    }
    else if (kind == StationWays)
    {
        paneManager.LoadPerspective(stationPerspectives[variant], false);
        bar->Enable(IdToggleTrailList, true);
        bar->Enable(IdToggleNoParks, true);
        stationTree->SetFocus();
    }
    layoutKind = kind;
    layoutVariant = variant;
    paneManager.Update();
    RefreshLists();
}

void VAdminMainFrame::StartOptionsWatcher()
{
    if (optionsWatcher)
        return;
    optionsWatcher = std::make_shared<wxFileSystemWatcher>();
    optionsWatcher->SetOwner(this);
    optionsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()),
                        wxFSW_EVENT_MODIFY);
}

void VAdminMainFrame::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    Log(LogLevelDebug, event.ToString().ToStdWstring());
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
    VExportOptions::Instance().LoadFile(GetOptionFilePath(L".exportoptions"));
}
