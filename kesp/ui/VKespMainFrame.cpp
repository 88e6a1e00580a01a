/*
 * Builds the main window, ties it to the ride control and the database, and passes the user's
 * commands between them. The settings are read first, since the log, the ride control, the
 * connection and the layout take their values from them. Commands for a ride are raised as flags
 * or requests on the ride control, while messages from the ride thread come back through
 * CallAfter. One database connection serves start-up, section loading and maintenance, so a method
 * that switches it switches it for the others too. At the end the ride control is released only
 * after the connection is closed and the pending broadcasts are done.
 */
#include "kesp/ui/VKespMainFrame.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <filesystem>

#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/fswatcher.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/richmsgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "kesp/acquisition/ControlSource.h"
#include "kesp/acquisition/RouteDatabases.h"
#include "kesp/acquisition/SideTrackFlag.h"
#include "kesp/acquisition/VControlPacketReceiver.h"
#include "kesp/acquisition/VFileConfig.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/VOverstepPackage.h"
#include "kesp/control/VKespRideControl.h"
#include "kesp/ui/ControlPacketRequest.h"
#include "kesp/ui/KespIcon.h"
#include "kesp/ui/KespProgramLog.h"
#include "kesp/ui/KespStatusTexts.h"
#include "kesp/ui/VKespAprInfoPanel.h"
#include "kesp/ui/VKespCtrlAreaList.h"
#include "kesp/ui/VKespKmList.h"
#include "kesp/ui/VKespLimExportDialog.h"
#include "kesp/ui/VKespOvrList.h"
#include "kesp/ui/VKespOvrsDialog.h"
#include "kesp/ui/VKespParamInfoPanel.h"
#include "kesp/ui/VKespRideInfoPanel.h"
#include "kesp/ui/VKespSetupDialog.h"
#include "kesp/ui/VKespStartPointConfirmDialog.h"
#include "kesp/ui/VKespZazorList.h"
#include "kesp/ui/VPrintQueue.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/common/VwxPropertyDialog.h"
#include "uilib/database/DatabaseMaintenance.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/database/VUpdateDBDialog.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
// The timer is started anew for each tick, so this is the delay from StartTimer to its event and
// not a fixed rate: a handler that works for 40 ms and restarts the timer at its end ticks about
// every 65 ms.
constexpr int TimerPeriodMs = 25;
constexpr const wchar_t* ProgramTitle = L"Zidezizi duzur";

std::wstring ConfigFile(const wchar_t* name)
{
    return VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName();
}

// Any answer other than Yes counts as no.
bool AskYesNo(const std::wstring& text)
{
    return wxMessageBox(text, L"ВОПРОС", wxYES_NO) == wxYES;
}

// Fills the single instance of an option set from its file in the configuration folder. The set is
// marked initialized only after the load, so a load that throws leaves the mark unset.
template <class Options> void LoadOptions(const wchar_t* file)
{
    Options& options = Options::Instance();
    options.LoadFile(ConfigFile(file));
    Options::SetInitialized();
}
} // namespace

