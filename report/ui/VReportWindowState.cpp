/*
 * Switches the window between main ways and station ways, and carries its state between the
 * settings and the controls. Restore works out the default layouts, reads the saved ones, applies
 * the mode through SwitchWaysMode and then brings back dates, selections and template parameters;
 * Save writes the same keys. The current mode's layout lives in the pane manager, while the other
 * mode's waits in its perspective string, so switching and saving have to treat the two
 * differently. RestorePaneLayout can apply the layout once more when the window has its size.
 */
#include "report/ui/VReportWindowState.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportPackages.h"
#include "report/ui/VReportRoadTree.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VReportTemplateTree.h"

namespace
{
// The form of the remembered dates: month, day, year.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";

// Selects the item of a saved selection path, when it is still there; reload gets each item passed on the way.
void SelectSavedPath(
    wxTreeCtrl& tree, const wxString& path,
    const std::function<void(const wxTreeItemId&)>& reload = [](const wxTreeItemId&) {})
{
    // The reload callback runs on the way down, so a tree that loads its children late can fill an
    // item before the next step looks among them. If the path cannot be followed, the present
    // selection stays.
    const wxTreeItemId item = FollowSelectionPath(tree, tree.GetRootItem(), path.ToStdWstring(), reload);
    if (item.IsOk())
        SelectReachedItem(tree, item);
}
} // namespace

// The names have to equal those the panes were registered under, as ShowPaneSet looks them up by
// name. The two sets differ in their first two panes; through IsPaneShown this also decides which
// ride list FillTrailLists fills.
const std::vector<std::wstring> VReportIds::MainWaysPanes = {L"AuiNotebook", L"TrailListCtrl", L"ReportTree",
                                                             L"ParametersGrid", L"LogText"};
const std::vector<std::wstring> VReportIds::StationWaysPanes = {L"StationTree", L"TrailListCtrlStw", L"ReportTree",
                                                                L"ParametersGrid", L"LogText"};

// Only references are kept, so the objects passed in have to outlive this one. No setting is read
// until Restore, and the mode is NoMode until then.
VReportWindowState::VReportWindowState(wxAuiManager& panes, wxFileConfig& settings, wxFileConfig& reportParameters,
                                       VReportSelectionLists& lists, VReportTemplateTree& templates,
                                       VReportPackages& packages, const VReportDatabase& database)
    : panes(panes), settings(settings), reportParameters(reportParameters), lists(lists), templates(templates),
      packages(packages), database(database)
{
}

// The flags change in the manager's own pane array, but the screen does not follow until
// panes.Update is called. Restore relies on this to take layouts of pane sets that are not
// displayed.
void VReportWindowState::ShowPaneSet(const std::vector<std::wstring>& names)
{
    wxAuiPaneInfoArray& all = panes.GetAllPanes();
    for (std::size_t i = 0; i < all.GetCount(); ++i)
        all[i].Hide();
    for (const std::wstring& name : names)
        panes.GetPane(name).Show();
}

// A perspective records which panes are hidden, so the log's visibility is remembered separately
// for each mode.
void VReportWindowState::ToggleLog()
{
    wxAuiPaneInfo& pane = panes.GetPane(L"LogText");
    pane.Show(!pane.IsShown());
    panes.Update();
}

void VReportWindowState::LoadTemplates(const wchar_t* filter)
{
    const VDirectory& folders = VDirectory::Instance();
    templates.Load(folders.GetProgramTemplateDir().GetFullName(), folders.GetTemplateDir().GetFullName(), filter, true);
}

