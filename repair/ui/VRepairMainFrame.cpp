/*
 * Builds the repair program's main window in a fixed order, passes its events to the parts that do
 * the work, and saves its state when it goes. Build makes the database part, menus and settings
 * first, then the filter bar and panes, then the parts that take references to all of these, and
 * opens the database last, when there are lists to fill. Most later calls are thin forwards to the
 * lists or filters, which are null until their creation step has run. The settings object is
 * shared: it is read during the build, handed to several parts, and filled again in the
 * destructor.
 */
#include "repair/ui/VRepairMainFrame.h"

#include <initializer_list>
#include <utility>

#include <wx/dateevt.h>
#include <wx/icon.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "repair/ui/VRepairEstimateCommands.h"
#include "repair/ui/VRepairFilterBar.h"
#include "repair/ui/VRepairListCommands.h"
#include "repair/ui/VRepairLists.h"
#include "repair/ui/VRepairOptions.h"
#include "repair/ui/VRepairReports.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"

// clang-format off
wxBEGIN_EVENT_TABLE(VRepairMainFrame, wxFrame)
    EVT_CLOSE(VRepairMainFrame::OnClose)
    EVT_RIGHT_DOWN(VRepairMainFrame::OnRightDown)
    EVT_UPDATE_UI(VRepairMainFrame::IdToggleLog, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdRideInfoBefore, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdRideInfoAfter, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdSaveEstimateHtml, VRepairMainFrame::OnUpdateUI)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VRepairMainFrame::OnRideActivated)
    EVT_MENU(VRepairMainFrame::IdConnectDatabase, VRepairMainFrame::OnConnectDatabase)
    EVT_MENU(VRepairMainFrame::IdExit, VRepairMainFrame::OnExit)
    EVT_MENU(VRepairMainFrame::IdToggleLog, VRepairMainFrame::OnToggleLog)
    EVT_MENU(VRepairMainFrame::IdAbout, VRepairMainFrame::OnAbout)
wxEND_EVENT_TABLE()
// clang-format on

VRepairMainFrame::VRepairMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style),
      contextActions(std::make_unique<VMenuActionRegistry>(FirstActionId))
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
    // Set before Build, so code that Build calls can already find the frame through
    // MainFrameInstance. Both the catch below and the destructor have to take it back.
    MainFrameInstance() = this;
    SetIcon(wxIcon(ADMIN_ICON_XPM));
    // C++ does not run the destructor of an object whose constructor throws, so the clean-up in
    // ~VRepairMainFrame is not reached from here and the needed part of it is repeated in the
    // catch.
    try
    {
        Build();
    }
    catch (...)
    {
        // The toolkit destroys the children; what the frame registered elsewhere goes now.
        paneManager.UnInit();
        // Only this frame's own registration is withdrawn; a pointer to another frame stays.
        if (MainFrameInstance() == this)
            MainFrameInstance() = nullptr;
        throw;
    }
}

// The order matters: each step uses what the earlier ones made. Anything thrown here goes to the
// constructor's catch and ends the construction.
void VRepairMainFrame::Build()
{
    CheckParameterDescriptions(GetParameterDescriptions());
    // The log opens at debug level because the settings that hold the wanted level are not open
    // yet; the level is set again below, once they are. OpenProgramLog's result is the list of
    // removed logs that the start lines report.
    WriteStartLines(OpenProgramLog(L"repair", LogLevelDebug));

    // Needed before CreatePanes, where both ride lists are given base->Get().
    base = std::make_unique<VRepairDatabase>(*this);
    CreateMenus();
    // Must come before the log level, the filter bar and the reports, which all dereference
    // settings.
    OpenSettings();
    options = std::make_unique<VRepairOptions>(*this);

    // Made before CreatePanes, which puts it into the log pane. Like the other child windows it
    // belongs to its wx parent, so the frame keeps a plain pointer and never deletes it.
    logViewer = new VLogViewer(this, wxID_ANY);
    // Without a saved value the level is info. From here on the level follows the settings instead
    // of the debug level the log was opened with.
    GetProgramLog().SetLevel(settings->ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    CreateFilterBar();
    CreatePanes();
    CreateParts();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE);

    ridesBeforeMenu.Append(IdRideInfoBefore, L"Информация о файле");
    ridesAfterMenu.Append(IdRideInfoAfter, L"Информация о файле");
    ridesAfterMenu.Append(IdSaveEstimateHtml, L"Отладочная ведомость результатов оценки");
    // The year-after evaluation takes the ride selected in this list.
    ridesAfterMenu.Append(IdEstimateYearAfter, L"Оценить СССП через год после ремонта");

    // Opening fills the filter bar and the lists, so it can only follow CreateFilterBar and
    // CreateParts. With no saved road the list starts with all roads.
    OpenDatabase(*databaseDescriptions, settings->Read(L"SelectedRoad", VRepairDatabase::AllRoads).ToStdWstring());
    // Comes after the opening, since a selection can only be restored among rows that are already
    // loaded.
    lists->RestoreSelection(*settings);
    ApplyWindowTheme(this);
    repairList->SetFocus();
    // wxAuiManager applies added or changed panes only on Update, so the layout made in
    // CreatePanes takes effect here.
    paneManager.Update();
}

void VRepairMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    WriteLog(LogLevelInfo, L"Начало работы (Оценка ремонтов: " + GetProgramVersion() + L")");
    WriteLog(LogLevelInfo,
             L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    WriteLog(LogLevelInfo, LocalServerLine());
    WriteLog(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
}

void VRepairMainFrame::OpenSettings()
{
    settings = OpenSettingsFile(L".repair");
    databaseDescriptions = OpenSettingsFile(L".databases");
    // Uses the descriptions just opened, and runs before Build opens the database from them.
    ApplyServiceAccount(*databaseDescriptions);
    reportParameters = OpenSettingsFile(L".rep_parameters");
}

// Only makes the menu items. Their handlers are attached by id, some in the event table and the
// rest in CreateParts, so a new item needs an entry in one of the two.
void VRepairMainFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(IdConnectDatabase, L"Подключить БД");
    file->Append(IdExportXml, L"Экспорт в XML");
    file->Append(IdImportXml, L"Импорт из XML");
    file->Append(IdDatabaseInfo, L"Информация о базе");
    file->AppendSeparator();
    file->Append(IdExit, L"Выход");
    auto* view = new wxMenu;
    view->AppendCheckItem(IdToggleLog, L"Показать журнал");
    auto* options = new wxMenu;
    options->Append(IdCalcOptions, L"Настройка методов расчета");
    options->Append(IdDetectOptions, L"Настройка методов расшифровки");
    options->Append(IdReportOptions, L"Настройка отчетных форм");
    options->Append(IdExportOptions, L"Настройка экспорта в ЕК АСУИ");
    auto* help = new wxMenu;
    help->Append(IdAbout, L"О программе");
    auto* bar = new wxMenuBar;
    bar->Append(file, L"Файл");
    bar->Append(view, L"Вид");
    bar->Append(options, L"Настройки");
    bar->Append(help, L"Справка");
    // The menu bar owns its menus and the frame owns the bar, so none of the menus made with new
    // are deleted here. The context menus are members instead, because they are attached to no
    // bar.
    SetMenuBar(bar);

    repairMenu.Append(IdAddRepair, L"Добавить ремонт");
    repairMenu.Append(IdEditRepair, L"Изменить ремонт");
    repairMenu.Append(IdDeleteRepair, L"Удалить ремонт");
    repairMenu.Append(IdEditProjectData, L"Редактировать проектные данные");
    repairMenu.Append(IdRepairProjectReport, L"Отчет о проектных данных ремонта");
    repairMenu.AppendSeparator();
    repairMenu.Append(IdEstimateRepair, L"Оценить ремонт по выделенным поездкам");
    repairMenu.Append(IdReestimateRepair, L"Повторить оценку ремонта");
    repairMenu.Append(IdDeleteEstimate, L"Удалить оценку ремонта");
    repairMenu.AppendSeparator();
    repairMenu.Append(IdExportSdmi, L"Экспорт в ЕКАСУИ СДМИ");
    repairMenu.Append(IdReportForms, L"Отчетные формы");
    repairMenu.Append(IdShowGraphs, L"Построить график");
}

