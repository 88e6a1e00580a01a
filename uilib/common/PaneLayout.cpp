#include "uilib/common/PaneLayout.h"

#include <wx/arrstr.h>
#include <wx/aui/framemanager.h>
#include <wx/listctrl.h>

int ListRowHeight(const wxListCtrl& list)
{
    wxRect row;
    if (list.GetItemCount() > 0 && list.GetItemRect(0, row) && row.GetHeight() > 0)
        return row.GetHeight();
    // A row of the generic list is a line of its font and its margins.
    return list.GetCharHeight() + 6;
}

bool ShowsRows(const wxListCtrl& list, int rows)
{
    // The column header is about one row high.
    return list.GetClientSize().GetHeight() >= (rows + 1) * ListRowHeight(list);
}

wxString WithoutDockSizes(const wxString& layout)
{
    wxString kept;
    for (const wxString& part : wxSplit(layout, '|', '\0'))
        if (!part.empty() && !part.StartsWith("dock_size("))
            kept += part + "|";
    return kept;
}

bool RestoreSavedLayout(wxAuiManager& manager, const wxString& layout, const wxString& defaults,
                        const wxListCtrl& centralList)
{
    if (!layout.empty() && manager.LoadPerspective(layout, true) && ShowsRows(centralList, MinimumListRows))
        return true;
    manager.LoadPerspective(WithoutDockSizes(defaults), true);
    return false;
}