void VReportWindowState::SwitchWaysMode(int mode)
{
    // Stops a repeated choice of the current mode from reloading the templates and dropping the
    // chosen package.
    if (mode == waysMode || (mode != MainWays && mode != StationWays))
        return;
    // The layout being left is stored before another is loaded over it. From NoMode neither string
    // is written, which keeps the values Restore has just read from the settings.
    if (waysMode == MainWays)
        mainWaysPerspective = panes.SavePerspective();
    else if (waysMode == StationWays)
        stationWaysPerspective = panes.SavePerspective();
    const bool main = mode == MainWays;
    const wxString& perspective = main ? mainWaysPerspective : stationWaysPerspective;
    // An empty string means the mode has no layout yet, and LoadPerspective returns false for text
    // it cannot use; both fall back to the plain pane set. The false argument postpones redrawing
    // to the single Update at the end.
    if (perspective.empty() || !panes.LoadPerspective(perspective, false))
        ShowPaneSet(main ? MainWaysPanes : StationWaysPanes);
    LoadTemplates(main ? L"main" : L"station");
    waysMode = mode;
    // No package chosen and no template checked.
    packages.SelectPackage(VReportPackages::NoPackage);
    panes.Update();
}

// Does nothing before a mode is set. When the saved layout is turned down, the default replaces it
// in the string as well, so later uses of that string do not bring the rejected layout back.
void VReportWindowState::RestorePaneLayout()
{
    if (waysMode != MainWays && waysMode != StationWays)
        return;
    const bool main = waysMode == MainWays;
    wxString& saved = main ? mainWaysPerspective : stationWaysPerspective;
    const wxString& defaults = main ? mainWaysDefaults : stationWaysDefaults;
    if (!RestoreSavedLayout(panes, saved, defaults, main ? *lists.GetTrailList() : *lists.GetStationTrailList()))
        saved = defaults;
}

void VReportWindowState::Restore()
{
    // The panes are still as they were made; they stay so until a ways mode is applied.
    const wxString made = panes.SavePerspective();
    // Each pane set is shown only long enough to record its default layout. No Update is called in
    // between, and the panes then return to their initial state.
    ShowPaneSet(MainWaysPanes);
    mainWaysDefaults = panes.SavePerspective();
    ShowPaneSet(StationWaysPanes);
    stationWaysDefaults = panes.SavePerspective();
    panes.LoadPerspective(made, false);
    mainWaysPerspective = settings.Read(L"MainWaysPerspective", wxEmptyString);
    stationWaysPerspective = settings.Read(L"StWaysPerspective", wxEmptyString);
    const int mode = ReadWholeSetting(settings, L"CurPerspective").value_or(MainWays);
    // With NoMode, SwitchWaysMode neither returns early because the modes are equal nor overwrites
    // the perspectives read above with the present panes.
    waysMode = NoMode;
    SwitchWaysMode(mode);
    panes.Update();

    RestoreDates();
    // The saved selections are looked up in trees and lists filled from the database, so that
    // loading has to come before this call. The dates need no connection.
    if (database.IsConnected())
        RestoreSelections();
    // Comes after SwitchWaysMode, which has loaded the mode's templates by now.
    templates.LoadParameters(reportParameters);
}

void VReportWindowState::RestoreDates()
{
    // A missing key leaves the picker at the date it has.
    for (auto [key, picker] : {std::pair{L"DateFrom", lists.GetDateFrom()}, std::pair{L"DateTo", lists.GetDateTo()}})
    {
        wxString text;
        if (!settings.Read(key, &text))
            continue;
        wxDateTime date;
        wxString::const_iterator end;
        // ParseFormat may stop before the end of the text, so the end is compared too.
        // "03.15.2020" is accepted as 15 March, "03.15.2020x" is refused for its last character,
        // and "15.03.2020" fails because there is no month 15.
        if (date.ParseFormat(text, DateFormat, &end) && end == text.end() && date.IsValid())
            picker->SetValue(date);
        else
            LogBadSetting(key, text);
    }
    // Setting the box by code sends no event, so the date controls are enabled or disabled
    // explicitly.
    lists.GetDateLimitBox()->SetValue(settings.ReadBool(L"Checked", false));
    lists.EnableDatesAsLimited();
}

