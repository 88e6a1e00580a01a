/*
 * Assembles the main window and ties its menu, tool bar and close events to the parts that do the
 * work. The constructor registers the window and runs Build, which creates the parts in the order
 * of their dependencies, binds the commands and opens the last database. Menu items, tools and
 * handlers meet through the command ids alone. On closing, OnClose settles the shared transaction
 * and disconnects, and the destructor then saves the layout and settings and withdraws the
 * registrations. The parts hold references to one another, so the order in Build must be kept.
 */
#include "brenk/ui/VBrenkMainFrame.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/BrenkPictures.h"
#include "brenk/ui/VBrenkDatabaseCommands.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VBrenkPassportCommands.h"
#include "brenk/ui/VBrenkReportCommands.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/VBrenkSettings.h"
#include "brenk/ui/VBrenkView.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/logview/VLogViewer.h"

namespace
{

// The list of removed logs is an argument because opening the log produces it: the caller's
// OpenProgramLog has therefore run before the first line here is written.
void WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    WriteLog(LogLevelInfo, L"Начало работы (Редактор БД: " + GetProgramVersion() + L")");
    WriteLog(LogLevelInfo,
             L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    WriteLog(LogLevelInfo, LocalServerLine());
    WriteLog(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
}
} // namespace

VBrenkMainFrame::VBrenkMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style)
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
    // Registered before Build, so code that runs during the construction already finds the window
    // through MainFrameInstance.
    MainFrameInstance() = this;
    try
    {
        // When Build throws, the destructor of this class does not run, since the constructor
        // never finished. The handler below therefore has to undo the pane manager and the
        // registration itself.
        Build();
    }
    catch (...)
    {
        // The toolkit destroys the children; what the window registered elsewhere goes now.
        paneManager.UnInit();
        // Cleared only while it still points here, so that a registration made by another window
        // would survive.
        if (MainFrameInstance() == this)
            MainFrameInstance() = nullptr;
        // Passed on to the creator of the window, which gets an exception and no half-built frame;
        // the members made so far are destroyed on the way.
        throw;
    }
}

void VBrenkMainFrame::Build()
{
    SetIcon(wxIcon(BRENK_ICON_XPM));
    // The log comes first so that the steps below can already write to it. OpenProgramLog runs
    // before WriteStartLines is entered, as its result is the argument.
    WriteStartLines(OpenProgramLog(L"brenk", LogLevelDebug));
    // Needed by DropLeftRestores and by the session, which takes its settings from this object.
    settings = std::make_unique<VBrenkSettings>(*this);
    // A restore that a kill ended left a half-restored database under the user's chosen name: it goes now, as the
    // administrator of the settings just read.
    DropLeftRestores();
    // The grids' editors hold what they show until they close: closed before the shared transaction ends.
    session = std::make_unique<VBrenkSession>(
        *this, [this] { lists->GetPages().HideCellEditors(); }, settings->GetSettings());
    paneManager.SetManagedWindow(this);

    // Also sets objectPagesItem, which is dereferenced below when the view is made; the menu bar
    // must therefore come before the view.
    CreateMenuBar();
    BuildToolBar();
    // Two fields, because the status listener of the lists writes its texts to fields 0 and 1.
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE);
    Centre(wxBOTH);

    // A child of the frame, so the toolkit deletes it; the member is a plain pointer that owns
    // nothing.
    journal = new VLogViewer(this, wxID_ANY);
    // The lists need the session's database and transaction, while the session's callback for
    // closing cell editors dereferences lists. The session comes first, and nothing may trigger
    // that callback until this line is done.
    lists = std::make_unique<VBrenkLists>(*this, paneManager, *session);
    lists->GetPages().DockPanes(journal);
    // From here on the parts receive references to the objects behind the unique_ptr members.
    // Replacing one of those objects later would leave the other parts with dangling references.
    view = std::make_unique<VBrenkView>(paneManager, *lists, *objectPagesItem);
    databaseCommands = std::make_unique<VBrenkDatabaseCommands>(*this, *session, *settings, *lists);
    passportCommands = std::make_unique<VBrenkPassportCommands>(*this, *session, *lists);
    reportCommands = std::make_unique<VBrenkReportCommands>(*this, *session, *settings);
    // Comes after the last part is made, because the handlers are bound to the part objects
    // themselves.
    BindCommands();
    // The saved settings are applied before the last database is opened, so the view is set up
    // even when the window stays unconnected.
    view->ApplySettings(settings->GetSettings());

    databaseCommands->OpenLastDatabase();
    ApplyWindowTheme(this);
    // A database without the service tables still opens; the status bar says nothing of it.
    ShowingErrors(this, [this] { lists->GetPages().UpdateStatusBar(); });
}

