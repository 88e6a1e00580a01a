#include "brenk/ui/VBrenkMainFrame.h"

#include <charconv>
#include <system_error>

#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "admin/mainframe/DatabaseOpening.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/ui/BrenkPictures.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionExit.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/logview/VLogViewer.h"

namespace
{
void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
}

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wchar_t* name)
{
    // Only the user's own file: a global file would be one of /etc named after the program, not ours.
    return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString,
                                          VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName(),
                                          wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
}

void WarnOfBadSetting(const wchar_t* key, const wxString& text)
{
    Log(LogLevelWarn, std::wstring(L"Неверное значение настройки ") + key + L": " + text.ToStdWstring());
}

// The integer of the key; absent or not a whole decimal integer (logged) gives the default.
int ReadIntegerSetting(const wxFileConfig& settings, const wchar_t* key, int fallback)
{
    wxString text;
    if (!settings.Read(key, &text))
        return fallback;
    const std::string narrow = text.utf8_string();
    int value = 0;
    const char* end = narrow.data() + narrow.size();
    const auto [stop, error] = std::from_chars(narrow.data(), end, value);
    if (!narrow.empty() && error == std::errc() && stop == end)
        return value;
    WarnOfBadSetting(key, text);
    return fallback;
}

// The yes/no of the key as the toolkit writes it ("1", "0") or in words; anything else (logged) gives the default.
bool ReadYesNoSetting(const wxFileConfig& settings, const wchar_t* key, bool fallback)
{
    wxString text;
    if (!settings.Read(key, &text))
        return fallback;
    const wxString word = text.Lower();
    if (word == "1" || word == "yes" || word == "true" || word == "on")
        return true;
    if (word == "0" || word == "no" || word == "false" || word == "off")
        return false;
    WarnOfBadSetting(key, text);
    return fallback;
}
} // namespace

VBrenkMainFrame::VBrenkMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style)
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
    MainFrameInstance() = this;
    try
    {
        Build();
    }
    catch (...)
    {
        // The toolkit destroys the children; what the window registered elsewhere goes now.
        paneManager.UnInit();
        if (MainFrameInstance() == this)
            MainFrameInstance() = nullptr;
        throw;
    }
}

void VBrenkMainFrame::Build()
{
    SetIcon(wxIcon(BRENK_ICON_XPM));
    WriteStartLines(OpenProgramLog(L"brenk", LogLevelDebug));
    database = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    transaction = std::make_shared<VIBTransaction>();
    paneManager.SetManagedWindow(this);

    OpenSettings();
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
    ReadSettings();

    CreateMenuBar();
    BuildToolBar();
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE);
    Centre(wxBOTH);

    journal = new VLogViewer(this, wxID_ANY);
    DockTablePanes();
    ApplyViewModeSetting();
    paneManager.Update();

    OpenLastDatabase();
    ApplyWindowTheme(this);
    // A database without the service tables still opens; the status bar says nothing of it.
    ShowingErrors(this, [this] { UpdateStatusBar(); });
}

void VBrenkMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    Log(LogLevelInfo, L"Начало работы (Редактор БД: " + GetProgramVersion() + L")");
    Log(LogLevelInfo,
        L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    Log(LogLevelInfo, LocalServerLine());
    Log(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
}

void VBrenkMainFrame::OpenSettings()
{
    settings = OpenSettingsFile(L".brenk");
    databaseList = OpenSettingsFile(L".databases");
    // The server administrator and the application user's password are settings of the database list; an
    // account the program's start has set stays.
    ApplyServiceAccount(*databaseList);
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(*databaseList));
}

void VBrenkMainFrame::ReadSettings()
{
    backupFolder = settings->Read(L"Backup_directory", wxString(VDirectory::Instance().GetBackupDir().GetFullName()));
    GetProgramLog().SetLevel(ReadYesNoSetting(*settings, L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    mainWaysLayout = settings->Read(L"MainWaysPerspective_3_1_7", wxString());
    stationWaysLayout = settings->Read(L"StWaysPerspective_3_2_0", wxString());
    objectPageSet = settings->Read(L"Notebook", wxString());
}

void VBrenkMainFrame::CreateMenuBar()
{
    auto* file = new wxMenu;
    file->Append(IdConnectDatabase, L"Подключить БД");
    file->Append(IdDisconnectDatabase, L"Отключить БД");
    file->AppendSeparator();
    file->Append(IdSaveChanges, L"Сохранить изменения");
    file->Append(IdCancelChanges, L"Отменить изменения");
    file->AppendSeparator();
    file->Append(IdDatabaseInfo, L"Информация о базе");
    file->AppendSeparator();
    file->Append(IdExit, L"Выход");
    auto* view = new wxMenu;
    view->AppendCheckItem(IdMainWays, L"Главные пути (Alt+A)");
    view->AppendCheckItem(IdStationWays, L"Станционные пути (Alt+S)");
    view->AppendSeparator();
    view->AppendCheckItem(IdJournal, L"Журнал");
    auto* options = new wxMenu;
    options->Append(IdReportFormSettings, L"Настройка отчетных форм");
    auto* help = new wxMenu;
    help->Append(IdAbout, L"О программе");
    auto* bar = new wxMenuBar;
    bar->Append(file, L"Файл");
    bar->Append(view, L"Вид");
    bar->Append(options, L"Настройки");
    bar->Append(help, L"Справка");
    SetMenuBar(bar);
}

void VBrenkMainFrame::BuildToolBar()
{
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT);
    const wxBitmap save(SAVE_CHANGES_XPM);
    const wxBitmap cancel(CANCEL_CHANGES_XPM);
    toolbar->AddTool(IdSaveChanges, L"Сохранить", save, save.ConvertToDisabled(255), wxITEM_NORMAL,
                     L"Сохранить изменения");
    toolbar->AddTool(IdCancelChanges, L"Отменить", cancel, cancel.ConvertToDisabled(255), wxITEM_NORMAL,
                     L"Отменить изменения");
    toolbar->Realize();
}

void VBrenkMainFrame::DockTablePanes()
{
    paneManager.AddPane(journal, wxAuiPaneInfo()
                                     .Name(JournalPane)
                                     .Caption(JournalPane)
                                     .Bottom()
                                     .CloseButton(true)
                                     .Floatable(true)
                                     .Dockable(true)
                                     .BestSize(wxSize(-1, 200)));
    mainWayPanes.push_back(JournalPane);
    stationWayPanes.push_back(JournalPane);
}

void VBrenkMainFrame::ApplyViewModeSetting()
{
    viewMode = NoViewMode;
    SetViewMode(ReadIntegerSetting(*settings, L"CurPerspective", MainWaysMode));
}

void VBrenkMainFrame::OpenLastDatabase()
{
    // A first start that cannot make its embedded database goes on unconnected.
    std::wstring text;
    const bool described = ShowingErrors(this,
                                         [&]
                                         {
                                             text = ReadOrCreateDatabaseDescription(
                                                 *databaseList, GetApplicationDbAccount(),
                                                 WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()));
                                         });
    if (!described || text.empty())
        return;
    ShowingErrors(this,
                  [&]
                  {
                      currentDatabase = ParseDatabaseString(text);
                      ConnectDatabase();
                      CheckConnectedDatabase();
                      ShowConnectedTitle();
                  });
}

