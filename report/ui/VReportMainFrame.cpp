/*
 * Builds the report window from its parts and takes them down again in an order their references
 * allow. Build goes from log and options through settings, database, panes, state and commands to
 * the first load, handing later parts references to earlier ones. Events reach the pushed
 * VReportCommands handler first; the frame itself binds just the ride list update. The destructor
 * saves the state while the panes and settings still exist. A throw during construction bypasses
 * the destructor, so the constructor's own handler undoes the registrations.
 */
#include "report/ui/VReportMainFrame.h"

#include <functional>

#include <wx/aui/auibook.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBService.h"
#include "report/ui/VReportCommands.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportPackages.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VReportWindowState.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"
#include "uilib/trees/VStationTree.h"

VReportMainFrame::VReportMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style)
{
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
        DetachCommands();
        // The destructor does not run for a frame whose constructor throws, so the pane manager
        // must let go of the window here, before the members and then the wxFrame base are
        // destroyed.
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
    // The log was opened at debug level, so the lines up to here pass at that level. Without a
    // stored log_debug it drops to info from this point.
    GetProgramLog().SetLevel(settings->ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    // The callback looks up lists when it is called, not now, and lists is null until CreatePanes.
    // Open does not call it, so the database can be opened first.
    database = std::make_unique<VReportDatabase>(
        *this, *settings, [this](VProgressInterface* loading) { lists->LoadSelectionData(loading); });
    database->Open();

    CreatePanes();
    state = std::make_unique<VReportWindowState>(paneManager, *settings, *reportParameters, *lists, *templateTree,
                                                 *packages, *database);
    AttachCommands();
    commands->CreateMenuBar();
    CreateToolbar();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
    // The load that Open leaves out, possible now that the lists exist. Without a connection it is
    // skipped, and the routes folder is still read.
    if (database->IsConnected())
        lists->LoadSelectionData(progress.get());
    lists->GetRouteTree()->LoadRoutesFolder();
    state->Restore();
    lists->FillTrailLists();
    ApplyWindowTheme(this);
}

void VReportMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    WriteLog(LogLevelInfo, L"Начало работы (Отчетные формы: " + GetProgramVersion() + L")");
    WriteLog(LogLevelInfo,
             L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    WriteLog(LogLevelInfo, LocalServerLine());
    WriteLog(LogLevelInfo, L"Клиент: " + GetClientVersion());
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

void VReportMainFrame::CreatePanes()
{
    lists = std::make_unique<VReportSelectionLists>(*this, paneManager, *database,
                                                    settings->ReadBool(L"show_no_trails", true));
    auto* templatePanel = new wxPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    templateTree = new VReportTemplateTree(templatePanel, IdTemplateTree);
    packages = new VReportPackages(templatePanel, *templateTree, *settings);
    column->Add(packages, 0, wxEXPAND);
    column->Add(templateTree, 1, wxEXPAND);
    templatePanel->SetSizer(column);
    parametersGrid = new VReportParametersGrid(this, IdParameters);

    // A pattern for the panes below: its setters change the object they are called on, so each
    // AddPane works on a copy, and one pane's name or position does not carry over to the next.
    wxAuiPaneInfo pane;
    pane.Dockable(true).Floatable(false).Movable(true).CaptionVisible(true).CloseButton(false);
    // The notebook and the station tree share position 0 on the left, the two ride lists position
    // 1. Both ride lists have the same caption, so the Name tells them apart.
    paneManager.AddPane(lists->GetNotebook(),
                        wxAuiPaneInfo(pane).Name(L"AuiNotebook").Caption(L"Выбор участков пути").Left().Position(0));
    paneManager.AddPane(
        lists->GetStationTree(),
        wxAuiPaneInfo(pane).Name(L"StationTree").Caption(L"Выбор станционных путей").Left().Position(0));
    paneManager.AddPane(lists->GetTrailList(),
                        wxAuiPaneInfo(pane).Name(L"TrailListCtrl").Caption(L"Список проездов").Left().Position(1));
    paneManager.AddPane(lists->GetStationTrailList(),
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
    state->RestorePaneLayout();
}

void VReportMainFrame::AttachCommands()
{
    commands = std::make_unique<VReportCommands>(*this, paneManager, *database, *lists, *state, *templateTree,
                                                 *parametersGrid);
    // The unique_ptr keeps the ownership, so the handler must be popped before commands is
    // destroyed, or the window would dispatch to a dead object.
    PushEventHandler(commands.get());
}

void VReportMainFrame::DetachCommands()
{
    // PopEventHandler removes whatever is on top, so it runs only while that is commands. A second
    // call does nothing, nor does one before AttachCommands, when commands is null.
    if (commands && GetEventHandler() == commands.get())
        PopEventHandler();
}

void VReportMainFrame::CreateToolbar()
{
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL);
    lists->CreateDateLimit(*toolbar);
    toolbar->Realize();
}

void VReportMainFrame::StartOptionsWatcher()
{
    commands->StartOptionsWatcher();
}

void VReportMainFrame::OnUpdateList(VUpdateListEvent& event)
{
    // After an action of the ride list on its rides: the list as the database holds them now.
    if (!event.GetFiles().empty() && !event.GetLists().empty())
        lists->ReloadTrailList(L"Обновление списка файлов");
}

VReportMainFrame::~VReportMainFrame()
{
    // Each step on its own: a failed one does not keep the settings from being written.
    const auto step = [](const std::function<void()>& action)
    {
        // An exception leaving the destructor would end the program, so it is logged here and the
        // next step still runs.
        try
        {
            action();
        }
        catch (const std::exception& error)
        {
            WriteLog(LogLevelError, StringToWString(error.what()));
        }
        catch (...)
        {
            WriteLog(LogLevelError, L"Не удалось сохранить настройки главного окна");
        }
    };
    // No command runs on a window half gone.
    DetachCommands();
    // Closes the connection but keeps the object until the last step, because state was given a
    // reference to it and has yet to save.
    step([this] { database->Disconnect(); });
    step(
        [this]
        {
            // The live log level is stored: a session that ends at debug writes true, and Build
            // reads it back at the next start.
            settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
            settings->Write(L"show_no_trails", lists->GetShowNoTrails());
            state->Save();
        });
    step([this] { paneManager.UnInit(); });
    // Destroying a wxFileConfig flushes its changes to disk, so this reset and the next write the
    // two files, and both must follow Save.
    step([this] { reportParameters.reset(); });
    step([this] { settings.reset(); });
    step([this] { database.reset(); });
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}
