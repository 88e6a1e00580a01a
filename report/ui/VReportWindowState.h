#pragma once

// The memory of the report program's main window: the two ways modes with their pane sets, perspectives and
// template filters, and the settings ".report" (the layouts, the mode, the selections of the pages, the template
// tree and the package, the date limit) and ".rep_parameters" (the templates' parameters) read at start and
// written at the end.

#include <string>
#include <vector>

#include <wx/string.h>

#include "report/ui/VReportIds.h"

class VReportDatabase;
class VReportPackages;
class VReportSelectionLists;
class VReportTemplateTree;
class wxAuiManager;
class wxFileConfig;

class VReportWindowState : public VReportIds
{
public:
    VReportWindowState(wxAuiManager& panes, wxFileConfig& settings, wxFileConfig& reportParameters,
                       VReportSelectionLists& lists, VReportTemplateTree& templates, VReportPackages& packages,
                       const VReportDatabase& database);
    VReportWindowState(const VReportWindowState&) = delete;
    VReportWindowState& operator=(const VReportWindowState&) = delete;

    // The panes as they were made give the layouts of a first start; then the saved mode, layouts, dates,
    // selections and parameters come back. A damaged value is logged and gives its default.
    void Restore();
    void Save();
    // The layout of the current ways mode again, now that the window has its size, unless it leaves the ride list
    // fewer than a few rows.
    void RestorePaneLayout();

    // The mode's layout (its pane set at first), its templates, no package chosen and none checked; an unknown mode
    // or the current one changes nothing.
    void SwitchWaysMode(int mode);
    int GetWaysMode() const { return waysMode; }
    // Hides every pane, then shows those named.
    void ShowPaneSet(const std::vector<std::wstring>& names);
    // "Показать журнал".
    void ToggleLog();

private:
    void RestoreDates();
    void RestoreSelections();
    // The templates of the mode's filter word.
    void LoadTemplates(const wchar_t* filter);

    wxAuiManager& panes;
    wxFileConfig& settings;
    wxFileConfig& reportParameters;
    VReportSelectionLists& lists;
    VReportTemplateTree& templates;
    VReportPackages& packages;
    const VReportDatabase& database;
    int waysMode = NoMode;
    wxString mainWaysPerspective;
    wxString stationWaysPerspective;
    // The layouts of a first start, which a saved layout that squashes the ride list gives way to.
    wxString mainWaysDefaults;
    wxString stationWaysDefaults;
};
