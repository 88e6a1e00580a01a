#include "brenk/ui/VBrenkMainFrame.h"

#include <array>
#include <stdexcept>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/BrenkPictures.h"
#include "brenk/ui/VQueryWindow.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/SettingsFile.h"

namespace
{
void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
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
    CreateTablePages();
    DockTablePanes();
    ApplyViewModeSetting();
    ApplyObjectPageSetting();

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
}

void VBrenkMainFrame::CreateMenuBar()
{
    auto* file = new wxMenu;
    file->Append(IdConnectDatabase, L"Подключить БД");
    file->Append(IdCreateDatabase, L"Создать и подключить БД");
    file->Append(IdCreateDatabaseFromBackup, L"Создать БД из резервной копии");
    file->Append(IdDisconnectDatabase, L"Отключить БД");
    file->AppendSeparator();
    file->Append(IdExportXml, L"Экспорт в XML");
    file->Append(IdImportXml, L"Импорт из XML");
    file->AppendSeparator();
    file->Append(IdSaveChanges, L"Сохранить изменения");
    file->Append(IdCancelChanges, L"Отменить изменения");
    file->AppendSeparator();
    file->Append(IdDatabaseInfo, L"Информация о базе");
    file->Append(IdDatabaseSettings, L"Настройка базы");
    file->AppendSeparator();
    file->Append(IdExit, L"Выход");
    auto* view = new wxMenu;
    view->AppendCheckItem(IdMainWays, L"Главные пути (Alt+A)");
    view->AppendCheckItem(IdStationWays, L"Станционные пути (Alt+S)");
    view->AppendSeparator();
    objectPagesItem = view->Append(IdObjectPages, VTablePages::ObjectsPane, CreateObjectPagesMenu());
    view->AppendSeparator();
    view->AppendCheckItem(IdJournal, L"Журнал");
    // The comparison with the EKASUI passport database is not in this program yet and stays out of the menu.
    auto* tools = new wxMenu;
    tools->Append(IdReportForms, L"Отчетные формы");
    tools->AppendSeparator();
    tools->Append(IdShowQueryWindow, L"Выполнить произвольный запрос");
    tools->Append(IdRunSqlFile, L"Выполнить запрос из файла");
    tools->AppendSeparator();
    tools->Append(IdFillAprCurves, L"Заполнить таблицу априорных кривых");
    tools->Append(IdUpdateAprCurveWear, L"Обновить износ априорных кривых");
    tools->Append(IdTransferAprCurvesToZeroLinePoints,
                  L"Перенести данные из таблицы априорных кривых в таблицу точек перелома нулевой линии");
    tools->AppendSeparator();
    tools->Append(IdConvertGorsAdminSections, L"Конвертировать административную структуру из БД ГОР-С (таблицы XML)");
    tools->Append(IdConvertGorsXml, L"Конвертировать из БД ГОР-С (таблицы XML)");
    tools->Append(IdImportGorsCsv, L"Конвертировать из БД ГОР-С (таблицы CSV)");
    tools->AppendSeparator();
    tools->Append(IdImportEkasuiWayIdsCsv, L"Конвертировать из CSV идентификаторы путей ЕКАСУИ");
    tools->Append(IdImportEkasui, L"Импортировать из ЕКАСУИ");
    tools->Append(IdImportEkasuiZip, L"Импортировать из ЕКАСУИ (из ZIP-архива)");
    tools->AppendSeparator();
    tools->Append(IdCompareWithEkasui, L"Сравнить БД ВЕЛТА с БПД ЕКАСУИ");
    tools->AppendSeparator();
    tools->Append(IdImportGorsPackage, L"Импортировать из БПД ГОРС");
    tools->AppendSeparator();
    tools->Append(IdBackupDatabase, L"Создать резервную копию БД");
    tools->Append(IdRestoreDatabase, L"Восстановить БД из резервной копии");
    tools->AppendSeparator();
    tools->Append(IdCheckDatabase, L"Проверить БД");
    tools->Append(IdRepairDatabase, L"Исправить ошибки БД");
    tools->Append(IdFirebirdFileInfo, L"Информация о файле Firebird");
    tools->AppendSeparator();
    tools->Append(IdUpdateIndexStatistics, L"Обновить статистику индексов БД");
    tools->Append(IdRecalcNstKmCache, L"Обновить кэш таблицы нестандартных километров");
    tools->Append(IdClearNstKmCache, L"Очистить кэш таблицы нестандартных километров");
    auto* options = new wxMenu;
    options->Append(IdReportFormSettings, L"Настройка отчетных форм");
    auto* help = new wxMenu;
    help->Append(IdAbout, L"О программе");
    auto* bar = new wxMenuBar;
    bar->Append(file, L"Файл");
    bar->Append(view, L"Вид");
    bar->Append(tools, L"Инструменты");
    bar->Append(options, L"Настройки");
    bar->Append(help, L"Справка");
    SetMenuBar(bar);
}