void VRepairMainFrame::CreatePanes()
{
    // The manager has to know its window before panes are added to it.
    paneManager.SetManagedWindow(this);
    repairList = new VRepairListCtrl(this, IdRepairList);
    ridesBefore = new VFileListCtrl(this, IdRidesBefore, &contextActions->mainWayFiles, base->Get());
    ridesAfter = new VFileListCtrl(this, IdRidesAfter, &contextActions->mainWayFiles, base->Get());
    // With single selection a ride list has at most one selected ride, so the count tests in
    // OnUpdateUI mean "a ride is chosen".
    for (VFileListCtrl* list : {ridesBefore, ridesAfter})
        list->SetSingleStyle(wxLC_SINGLE_SEL, true);

    // The common settings of all panes. The setters change the object they are called on, so each
    // AddPane below works on a copy; without it one pane's name and dock side would carry over to
    // the next.
    wxAuiPaneInfo pane;
    pane.Floatable(false).Dockable(true).Movable(false).CaptionVisible(true).CloseButton(false);
    // The docks open with room for their rows: the repair list for a dozen, the log for eight lines; the list is
    // never left fewer rows than a restored layout must leave it.
    const int row = ListRowHeight(*repairList);
    // One row height is added to the dozen rows, and likewise to MinimumListRows. With rows of 20
    // pixels the best height is 13 * 20 = 260. A width of -1 sets no preference.
    paneManager.AddPane(repairList, wxAuiPaneInfo(pane)
                                        .Name(L"RepairListCtrl")
                                        .Caption(L"Ремонты")
                                        .Top()
                                        .BestSize(-1, 13 * row)
                                        .MinSize(-1, (MinimumListRows + 1) * row));
    paneManager.AddPane(ridesBefore,
                        wxAuiPaneInfo(pane).Name(L"TrailBeforeList").Caption(L"Файлы до ремонта").Center());
    paneManager.AddPane(ridesAfter,
                        wxAuiPaneInfo(pane).Name(L"TrailAfterList").Caption(L"Файлы после ремонта").Center());
    // The only pane with a close button. Its name is the key by which OnToggleLog and PaneShown
    // find it. With rows of 20 pixels it prefers a height of 160 and keeps at least 60.
    paneManager.AddPane(logViewer, wxAuiPaneInfo(pane)
                                       .Name(LogPaneName)
                                       .Caption(L"Журнал")
                                       .Bottom()
                                       .CloseButton(true)
                                       .BestSize(-1, 8 * row)
                                       .MinSize(-1, 3 * row));
}

void VRepairMainFrame::CreateFilterBar()
{
    // The ids are passed by position, so their order must match the order VRepairFilterBar::Ids
    // expects.
    const VRepairFilterBar::Ids ids{IdDateFrom, IdDateTo, IdTimeLimit, IdDirWayLimit, IdApply, IdReadyForEstimate};
    // The lists are made after the bar; the bar's actions reach them when its controls change.
    VRepairFilterBar::Actions actions{[this] { lists->UpdateRepairList(); },
                                      [this] { return lists->ShowReadyForEstimate(); }};
    // The actions capture the frame, not the lists, and read the lists member when called. They
    // must therefore not run before CreateParts has set it.
    filters = std::make_unique<VRepairFilterBar>(*this, ids, *settings, std::move(actions));
    // Bind stores the plain pointer from filters.get(). If the bar is ever made anew, its handlers
    // have to be bound again.
    Bind(wxEVT_DATE_CHANGED, &VRepairFilterBar::OnDateChanged, filters.get(), IdDateFrom);
    Bind(wxEVT_DATE_CHANGED, &VRepairFilterBar::OnDateChanged, filters.get(), IdDateTo);
    Bind(wxEVT_CHECKBOX, &VRepairFilterBar::OnDateLimit, filters.get(), IdTimeLimit);
    Bind(wxEVT_CHECKBOX, &VRepairFilterBar::OnDirWayLimit, filters.get(), IdDirWayLimit);
    Bind(wxEVT_BUTTON, &VRepairFilterBar::OnDirWayApply, filters.get(), IdApply);
    Bind(wxEVT_CHECKBOX, &VRepairFilterBar::OnReadyForEstimate, filters.get(), IdReadyForEstimate);
}