// Builds the menus from the bottom up and hands them to the bar, and the bar to the frame, which
// then own them. An item does nothing by itself: its id must also be bound in BindCommands or in
// the event table at the end, as Exit and About are.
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
    // This local menu hides the member of the same name, which is still empty at this point of
    // Build.
    auto* view = new wxMenu;
    // Check items are created unticked; their state comes later from VBrenkView::OnUpdateViewItem,
    // which BindCommands attaches to the same ids.
    view->AppendCheckItem(IdMainWays, L"Главные пути (Alt+A)");
    view->AppendCheckItem(IdStationWays, L"Станционные пути (Alt+S)");
    view->AppendSeparator();
    // The item is kept because the view works with it after the menu is built. It belongs to the
    // menu, so it is valid as long as the menu bar stays.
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

// Makes one check item for each page definition and numbers them consecutively, so that a page can
// be found from its command id. The caller attaches the result as a submenu, which takes over the
// ownership.
wxMenu* VBrenkMainFrame::CreateObjectPagesMenu()
{
    const std::vector<VObjectPageDefinition>& definitions = ObjectPageDefinitions();
    // The id range includes both ends, hence the + 1: ids from 100 to 109 would need exactly 10
    // definitions. A mismatch would give pages ids outside the bound range or leave ids without a
    // page, so the window refuses to open.
    if (definitions.size() != static_cast<std::size_t>(IdLastObjectPage - IdFirstObjectPage + 1))
        throw std::logic_error("The object page commands do not match the object pages");
    auto* menu = new wxMenu;
    menu->Append(IdShowAllObjectPages, L"Показать все");
    menu->Append(IdHideAllObjectPages, L"Убрать все");
    menu->AppendSeparator();
    // The definition at index 0 gets IdFirstObjectPage, the one at index 3 gets IdFirstObjectPage
    // + 3. Reordering the definitions therefore changes which page an id stands for.
    int id = IdFirstObjectPage;
    for (const VObjectPageDefinition& page : definitions)
        menu->AppendCheckItem(id++, page.caption);
    return menu;
}

// The tools carry the same ids as the File menu items for saving and discarding, so one handler
// and one update handler serve both places.
void VBrenkMainFrame::BuildToolBar()
{
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT);
    const wxBitmap save(SAVE_CHANGES_XPM);
    const wxBitmap cancel(CANCEL_CHANGES_XPM);
    toolbar->AddTool(IdSaveChanges, L"Сохранить", save, save.ConvertToDisabled(255), wxITEM_NORMAL,
                     L"Сохранить изменения");
    toolbar->AddTool(IdCancelChanges, L"Отменить", cancel, cancel.ConvertToDisabled(255), wxITEM_NORMAL,
                     L"Отменить изменения");
    // The toolkit needs this call after the last AddTool; tools added later would not show until
    // it is repeated.
    toolbar->Realize();
}

// Connects command ids with methods of the parts. The parts must exist before this runs, and a
// part that is replaced afterwards would have to be bound again. A new command needs an id, a menu
// item and a line here.
void VBrenkMainFrame::BindCommands()
{
    // The hook arrives before the ordinary key events of the focused control and travels up to the
    // frame, so the view sees shortcuts such as Alt+A even while a grid has the focus.
    Bind(wxEVT_CHAR_HOOK, &VBrenkView::OnKeyDown, view.get());
    Bind(wxEVT_FSWATCHER, &VBrenkSettings::OnSettingsFileChanged, settings.get());

    // The toolkit sends update events for menu items and tools alike, so this keeps the menu and
    // the tool bar in the same state.
    for (const int id : {IdSaveChanges, IdCancelChanges})
        Bind(wxEVT_UPDATE_UI, &VBrenkDatabaseCommands::OnUpdateChangeCommand, databaseCommands.get(), id);
    // The two curve commands sit in the Tools menu, but their state is decided by the view as
    // well.
    for (const int id : {IdMainWays, IdStationWays, IdJournal, IdFillAprCurves, IdUpdateAprCurveWear})
        Bind(wxEVT_UPDATE_UI, &VBrenkView::OnUpdateViewItem, view.get(), id);
    // Bound as one range from the first to the last id; OnToggleObjectPage below uses the same
    // range and tells the pages apart by the id of the event.
    Bind(wxEVT_UPDATE_UI, &VBrenkView::OnUpdateViewItem, view.get(), IdFirstObjectPage, IdLastObjectPage);

    VBrenkDatabaseCommands* database = databaseCommands.get();
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnConnectDatabase, database, IdConnectDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnCreateDatabase, database, IdCreateDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnCreateDatabaseFromBackup, database, IdCreateDatabaseFromBackup);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnDisconnectDatabase, database, IdDisconnectDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnSaveChanges, database, IdSaveChanges);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnCancelChanges, database, IdCancelChanges);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnDatabaseInfo, database, IdDatabaseInfo);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnDatabaseSettings, database, IdDatabaseSettings);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnBackupDatabase, database, IdBackupDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnRestoreDatabase, database, IdRestoreDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnCheckDatabase, database, IdCheckDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnRepairDatabase, database, IdRepairDatabase);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnFirebirdFileInfo, database, IdFirebirdFileInfo);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnUpdateIndexStatistics, database, IdUpdateIndexStatistics);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnRecalcNstKmCache, database, IdRecalcNstKmCache);
    Bind(wxEVT_MENU, &VBrenkDatabaseCommands::OnClearNstKmCache, database, IdClearNstKmCache);

    VBrenkView* shown = view.get();
    Bind(wxEVT_MENU, &VBrenkView::OnMainWays, shown, IdMainWays);
    Bind(wxEVT_MENU, &VBrenkView::OnStationWays, shown, IdStationWays);
    Bind(wxEVT_MENU, &VBrenkView::OnShowAllObjectPages, shown, IdShowAllObjectPages);
    Bind(wxEVT_MENU, &VBrenkView::OnHideAllObjectPages, shown, IdHideAllObjectPages);
    Bind(wxEVT_MENU, &VBrenkView::OnToggleObjectPage, shown, IdFirstObjectPage, IdLastObjectPage);
    Bind(wxEVT_MENU, &VBrenkView::OnToggleJournal, shown, IdJournal);
    Bind(wxEVT_MENU, &VBrenkView::OnShowQueryWindow, shown, IdShowQueryWindow);

    VBrenkPassportCommands* passport = passportCommands.get();
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportXml, passport, IdImportXml);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnRunSqlFile, passport, IdRunSqlFile);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnFillAprCurves, passport, IdFillAprCurves);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnUpdateAprCurveWear, passport, IdUpdateAprCurveWear);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnTransferAprCurvesToZeroLinePoints, passport,
         IdTransferAprCurvesToZeroLinePoints);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnConvertGorsAdminSections, passport, IdConvertGorsAdminSections);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnConvertGorsXml, passport, IdConvertGorsXml);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportGorsCsv, passport, IdImportGorsCsv);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportEkasuiWayIdsCsv, passport, IdImportEkasuiWayIdsCsv);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportEkasui, passport, IdImportEkasui);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportEkasuiZip, passport, IdImportEkasuiZip);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnCompareWithEkasui, passport, IdCompareWithEkasui);
    Bind(wxEVT_MENU, &VBrenkPassportCommands::OnImportGorsPackage, passport, IdImportGorsPackage);

    VBrenkReportCommands* reports = reportCommands.get();
    Bind(wxEVT_MENU, &VBrenkReportCommands::OnExportXml, reports, IdExportXml);
    Bind(wxEVT_MENU, &VBrenkReportCommands::OnReportForms, reports, IdReportForms);
    Bind(wxEVT_MENU, &VBrenkReportCommands::OnReportFormSettings, reports, IdReportFormSettings);
}

