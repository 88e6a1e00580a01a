#include "repair/ui/VRepairMainFrame.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/icon.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "repair/ui/VRepairEstimateCommands.h"
#include "repair/ui/VRepairReports.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"

namespace
{
// The form of the remembered dates of the time limit: month, day, year.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";

void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
}
} // namespace

VRepairMainFrame::VRepairMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style),
      contextActions(std::make_unique<VMenuActionRegistry>(FirstActionId)), trails(std::make_unique<VListTrails>())
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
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

void VRepairMainFrame::Build()
{
    CheckParameterDescriptions(GetParameterDescriptions());
    WriteStartLines(OpenProgramLog(L"repair", LogLevelDebug));
    Bind(VEVT_UPDATE_LIST, &VRepairMainFrame::OnUpdateList, this);

    base = std::make_unique<VRepairDatabase>(*this);
    listModel = std::make_shared<VListModel>(std::wstring());
    CreateMenus();
    OpenSettings();
    LoadOptionFiles();

    logViewer = new VLogViewer(this, wxID_ANY);
    GetProgramLog().SetLevel(settings->ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    CreateToolbar();
    ReadFilterSettings();
    CreatePanes();
    CreateParts();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE);

    ridesBeforeMenu.Append(IdRideInfoBefore, L"Информация о файле");
    ridesAfterMenu.Append(IdRideInfoAfter, L"Информация о файле");
    ridesAfterMenu.Append(IdSaveEstimateHtml, L"Отладочная ведомость результатов оценки");
    // The year-after evaluation takes the ride selected in this list.
    ridesAfterMenu.Append(IdEstimateYearAfter, L"Оценить СССП через год после ремонта");

    OpenDatabase(*databaseDescriptions, settings->Read(L"SelectedRoad", VRepairDatabase::AllRoads).ToStdWstring());
    RestoreSelection();
    ApplyWindowTheme(this);
    repairList->SetFocus();
    paneManager.Update();
}

void VRepairMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs)
{
    Log(LogLevelInfo, L"Начало работы (Оценка ремонтов: " + GetProgramVersion() + L")");
    Log(LogLevelInfo,
        L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    Log(LogLevelInfo, LocalServerLine());
    Log(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
}

void VRepairMainFrame::OpenSettings()
{
    settings = OpenSettingsFile(L".repair");
    databaseDescriptions = OpenSettingsFile(L".databases");
    ApplyServiceAccount(*databaseDescriptions);
    reportParameters = OpenSettingsFile(L".rep_parameters");
}

void VRepairMainFrame::LoadOptionFiles()
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
}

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

void VRepairMainFrame::CreateToolbar()
{
    toolbar = CreateToolBar(wxTB_HORIZONTAL);
    roadChoice = new wxComboBox(toolbar, wxID_ANY, VRepairDatabase::AllRoads, wxDefaultPosition, wxDefaultSize, 0,
                                nullptr, wxCB_READONLY);
    timeLimit = new wxCheckBox(toolbar, IdTimeLimit, L"Ограничение по времени:");
    timeLimit->SetValue(true);
    fromLabel = new wxStaticText(toolbar, wxID_ANY, L"С");
    dateFrom = new wxDatePickerCtrl(toolbar, IdDateFrom, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    toLabel = new wxStaticText(toolbar, wxID_ANY, L"До");
    dateTo = new wxDatePickerCtrl(toolbar, IdDateTo, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                  wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    dirWayLimit = new wxCheckBox(toolbar, IdDirWayLimit, L"Ограничение по направлению-пути:");
    dirWayLimit->SetValue(true);
    dirWayText = new wxTextCtrl(toolbar, wxID_ANY, wxEmptyString);
    applyButton = new wxButton(toolbar, IdApply, L"Применить");
    bool first = true;
    for (wxControl* control : {static_cast<wxControl*>(roadChoice), static_cast<wxControl*>(timeLimit),
                               static_cast<wxControl*>(fromLabel), static_cast<wxControl*>(dateFrom),
                               static_cast<wxControl*>(toLabel), static_cast<wxControl*>(dateTo),
                               static_cast<wxControl*>(dirWayLimit)})
    {
        if (!first)
            toolbar->AddSeparator();
        toolbar->AddControl(control);
        first = false;
    }
    toolbar->AddControl(dirWayText);
    toolbar->AddControl(applyButton);
    if (DEVELOPER_MODE::Instance().GetValue())
    {
        toolbar->AddSeparator();
        readyBox = new wxCheckBox(toolbar, IdReadyForEstimate, L"Готовые к оценке");
        toolbar->AddControl(readyBox);
    }
    toolbar->Realize();
}

void VRepairMainFrame::ReadFilterSettings()
{
    for (auto [key, picker] : {std::pair{L"DateFrom", dateFrom}, std::pair{L"DateTo", dateTo}})
    {
        wxString text;
        if (!settings->Read(key, &text))
            continue;
        wxDateTime date;
        wxString::const_iterator end;
        if (date.ParseFormat(text, DateFormat, &end) && end == text.end() && date.IsValid())
            picker->SetValue(date);
        else
            Log(LogLevelWarn, std::wstring(L"Неверная дата в настройке ") + key + L": " + text.ToStdWstring());
    }
    timeLimit->SetValue(settings->ReadBool(L"Checked", false));
    dateFrom->Enable(timeLimit->GetValue());
    dateTo->Enable(timeLimit->GetValue());
    dirWayText->SetValue(settings->Read(L"DirWay", wxEmptyString));
    dirWayLimit->SetValue(settings->ReadBool(L"DirWayChecked", false));
    dirWayText->Enable(dirWayLimit->GetValue());
    applyButton->Enable(dirWayLimit->GetValue());
}

void VRepairMainFrame::CreatePanes()
{
    paneManager.SetManagedWindow(this);
    repairList = new VRepairListCtrl(this, IdRepairList);
    ridesBefore = new VFileListCtrl(this, IdRidesBefore, &contextActions->mainWayFiles, base->Get());
    ridesAfter = new VFileListCtrl(this, IdRidesAfter, &contextActions->mainWayFiles, base->Get());
    for (VFileListCtrl* list : {ridesBefore, ridesAfter})
        list->SetSingleStyle(wxLC_SINGLE_SEL, true);

    wxAuiPaneInfo pane;
    pane.Floatable(false).Dockable(true).Movable(false).CaptionVisible(true).CloseButton(false);
    // The docks open with room for their rows: the repair list for a dozen, the log for eight lines; the list is
    // never left fewer rows than a restored layout must leave it.
    const int row = ListRowHeight(*repairList);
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
    paneManager.AddPane(logViewer, wxAuiPaneInfo(pane)
                                       .Name(LogPaneName)
                                       .Caption(L"Журнал")
                                       .Bottom()
                                       .CloseButton(true)
                                       .BestSize(-1, 8 * row)
                                       .MinSize(-1, 3 * row));
}

void VRepairMainFrame::CreateParts()
{
    Bind(wxEVT_MENU, &VRepairDatabase::OnDatabaseInfo, base.get(), IdDatabaseInfo);
    estimateCommands = std::make_unique<VRepairEstimateCommands>(*this, base->Get(), *repairList, *ridesBefore,
                                                                 *ridesAfter, *listModel, [this] { return GetSelectedRepair(); });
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

void VRepairMainFrame::RestorePaneLayout()
{
    // The panes are still in the layout they were made with.
    const wxString defaults = paneManager.SavePerspective();
    RestoreSavedLayout(paneManager, settings->Read(L"Layout", wxString()), defaults, *repairList);
}

void VRepairMainFrame::RestoreSelection()
{
    UpdateRepairList();
    if (const std::optional<std::int32_t> repairId = ReadWholeSetting(*settings, L"SelectedRepair"))
        repairList->SelectById(*repairId);
    FillRideLists();
    SelectEstimateRides();
    if (const std::optional<std::int32_t> sortState = ReadWholeSetting(*settings, L"RepairSortType"))
        repairList->SetSortState(*sortState);
}

void VRepairMainFrame::StartOptionsWatcher()
{
    if (optionsWatcher)
        return;
    optionsWatcher = std::make_shared<wxFileSystemWatcher>();
    optionsWatcher->SetOwner(this);
    optionsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()),
                        wxFSW_EVENT_MODIFY);
}

VRepairMainFrame::~VRepairMainFrame()
{
    base->Close();
    try
    {
        WriteSettings();
        paneManager.UnInit();
        settings.reset();
        databaseDescriptions.reset();
        reportParameters.reset();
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

void VRepairMainFrame::WriteSettings()
{
    settings->Write(L"DateFrom", dateFrom->GetValue().Format(DateFormat));
    settings->Write(L"DateTo", dateTo->GetValue().Format(DateFormat));
    settings->Write(L"Checked", timeLimit->GetValue());
    settings->Write(L"DirWayChecked", dirWayLimit->GetValue());
    settings->Write(L"DirWay", dirWayText->GetValue());
    settings->Write(L"SelectedRoad", roadChoice->GetStringSelection());
    settings->Write(L"RepairSortType", wxString::Format(L"%d", repairList->GetSortState()));
    settings->Write(L"SelectedRepair", wxString(repairList->GetSelectedIdText()));
    settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    settings->Write(L"Layout", paneManager.SavePerspective());
}

bool VRepairMainFrame::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}
