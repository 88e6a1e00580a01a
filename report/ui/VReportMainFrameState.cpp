// The main window's memory: the settings ".report" read at start and written at exit, and the two ways modes
// with their pane sets, perspectives and template filters.

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/stattext.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportMainFrame.h"
#include "report/ui/VReportPackages.h"
#include "report/ui/VReportRoadTree.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VReportTemplateTree.h"
#include "uilib/trees/VStationTree.h"

namespace
{
// The form of the remembered dates: month, day, year.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";

// Selects the item of a saved selection path, when it is still there; reload gets each item passed on the way.
void SelectSavedPath(wxTreeCtrl& tree, const wxString& path,
                     const std::function<void(const wxTreeItemId&)>& reload = [](const wxTreeItemId&) {})
{
    // The path is followed from the root one step at a time. If a part of it is gone, the item is
    // not valid and the current selection stays.
    const wxTreeItemId item = FollowSelectionPath(tree, tree.GetRootItem(), path.ToStdWstring(), reload);
    if (item.IsOk())
        SelectReachedItem(tree, item);
}
} // namespace

// The names must match those the panes were added under: for an unknown name GetPane returns an
// invalid pane info, so a misspelt pane would stay hidden without any error. The template tree,
// the parameters and the log are in both sets, while the notebook and the station tree each belong
// to one mode.
const std::vector<std::wstring> VReportIds::MainWaysPanes = {L"AuiNotebook", L"TrailListCtrl", L"ReportTree",
                                                             L"ParametersGrid", L"LogText"};
const std::vector<std::wstring> VReportIds::StationWaysPanes = {L"StationTree", L"TrailListCtrlStw", L"ReportTree",
                                                                L"ParametersGrid", L"LogText"};

// Changes only the flags of the pane manager. Nothing moves on the screen until Update is called,
// which lets RestoreState go through both sets unseen.
void VReportMainFrame::ShowPaneSet(const std::vector<std::wstring>& panes)
{
    wxAuiPaneInfoArray& all = paneManager.GetAllPanes();
    for (std::size_t i = 0; i < all.GetCount(); ++i)
        all[i].Hide();
    for (const std::wstring& name : panes)
        paneManager.GetPane(name).Show();
}

void VReportMainFrame::LoadTemplates(const wchar_t* filter)
{
    const VDirectory& folders = VDirectory::Instance();
    templateTree->Load(folders.GetProgramTemplateDir().GetFullName(), folders.GetTemplateDir().GetFullName(), filter,
                       true);
}

// Leaves one mode and enters the other: the arrangement of the old mode is remembered, that of the
// new one is applied, and the templates are loaded by the new filter. Asking for the present mode
// or for an unknown number changes nothing.
void VReportMainFrame::SwitchWaysMode(int mode)
{
    if (mode == waysMode || (mode != MainWays && mode != StationWays))
        return;
    // This must come before any pane is touched, or the old mode would remember the arrangement of
    // the new one. In NoMode neither string is written, so the perspectives RestoreState has just
    // read survive its first switch.
    if (waysMode == MainWays)
        mainWaysPerspective = paneManager.SavePerspective();
    else if (waysMode == StationWays)
        stationWaysPerspective = paneManager.SavePerspective();
    const bool main = mode == MainWays;
    const wxString& perspective = main ? mainWaysPerspective : stationWaysPerspective;
    // The mode's plain pane set is used when no arrangement is remembered or the remembered string
    // cannot be loaded.
    if (perspective.empty() || !paneManager.LoadPerspective(perspective, false))
        ShowPaneSet(main ? MainWaysPanes : StationWaysPanes);
    // The tree is loaded before SelectPackage below, because choosing a package sets the check
    // marks on the templates now in the tree.
    LoadTemplates(main ? L"main" : L"station");
    waysMode = mode;
    // No package chosen and no template checked.
    packages->SelectPackage(VReportPackages::NoPackage);
    // LoadPerspective was told not to update and ShowPaneSet does not, so this call makes the new
    // arrangement visible.
    paneManager.Update();
}