void VBrenkMainFrame::RestorePaneLayout()
{
    view->RestorePaneLayout();
}

VBrenkMainFrame::~VBrenkMainFrame()
{
    // An exception that left a destructor would end the program, so a failed save is logged and
    // the clean-up below still runs.
    try
    {
        // The layout goes into the settings object first and Write stores it afterwards. Both need
        // the panes still managed, so this stands before UnInit; if saving the layout throws,
        // Write is skipped.
        view->SaveLayout(settings->GetSettings());
        settings->Write();
    }
    catch (const std::exception& error)
    {
        WriteLog(LogLevelError, StringToWString(error.what()));
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"Не удалось сохранить настройки главного окна");
    }
    // The manager hooks itself into the frame's event handling and must let go before the frame is
    // destroyed.
    paneManager.UnInit();
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

void VBrenkMainFrame::OnClose(wxCloseEvent& event)
{
    // The question is asked even when the close cannot be refused. A false answer with a veto
    // allowed keeps the window open and connected; a false answer to a forced close falls through
    // to the discard below.
    if (!session->ConfirmPendingChanges(VBrenkSession::DisconnectCaption) && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // A close that cannot be refused leaves unsaved changes to the disconnect's rollback, never to a commit.
    if (session->HasPendingChanges())
        ShowingErrors(this, [this] { session->DiscardChanges(); });
    // Runs while the lists still exist, because ending the session's transaction closes the grids'
    // cell editors through them.
    session->Disconnect();
    // A frame is deleted later, once pending events are handled, so this method can still return
    // normally; the destructor then writes the settings.
    Destroy();
}

void VBrenkMainFrame::OnExit(wxCommandEvent&)
{
    // Sends a close event that may be vetoed, so the Exit command goes through OnClose and its
    // question about unsaved changes.
    Close();
}

void VBrenkMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Редактор БД\n");
}

void VBrenkMainFrame::OnNotebookButton(wxAuiNotebookEvent&)
{
    // A tab button of a notebook that reaches the window has done its work in the notebook: it goes no further.
}

// clang-format off
wxBEGIN_EVENT_TABLE(VBrenkMainFrame, wxFrame)
    EVT_CLOSE(VBrenkMainFrame::OnClose)
    EVT_AUINOTEBOOK_BUTTON(wxID_ANY, VBrenkMainFrame::OnNotebookButton)
    EVT_MENU(VBrenkMainFrame::IdExit, VBrenkMainFrame::OnExit)
    EVT_MENU(VBrenkMainFrame::IdAbout, VBrenkMainFrame::OnAbout)
wxEND_EVENT_TABLE()
