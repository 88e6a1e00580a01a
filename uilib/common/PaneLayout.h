#pragma once

// The pane layouts of the main windows: a layout saved at the end of a run comes back at the next start only once the
// window has its size (the docks keep their pixels, so a layout applied to a window not yet sized squashes them) and
// only when it leaves the program's central list room for its rows. A layout saved with that list squashed to its
// caption would otherwise come back at every start.

#include <wx/string.h>

class wxAuiManager;
class wxListCtrl;

// The rows below its column header that a restored layout leaves the central list at the least.
constexpr int MinimumListRows = 4;

// The height of one row of the list in pixels: its first row's, or that of a line of its font without rows.
int ListRowHeight(const wxListCtrl& list);
// Whether the list shows at least that many rows below its column header.
bool ShowsRows(const wxListCtrl& list, int rows);

// A main window whose panes are laid out once it has its size: the program's start calls it after sizing the window
// and before showing it.
class VPaneLayoutOwner
{
public:
    virtual ~VPaneLayoutOwner() = default;
    virtual void RestorePaneLayout() = 0;
};

// The layout without the sizes of its docks: loaded into a window that has its size, the docks are made anew from
// the best sizes of their panes (a layout taken before the window had its size holds docks cut to fit it).
wxString WithoutDockSizes(const wxString& layout);

// Applies the saved layout (empty: none) to the panes of the manager, whose window has its size, and lays them out.
// A layout that does not load or leaves the central list fewer than MinimumListRows rows is not restored: the
// window's default layout, its docks made for the window's size, is laid out instead. True when the saved layout was
// restored.
bool RestoreSavedLayout(wxAuiManager& manager, const wxString& layout, const wxString& defaults,
                        const wxListCtrl& centralList);