wxMenu* VBrenkMainFrame::CreateObjectPagesMenu()
{
    const std::vector<VObjectPageDefinition>& definitions = ObjectPageDefinitions();
    if (definitions.size() != static_cast<std::size_t>(IdLastObjectPage - IdFirstObjectPage + 1))
        throw std::logic_error("The object page commands do not match the object pages");
    auto* menu = new wxMenu;
    menu->Append(IdShowAllObjectPages, L"Показать все");
    menu->Append(IdHideAllObjectPages, L"Убрать все");
    menu->AppendSeparator();
    int id = IdFirstObjectPage;
    for (const VObjectPageDefinition& page : definitions)
        menu->AppendCheckItem(id++, page.caption);
    return menu;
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

void VBrenkMainFrame::CreateTablePages()
{
    pages = std::make_unique<VTablePages>(this, paneManager, database, transaction);
    pages->SetStatusListener(
        [this](const std::array<std::wstring, 2>& texts)
        {
            SetStatusText(wxString(texts[0]), 0);
            SetStatusText(wxString(texts[1]), 1);
        });
    // What a free query changed shows in the pages at once, uncommitted.
    queryWindow = new VQueryWindow(database, transaction, this, [this] { ReloadRootGrids(); });
}

void VBrenkMainFrame::DockTablePanes()
{
    pages->DockPanes(journal);
}

void VBrenkMainFrame::ApplyViewModeSetting()
{
    pages->SetPerspective(MainWaysMode, settings->Read(L"MainWaysPerspective_3_1_7", wxString()));
    pages->SetPerspective(StationWaysMode, settings->Read(L"StWaysPerspective_3_2_0", wxString()));
    SetViewMode(ReadWholeSetting(*settings, L"CurPerspective").value_or(MainWaysMode));
}

void VBrenkMainFrame::RestorePaneLayout()
{
    const int mode = pages->GetViewMode();
    if (mode != MainWaysMode && mode != StationWaysMode)
        return;
    // Laid out before the window had its size, the docks were cut to fit it: a saved layout is loaded again, the
    // first start's docks are made anew.
    const wxString& layout = pages->GetPerspective(mode);
    if (layout.empty() || !paneManager.LoadPerspective(layout, true))
        paneManager.LoadPerspective(WithoutDockSizes(paneManager.SavePerspective()), true);
}

void VBrenkMainFrame::ApplyObjectPageSetting()
{
    ApplyObjectPageSet(settings->Read(L"Notebook", wxString()).ToStdWstring());
    paneManager.Update();
    pages->Grid(L"Дороги")->SetFocus();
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
                      ReloadRootGrids();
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
    const int mode = GetViewMode();
    if (mode == MainWaysMode)
    {
        settings->Write(L"MainWaysPerspective_3_1_7", paneManager.SavePerspective());
        settings->Write(L"StWaysPerspective_3_2_0", pages->GetPerspective(StationWaysMode));
        settings->Write(L"CurPerspective", L"0");
    }
    else if (mode == StationWaysMode)
    {
        settings->Write(L"MainWaysPerspective_3_1_7", pages->GetPerspective(MainWaysMode));
        settings->Write(L"StWaysPerspective_3_2_0", paneManager.SavePerspective());
        settings->Write(L"CurPerspective", L"1");
    }
    settings->Write(L"Notebook", wxString(pages->GetObjectPageSet()));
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

void VBrenkMainFrame::ReloadRootGrids()
{
    for (const wchar_t* name : {L"Дороги", L"Направления", L"Станции"})
        pages->Grid(name)->Reload();
}

void VBrenkMainFrame::HideCellEditors()
{
    pages->HideCellEditors();
}

bool VBrenkMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void VBrenkMainFrame::SetViewMode(int mode)
{
    pages->SetViewMode(mode);
    EnableObjectPagesMenu();
}

void VBrenkMainFrame::EnableObjectPagesMenu()
{
    const int mode = GetViewMode();
    if (mode == MainWaysMode || mode == StationWaysMode)
        objectPagesItem->Enable(mode == MainWaysMode);
}

int VBrenkMainFrame::GetViewMode() const
{
    return pages->GetViewMode();
}

void VBrenkMainFrame::UpdateStatusBar()
{
    pages->UpdateStatusBar();
}

void VBrenkMainFrame::ApplyObjectPageSet(const std::wstring& set)
{
    pages->ApplyObjectPageSet(set);
}
