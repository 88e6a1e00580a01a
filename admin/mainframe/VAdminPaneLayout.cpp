#include "admin/mainframe/VAdminPaneLayout.h"

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>

#include "uilib/common/PaneLayout.h"

namespace
{
// The settings key of each perspective: by kind (true for main ways) and variant.
const wchar_t* PerspectiveKey(bool mainWays, int variant)
{
    if (mainWays)
        return variant == 0 ? L"MainWaysPerspective" : L"MainWaysPerspective_20190523";
    return variant == 0 ? L"StWaysPerspective" : L"StWaysPerspective_20190523";
}

const wchar_t* const MainPanes[] = {L"DirectionTree", L"FileListCtrl", L"TrailListCtrl"};
const wchar_t* const StationPanes[] = {L"StationTree", L"StationListCtrl", L"StTrailListCtrl"};
} // namespace

VAdminPaneLayout::VAdminPaneLayout(wxAuiManager& panes) : panes(panes) {}

void VAdminPaneLayout::CreatePerspectives(const wxFileConfig& settings)
{
    for (const bool mainWays : {true, false})
        for (const int each : {0, 1})
        {
            const auto& shown = mainWays ? MainPanes : StationPanes;
            const auto& hidden = mainWays ? StationPanes : MainPanes;
            for (const wchar_t* name : shown)
                Pane(name).Show().Center();
            if (each == 1)
                Pane(shown[0]).Left().BestSize(400, -1);
            for (const wchar_t* name : hidden)
                Pane(name).Hide();
            const wxString defaults = panes.SavePerspective();
            Defaults(mainWays)[each] = defaults;
            const wxString stored = settings.Read(PerspectiveKey(mainWays, each), wxEmptyString);
            Perspectives(mainWays)[each] = stored.empty() ? defaults : stored;
        }
    for (const wchar_t* name : MainPanes)
        Pane(name).Hide();
}

void VAdminPaneLayout::Load(int newKind, int newVariant)
{
    if (kind >= 0 && variant >= 0)
        SaveCurrent();
    if (newKind == MainWays || newKind == StationWays)
        panes.LoadPerspective(Perspectives(newKind == MainWays)[newVariant], false);
    kind = newKind;
    variant = newVariant;
}

bool VAdminPaneLayout::RestoreSaved(const wxListCtrl& mainList, const wxListCtrl& stationList)
{
    if (kind != MainWays && kind != StationWays)
        return false;
    const bool mainWays = kind == MainWays;
    wxString& layout = Perspectives(mainWays)[variant];
    const wxString& defaults = Defaults(mainWays)[variant];
    if (!RestoreSavedLayout(panes, layout, defaults, mainWays ? mainList : stationList))
        layout = defaults;
    return true;
}

void VAdminPaneLayout::WriteCurrent(wxFileConfig& settings)
{
    SaveCurrent();
    settings.Write(L"CurPerspective", kind);
    settings.Write(L"CurLayout", variant);
}

void VAdminPaneLayout::WritePerspectives(wxFileConfig& settings) const
{
    for (const bool mainWays : {true, false})
        for (const int each : {0, 1})
        {
            const std::map<int, wxString>& perspectives = mainWays ? mainPerspectives : stationPerspectives;
            const auto found = perspectives.find(each);
            settings.Write(PerspectiveKey(mainWays, each), found == perspectives.end() ? wxString() : found->second);
        }
}

wxAuiPaneInfo& VAdminPaneLayout::Pane(const wxString& name)
{
    return panes.GetPane(name);
}

bool VAdminPaneLayout::PaneShown(const wxString& name)
{
    const wxAuiPaneInfo& pane = Pane(name);
    return pane.IsOk() && pane.IsShown();
}

void VAdminPaneLayout::TogglePane(const wxString& name)
{
    wxAuiPaneInfo& pane = Pane(name);
    pane.Show(!pane.IsShown());
    panes.Update();
}

void VAdminPaneLayout::SaveCurrent()
{
    if (kind == MainWays || kind == StationWays)
        Perspectives(kind == MainWays)[variant] = panes.SavePerspective();
}

std::map<int, wxString>& VAdminPaneLayout::Perspectives(bool mainWays)
{
    return mainWays ? mainPerspectives : stationPerspectives;
}

std::map<int, wxString>& VAdminPaneLayout::Defaults(bool mainWays)
{
    return mainWays ? mainDefaultPerspectives : stationDefaultPerspectives;
}
