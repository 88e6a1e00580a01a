#pragma once

// The one top-level window of the report program: the notebook of selection pages (directions and ways, roads and
// distances, repairs, the user's routes) with the station tree of the station mode, the lists of the rides of the
// selection, the template tree with the package choice, the parameter grid of the selected template, the log pane,
// the date limit of the tool bar and the menus that build the report forms over the selection. It owns the database
// connection for its whole life. Its construction opens the program log, reads the option files and the settings
// ".report", lays out the panes and opens the database; its destruction closes the database and writes the settings
// back.

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>

#include "uilib/common/PaneLayout.h"
#include "uilib/lists/VMenuActionMap.h"

class VDirectionTree;
class VIBDatabase;
class VLogViewer;
class VProgressInterface;
class VReportDatabase;
class VRepairListCtrl;
class VReportPackages;
class VReportParametersGrid;
class VReportRoadTree;
class VReportTemplateTree;
class VStationTree;
class VTrailListCtrl;
class VUpdateListEvent;
class VUserRouteTree;
class VXMLReportBuilder;
struct VReportSelection;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxCheckBox;
class wxDateEvent;
class wxDatePickerCtrl;
class wxListEvent;
class wxStaticText;
class wxTreeEvent;

class VReportMainFrame : public wxFrame, public VPaneLayoutOwner
{
public:
    // Window ids of the controls and the command ids of the menus.
    enum
    {
        IdDateFrom = 1,
        IdDateTo = 2,
        IdDateLimit = 3,
        IdDirectionTree = 4,
        IdStationTree = 5,
        IdRepairList = 6,
        IdTemplateTree = 7,
        IdRoadTree = 8,
        IdTrailList = 9,
        IdRouteTree = 10,
        IdNotebook = 11,
        IdParameters = 12,
        IdStationTrailList = 13,
        IdConnectDatabase = 15,
        IdDisconnectDatabase = 16,
        IdShowNoTrails = 17,
        IdExit = 18,
        IdToggleLog = 19,
        IdReportOptions = 20,
        IdAbout = 21,
        // The route menu.
        IdImportRoute = 22,
        IdExportRoute = 23,
        IdCreateRoute = 24,
        IdRenameRoute = 25,
        IdDeleteRoute = 26,
        IdCreateSection = 27,
        IdEditSection = 28,
        IdDeleteSection = 29,
        IdTrailInfo = 30,
        IdUpdateTrails = 31,
        IdMainWays = 33,
        IdStationWays = 34,
        IdBuildReport = 35,
        IdBuildCheckedReports = 36,
    };

    // The selection pages by what they select; the notebook holds those built, in this order.
    enum Page
    {
        DirectionsPage = 0,
        RoadsPage = 1,
        RepairsPage = 2,
        RoutesPage = 3,
    };

    // The ways modes.
    static constexpr int NoMode = -1;
    static constexpr int MainWays = 0;
    static constexpr int StationWays = 1;

    // The panes of each mode.
    static const std::vector<std::wstring> MainWaysPanes;
    static const std::vector<std::wstring> StationWaysPanes;

