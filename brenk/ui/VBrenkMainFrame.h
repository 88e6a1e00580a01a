#pragma once

// The one main window of the database editor. It builds the window (the menus, the tool bar, the status bar, the
// journal pane) and binds its commands to the parts that carry them out:
// - the session (VBrenkSession): the connection to the current database and the one shared transaction that every
//   table grid and query of the editor runs in;
// - the settings (VBrenkSettings): ".brenk", the database list ".databases" and the option files;
// - the lists (VBrenkLists): the table pages, the status bar they fill and the free query window;
// - the view (VBrenkView): the view modes, the panes, the object pages and the check marks of the View menu;
// - the commands on the database, on the passport data and on reports (VBrenkDatabaseCommands,
//   VBrenkPassportCommands, VBrenkReportCommands).
// The command ids (VBrenkCommandIds) are the window's own names too (VBrenkMainFrame::IdSaveChanges). Nothing done
// in the shared transaction is committed but by "Сохранить изменения" or by the user's answer to the question that
// comes before the editor leaves the database, closing included.

#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include "brenk/ui/VBrenkCommandIds.h"
#include "uilib/common/PaneLayout.h"

class VBrenkDatabaseCommands;
class VBrenkLists;
class VBrenkPassportCommands;
class VBrenkReportCommands;
class VBrenkSession;
class VBrenkSettings;
class VBrenkView;
class VLogViewer;
class wxAuiNotebookEvent;
class wxMenu;
class wxMenuItem;

class VBrenkMainFrame : public wxFrame, public VPaneLayoutOwner, public VBrenkCommandIds
{
public:
    // Returns a complete window or throws; nothing it registered elsewhere is left behind on a throw. A database
    // of the last run that cannot be connected is shown in an error box and the window opens unconnected.
    VBrenkMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                    long style);
    // Writes the settings back; errors are logged and go no further.
    ~VBrenkMainFrame() override;

    // The saved layout of the view mode again, now that the window has its size.
    void RestorePaneLayout() override;

    VBrenkSession& GetSession() const { return *session; }
    VBrenkSettings& GetSettings() const { return *settings; }
    VBrenkLists& GetLists() const { return *lists; }
    VBrenkView& GetView() const { return *view; }
    wxAuiManager& GetPaneManager() { return paneManager; }

private:
    // The steps of the construction.
    void Build();
    void CreateMenuBar();
    wxMenu* CreateObjectPagesMenu();
    void BuildToolBar();
    void BindCommands();

    // The window's own events.
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnNotebookButton(wxAuiNotebookEvent& event);

    std::unique_ptr<VBrenkSession> session;
    wxAuiManager paneManager;
    std::unique_ptr<VBrenkSettings> settings;
    std::unique_ptr<VBrenkLists> lists;
    std::unique_ptr<VBrenkView> view;
    std::unique_ptr<VBrenkDatabaseCommands> databaseCommands;
    std::unique_ptr<VBrenkPassportCommands> passportCommands;
    std::unique_ptr<VBrenkReportCommands> reportCommands;
    VLogViewer* journal = nullptr;
    wxMenuItem* objectPagesItem = nullptr;

    wxDECLARE_EVENT_TABLE();
};
