#pragma once

// The one top-level window of the repair program: the repair list over the two lists of rides measured before and
// after the works of the selected repair, the log pane, the tool bar of the list filters (time limit,
// direction-way, the repairs ready for evaluation in developer mode) and the menus. It builds the window, owns the
// settings files and the parts that do the work, and binds its events to them: the database (VRepairDatabase), the
// filters (VRepairFilterBar), the lists and their filling (VRepairLists), the commands on the repair list
// (VRepairListCommands), the evaluations (VRepairEstimateCommands), the documents (VRepairReports) and the option
// files (VRepairOptions). Its construction opens the program log, reads the option files and the settings
// ".repair", lays out the default panes and opens the database (the saved layout comes back once the window has
// its size); its destruction closes the database and writes the settings back.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "repair/ui/VRepairDatabase.h"
#include "uilib/common/PaneLayout.h"

class VFileListCtrl;
class VIBDatabase;
class VListModel;
class VListTrails;
class VLogViewer;
class VMenuActionRegistry;
class VRepairEstimateCommands;
class VRepairFilterBar;
class VRepairListCtrl;
class VRepairListCommands;
class VRepairLists;
class VRepairOptions;
class VRepairReports;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxDatePickerCtrl;
class wxListEvent;
class wxTextCtrl;
class wxToolBar;

class VRepairMainFrame : public wxFrame, public VPaneLayoutOwner
{
public:
    // Window ids of the tool bar controls and the lists, and the command ids of the menus.
    enum
    {
        IdDateFrom = 0,
        IdDateTo = 1,
        IdTimeLimit = 2,
        IdConnectDatabase = 3,
        IdDatabaseInfo = 4,
        IdExit = 5,
        IdToggleLog = 7,
        IdAbout = 8,
        IdEstimateRepair = 9,
        IdDeleteEstimate = 10,
        IdReportForms = 11,
        IdAddRepair = 12,
        IdEditRepair = 13,
        IdDeleteRepair = 14,
        IdEditProjectData = 15,
        IdShowGraphs = 16,
        IdExportXml = 17,
        IdImportXml = 18,
        IdEstimateYearAfter = 19,
        IdReestimateRepair = 20,
        IdRepairList = 21,
        IdCalcOptions = 22,
        IdDetectOptions = 23,
        IdReportOptions = 24,
        IdExportOptions = 25,
        IdApply = 26,
        IdDirWayLimit = 27,
        IdReadyForEstimate = 28,
        IdRidesBefore = 29,
        IdRidesAfter = 30,
        IdRideInfoBefore = 31,
        IdRideInfoAfter = 32,
        IdExportSdmi = 33,
        IdRepairProjectReport = 34,
        IdSaveEstimateHtml = 46,
    };

    static constexpr const wchar_t* LogPaneName = L"LogText";
    // The context actions of the ride lists start at this command id.
    static constexpr int FirstActionId = 10001;

    // Returns a complete frame or throws; nothing it registered elsewhere is left behind on a throw.
    VRepairMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style);
    // Closes the database and writes the settings back.
    ~VRepairMainFrame() override;

    // The layout of the settings, unless it leaves the repair list fewer than a few rows.
    void RestorePaneLayout() override;

    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartOptionsWatcher();

    // Opens the current database of the descriptions and fills the road choice, the choice lists, the registered
    // rides, the ride files and the repair list for the road ("Все дороги" when the database has no such road).
    // A description that cannot be parsed throws; connection and query errors are shown.
    void OpenDatabase(wxFileConfig& descriptions, const std::wstring& roadName);
    // The ride lists of the selected repair and the rides of its stored evaluation selected in them.
    void FillRideLists();
    void SelectEstimateRides();

    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return base->Get(); }
    VRepairListCtrl* GetRepairList() const { return repairList; }
    VFileListCtrl* GetRidesBefore() const { return ridesBefore; }
    VFileListCtrl* GetRidesAfter() const { return ridesAfter; }
    const VListTrails& GetTrails() const;
    const std::shared_ptr<VListModel>& GetListModel() const;
    const std::wstring& GetSelectedRoad() const { return base->GetSelectedRoad(); }
    const VRegisteredDatabase& GetCurrentDatabase() const { return base->GetCurrent(); }
    // The choice lists of the repair project dialog.
    const std::map<std::wstring, std::vector<std::wstring>>& GetWaysByDirection() const
    {
        return base->GetChoiceLists().waysByDirection;
    }
    const std::map<std::wstring, std::wstring>& GetDirectionNames() const
    {
        return base->GetChoiceLists().directionNames;
    }
    const std::vector<std::wstring>& GetRepairTypes() const { return base->GetChoiceLists().repairTypes; }
    const std::vector<std::wstring>& GetWayCategories() const { return base->GetChoiceLists().wayCategories; }
    const std::vector<std::wstring>& GetRulingGradients() const { return base->GetChoiceLists().rulingGradients; }
    const VRepairChoiceLists& GetChoiceLists() const { return base->GetChoiceLists(); }
    // The settings ".repair" and the report parameters ".rep_parameters", written when the frame goes.
    wxFileConfig& GetSettings() { return *settings; }
    wxFileConfig& GetReportParameters() { return *reportParameters; }
    wxMenu& GetRepairMenu() { return repairMenu; }
    wxMenu& GetRidesBeforeMenu() { return ridesBeforeMenu; }
    wxMenu& GetRidesAfterMenu() { return ridesAfterMenu; }
    wxAuiManager& GetPaneManager() { return paneManager; }
    // The filters of the tool bar; the ready box is null without developer mode.
    const VRepairFilterBar& GetFilters() const { return *filters; }
    wxCheckBox* GetReadyBox() const;
    wxCheckBox* GetTimeLimitBox() const;
    wxCheckBox* GetDirWayBox() const;
    wxTextCtrl* GetDirWayText() const;
    wxButton* GetApplyButton() const;
    wxDatePickerCtrl* GetDateFrom() const;
    wxDatePickerCtrl* GetDateTo() const;
    wxComboBox* GetRoadChoice() const;
    wxToolBar* GetFilterBar() const;

    // The frame's own events.
    void OnClose(wxCloseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRideActivated(wxListEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    // The menu commands.
    void OnConnectDatabase(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

private:
    // The steps of the construction.
    void Build();
    void WriteStartLines(const std::vector<std::wstring>& removedLogs);
    void CreateMenus();
    void OpenSettings();
    void CreateFilterBar();
    void CreatePanes();
    // The parts that carry the commands, made over the panes and settings, and their commands bound.
    void CreateParts();
    void WriteSettings();
    bool PaneShown(const wxString& name);

    std::unique_ptr<VRepairDatabase> base;
    std::unique_ptr<VMenuActionRegistry> contextActions;
    wxMenu repairMenu;
    wxAuiManager paneManager;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> reportParameters;
    std::unique_ptr<wxFileConfig> databaseDescriptions;
    std::unique_ptr<VRepairOptions> options;
    VRepairListCtrl* repairList = nullptr;
    VFileListCtrl* ridesBefore = nullptr;
    VFileListCtrl* ridesAfter = nullptr;
    wxMenu ridesBeforeMenu;
    wxMenu ridesAfterMenu;
    VLogViewer* logViewer = nullptr;
    std::unique_ptr<VRepairFilterBar> filters;
    std::unique_ptr<VRepairLists> lists;
    std::unique_ptr<VRepairListCommands> listCommands;
    std::unique_ptr<VRepairEstimateCommands> estimateCommands;
    std::unique_ptr<VRepairReports> reports;

    wxDECLARE_EVENT_TABLE();
};
