#pragma once

// The one top-level window of the report program: the notebook of selection pages (directions and ways, roads and
// distances, repairs, the user's routes) with the station tree of the station mode, the lists of the rides of the
// selection, the template tree with the package choice, the parameter grid of the selected template, the log pane,
// the date limit of the tool bar and the menus that build the report forms over the selection. Its construction
// opens the program log, reads the option files and the settings ".report", lays out the panes and opens the
// database; its destruction closes the database and writes the settings back. What it does lives in its parts: the
// database, the selection and its ride lists, the window's state and its commands, which take its events.

#include <memory>
#include <string>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include "report/ui/VReportIds.h"
#include "uilib/common/PaneLayout.h"

class VLogViewer;
class VReportCommands;
class VReportDatabase;
class VReportPackages;
class VReportParametersGrid;
class VReportSelectionLists;
class VReportTemplateTree;
class VReportWindowState;
class VUpdateListEvent;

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

    const VReportDatabase& GetDatabase() const { return *database; }
    VReportSelectionLists& GetLists() const { return *lists; }
    VReportWindowState& GetState() const { return *state; }
    VReportCommands& GetCommands() const { return *commands; }
    wxAuiManager& GetPaneManager() { return paneManager; }
    VReportTemplateTree* GetTemplateTree() const { return templateTree; }
    VReportPackages* GetPackages() const { return packages; }

private:
    // The steps of the construction.
    void Build();
    void WriteStartLines(const std::vector<std::wstring>& removedLogs);
    void LoadOptionFiles();
    void OpenSettings();
    void CreatePanes();
    void CreateToolbar();
    // The commands take the window's events first, from their construction until the window goes.
    void AttachCommands();
    void DetachCommands();
    // The update a context action of the main ride list posts once it has run.
    void OnUpdateList(VUpdateListEvent& event);

    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> reportParameters;
    std::unique_ptr<VReportDatabase> database;
    wxAuiManager paneManager;
    std::unique_ptr<VReportSelectionLists> lists;
    VReportTemplateTree* templateTree = nullptr;
    VReportParametersGrid* parametersGrid = nullptr;
    VLogViewer* logViewer = nullptr;
    VReportPackages* packages = nullptr;
    std::unique_ptr<VReportWindowState> state;
    std::unique_ptr<VReportCommands> commands;
};