void VReportMainFrame::RestoreState()
{
    // The panes are still as they were made; they stay so until a ways mode is applied.
    const wxString made = paneManager.SavePerspective();
    // Each set is shown only to take its perspective string as the default of its mode. The
    // arrangement saved above is then put back.
    ShowPaneSet(MainWaysPanes);
    mainWaysDefaults = paneManager.SavePerspective();
    ShowPaneSet(StationWaysPanes);
    stationWaysDefaults = paneManager.SavePerspective();
    paneManager.LoadPerspective(made, false);
    mainWaysPerspective = settings->Read(L"MainWaysPerspective", wxEmptyString);
    stationWaysPerspective = settings->Read(L"StWaysPerspective", wxEmptyString);
    // A missing or unreadable number means MainWays. A whole number that is no mode, such as 7, is
    // refused by SwitchWaysMode: waysMode stays NoMode and the panes stay as they were made.
    const int mode = ReadWholeSetting(*settings, L"CurPerspective").value_or(MainWays);
    // Without this a mode equal to the present one would be taken as already applied, and no
    // templates would be loaded.
    waysMode = NoMode;
    SwitchWaysMode(mode);
    paneManager.Update();

    for (auto [key, picker] : {std::pair{L"DateFrom", lists->GetDateFrom()}, std::pair{L"DateTo", lists->GetDateTo()}})
    {
        wxString text;
        if (!settings->Read(key, &text))
            continue;
        wxDateTime date;
        wxString::const_iterator end;
        // The whole text has to be used up by the format, so one extra character after the year
        // makes it bad. The picker then keeps its value and the text is logged; a missing key is
        // passed over silently.
        if (date.ParseFormat(text, DateFormat, &end) && end == text.end() && date.IsValid())
            picker->SetValue(date);
        else
            LogBadSetting(key, text);
    }
    // SetValue sends no check box event, so OnDateLimit does not run and the pickers have to be
    // enabled or disabled by the next call.
    lists->GetDateLimitBox()->SetValue(settings->ReadBool(L"Checked", false));
    lists->EnableDatesAsLimited();
    // Without a connection none of the saved selections is restored, the template and the package
    // included.
    if (database->IsConnected())
        RestoreSelections();
    templateTree->LoadParameters(*reportParameters);
}

void VReportMainFrame::RestoreSelections()
{
    VReportRoadTree* roadTree = lists->GetRoadTree();
    wxString text;
    if (settings->Read(L"SelectedDirectionWay", &text))
        lists->GetDirectionTree()->SelectPath(text.ToStdWstring());
    if (settings->Read(L"SelectedRoadDistantion", &text))
        // Distances and sections load as their parents expand.
        SelectSavedPath(*roadTree, text,
                        [roadTree](const wxTreeItemId& item)
                        {
                            if (roadTree->ItemHasChildren(item))
                                roadTree->Expand(item);
                        });
    // When the setting holds no whole number, no repair is looked for.
    if (const std::optional<std::int32_t> repairId = ReadWholeSetting(*settings, L"SelectedRepair"))
        lists->GetRepairList()->SelectById(*repairId);
    if (settings->Read(L"SelectedRoute", &text))
        SelectSavedPath(*lists->GetRouteTree(), text);
    if (settings->Read(L"SelectedReportTemplate", &text))
        SelectSavedPath(*templateTree, text);
    // The package comes before the checked templates: SelectPackage sets the check marks anew,
    // even for NoPackage, and would undo a session loaded earlier.
    packages->SelectPackage(settings->Read(L"SelectedPackage", VReportPackages::NoPackage));
    if (settings->Read(L"CheckedTemplates", &text))
        templateTree->LoadSession(text.ToStdWstring());
    if (const std::optional<std::int32_t> page = ReadWholeSetting(*settings, L"SelectedPage"))
        lists->SelectPage(*page);
    // There is no current page when the notebook is empty.
    if (wxWindow* current = lists->GetNotebook()->GetCurrentPage())
        current->SetFocus();
}

void VReportMainFrame::SaveState()
{
    // The arrangement of the present mode lives in the pane manager, and that of the other in the
    // string kept by the last switch. In NoMode all three keys keep what they held.
    if (waysMode == MainWays)
    {
        settings->Write(L"MainWaysPerspective", paneManager.SavePerspective());
        settings->Write(L"StWaysPerspective", stationWaysPerspective);
        // RestoreState passes this number straight to SwitchWaysMode, so "0" and "1" must stay the
        // values of MainWays and StationWays.
        settings->Write(L"CurPerspective", L"0");
    }
    else if (waysMode == StationWays)
    {
        settings->Write(L"MainWaysPerspective", mainWaysPerspective);
        settings->Write(L"StWaysPerspective", paneManager.SavePerspective());
        settings->Write(L"CurPerspective", L"1");
    }
    settings->Write(L"SelectedDirectionWay", GetTreeSelectionPath(lists->GetDirectionTree()));
    settings->Write(L"SelectedRoadDistantion", GetTreeSelectionPath(lists->GetRoadTree()));
    settings->Write(L"SelectedRoute", GetTreeSelectionPath(lists->GetRouteTree()));
    settings->Write(L"SelectedReportTemplate", GetTreeSelectionPath(templateTree));
    settings->Write(L"SelectedRepair", wxString(lists->GetRepairList()->GetSelectedIdText()));
    settings->Write(L"CheckedTemplates", wxString(templateTree->GetSession()));
    settings->Write(L"SelectedPackage", packages->GetSelectedPackage());
    settings->Write(L"SelectedPage", wxString::Format(L"%d", lists->GetCurrentPage()));
    // Written in the same format that RestoreState parses, in which the month stands before the
    // day.
    settings->Write(L"DateFrom", lists->GetDateFrom()->GetValue().Format(DateFormat));
    settings->Write(L"DateTo", lists->GetDateTo()->GetValue().Format(DateFormat));
    settings->Write(L"Checked", lists->GetDateLimitBox()->GetValue());
    templateTree->SaveParameters(*reportParameters);
}