// The order of the steps matters. ReadSettings comes before the uses of GetKespConfig, the menu
// bar and the lists exist before items are enabled or column widths restored, and publishedVps is
// filled before the coordinate server starts. The menu handlers are bound last, when the dialogs
// they show have been made.
VKespMainFrame::VKespMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                               const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style), rideDescr(std::make_shared<VKespRideDescr>()),
      timer(this, IdTimer)
{
    MainFrameInstance() = this;
    ReadSettings();
    OpenKespLog(GetKespConfig().DebugLogging.value);
    // The inner lambda copies both texts, because the strings received by reference may be gone by
    // the time the GUI thread runs the posted call.
    rideControl = std::make_unique<VKespRideControl>(
        VDirectory::Instance().GetSpoolerDir().GetFullName(), CoordServerSettings(GetKespConfig()), std::nullopt,
        // The chain's messages come from the ride thread; they are shown on the GUI thread, and the ride goes on.
        [this](const std::wstring& caption, const std::wstring& text)
        { CallAfter([this, caption, text] { wxMessageBox(text, caption, wxOK | wxICON_ERROR | wxCENTRE, this); }); });
    // The sheets of the rides come from the ride thread; the queue prints them on the GUI thread.
    printQueue = std::make_unique<VPrintQueue>(L"Путеизмерительная лента");
    // The ride control gets a plain pointer. It stays valid because the destructor resets the ride
    // control in its body, before the members, and so the queue, are destroyed.
    rideControl->SetPrinter(printQueue.get());
    SetTitleFromDatabase();
    SetIcon(wxIcon(KESP_ICON_XPM));
    database = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    OpenDatabaseAtStart();
    WriteStartLines();

    const VDetectOptions& detect = VDetectOptions::Instance();
    rideControl->coordServer.publishedVps.Set(
        {detect.GetVar(L"VPS").GetValue(), detect.GetVar(L"VPS_EKASUI").GetValue()});

    Bind(wxEVT_TIMER, &VKespMainFrame::OnTimer, this, IdTimer);
    StartTimer();
    CreateMenus();
    // Six fields, so SetStatus takes field numbers 0 to 5.
    CreateStatusBar(6);
    BuildLayout();
    PlaceWindow();
    RestoreColumnWidths(VFileConfig(ConfigFile(L".kespgeometry")).tree);
    ResetRide(false);
    RecoverLeftoverRides();
    rideControl->coordServer.Start();
    // The frame is the parent of these three windows and deletes them with itself; the pointers
    // kept here do not own them.
    limExportDialog = new VKespLimExportDialog(this);
    overstepWindow = new VKespOvrsDialog(this, L"Отступления");
    expressWindow = new VKespOvrsDialog(this, L"Экспресс-оценка");

    // The receiver exists only with this setting on; otherwise commandThread stays empty and
    // GetControlPort gives 0.
    if (GetKespConfig().ControlMessages.value)
        commandThread = StartControlPacketReceiver(GetKespConfig());
    contextMenu.Append(IdCameraImages, L"Получить изображения подвагонной камеры");
    contextMenu.Append(IdProfileImage, L"Получить изображение профиля рельса");
    ApplyWindowTheme(this);
    Broadcast(MakeOmbrikReportJson(ReportProgramStarted, L"", L"{\"system\": \"1\"}"));

    Bind(wxEVT_CLOSE_WINDOW, &VKespMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &VKespMainFrame::OnExit, this, IdExit);
    Bind(wxEVT_MENU, &VKespMainFrame::OnAbout, this, IdAbout);
    Bind(wxEVT_MENU, &VKespMainFrame::OnStopRide, this, IdStopRide);
    Bind(wxEVT_MENU, &VKespMainFrame::OnPause, this, IdPause);
    Bind(wxEVT_MENU, &VKespMainFrame::OnExitNow, this, IdExitNow);
    Bind(wxEVT_MENU, &VKespMainFrame::OnExitCancel, this, IdExitCancel);
    Bind(wxEVT_MENU, &VKespMainFrame::OnSaveNotices, this, IdSaveNotices);
    Bind(wxEVT_MENU, &VKespMainFrame::OnRestartRegistration, this, IdRestartRegistration);
    Bind(wxEVT_MENU, &VKespMainFrame::OnProgramSettings, this, IdProgramSettings);
    Bind(wxEVT_MENU, &VKespMainFrame::OnOptions, this, IdDetectOptions);
    Bind(wxEVT_MENU, &VKespMainFrame::OnOptions, this, IdCalcOptions);
    Bind(wxEVT_MENU, &VKespMainFrame::OnOptions, this, IdExportOptions);
    Bind(wxEVT_MENU, &VKespMainFrame::OnConnectDatabase, this, IdConnectDatabase);
    Bind(wxEVT_MENU, &VKespMainFrame::OnImages, this, IdCameraImages);
    Bind(wxEVT_MENU, &VKespMainFrame::OnImages, this, IdProfileImage);
    Bind(wxEVT_MENU, &VKespMainFrame::OnStartRide, this, IdStartRide);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { limExportDialog->Show(); }, IdLimExport);
    Bind(wxEVT_MENU, &VKespMainFrame::OnShowDetails, this, IdShowOversteps);
    Bind(wxEVT_MENU, &VKespMainFrame::OnShowDetails, this, IdShowExpress);
    // List events travel up the window tree, so this one binding hears the right clicks of the
    // lists in whichever notebook they sit.
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &VKespMainFrame::OnListRightClick, this);
    Bind(wxEVT_FSWATCHER, &VKespMainFrame::OnFileSystemEvent, this);
}

