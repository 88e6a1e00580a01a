#pragma once

// The main window's view: the two view modes with their saved pane layouts, the object pages of the notebook,
// the journal pane and the free query window, the check marks of the View menu, the commands enabled in the main
// ways only, and the layout keys of the settings ".brenk".

#include <wx/event.h>

class VBrenkLists;
class wxAuiManager;
class wxFileConfig;
class wxMenuItem;

class VBrenkView : public wxEvtHandler
{
public:
    // The view modes; a window starts in none (-1).
    static constexpr int MainWaysMode = 0;
    static constexpr int StationWaysMode = 1;

    // objectPagesItem is the submenu "Объекты главных путей", enabled in the main ways only.
    VBrenkView(wxAuiManager& paneManager, VBrenkLists& lists, wxMenuItem& objectPagesItem);

    // The layouts and the view mode of the settings, then their object pages; the roads grid gets the focus.
    void ApplySettings(const wxFileConfig& settings);
    // Writes the layout keys of the view modes and the object pages present into the settings.
    void SaveLayout(wxFileConfig& settings) const;
    // The saved layout of the view mode again, now that the window has its size.
    void RestorePaneLayout();

    // The two view modes and Alt+D (any other mode: the layout kept in the slot of the current mode).
    void SetViewMode(int mode);
    int GetViewMode() const;

    void OnKeyDown(wxKeyEvent& event);
    void OnUpdateViewItem(wxUpdateUIEvent& event);
    void OnMainWays(wxCommandEvent& event);
    void OnStationWays(wxCommandEvent& event);
    void OnToggleObjectPage(wxCommandEvent& event);
    void OnShowAllObjectPages(wxCommandEvent& event);
    void OnHideAllObjectPages(wxCommandEvent& event);
    void OnToggleJournal(wxCommandEvent& event);
    void OnShowQueryWindow(wxCommandEvent& event);

private:
    void EnableObjectPagesMenu();
    bool PaneShown(const wxString& name) const;

    wxAuiManager& paneManager;
    VBrenkLists& lists;
    wxMenuItem& objectPagesItem;
};