// The parts are made in order of dependence: the lists first, then the list commands that take
// them, then the evaluations that take the lists' model. The panes, filters, options and settings
// must already exist, as they are dereferenced here.
void VRepairMainFrame::CreateParts()
{
    // Bound before StartOptionsWatcher starts the watcher, so that its first change already has a
    // handler.
    Bind(wxEVT_FSWATCHER, &VRepairOptions::OnFileChanged, options.get());
    Bind(wxEVT_MENU, &VRepairOptions::OnCalcOptions, options.get(), IdCalcOptions);
    Bind(wxEVT_MENU, &VRepairOptions::OnDetectOptions, options.get(), IdDetectOptions);
    Bind(wxEVT_MENU, &VRepairOptions::OnReportOptions, options.get(), IdReportOptions);
    Bind(wxEVT_MENU, &VRepairOptions::OnExportOptions, options.get(), IdExportOptions);
    lists = std::make_unique<VRepairLists>(*this, *base, *filters, *repairList, *ridesBefore, *ridesAfter);
    Bind(VEVT_UPDATE_LIST, &VRepairLists::OnUpdateList, lists.get());
    Bind(wxEVT_LIST_ITEM_SELECTED, &VRepairLists::OnRepairSelected, lists.get(), IdRepairList);
    // Both commands share ShowRideInfo and differ only in the list, which the lambda supplies
    // because a menu event does not carry it.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { lists->ShowRideInfo(*ridesBefore); }, IdRideInfoBefore);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { lists->ShowRideInfo(*ridesAfter); }, IdRideInfoAfter);
    Bind(wxEVT_MENU, &VRepairDatabase::OnDatabaseInfo, base.get(), IdDatabaseInfo);
    listCommands =
        std::make_unique<VRepairListCommands>(*this, *base, *filters, *lists, *repairList, *ridesBefore, *ridesAfter);
    Bind(wxEVT_KEY_DOWN, &VRepairListCommands::OnKeyDown, listCommands.get());
    Bind(wxEVT_MENU, &VRepairListCommands::OnAddRepair, listCommands.get(), IdAddRepair);
    Bind(wxEVT_MENU, &VRepairListCommands::OnEditRepair, listCommands.get(), IdEditRepair);
    Bind(wxEVT_MENU, &VRepairListCommands::OnDeleteRepair, listCommands.get(), IdDeleteRepair);
    Bind(wxEVT_MENU, &VRepairListCommands::OnEditProjectData, listCommands.get(), IdEditProjectData);
    Bind(wxEVT_MENU, &VRepairListCommands::OnDeleteEstimate, listCommands.get(), IdDeleteEstimate);
    Bind(wxEVT_MENU, &VRepairListCommands::OnSaveEstimateHtml, listCommands.get(), IdSaveEstimateHtml);
    Bind(wxEVT_MENU, &VRepairListCommands::OnImportXml, listCommands.get(), IdImportXml);
    // The selected repair is passed as a function, so a command can ask for the selection of the
    // moment rather than the one at construction.
    estimateCommands = std::make_unique<VRepairEstimateCommands>(*this, base->Get(), *repairList, *ridesBefore,
                                                                 *ridesAfter, *lists->GetListModel(),
                                                                 [this] { return lists->GetSelectedRepair(); });
    Bind(wxEVT_MENU, &VRepairEstimateCommands::OnEstimateRepair, estimateCommands.get(), IdEstimateRepair);
    Bind(wxEVT_MENU, &VRepairEstimateCommands::OnReestimateRepair, estimateCommands.get(), IdReestimateRepair);
    Bind(wxEVT_MENU, &VRepairEstimateCommands::OnEstimateYearAfter, estimateCommands.get(), IdEstimateYearAfter);
    reports =
        std::make_unique<VRepairReports>(*this, base->Get(), *repairList, *ridesAfter, *settings, *reportParameters);
    Bind(wxEVT_MENU, &VRepairReports::OnRepairProjectReport, reports.get(), IdRepairProjectReport);
    Bind(wxEVT_MENU, &VRepairReports::OnReportForms, reports.get(), IdReportForms);
    Bind(wxEVT_MENU, &VRepairReports::OnShowGraphs, reports.get(), IdShowGraphs);
    Bind(wxEVT_MENU, &VRepairReports::OnExportSdmi, reports.get(), IdExportSdmi);
    Bind(wxEVT_MENU, &VRepairReports::OnExportXml, reports.get(), IdExportXml);
}