// The timer and the packet receiver go first, so that neither brings new work during the shutdown.
// The settings are written next, while the window and its lists can still be asked for their
// sizes.
VKespMainFrame::~VKespMainFrame()
{
    timer.Stop();
    commandThread.reset();
    VKespConfig& settings = GetKespConfig();
    // Takes the level the log has now, so a change made while the program ran is kept for the next
    // start.
    settings.DebugLogging.value = GetProgramLog().GetLevel() == LogLevelDebug;
    settings.Maximized.value = IsMaximized();
    // A maximized window would report the size of the screen; the stored size is left alone then,
    // so that the normal size survives.
    if (!IsMaximized())
    {
        settings.WindowWidth.value = GetSize().GetWidth();
        settings.WindowHeight.value = GetSize().GetHeight();
    }
    settings.Save();
    {
        VSettingsFile geometry(ConfigFile(L".kespgeometry"));
        // The lists are child windows, destroyed by the base class after this body, so their
        // columns can still be measured here.
        SaveColumnWidths(geometry);
    }
    // A connection the server already dropped (the system is shutting down) cannot fail the program's end: the
    // ride control and the coordinate server must still stop.
    try
    {
        database->Disconnect();
    }
    catch (...)
    {
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
    // Waits without get(), so an exception from a send is not thrown again here, inside the
    // destructor.
    for (std::future<void>& broadcast : broadcasts)
        broadcast.wait();
    // Released by hand and not left to the member order: its callback and its printer pointer lead
    // back into this frame, whose members all still exist at this point.
    rideControl.reset();
    // Another frame may have registered itself since; its entry must not be cleared.
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

// Fills the settings every later start step relies on. The database list is opened and the account
// data handed over before any connection is tried, and the four option sets are loaded at the end.
void VKespMainFrame::ReadSettings()
{
    const std::wstring folder = VDirectory::Instance().GetConfigDir().GetFullName();
    VKespConfig& settings = StartKespConfig(folder);
    settingsSource = settings.store;
    databaseList = std::make_shared<VSettingsFile>(ConfigFile(L".databases"));
    // Before the first connection, whose server version the service manager gives.
    ApplyServiceAccount(*databaseList);
    // The database dialogs try their connections with the account of the settings, and a server without its
    // password is refused naming the settings' key.
    std::wstring unopened;
    // OpenedDatabasePassword also writes to unopened, so the call that hands unopened on has to
    // stay below this one. Without a password the account carries an empty string.
    SetApplicationDbAccount(VApplicationDbAccount{WStringToString(settings.DatabaseUser.value),
                                                  OpenedDatabasePassword(settings, &unopened).value_or(std::string())});
    SetApplicationPasswordPlace(KespPasswordPlace);
    SetApplicationPasswordUnopened(unopened);
    LoadOptions<VCalcOptions>(L".calcoptions");
    LoadOptions<VDetectOptions>(L".detectoptions");
    LoadOptions<VBuildReportOptions>(L".reportoptions");
    LoadOptions<VExportOptions>(L".exportoptions");
}

void VKespMainFrame::OpenDatabaseAtStart()
{
    ShowingErrors(this,
                  [this]
                  {
                      OpenFirstRunDatabase();
                      // Taken only after OpenFirstRunDatabase, which may have loaded another
                      // description into the settings.
                      const VRegisteredDatabase& current = *GetKespConfig().database;
                      if (CheckServerVersion(WStringToString(current.server)) == SV_FIREBIRD_21)
                          wxMessageBox(Firebird21Notice(), L"Прекращение поддержки Firebird 2.1", wxOK | wxICON_WARNING,
                                       this);
                      if (current.server.empty())
                          WriteLog(LogLevelInfo, L"Подключение к базе данных через встроенный движок: " + current.path);
                      // A connection that fails throws its error; one refused before the attach has had its
                      // reason logged by the connection layer, and the status holds no error to add.
                      if (OpenKespDatabase(*database, current, GetKespConfig()))
                          CheckDatabaseMaintenance();
                      else
                          WriteLog(LogLevelError, L"Не удалось подключиться к текущей базе \"" + current.name + L"\"");
                  });
}

// Does nothing when the settings already name a current database. Otherwise a description is read
// or created through databaseList, and the settings are loaded again so that the rest of the start
// sees it.
void VKespMainFrame::OpenFirstRunDatabase()
{
    if (GetKespConfig().Database.found)
        return;
    WriteLog(LogLevelInfo, L"В описаниях баз данных нет текущей базы: открывается локальная база данных");
    // The embedded engine checks no password: the first-run database is made and judged by the user alone.
    const VApplicationDbAccount account{WStringToString(GetKespConfig().DatabaseUser.value), {}};
    ReadOrCreateDatabaseDescription(*databaseList, account,
                                    WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()),
                                    FirstRunWindows(this));
    GetKespConfig().LoadDatabase(ConfigFile(L".databases"));
    // The constructor set the title before this description was known, so it is set once more.
    SetTitleFromDatabase();
}

void VKespMainFrame::WriteStartLines()
{
    WriteLog(LogLevelInfo, L"Начало работы (" + std::wstring(ProgramTitle) + L": " + GetProgramVersion() + L")");
    WriteLog(LogLevelInfo,
             L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    WriteLog(LogLevelInfo, LocalServerLine());
    WriteLog(LogLevelInfo, L"Клиент: " + GetClientVersion());
}

void VKespMainFrame::CreateMenus()
{
    auto* ride = new wxMenu;
    // The text after the tab is the shortcut key, which wxWidgets turns into an accelerator; the
    // ampersand marks the mnemonic letter.
    ride->Append(IdStartRide, L"&Начать поездку/Чрезвычайный съезд\tF2");
    ride->Append(IdStopRide, L"&Остановить поездку\tF3");
    ride->Append(IdPause, L"&Пауза/Продолжить\tF4");
    ride->AppendSeparator();
    ride->Append(IdExitNow, L"&Выполнить съезд\tF5");
    ride->Append(IdExitCancel, L"&Отменить съезд\tF6");
    ride->AppendSeparator();
    ride->Append(IdSaveNotices, L"&Сохранить уведомления\tF7");
    ride->Append(IdLimExport, L"&Экспорт ограничений скорости\tF8");
    ride->AppendSeparator();
    ride->Append(IdShowOversteps, L"&Отступления\tF9");
    ride->Append(IdShowExpress, L"&Экспресс-оценка\tF10");
    ride->AppendSeparator();
    ride->Append(IdRestartRegistration, L"&Перезапуск регистрации\tCtrl+F12");
    ride->AppendSeparator();
    ride->Append(IdExit, L"Выход");

    auto* settings = new wxMenu;
    settings->Append(IdProgramSettings, L"&Настройки программы\tAlt+S");
    settings->AppendSeparator();
    settings->Append(IdDetectOptions, L"Настройки расшифровки");
    settings->Append(IdCalcOptions, L"Настройки методов расчета");
    settings->Append(IdExportOptions, L"Настройки методов экспорта");
    settings->AppendSeparator();
    settings->Append(IdConnectDatabase, L"Подключить БД");

    auto* help = new wxMenu;
    help->Append(IdAbout, L"&О программе\tF1");

    auto* bar = new wxMenuBar;
    bar->Append(ride, L"Управление поездкой");
    bar->Append(settings, L"Настройки");
    bar->Append(help, L"Помощь");
    SetMenuBar(bar);
    // These commands start out disabled. The call has to follow SetMenuBar, because EnableItems
    // reaches the items through the frame's menu bar.
    EnableItems({IdStopRide, IdPause, IdExitNow, IdExitCancel, IdSaveNotices, IdRestartRegistration}, false);
}

// Chooses one of three arrangements from the two mode settings and the width of the first display.
// Each builder must create the same panels and lists, because later code, such as
// ColumnWidthLists, uses them without asking which layout was built.
void VKespMainFrame::BuildLayout()
{
    const VKespConfig& settings = GetKespConfig();
    const int width = wxDisplay(static_cast<unsigned>(0)).GetGeometry().GetWidth();
    const VKespLayoutChoice choice = ChooseKespLayout(settings.CompactMode.value, settings.ExpandedMode.value, width);
    if (!choice.warning.empty())
        WriteLog(LogLevelWarn, choice.warning);
    layout = choice.layout;

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 keeps the upper part at the height it needs; the lower part, with proportion 1,
    // takes all the height that is left.
    main->Add(top, 0, wxEXPAND);
    main->Add(bottom, 1, wxEXPAND);
    if (layout == VKespLayout::Compact)
        BuildCompact(top, bottom);
    else if (layout == VKespLayout::Extended)
        BuildExtended(top, bottom);
    else
        BuildStandard(top, bottom);
    SetSizer(main);
    // Fit sizes the frame to its content, and SetSizeHints makes the content's minimum the
    // smallest size the user can drag it to. PlaceWindow sets the working size afterwards.
    Fit();
    main->SetSizeHints(this);
}

// Makes two overstep lists on one panel, which becomes a single notebook page. Each list is stored
// at its id minus IdOvrMain, so the ids must run on from IdOvrMain without gaps. Proportions 2 and
// 1 share a height of 600 as about 400 and 200.
wxWindow* VKespMainFrame::MakeOvrPair(wxWindow* parent, int firstId, int secondId, int orientation, int firstProportion,
                                      int secondProportion)
{
    auto* panel = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(orientation);
    ovrLists[firstId - IdOvrMain] = new VKespOvrList(panel, firstId);
    ovrLists[secondId - IdOvrMain] = new VKespOvrList(panel, secondId);
    sizer->Add(ovrLists[firstId - IdOvrMain], firstProportion, wxEXPAND);
    sizer->Add(ovrLists[secondId - IdOvrMain], secondProportion, wxEXPAND);
    panel->SetSizer(sizer);
    return panel;
}

// Puts everything on the pages of two notebooks, with each overstep list on a page of its own, for
// the least use of space.
void VKespMainFrame::BuildCompact(wxSizer* top, wxSizer* bottom)
{
    auto* a = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    rideInfoPanel = new VKespRideInfoPanel(a, 0);
    aprInfoPanel = new VKespAprInfoPanel(a, 0);
    ctrlAreaList = new VKespCtrlAreaList(a, IdCtrlAreas);
    paramInfoPanel = new VKespParamInfoPanel(a);
    a->AddPage(rideInfoPanel, L"Информация о поездке");
    a->AddPage(aprInfoPanel, L"События");
    a->AddPage(ctrlAreaList, L"Контрольные участки");
    a->AddPage(paramInfoPanel, L"Измеренные параметры");
    top->Add(a, 1, wxEXPAND);

    auto* b = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    const wchar_t* titles[4] = {L"Отступления ГРК", L"Отступления доп.", L"Экспресс-оценка ГРК",
                                L"Экспресс-оценка доп."};
    for (int index = 0; index < 4; ++index)
    {
        // The id and the array index grow together, so the titles must stand in the order of the
        // ids; GetOvrList relies on the same relation.
        ovrLists[index] = new VKespOvrList(b, IdOvrMain + index);
        b->AddPage(ovrLists[index], titles[index]);
    }
    kmList = new VKespKmList(b, IdKmList);
    zazorList = new VKespZazorList(b, IdZazorList);
    logView = new VLogViewer(b, IdLogView);
    b->AddPage(kmList, L"Оценка км");
    b->AddPage(zazorList, L"Зазоры");
    b->AddPage(logView, L"Журнал");
    // The notebook may not shrink below what an overstep list needs, whichever page is open.
    b->SetMinSize(ovrLists[0]->GetMinSize());
    bottom->Add(b, 1, wxEXPAND);
}

// Gives the ride information the whole upper part and shows each pair of overstep lists side by
// side in equal halves; the other lists and panels become pages of the lower notebook.
void VKespMainFrame::BuildExtended(wxSizer* top, wxSizer* bottom)
{
    auto* a = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    rideInfoPanel = new VKespRideInfoPanel(a, 2);
    a->AddPage(rideInfoPanel, L"Информация о поездке");
    top->Add(a, 1, wxEXPAND);

    auto* b = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    b->AddPage(MakeOvrPair(b, IdOvrMain, IdOvrAdd, wxHORIZONTAL, 1, 1), L"Отступления");
    b->AddPage(MakeOvrPair(b, IdOvrExpress, IdOvrExpressAdd, wxHORIZONTAL, 1, 1), L"Экспресс-оценка");
    ctrlAreaList = new VKespCtrlAreaList(b, IdCtrlAreas);
    kmList = new VKespKmList(b, IdKmList);
    zazorList = new VKespZazorList(b, IdZazorList);
    paramInfoPanel = new VKespParamInfoPanel(b);
    aprInfoPanel = new VKespAprInfoPanel(b, 1);
    logView = new VLogViewer(b, IdLogView);
    b->AddPage(ctrlAreaList, L"Контрольные участки");
    b->AddPage(kmList, L"Оценка км");
    b->AddPage(zazorList, L"Зазоры");
    b->AddPage(paramInfoPanel, L"Измеренные параметры");
    b->AddPage(aprInfoPanel, L"События");
    b->AddPage(logView, L"Журнал");
    b->SetMinSize(ovrLists[0]->GetMinSize());
    bottom->Add(b, 1, wxEXPAND);
}

// Stacks each pair of overstep lists, the first twice as high as the second, and keeps the
// kilometre list in a notebook of its own so that it stays visible beside them.
void VKespMainFrame::BuildStandard(wxSizer* top, wxSizer* bottom)
{
    auto* a = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    rideInfoPanel = new VKespRideInfoPanel(a, 1);
    a->AddPage(rideInfoPanel, L"Информация о поездке");
    // Proportion 0 leaves the ride information at its own width; the notebook to its right takes
    // the rest of the row.
    top->Add(a, 0, wxEXPAND);
    auto* c = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    aprInfoPanel = new VKespAprInfoPanel(c, 0);
    paramInfoPanel = new VKespParamInfoPanel(c);
    ctrlAreaList = new VKespCtrlAreaList(c, IdCtrlAreas);
    c->AddPage(aprInfoPanel, L"События");
    c->AddPage(paramInfoPanel, L"Измеренные параметры");
    c->AddPage(ctrlAreaList, L"Контрольные участки");
    top->Add(c, 1, wxEXPAND);

    auto* d = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    d->AddPage(MakeOvrPair(d, IdOvrMain, IdOvrAdd, wxVERTICAL, 2, 1), L"Отступления");
    d->AddPage(MakeOvrPair(d, IdOvrExpress, IdOvrExpressAdd, wxVERTICAL, 2, 1), L"Экспресс-оценка");
    zazorList = new VKespZazorList(d, IdZazorList);
    logView = new VLogViewer(d, IdLogView);
    d->AddPage(zazorList, L"Зазоры");
    d->AddPage(logView, L"Журнал");
    d->SetMinSize(ovrLists[0]->GetMinSize());
    // Together with the 505 of the kilometre notebook this sets the ratio of the widths: a row
    // 1295 pixels wide is divided into 790 and 505.
    bottom->Add(d, 790, wxEXPAND);
    auto* e = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    kmList = new VKespKmList(e, IdKmList);
    e->AddPage(kmList, L"Оценка км");
    e->SetMinSize(kmList->GetMinSize());
    bottom->Add(e, 505, wxEXPAND);
}

// A maximized start returns early and leaves the stored normal size as it is. Otherwise that size
// is cut to the first display before it is used, which matters after a change to a smaller screen.
void VKespMainFrame::PlaceWindow()
{
    VKespConfig& settings = GetKespConfig();
    if (settings.Maximized.value)
    {
        Maximize(true);
        return;
    }
    const wxRect display = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    if (display.GetWidth() < settings.WindowWidth.value)
        settings.WindowWidth.value = display.GetWidth();
    // Keeps 50 pixels of the height free. On a display 768 high a stored height of 740 needs 790,
    // so it becomes 718.
    if (display.GetHeight() < settings.WindowHeight.value + 50)
        settings.WindowHeight.value = display.GetHeight() - 50;
    SetSize(settings.WindowWidth.value, settings.WindowHeight.value);
    Centre(wxBOTH);
}

// The name comes from the settings' current description and not from the connection, so this must
// be called again after each LoadDatabase.
void VKespMainFrame::SetTitleFromDatabase()
{
    SetTitle(std::wstring(ProgramTitle) + L" [" + GetKespConfig().database->name + L"]");
}

void VKespMainFrame::EnableItems(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        GetMenuBar()->Enable(id, enable);
}

// Starts a single shot, so ticks cannot pile up behind a slow handler; the next one comes only
// after another call.
void VKespMainFrame::StartTimer()
{
    timer.StartOnce(TimerPeriodMs);
}

void VKespMainFrame::SetStatus(int field, const std::wstring& text)
{
    SetStatusText(text, field);
}

VKespOvrList* VKespMainFrame::GetOvrList(int id) const
{
    // An id below IdOvrMain turns into a huge index, so at() throws for ids on either side of the
    // range.
    return ovrLists.at(static_cast<std::size_t>(id - IdOvrMain));
}

bool VKespMainFrame::IsRideActive() const
{
    return rideControl->is_running();
}

std::uint16_t VKespMainFrame::GetControlPort() const
{
    return commandThread ? commandThread->GetPort() : 0;
}

// Sends the text on a thread of its own, so a slow network does not hold up the window.
void VKespMainFrame::Broadcast(const std::wstring& text)
{
    // Finished sends are dropped here, which keeps the list from growing. Unfinished ones must
    // stay in it: the destructor of a future from std::async waits for its task and would block
    // the GUI thread.
    broadcasts.remove_if([](const std::future<void>& done)
                         { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // The task takes its own copy of the settings object and the text, made on the calling thread.
    // The async policy matters as well: a deferred task would never report ready to the clean-up
    // above.
    broadcasts.push_back(
        std::async(std::launch::async, [settings = GetKespConfig(), text] { SendUdpDatagram(settings, text); }));
}

// Pairs each list with the prefix of its stored keys; column 2 of the kilometre list is saved as
// "KmList_2". Renaming a prefix loses the widths saved under it. The layout must have been built,
// since the panels are asked for their lists.
std::array<std::pair<const wchar_t*, wxListCtrl*>, 8> VKespMainFrame::ColumnWidthLists() const
{
    return {{{L"OvrMain", ovrLists[0]},
             {L"OvrAdd", ovrLists[1]},
             {L"OvrExpress", ovrLists[2]},
             {L"KmList", kmList},
             {L"CtrlAreas", ctrlAreaList},
             {L"ZazorList", zazorList},
             {L"AprObjs", aprInfoPanel->GetObjectList()},
             {L"OpMarks", aprInfoPanel->GetMarkList()}}};
}

void VKespMainFrame::SaveColumnWidths(wxConfigBase& config) const
{
    for (const auto& [name, list] : ColumnWidthLists())
        SaveListColumnWidths(*list, config, name);
}

void VKespMainFrame::RestoreColumnWidths(const VTagTree& tree)
{
    for (const auto& [name, list] : ColumnWidthLists())
        RestoreListColumnWidths(*list, tree, name);
}

// Makes the watcher once; later calls return at once. wxFileSystemWatcher needs a running event
// loop, so the call belongs after the loop has started.
void VKespMainFrame::CreateFileWatcher()
{
    if (watcher)
        return;
    watcher = std::make_shared<wxFileSystemWatcher>();
    watcher->SetOwner(this);
    // The folder is watched and not single files, so a change to any file in it raises an event.
    watcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

// The event is not checked for the file it names: each change in the folder reloads the three
// option sets. The reload is handed to the ride control as a function instead of being run here
// directly.
void VKespMainFrame::OnFileSystemEvent(wxFileSystemWatcherEvent& event)
{
    WriteLog(LogLevelDebug, event.ToString().ToStdWstring());
    rideControl->ChangeOptions(
        []
        {
            VCalcOptions::Instance().Load(ConfigFile(L".calcoptions"));
            VDetectOptions::Instance().Load(ConfigFile(L".detectoptions"));
            VExportOptions::Instance().Load(ConfigFile(L".exportoptions"));
        });
}

VKespMainFrame::VWatcherDetach::VWatcherDetach(VKespMainFrame& frame) : frame(frame)
{
    // With the watcher as its own owner the events go to an object that has no handler for them,
    // so OnFileSystemEvent is not called while the guard lives.
    if (frame.watcher)
        frame.watcher->SetOwner(frame.watcher.get());
}

VKespMainFrame::VWatcherDetach::~VWatcherDetach()
{
    // Without a watcher there is nothing to give back. Otherwise the frame becomes the owner again
    // only after the waiting events were read.
    if (!frame.watcher)
        return;
    // The changes the dialog wrote reach the watcher on its next read: let it read them while they still go nowhere.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UNKNOWN);
    frame.watcher->SetOwner(&frame);
}

// --- Close handling and the commands that only pass a request on.

void VKespMainFrame::OnClose(wxCloseEvent& event)
{
    if (IsRideActive())
    {
        wxMessageBox(L"Перед выходом из программы необходимо остановить поездку", wxMessageBoxCaptionStr,
                     wxOK | wxCENTRE);
        // A forced close cannot be vetoed; the window stays all the same, since it is not destroyed.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    CloseWindows();
}

// Ends the program without a question. Unlike OnClose, which refuses while a ride runs, it resets
// the active ride itself and goes straight to CloseWindows; the timer is stopped first so that no
// tick falls in between.
void VKespMainFrame::Terminate()
{
    timer.Stop();
    if (IsRideActive())
        ResetRide(false);
    CloseWindows();
}

void VKespMainFrame::CloseWindows()
{
    // The dialogs get an ordinary close, so their own close handling runs first. A dialog that
    // refuses does not stop the frame from being destroyed.
    for (wxWindow* child : GetChildren())
        if (child->IsTopLevel())
            child->Close(false);
    // wxWidgets puts off the deletion of a top-level window until its pending events are handled,
    // so callers may still return through this object.
    Destroy();
}

void VKespMainFrame::OnExit(wxCommandEvent&)
{
    // A forced close, for which CanVeto is false in OnClose; an active ride keeps the window open
    // even so.
    Close(true);
}

void VKespMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(ProgramTitle);
}

void VKespMainFrame::OnStopRide(wxCommandEvent&)
{
    // The question appears only while a ride is active. A yes passes a request to the ride control
    // and does not wait here for the ride to end.
    if (IsRideActive() && AskYesNo(L"Остановить поездку?"))
        rideControl->RequestStop();
}

void VKespMainFrame::OnPause(wxCommandEvent&)
{
    // The same command pauses and resumes. No pause state is kept in the window; it only raises
    // the toggle.
    rideControl->pauseToggle.set();
}

void VKespMainFrame::OnExitNow(wxCommandEvent&)
{
    rideControl->exitNow.set();
}

void VKespMainFrame::OnExitCancel(wxCommandEvent&)
{
    // The choice of sections is lost by this command, so anything but an explicit Yes leaves it
    // untouched.
    if (wxMessageBox(L"Выбранные участки внеучередного съезда или маршрута будет удалены. Продолжать?", L"Внимание",
                     wxYES_NO | wxICON_WARNING) != wxYES)
        return;
    WriteLog(LogLevelInfo, L"UNDO CHROUTE");
    rideControl->exitCancel.set();
}

void VKespMainFrame::OnSaveNotices(wxCommandEvent&)
{
    rideControl->saveNotifications.set();
}

void VKespMainFrame::OnRestartRegistration(wxCommandEvent&)
{
    rideControl->restartRequest.set();
}

void VKespMainFrame::OnProgramSettings(wxCommandEvent&)
{
    VKespSetupDialog dialog(this);
    dialog.ShowModal();
}

// Serves three menu items, told apart by the event id; the detection options are the default and
// the other two replace them. The dialog edits a copy of the values, so leaving it without OK
// changes nothing.
void VKespMainFrame::OnOptions(wxCommandEvent& event)
{
    VOptionSet* options = &VDetectOptions::Instance();
    std::wstring title = L"Настройка расшифровки";
    if (event.GetId() == IdCalcOptions)
    {
        options = &VCalcOptions::Instance();
        title = L"Настройка методов расчета";
    }
    else if (event.GetId() == IdExportOptions)
    {
        options = &VExportOptions::Instance();
        title = L"Настройка методов экспорта";
    }
    std::map<std::wstring, std::wstring> values;
    // The map orders the options by key, so the dialog does not receive them in the order of the
    // set.
    for (std::size_t index = 0; index < options->GetVarCount(); ++index)
        values[options->GetVarAt(index).GetKey()] = options->GetVarAt(index).GetValue();

    // The options this dialog saves must not come back as a reload.
    const VWatcherDetach detached(*this);
    // Declared after the guard and therefore destroyed before it, so the file changes caused by
    // the save are still read while the frame is detached.
    VwxPropertyDialog dialog(this, title, values);
    if (dialog.ShowModal() == wxID_OK)
    {
        // The values go into the set in memory first and are written to its file once, after the
        // last of them.
        for (const auto& [key, value] : dialog.GetProperties())
            options->GetVar(key).SetValue(value);
        options->Save();
    }
}

void VKespMainFrame::OnListRightClick(wxListEvent& event)
{
    const int id = event.GetId();
    // The overstep lists have consecutive ids, so a range test picks them out. Clicks in other
    // lists are skipped and stay open to other handlers.
    if (id < IdOvrMain || id > IdOvrExpressAdd)
    {
        event.Skip();
        return;
    }
    // Names the list for OnImages while the menu is open. PopupMenu returns when the menu is
    // dismissed, and the pointer is cleared so that no later command uses it.
    contextList = GetOvrList(id);
    // The clicked row is selected before the menu opens, because OnImages works on the selected
    // row.
    contextList->Select(event.GetIndex());
    contextList->PopupMenu(&contextMenu);
    contextList = nullptr;
}

void VKespMainFrame::OnImages(wxCommandEvent& event)
{
    // The pointer is null unless a context menu is open, so the command does nothing when it comes
    // from elsewhere.
    if (contextList != nullptr)
        contextList->ShowOverstepImages(event.GetId() == IdProfileImage ? VKespOvrList::ProfileImage
                                                                        : VKespOvrList::CameraImages,
                                        contextList->GetSelectedRow());
}

void VKespMainFrame::OnShowDetails(wxCommandEvent& event)
{
    // Both windows were made once in the constructor and are only shown again here.
    VKespOvrsDialog* window = event.GetId() == IdShowOversteps ? overstepWindow : expressWindow;
    window->Show();
    window->Maximize(true);
}

// --- Databases.

bool VKespMainFrame::LoadSectionAprinfo(VAprinfo& aprinfo, const VRideSection& section, const VDateTime& rideTime)
{
    // The open connection is reused only when both server and path match the section's database;
    // the same path on another server counts as a different database. After a switch the frame's
    // shared connection stays on the section's database.
    const bool same = database->IsConnected() && section.database.server == StringToWString(database->GetServer()) &&
                      section.database.path == StringToWString(database->GetPath());
    bool loaded = false;
    if (!same)
        OpenKespDatabase(*database, section.database, GetKespConfig());
    // The connection itself is asked, not the result of the opening, so this one test covers both
    // a reused and a new connection. On failure the reason is logged and the method returns false,
    // still with the direction and way names filled in.
    if (!database->IsConnected())
        WriteLog(LogLevelError, L"Не удалось подключиться к базе участка \"" + section.database.name + L"\"");
    else
        loaded = aprinfo.LoadDirectionWay(*database, section.dirWay->directionCode, section.dirWay->wayNumber,
                                          section.dirWay->wayRange, rideTime);
    // A way whose passport did not load is still the way of the route the car runs on: the section and the ride
    // file written from it name it, so that what the operator went on with can be written and read.
    if (aprinfo.dirCode.empty())
        aprinfo.dirCode = section.dirWay->directionCode;
    if (aprinfo.wayName.empty())
        aprinfo.wayName = section.dirWay->wayNumber;
    return loaded;
}

// Needs an open connection. Offers the structure update first, then the backup, then the check,
// and opens the database again after the steps that have to close it.
void VKespMainFrame::CheckDatabaseMaintenance()
{
    const VRegisteredDatabase& current = *GetKespConfig().database;
    if (CheckDatabaseVersion(*database, VUpgradableDatabase::ReportToCaller))
    {
        // An update is not possible on this server, so the user only gets the notice. The return
        // also skips the backup and check reminders below.
        if (CheckServerVersion(ResolveLocalhostAddress(*database)) == SV_FIREBIRD_21)
        {
            wxMessageBox(L"Обновление БД возможно только в Firebird 3!\n\n" + Firebird21Notice(),
                         L"Прекращение поддержки Firebird 2.1", wxOK | wxICON_WARNING, this);
            return;
        }
        // The dialog is built while the connection is open; the connection is closed only then,
        // before the dialog is shown.
        VUpdateDBDialog dialog(this, database);
        database->Disconnect();
        const bool yes = dialog.ShowModal() == wxID_YES;
        // Opened again whatever the answer was: the update and the questions after it both use the
        // connection.
        OpenKespDatabase(*database, current, GetKespConfig());
        if (yes && UpdateDatabase(dialog))
            wxMessageBox(L"Структура БД успешно обновлена", L"Внимание", wxOK | wxICON_INFORMATION);
        else
            wxMessageBox(L"Вы используете устаревшую версию базы данных.", L"Внимание", wxOK | wxICON_WARNING);
    }
    if (database->IsBackupOverdue(current.backupWarnDays))
    {
        const std::wstring text = L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (" +
                                  std::to_wstring(database->DaysSinceBackup()) + L" дней)";
        if (wxMessageBox(text, L"Рекомендуется резервное копирование", wxYES_NO | wxICON_WARNING) == wxYES)
        {
            const VSettingsFile brenk(ConfigFile(L".brenk"));
            // A folder stored in the settings file is preferred; the program's own backup folder
            // is the default.
            const wxString folder =
                brenk.Read("Backup_directory", wxString(VDirectory::Instance().GetBackupDir().GetFullName()));
            BackupDatabase(this, database, folder);
        }
    }
    // NeverWarn is tested first and turns this reminder off, however long ago the last check was.
    if (current.checkWarnDays != VRegisteredDatabase::NeverWarn && database->IsCheckOverdue(current.checkWarnDays))
    {
        const int days = database->DaysSinceCheck();
        // A negative number of days means the database was never checked. It has to be sorted out
        // before the cast to unsigned, which would turn -1 into an enormous count.
        const std::wstring text = days < 0
                                      ? std::wstring(L"Выполнить проверку БД?\nБД ни разу не проверялась.")
                                      : L"Выполнить проверку БД?\nВремя с последней проверки БД: " +
                                            CountedText(static_cast<std::uint64_t>(days), {L"день", L"дня", L"дней"});
        // Two questions in a row: the second appears only after a yes to the first, and its
        // default button is No, because the database cannot be used while the check runs.
        if (wxMessageBox(text, L"Рекомендуется проверка БД", wxYES_NO | wxICON_WARNING) == wxYES &&
            wxMessageBox(L"Исправление БД займет длительное время.\nВо время исправления работа с БД будет "
                         L"невозможна!\n\nНачать проверку БД?",
                         L"Начать проверку БД?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES)
        {
            // The date is recorded in the database, so the connection has to be opened again
            // between the check and the record.
            ValidateDatabase(database, VValidationMode::Offline);
            OpenKespDatabase(*database, current, GetKespConfig());
            RecordValidationDate(database);
        }
    }
}

// Collects the data of one overstep and of the ride into a package, stores it in the notice folder
// and adds it to the export dialog. The overstep must not be null, as its coordinate is read. Each
// package takes the next number from noticeCount.
void VKespMainFrame::WriteRestrictionNotice(const VRideInfoRecord& position, const VBasicOverstepPtr& overstep)
{
    VOverstepPackage package;
    package.created = VDateTime::Now();
    {
        // The lock covers only the reading of the ride time and is released at the end of the
        // block, so it is not held while the package is stored.
        const std::lock_guard lock(rideControl->routeMutex);
        package.rideTime = rideDescr->rideTime;
    }
    package.directionCode = position.dirCode;
    package.pathText = position.wayName;
    package.siteId = position.ekasuiPchCode;
    // The local shared pointer keeps this data alive during the lookup even if other data is
    // published meanwhile. With nothing published the path id keeps its initial value.
    if (const std::shared_ptr<const VAprinfo> aprinfo = rideControl->coordServer.publishedAprinfo.Get())
        package.pathId = aprinfo->GetEkasuiCode(position.wayName);
    package.overstep = overstep;
    package.packageNum = static_cast<std::uint64_t>(noticeCount++);
    package.rideKind = static_cast<std::uint32_t>(rideDescr->rideKind);
    package.sourceKind = static_cast<std::uint32_t>(rideDescr->sourceKind);
    // The place is looked up for the coordinate of the overstep, not for the position passed in.
    // Latitude and longitude may each be missing; a missing one is written as 0 with its valid
    // flag false, so readers must test the flag.
    const VKespPosition place = rideControl->GetPosition(overstep->GetCoord());
    // Turns radians into degrees: 0.97 becomes about 55.58.
    constexpr double Degrees = 180.0 / M_PI;
    package.latitudeValid = place.latitude.has_value();
    package.longitudeValid = place.longitude.has_value();
    package.latitude = place.latitude.value_or(0) * Degrees;
    package.longitude = place.longitude.value_or(0) * Degrees;
    StoreOverstepPackage(package, noticeFolder);
    limExportDialog->AddPackage(package);
    limExportDialog->SetExportFolder(noticeFolder);
}

// Lets the user choose another database and moves the settings, the title and the connection over
// to it. Leaving the dialog without opening one keeps the present connection.
void VKespMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    VOpenBaseDialog dialog(this, true, databaseList.get());
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    // The list is written to disk first, because LoadDatabase reads the choice back from that file
    // and would otherwise find the old one.
    databaseList->Flush();
    GetKespConfig().LoadDatabase(ConfigFile(L".databases"));
    SetTitleFromDatabase();
    // The old connection is closed before the new one is tried, so a failed attempt leaves the
    // program without a connection and not on the previous database.
    if (database->IsConnected())
        database->Disconnect();
    ConnectChosenDatabase();
}

// Follows the last steps of the start: a notice for an old server, the connection, then the
// maintenance questions. The description must have been loaded before the call, since it is taken
// from the settings. A connection that is refused is only logged.
void VKespMainFrame::ConnectChosenDatabase()
{
    const VRegisteredDatabase& current = *GetKespConfig().database;
    if (CheckServerVersion(WStringToString(current.server)) == SV_FIREBIRD_21)
        wxMessageBox(Firebird21Notice(), L"Прекращение поддержки Firebird 2.1", wxOK | wxICON_WARNING, this);
    if (OpenKespDatabase(*database, current, GetKespConfig()))
        CheckDatabaseMaintenance();
    else
        WriteLog(LogLevelError, L"Не удалось подключиться к базе \"" + current.name + L"\"");
}