    // Returns a complete frame or throws; nothing it registered elsewhere is left behind on a throw.
    VReportMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style);
    // Closes the database and writes the settings back.
    ~VReportMainFrame() override;

    // The layout of the current ways mode again, now that the window has its size, unless it leaves the ride list
    // fewer than a few rows.
    void RestorePaneLayout() override;

    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartOptionsWatcher();

    // Refills the ride lists for the page (DirectionsPage to RoutesPage), -1 for the current one.
    void FillTrailLists(int page);
    // Loads the trees, the repair list and the ride lists from the database; progress may be null.
    void LoadSelectionData(VProgressInterface* progress);
    // Selects and focuses the rows of the rides before and after the selected repair (page "Ремонты" only).
    void MarkRepairRides();
    // What the window has selected, as the report build takes it.
    VReportSelection GetReportSelection();
    // Builds the templates over the current selection.
    void BuildReports(const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates);

    void SwitchWaysMode(int mode);
    void RestoreState();
    void SaveState();
    // Hides every pane, then shows those named.
    void ShowPaneSet(const std::vector<std::wstring>& panes);

    // What the notebook's current page selects; -1 without pages.
    int GetCurrentPage() const;

    const VReportDatabase& GetDatabase() const { return *database; }
    int GetWaysMode() const { return waysMode; }
    bool GetShowNoTrails() const { return showNoTrails; }
    wxAuiManager& GetPaneManager() { return paneManager; }
    wxFileConfig& GetSettings() { return *settings; }
    wxFileConfig& GetReportParameters() { return *reportParameters; }
    wxAuiNotebook* GetNotebook() const { return notebook; }
    VDirectionTree* GetDirectionTree() const { return directionTree; }
    VReportRoadTree* GetRoadTree() const { return roadTree; }
    VUserRouteTree* GetRouteTree() const { return routeTree; }
    VStationTree* GetStationTree() const { return stationTree; }
    VRepairListCtrl* GetRepairList() const { return repairList; }
    VReportTemplateTree* GetTemplateTree() const { return templateTree; }
    VReportParametersGrid* GetParametersGrid() const { return parametersGrid; }
    VTrailListCtrl* GetTrailList() const { return trailList; }
    VTrailListCtrl* GetStationTrailList() const { return stationTrailList; }
    VReportPackages* GetPackages() const { return packages; }
    wxCheckBox* GetDateLimitBox() const { return dateLimit; }
    wxDatePickerCtrl* GetDateFrom() const { return dateFrom; }
    wxDatePickerCtrl* GetDateTo() const { return dateTo; }
    wxMenu& GetTrailMenu() { return trailMenu; }
    wxMenu& GetRouteMenu() { return routeMenu; }

    // The frame's own events.
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnDateChanged(wxDateEvent& event);
    void OnDateLimit(wxCommandEvent& event);
    void OnTreeSelected(wxTreeEvent& event);
    void OnRepairSelected(wxListEvent& event);
    void OnTemplateSelected(wxTreeEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnOptionsFileChanged(wxFileSystemWatcherEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    // The menu commands.
    void OnConnectDatabase(wxCommandEvent& event);
    void OnDisconnectDatabase(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnMainWays(wxCommandEvent& event);
    void OnStationWays(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnShowNoTrails(wxCommandEvent& event);
    void OnReportOptions(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnTrailInfo(wxCommandEvent& event);
    void OnUpdateTrails(wxCommandEvent& event);
    // The update a context action of the main ride list posts once it has run.
    void OnUpdateList(VUpdateListEvent& event);
    void OnBuildReport(wxCommandEvent& event);
    void OnBuildCheckedReports(wxCommandEvent& event);
    void OnRouteCommand(wxCommandEvent& event);

private:
    // The steps of the construction.
    void Build();
    void WriteStartLines(const std::vector<std::wstring>& removedLogs);
    void LoadOptionFiles();
    void OpenSettings();
    void CreatePanes();
    // A selection page of the notebook.
    void AddPage(wxWindow* control, const wxString& caption, Page page);
    void CreateMenus();
    void CreateToolbar();
    void EnableDates(bool enable);
    // The templates of the mode's filter word, no package chosen and none checked.
    void LoadTemplates(const wchar_t* filter);
    void RestoreSelections();
    // Reads the main ride list from the database again under a progress window of the title, and refills it.
    void ReloadTrailList(const wchar_t* title);
    // The mode the user chose, with the ride lists of its panes filled.
    void ChooseWaysMode(int mode);
    bool PaneShown(const wxString& name);
    // The route menu shown over the item of the routes tree under the point.
    void ShowRouteMenu(const wxPoint& position);
    // Runs the route command of the menu id; true when the selection's sections changed.
    bool RunRouteCommand(int id);

    int waysMode = NoMode;
    wxString mainWaysPerspective;
    wxString stationWaysPerspective;
    // The layouts of a first start, which a saved layout that squashes the ride list gives way to.
    wxString mainWaysDefaults;
    wxString stationWaysDefaults;
    bool showNoTrails = true;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> reportParameters;
    std::unique_ptr<VReportDatabase> database;
    std::shared_ptr<wxFileSystemWatcher> optionsWatcher;
    VMenuActionMap trailActions;
    VMenuActionMap stationTrailActions;
    wxAuiManager paneManager;
    // What each notebook page selects, by the page's index.
    std::vector<Page> pages;
    wxAuiNotebook* notebook = nullptr;
    VDirectionTree* directionTree = nullptr;
    VReportRoadTree* roadTree = nullptr;
    VUserRouteTree* routeTree = nullptr;
    VStationTree* stationTree = nullptr;
    VRepairListCtrl* repairList = nullptr;
    VReportTemplateTree* templateTree = nullptr;
    VReportParametersGrid* parametersGrid = nullptr;
    VTrailListCtrl* trailList = nullptr;
    VTrailListCtrl* stationTrailList = nullptr;
    VLogViewer* logViewer = nullptr;
    VReportPackages* packages = nullptr;
    wxCheckBox* dateLimit = nullptr;
    wxStaticText* fromLabel = nullptr;
    wxDatePickerCtrl* dateFrom = nullptr;
    wxStaticText* toLabel = nullptr;
    wxDatePickerCtrl* dateTo = nullptr;
    wxMenu trailMenu;
    wxMenu routeMenu;

    wxDECLARE_EVENT_TABLE();
};