// Has to run before anything moves the panes: the current layout is taken as the default and
// handed over with the saved one. Without a saved "Layout" an empty string is passed.
void VRepairMainFrame::RestorePaneLayout()
{
    // The panes are still in the layout they were made with.
    const wxString defaults = paneManager.SavePerspective();
    RestoreSavedLayout(paneManager, settings->Read(L"Layout", wxString()), defaults, *repairList);
}

void VRepairMainFrame::StartOptionsWatcher()
{
    // wxFileSystemWatcher needs a running event loop, so this cannot be part of Build.
    options->StartWatcher();
}

// The child windows still exist here, because wxFrame destroys them only after this body; the
// filters, lists and panes can therefore still be asked for their state.
VRepairMainFrame::~VRepairMainFrame()
{
    base->Close();
    try
    {
        // Must come before UnInit, since the saved layout is read from the pane manager, and
        // before the resets, since it writes into settings.
        WriteSettings();
        // The manager has hooked itself into the frame's event handling and must let go before the
        // frame is destroyed.
        paneManager.UnInit();
        // Destroying a wxFileConfig flushes its changes to its file, so this is where the values
        // of WriteSettings are stored. The parts were given references to these objects and must
        // not use them afterwards.
        settings.reset();
        databaseDescriptions.reset();
        reportParameters.reset();
    }
    catch (const std::exception& error)
    {
        // An exception leaving a destructor would end the program, so a failed save is only
        // logged.
        WriteLog(LogLevelError, StringToWString(error.what()));
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"Не удалось сохранить настройки главного окна");
    }
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

// Changes the settings in memory only; they reach the file when the destructor resets the object.
void VRepairMainFrame::WriteSettings()
{
    filters->WriteSettings(*settings);
    lists->WriteSettings(*settings);
    // Only debug or not debug is kept: a log at any other level is saved as false and comes back
    // as info.
    settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    // Saves the layout as it stands, for RestorePaneLayout to read. If that was not called in this
    // run, the default layout replaces the saved one.
    settings->Write(L"Layout", paneManager.SavePerspective());
}

bool VRepairMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    // For an unknown name GetPane returns an empty pane rather than failing; IsOk tells it apart,
    // and the answer is then false.
    return pane.IsOk() && pane.IsShown();
}

void VRepairMainFrame::OpenDatabase(wxFileConfig& descriptions, const std::wstring& roadName)
{
    // When the opening fails, the road choice and the lists are left as they are.
    if (!base->Open(descriptions, roadName))
        return;
    // The selected road is asked from the base instead of using roadName, because the opening may
    // have settled on another one, such as all roads when the database lacks the requested road.
    filters->ShowRoads(base->GetRoadNames(), base->GetSelectedRoad());
    lists->Load();
}

void VRepairMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    VOpenBaseDialog dialog(this, true, databaseDescriptions.get());
    // Any other way out of the dialog keeps the current database and lists.
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    wxStatusBar* status = GetStatusBar();
    // Frozen so that the messages set while loading do not flicker by; Thaw shows just the last
    // one.
    status->Freeze();
    // Starts with all roads, whatever road was selected before.
    OpenDatabase(*databaseDescriptions, VRepairDatabase::AllRoads);
    lists->UpdateRepairList();
    status->Thaw();
}

void VRepairMainFrame::OnRideActivated(wxListEvent& event)
{
    // The list the ride was activated in; the repair list has no rides.
    if (event.GetId() == IdRidesBefore)
        lists->ShowRideInfo(*ridesBefore);
    else if (event.GetId() == IdRidesAfter)
        lists->ShowRideInfo(*ridesAfter);
}

// This and the following forwards dereference lists or filters without a check, so they are valid
// only once CreateFilterBar and CreateParts have run.
void VRepairMainFrame::FillRideLists()
{
    lists->FillRideLists();
}