void VBrenkMainFrame::StartSettingsWatcher()
{
    if (settingsWatcher)
        return;
    settingsWatcher = std::make_shared<wxFileSystemWatcher>();
    settingsWatcher->SetOwner(this);
    settingsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

void VBrenkMainFrame::SaveLayout()
{
    if (viewMode == MainWaysMode)
    {
        settings->Write(L"MainWaysPerspective_3_1_7", paneManager.SavePerspective());
        settings->Write(L"StWaysPerspective_3_2_0", stationWaysLayout);
        settings->Write(L"CurPerspective", L"0");
    }
    else if (viewMode == StationWaysMode)
    {
        settings->Write(L"MainWaysPerspective_3_1_7", mainWaysLayout);
        settings->Write(L"StWaysPerspective_3_2_0", paneManager.SavePerspective());
        settings->Write(L"CurPerspective", L"1");
    }
    settings->Write(L"Notebook", objectPageSet);
}

void VBrenkMainFrame::WriteSettings()
{
    SaveLayout();
    settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    settings->Write(L"Backup_directory", backupFolder);
    settings->Flush();
}

VBrenkMainFrame::~VBrenkMainFrame()
{
    try
    {
        WriteSettings();
    }
    catch (const std::exception& error)
    {
        Log(LogLevelError, StringToWString(error.what()));
    }
    catch (...)
    {
        Log(LogLevelError, L"Не удалось сохранить настройки главного окна");
    }
    paneManager.UnInit();
    settings.reset();
    databaseList.reset();
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

void VBrenkMainFrame::AddTableGrid(VDBGrid* grid)
{
    tableGrids.push_back(grid);
}

void VBrenkMainFrame::AddRootGrid(VDBGrid* grid)
{
    rootGrids.push_back(grid);
}

void VBrenkMainFrame::ReloadRootGrids()
{
    for (VDBGrid* grid : rootGrids)
        grid->Reload();
}

void VBrenkMainFrame::HideCellEditors()
{
    for (VDBGrid* grid : tableGrids)
        grid->HideCellEditControl();
}

bool VBrenkMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void VBrenkMainFrame::ShowPanes(const std::vector<wxString>& names)
{
    wxAuiPaneInfoArray& panes = paneManager.GetAllPanes();
    for (std::size_t i = 0; i < panes.GetCount(); ++i)
        panes.Item(i).Hide();
    for (const wxString& name : names)
    {
        wxAuiPaneInfo& pane = paneManager.GetPane(name);
        if (pane.IsOk())
            pane.Show();
    }
}

void VBrenkMainFrame::SetViewMode(int mode)
{
    if (mode == viewMode)
        return;
    if (viewMode == MainWaysMode)
        mainWaysLayout = paneManager.SavePerspective();
    else if (viewMode == StationWaysMode)
        stationWaysLayout = paneManager.SavePerspective();
    if (mode == MainWaysMode || mode == StationWaysMode)
    {
        const bool mainWays = mode == MainWaysMode;
        const wxString& layout = mainWays ? mainWaysLayout : stationWaysLayout;
        if (layout.empty() || !paneManager.LoadPerspective(layout, false))
            ShowPanes(mainWays ? mainWayPanes : stationWayPanes);
        viewMode = mode;
        paneManager.Update();
        if (mainWays)
            ReloadRootGrids();
    }
    UpdateStatusBar();
}

void VBrenkMainFrame::UpdateStatusBar()
{
    std::wstring version;
    if (database->IsConnected())
    {
        VIBTransaction own;
        database->StartTransaction(own);
        // Committed at the end of the scope, rolled back when an error leaves it.
        VIBTransactionExit exit(*database, own);
        VIBDataHandlerParameter rows;
        database->ExecuteQuery(own, "select max(ekasui_ver) from srv_ekasui;", rows);
        if (rows.GetRowCount() > 0)
            version = ReadText(rows, rows.GetRowCount() - 1, 0);
    }
    SetStatusText(wxString(L"ЕК АСУИ: ") + wxString(version), 0);
    SetStatusText(wxString(), 1);
}
