#pragma once

// The selection of the report program's main window and the rides it takes: the notebook of selection pages
// (directions and ways, roads and distances, repairs, the user's routes), the station tree, the date limit of the
// tool bar, the ride lists of the main and the station ways with the ride list's menu and actions; their loading
// from the database, the ride lists filled by the selection, and the selection as the report build takes it.

#include <vector>

#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/string.h>

#include "report/ui/VReportIds.h"
#include "uilib/lists/VMenuActionMap.h"

class VDirectionTree;
class VProgressInterface;
class VRepairListCtrl;
class VReportDatabase;
class VReportRoadTree;
class VStationTree;
class VTrailListCtrl;
class VUserRouteTree;
class wxAuiManager;
class wxAuiNotebook;
class wxCheckBox;
class wxDatePickerCtrl;
class wxFrame;
class wxStaticText;
class wxToolBar;
struct VReportSelection;

// Whether the pane of the name is there and shown.
bool IsPaneShown(wxAuiManager& panes, const wxString& name);

class VReportSelectionLists : public VReportIds
{
public:
    // Makes the notebook with its pages, the station tree and the ride lists as children of the frame; the lists
    // read the rides of the database. With showNoTrails the directions tree shows the directions without rides.
    VReportSelectionLists(wxFrame& frame, wxAuiManager& panes, VReportDatabase& database, bool showNoTrails);
    VReportSelectionLists(const VReportSelectionLists&) = delete;
    VReportSelectionLists& operator=(const VReportSelectionLists&) = delete;

    // The date limit and its dates, on the tool bar.
    void CreateDateLimit(wxToolBar& toolbar);
    // The dates' controls enabled as the date limit is.
    void EnableDatesAsLimited();

    // Loads the trees, the repair list and the ride lists from the database; progress may be null.
    void LoadSelectionData(VProgressInterface* progress);
    // Refills the ride lists for the page (DirectionsPage to RoutesPage), -1 for the current one.
    void FillTrailLists(int page = -1);
    // Selects and focuses the rows of the rides before and after the selected repair (page "Ремонты" only).
    void MarkRepairRides();
    // The row under the point becomes the selected repair; a point beside the rows selects none.
    void SelectRepairAt(const wxPoint& position);
    // What the window has selected in the ways mode, as the report build takes it.
    VReportSelection GetReportSelection(int waysMode);

    // "Показать направления без поездок": the directions tree again with or without them.
    void ToggleShowNoTrails();
    bool GetShowNoTrails() const { return showNoTrails; }

    // The ride list's menu over the main ride list, its actions enabled as they apply to the selected rides.
    void ShowTrailMenu(const wxPoint& position);
    // "Информация о поездке" over the one ride selected.
    void ShowTrailInfo();
    // Reads the main ride list from the database again under a progress window of the title, and refills it.
    void ReloadTrailList(const wchar_t* title);

    // What the notebook's current page selects; -1 without pages.
    int GetCurrentPage() const;
    // The notebook's page that selects the page, when there is one.
    void SelectPage(int page);

    wxAuiNotebook* GetNotebook() const { return notebook; }
    VDirectionTree* GetDirectionTree() const { return directionTree; }
    VReportRoadTree* GetRoadTree() const { return roadTree; }
    VUserRouteTree* GetRouteTree() const { return routeTree; }
    VStationTree* GetStationTree() const { return stationTree; }
    VRepairListCtrl* GetRepairList() const { return repairList; }
    VTrailListCtrl* GetTrailList() const { return trailList; }
    VTrailListCtrl* GetStationTrailList() const { return stationTrailList; }
    wxCheckBox* GetDateLimitBox() const { return dateLimit; }
    wxDatePickerCtrl* GetDateFrom() const { return dateFrom; }
    wxDatePickerCtrl* GetDateTo() const { return dateTo; }
    wxMenu& GetTrailMenu() { return trailMenu; }

private:
    // A selection page of the notebook.
    void AddPage(wxWindow* control, const wxString& caption, Page page);
    void CreateTrailMenu();

    wxFrame& frame;
    wxAuiManager& panes;
    VReportDatabase& database;
    bool showNoTrails;
    VMenuActionMap trailActions;
    VMenuActionMap stationTrailActions;
    // What each notebook page selects, by the page's index.
    std::vector<Page> pages;
    wxAuiNotebook* notebook = nullptr;
    VDirectionTree* directionTree = nullptr;
    VReportRoadTree* roadTree = nullptr;
    VUserRouteTree* routeTree = nullptr;
    VStationTree* stationTree = nullptr;
    VRepairListCtrl* repairList = nullptr;
    VTrailListCtrl* trailList = nullptr;
    VTrailListCtrl* stationTrailList = nullptr;
    wxCheckBox* dateLimit = nullptr;
    wxStaticText* fromLabel = nullptr;
    wxDatePickerCtrl* dateFrom = nullptr;
    wxStaticText* toLabel = nullptr;
    wxDatePickerCtrl* dateTo = nullptr;
    wxMenu trailMenu;
};