void VRepairMainFrame::SelectEstimateRides()
{
    lists->SelectEstimateRides();
}

const VListTrails& VRepairMainFrame::GetTrails() const
{
    return lists->GetTrails();
}

const std::shared_ptr<VListModel>& VRepairMainFrame::GetListModel() const
{
    return lists->GetListModel();
}

wxCheckBox* VRepairMainFrame::GetReadyBox() const
{
    return filters->GetReadyBox();
}

wxCheckBox* VRepairMainFrame::GetTimeLimitBox() const
{
    return filters->GetTimeLimitBox();
}

wxCheckBox* VRepairMainFrame::GetDirWayBox() const
{
    return filters->GetDirWayBox();
}

wxTextCtrl* VRepairMainFrame::GetDirWayText() const
{
    return filters->GetDirWayText();
}

wxButton* VRepairMainFrame::GetApplyButton() const
{
    return filters->GetApplyButton();
}

wxDatePickerCtrl* VRepairMainFrame::GetDateFrom() const
{
    return filters->GetDateFrom();
}

wxDatePickerCtrl* VRepairMainFrame::GetDateTo() const
{
    return filters->GetDateTo();
}

wxComboBox* VRepairMainFrame::GetRoadChoice() const
{
    return filters->GetRoadChoice();
}

wxToolBar* VRepairMainFrame::GetFilterBar() const
{
    return filters->GetToolBar();
}

void VRepairMainFrame::OnClose(wxCloseEvent& event)
{
    // A graph window hands its own close on to its parent: it is not the frame's (closing the children again
    // would recurse, and letting it on would close the frame).
    if (event.GetEventObject() != this)
        return;
    // A copy: a child that closes may leave the list of children.
    const std::vector<wxWindow*> children(GetChildren().begin(), GetChildren().end());
    // The children are asked, not forced, but their answers are not looked at: a child that
    // refuses does not keep the frame open.
    for (wxWindow* child : children)
        child->Close(false);
    // Skipping passes the event to the default wx handler, which destroys the frame. Without it
    // the window would stay open.
    event.Skip();
}

// Mouse events do not propagate to parents in wx, so a click in a list gets here only if the list
// hands it on. The id then says which list it was; for other windows menu stays null and nothing
// is shown.
void VRepairMainFrame::OnRightDown(wxMouseEvent& event)
{
    wxMenu* menu = nullptr;
    switch (event.GetId())
    {
    case IdRepairList:
        menu = &repairMenu;
        break;
    case IdRidesBefore:
        menu = &ridesBeforeMenu;
        break;
    case IdRidesAfter:
        menu = &ridesAfterMenu;
        break;
    default:
        break;
    }
    auto* list = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The position is relative to the window that was clicked, so the menu is opened by that
    // window; opened by the frame it would appear shifted.
    if (menu != nullptr && list != nullptr)
        list->PopupMenu(menu, event.GetPosition());
}

// wx asks for these states repeatedly, so they are computed from the panes and lists each time and
// no flag has to be kept in step.
void VRepairMainFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case IdToggleLog:
        // Read from the pane itself, so the check mark is also right after the log was closed by
        // its own button.
        event.Check(PaneShown(LogPaneName));
        break;
    case IdRideInfoBefore:
        event.Enable(ridesBefore->GetSelectedItemCount() > 0);
        break;
    case IdRideInfoAfter:
    case IdSaveEstimateHtml:
        event.Enable(ridesAfter->GetSelectedItemCount() > 0);
        break;
    default:
        break;
    }
}

void VRepairMainFrame::OnExit(wxCommandEvent&)
{
    // Goes through OnClose like the window's close button, but as a forced close that may not be
    // vetoed.
    Close(true);
}

void VRepairMainFrame::OnToggleLog(wxCommandEvent&)
{
    // Must be a reference: a copy would be changed without any effect on the managed pane. The
    // change becomes visible only with the Update below.
    wxAuiPaneInfo& pane = paneManager.GetPane(LogPaneName);
    pane.Show(!pane.IsShown());
    paneManager.Update();
}

void VRepairMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа Ворнек. Редактор ремонтов");
}