void VReportWindowState::RestoreSelections()
{
    VReportRoadTree* roadTree = lists.GetRoadTree();
    wxString text;
    if (settings.Read(L"SelectedDirectionWay", &text))
        lists.GetDirectionTree()->SelectPath(text.ToStdWstring());
    if (settings.Read(L"SelectedRoadDistantion", &text))
        // Distances and sections load as their parents expand.
        SelectSavedPath(*roadTree, text,
                        [roadTree](const wxTreeItemId& item)
                        {
                            if (roadTree->ItemHasChildren(item))
                                roadTree->Expand(item);
                        });
    if (const std::optional<std::int32_t> repairId = ReadWholeSetting(settings, L"SelectedRepair"))
        lists.GetRepairList()->SelectById(*repairId);
    if (settings.Read(L"SelectedRoute", &text))
        SelectSavedPath(*lists.GetRouteTree(), text);
    if (settings.Read(L"SelectedReportTemplate", &text))
        SelectSavedPath(templates, text);
    // The package goes before the checked templates, because choosing NoPackage clears the checks
    // and would undo a session loaded earlier.
    packages.SelectPackage(settings.Read(L"SelectedPackage", VReportPackages::NoPackage));
    if (settings.Read(L"CheckedTemplates", &text))
        templates.LoadSession(text.ToStdWstring());
    // The number is a Page value, looked up by SelectPage; one that no tab carries leaves the
    // notebook alone. The focus is set afterwards so that it lands on the page finally shown.
    if (const std::optional<std::int32_t> page = ReadWholeSetting(settings, L"SelectedPage"))
        lists.SelectPage(*page);
    if (wxWindow* current = lists.GetNotebook()->GetCurrentPage())
        current->SetFocus();
}

void VReportWindowState::Save()
{
    // The current mode's layout is taken live from the manager, since its string dates from the
    // last load or switch. The other mode's string is already up to date. In NoMode the layout
    // keys keep their earlier values.
    if (waysMode == MainWays)
    {
        settings.Write(L"MainWaysPerspective", panes.SavePerspective());
        settings.Write(L"StWaysPerspective", stationWaysPerspective);
        settings.Write(L"CurPerspective", L"0");
    }
    else if (waysMode == StationWays)
    {
        settings.Write(L"MainWaysPerspective", mainWaysPerspective);
        settings.Write(L"StWaysPerspective", panes.SavePerspective());
        settings.Write(L"CurPerspective", L"1");
    }
    settings.Write(L"SelectedDirectionWay", GetTreeSelectionPath(lists.GetDirectionTree()));
    settings.Write(L"SelectedRoadDistantion", GetTreeSelectionPath(lists.GetRoadTree()));
    settings.Write(L"SelectedRoute", GetTreeSelectionPath(lists.GetRouteTree()));
    settings.Write(L"SelectedReportTemplate", GetTreeSelectionPath(&templates));
    settings.Write(L"SelectedRepair", wxString(lists.GetRepairList()->GetSelectedIdText()));
    settings.Write(L"CheckedTemplates", wxString(templates.GetSession()));
    settings.Write(L"SelectedPackage", packages.GetSelectedPackage());
    // The Page value is written instead of the tab's index, so it does not depend on the order in
    // which the tabs were added.
    settings.Write(L"SelectedPage", wxString::Format(L"%d", lists.GetCurrentPage()));
    // RestoreDates parses with the same DateFormat; changing it makes dates saved before
    // unreadable or wrong.
    settings.Write(L"DateFrom", lists.GetDateFrom()->GetValue().Format(DateFormat));
    settings.Write(L"DateTo", lists.GetDateTo()->GetValue().Format(DateFormat));
    settings.Write(L"Checked", lists.GetDateLimitBox()->GetValue());
    // The parameters go to their own configuration. Nothing is flushed here: wxFileConfig writes
    // its file on Flush or when it is destroyed.
    templates.SaveParameters(reportParameters);
}
