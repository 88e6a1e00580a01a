#pragma once

// The commands of the report program's main window: its menus and the route menu, the keys and right clicks the
// controls hand up, the selections of the pages and of the template tree, the date limit, the option files changing
// on disk, the menus' states, and the report forms built over the selection. The frame pushes it as its first
// event handler, so that its event table takes the window's events, and pops it before the window goes.

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>

#include "report/ui/VReportIds.h"

class VReportDatabase;
class VReportParametersGrid;
class VReportSelectionLists;
class VReportTemplateTree;
class VReportWindowState;
class VXMLReportBuilder;
class wxAuiManager;
class wxAuiNotebookEvent;
class wxDateEvent;
class wxFrame;
class wxListEvent;
class wxTreeEvent;

class VReportCommands : public wxEvtHandler, public VReportIds
{
public:
    VReportCommands(wxFrame& frame, wxAuiManager& panes, VReportDatabase& database, VReportSelectionLists& lists,
                    VReportWindowState& state, VReportTemplateTree& templates, VReportParametersGrid& parameters);
    VReportCommands(const VReportCommands&) = delete;
    VReportCommands& operator=(const VReportCommands&) = delete;

    // The menu bar of the window's commands, set on the frame.
    void CreateMenuBar();
    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartOptionsWatcher();

    wxMenu& GetRouteMenu() { return routeMenu; }

private:
    void CreateRouteMenu();
    // The mode the user chose, with the ride lists of its panes filled.
    void ChooseWaysMode(int mode);
    // The route menu shown over the item of the routes tree under the point.
    void ShowRouteMenu(const wxPoint& position);
    // Runs the route command of the menu id; true when the selection's sections changed.
    bool RunRouteCommand(int id);
    // Builds the templates over the current selection.
    void BuildReports(const std::vector<boost::shared_ptr<VXMLReportBuilder>>& chosen);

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
    void OnBuildReport(wxCommandEvent& event);
    void OnBuildCheckedReports(wxCommandEvent& event);
    void OnRouteCommand(wxCommandEvent& event);

    wxFrame& frame;
    wxAuiManager& panes;
    VReportDatabase& database;
    VReportSelectionLists& lists;
    VReportWindowState& state;
    VReportTemplateTree& templates;
    VReportParametersGrid& parameters;
    wxMenu routeMenu;
    std::shared_ptr<wxFileSystemWatcher> optionsWatcher;

    wxDECLARE_EVENT_TABLE();
};
