#pragma once

// The panes of the main window and their layouts: a perspective of the pane manager for each kind of ways and each
// variant, the first-start ones among them, read from and written to the settings file ".admin", and the kind and
// variant in use.
//
// The layout kind is 0 (main ways, .c4f files) or 2 (station ways, .s4f files); the variant is 0 (ordinary) or
// 1 (wide monitors). Both are -1 until the first layout is loaded.

#include <map>

#include <wx/string.h>

class wxAuiManager;
class wxAuiPaneInfo;
class wxFileConfig;
class wxListCtrl;

class VAdminPaneLayout
{
public:
    static constexpr int MainWays = 0;
    static constexpr int StationWays = 2;

    // The panes are the manager's; the layout only saves and loads their arrangement.
    explicit VAdminPaneLayout(wxAuiManager& panes);

    // The first-start perspectives of each kind and variant made from the panes as they are added, and the saved
    // ones read from the settings (a first start's where none is saved).
    void CreatePerspectives(const wxFileConfig& settings);
    // Loads the perspective of the kind and variant, after saving the current one into the entry of those in use;
    // the caller updates the manager.
    void Load(int kind, int variant);
    // The perspective in use again, unless it leaves the central list fewer than a few rows: then the first start's.
    // False when there is no layout in use.
    bool RestoreSaved(const wxListCtrl& mainList, const wxListCtrl& stationList);
    // The current perspective kept for its kind and variant, and the kind and the variant written.
    void WriteCurrent(wxFileConfig& settings);
    // Every perspective written.
    void WritePerspectives(wxFileConfig& settings) const;

    int GetKind() const { return kind; }
    int GetVariant() const { return variant; }

    wxAuiPaneInfo& Pane(const wxString& name);
    bool PaneShown(const wxString& name);
    void TogglePane(const wxString& name);

private:
    void SaveCurrent();
    std::map<int, wxString>& Perspectives(bool mainWays);
    std::map<int, wxString>& Defaults(bool mainWays);

    wxAuiManager& panes;
    std::map<int, wxString> mainPerspectives;
    std::map<int, wxString> stationPerspectives;
    // The layouts of a first start, which a saved layout that squashes the file list gives way to.
    std::map<int, wxString> mainDefaultPerspectives;
    std::map<int, wxString> stationDefaultPerspectives;
    int kind = -1;
    int variant = -1;
};
