/*
 * Switches the main window between its two view modes and carries their pane layouts to and from
 * the settings. The mode and the stored layouts live in the table pages, while the pane manager
 * holds the arrangement on screen, so saving has to combine the two. ApplySettings fills the
 * layout slots that RestorePaneLayout later reads, so it has to run first. Mode changes made here,
 * by menu or by key, are followed by EnableObjectPagesMenu, which keeps the submenu in step.
 */
#include "brenk/ui/VBrenkView.h"

#include <string>

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/menuitem.h>

#include "brenk/pages/VTablePages.h"
#include "brenk/ui/VBrenkCommandIds.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VQueryWindow.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/program/SettingsFile.h"

namespace
{
// These texts are the keys in the settings file. A changed key no longer finds the layout stored
// under the old one, and the read then gives the empty default.
const wchar_t MainWaysLayoutKey[] = L"MainWaysPerspective_3_1_7";
const wchar_t StationWaysLayoutKey[] = L"StWaysPerspective_3_2_0";

const std::wstring& ObjectPageCaption(int id)
{
    // Menu ids map to table positions by their distance from the first id: IdFirstObjectPage gives
    // 0, the next id 1. An id outside the table makes at() throw instead of reading past the end;
    // a smaller id wraps to a huge index and throws as well.
    return ObjectPageDefinitions().at(static_cast<std::size_t>(id - VBrenkCommandIds::IdFirstObjectPage)).caption;
}
} // namespace

VBrenkView::VBrenkView(wxAuiManager& paneManager, VBrenkLists& lists, wxMenuItem& objectPagesItem)
    : paneManager(paneManager), lists(lists), objectPagesItem(objectPagesItem)
{
}

void VBrenkView::ApplySettings(const wxFileConfig& settings)
{
    VTablePages& pages = lists.GetPages();
    // Both slots are filled before the mode is set, so that the switch already meets the saved
    // layouts.
    pages.SetPerspective(MainWaysMode, settings.Read(MainWaysLayoutKey, wxString()));
    pages.SetPerspective(StationWaysMode, settings.Read(StationWaysLayoutKey, wxString()));
    // Without a usable stored number the window opens in the main ways.
    SetViewMode(ReadWholeSetting(settings, L"CurPerspective").value_or(MainWaysMode));
    pages.ApplyObjectPageSet(settings.Read(L"Notebook", wxString()).ToStdWstring());
    paneManager.Update();
    pages.Grid(L"Дороги")->SetFocus();
}

void VBrenkView::SaveLayout(wxFileConfig& settings) const
{
    const VTablePages& pages = lists.GetPages();
    const int mode = GetViewMode();
    // Only the current mode's layout is taken from the screen; the other comes from its slot. In
    // mode 1 the station key gets SavePerspective() and the main key the stored text. In a mode
    // that is neither, such as -1, all three layout keys keep their old values and only the object
    // pages are written.
    if (mode == MainWaysMode)
    {
        settings.Write(MainWaysLayoutKey, paneManager.SavePerspective());
        settings.Write(StationWaysLayoutKey, pages.GetPerspective(StationWaysMode));
        settings.Write(L"CurPerspective", L"0");
    }
    else if (mode == StationWaysMode)
    {
        settings.Write(MainWaysLayoutKey, pages.GetPerspective(MainWaysMode));
        settings.Write(StationWaysLayoutKey, paneManager.SavePerspective());
        settings.Write(L"CurPerspective", L"1");
    }
    settings.Write(L"Notebook", wxString(pages.GetObjectPageSet()));
}

void VBrenkView::RestorePaneLayout()
{
    const int mode = GetViewMode();
    if (mode != MainWaysMode && mode != StationWaysMode)
        return;
    // Laid out before the window had its size, the docks were cut to fit it: a saved layout is loaded again, the
    // first start's docks are made anew.
    const wxString& layout = lists.GetPages().GetPerspective(mode);
    // An empty layout is not tried at all, and one that the manager refuses ends the same way: the
    // present arrangement is written out, stripped by WithoutDockSizes and loaded back.
    if (layout.empty() || !paneManager.LoadPerspective(layout, true))
        paneManager.LoadPerspective(WithoutDockSizes(paneManager.SavePerspective()), true);
}

void VBrenkView::SetViewMode(int mode)
{
    lists.GetPages().SetViewMode(mode);
    EnableObjectPagesMenu();
}

int VBrenkView::GetViewMode() const
{
    return lists.GetPages().GetViewMode();
}

void VBrenkView::EnableObjectPagesMenu()
{
    const int mode = GetViewMode();
    // In any other mode the submenu stays as it was.
    if (mode == MainWaysMode || mode == StationWaysMode)
        objectPagesItem.Enable(mode == MainWaysMode);
}

bool VBrenkView::PaneShown(const wxString& name) const
{
    // For an unknown name the manager returns an invalid pane, not an error, hence IsOk before the
    // shown state counts.
    const wxAuiPaneInfo& pane = paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void VBrenkView::OnKeyDown(wxKeyEvent& event)
{
    // A key the pages do not use is skipped, so that the focused control still gets it. A key they
    // do use may have switched the mode, so the submenu is set again.
    if (!lists.GetPages().HandleKey(event))
    {
        event.Skip();
        return;
    }
    EnableObjectPagesMenu();
}

void VBrenkView::OnUpdateViewItem(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case VBrenkCommandIds::IdMainWays:
        event.Check(PaneShown(L"Главные пути"));
        break;
    case VBrenkCommandIds::IdStationWays:
        event.Check(PaneShown(L"Станционные пути"));
        break;
    case VBrenkCommandIds::IdJournal:
        event.Check(PaneShown(VTablePages::JournalPane));
        break;
    case VBrenkCommandIds::IdFillAprCurves:
    case VBrenkCommandIds::IdUpdateAprCurveWear:
        event.Enable(GetViewMode() == MainWaysMode);
        break;
    default:
        // The range test keeps ids of other menu items away from ObjectPageCaption, which would
        // throw for them.
        if (event.GetId() >= VBrenkCommandIds::IdFirstObjectPage && event.GetId() <= VBrenkCommandIds::IdLastObjectPage)
            event.Check(lists.GetPages().IsObjectPageShown(ObjectPageCaption(event.GetId())));
        break;
    }
}

void VBrenkView::OnMainWays(wxCommandEvent&)
{
    SetViewMode(MainWaysMode);
}

void VBrenkView::OnStationWays(wxCommandEvent&)
{
    SetViewMode(StationWaysMode);
}

void VBrenkView::OnToggleObjectPage(wxCommandEvent& event)
{
    lists.GetPages().ToggleObjectPage(ObjectPageCaption(event.GetId()));
}

void VBrenkView::OnShowAllObjectPages(wxCommandEvent&)
{
    lists.GetPages().ShowAllObjectPages();
}

void VBrenkView::OnHideAllObjectPages(wxCommandEvent&)
{
    lists.GetPages().HideAllObjectPages();
}

void VBrenkView::OnToggleJournal(wxCommandEvent&)
{
    // The reference matters: Show has to change the manager's own record of the pane, and the
    // change reaches the screen only with Update.
    wxAuiPaneInfo& pane = paneManager.GetPane(VTablePages::JournalPane);
    pane.Show(!pane.IsShown());
    paneManager.Update();
}

void VBrenkView::OnShowQueryWindow(wxCommandEvent&)
{
    // Show brings back a window that was closed, and Raise brings forward one that is open behind
    // others.
    lists.GetQueryWindow()->Show();
    lists.GetQueryWindow()->Raise();
}
