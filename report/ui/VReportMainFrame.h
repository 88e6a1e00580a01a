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

#include "report/ui/VReportIds.h"
#include "uilib/common/PaneLayout.h"

class VIBDatabase;
class VLogViewer;
class VProgressInterface;
class VReportDatabase;
class VReportSelectionLists;
class VReportPackages;
class VReportParametersGrid;
class VReportTemplateTree;
class VReportWindowState;
class VUpdateListEvent;
class VXMLReportBuilder;
struct VReportSelection;
class wxAuiNotebookEvent;
class wxDateEvent;
class wxListEvent;
class wxTreeEvent;

class VReportMainFrame : public wxFrame, public VPaneLayoutOwner, public VReportIds
{
public:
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

    // Builds the templates over the current selection.
    void BuildReports(const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates);

    const VReportDatabase& GetDatabase() const { return *database; }
    VReportSelectionLists& GetLists() const { return *lists; }
    VReportWindowState& GetState() const { return *state; }
    wxAuiManager& GetPaneManager() { return paneManager; }
    VReportTemplateTree* GetTemplateTree() const { return templateTree; }
    VReportPackages* GetPackages() const { return packages; }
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
    void CreateMenus();
    void CreateToolbar();
    // The mode the user chose, with the ride lists of its panes filled.
    void ChooseWaysMode(int mode);
    // The route menu shown over the item of the routes tree under the point.
    void ShowRouteMenu(const wxPoint& position);
    // Runs the route command of the menu id; true when the selection's sections changed.
    bool RunRouteCommand(int id);

    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> reportParameters;
    std::unique_ptr<VReportDatabase> database;
    std::shared_ptr<wxFileSystemWatcher> optionsWatcher;
    wxAuiManager paneManager;
    std::unique_ptr<VReportSelectionLists> lists;
    VReportTemplateTree* templateTree = nullptr;
    VReportParametersGrid* parametersGrid = nullptr;
    VLogViewer* logViewer = nullptr;
    VReportPackages* packages = nullptr;
    std::unique_ptr<VReportWindowState> state;
    wxMenu routeMenu;

    wxDECLARE_EVENT_TABLE();
};
