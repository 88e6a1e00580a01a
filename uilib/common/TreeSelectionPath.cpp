/*
 * Climbs from the selected item through its parents, so the innermost text comes first.
 */
#include "uilib/common/TreeSelectionPath.h"

#include <wx/treectrl.h>

wxString GetTreeSelectionPath(const wxTreeCtrl* tree)
{
    wxString path;
    if (tree == nullptr)
        return path;
    const wxTreeItemId root = tree->GetRootItem();
    for (wxTreeItemId item = tree->GetSelection(); item.IsOk() && item != root; item = tree->GetItemParent(item))
        path += tree->GetItemText(item) + ";";
    // Drops the separator left after the last text: "b;a;" becomes "b;a".
    if (!path.empty())
        path.RemoveLast();
    return path;
}
