/*
 * Writes a tree control as HTML by walking it depth first from the root. The root's text becomes
 * the heading, and one recursive function writes a list for each item that has children. Item
 * texts pass through the same escaping helper before they reach the writer.
 */
#include "uilib/dialogs/TreeHtml.h"

#include <wx/treectrl.h>

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"

namespace
{
std::wstring ItemText(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return HtmlEscape(tree.GetItemText(item).ToStdWstring());
}

// The children of the item, each list nested after the "</li>" of its parent; an item without children
// writes nothing.
void WriteTreeItemsHtml(VTextFileWriter& writer, const wxTreeCtrl& tree, const wxTreeItemId& item, int depth)
{
    // False counts direct children only. Leaving here keeps empty lists out of the page and ends
    // the recursion at the leaves.
    if (tree.GetChildrenCount(item, false) == 0)
        return;
    writer.WriteTabs(depth);
    writer << L"<ul>";
    writer.WriteLineEnds(1);
    // The cookie holds the position of this enumeration; each recursion level has its own, so
    // nested walks do not disturb it.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
    {
        writer.WriteTabs(depth);
        writer << L"<li>" << ItemText(tree, child) << L"</li>";
        writer.WriteLineEnds(1);
        WriteTreeItemsHtml(writer, tree, child, depth + 1);
    }
    writer.WriteTabs(depth);
    writer << L"</ul>";
    writer.WriteLineEnds(1);
}
} // namespace

void WriteTreeHtml(VTextFileWriter& writer, const wxTreeCtrl& tree)
{
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk())
        return;
    writer << L"<h4>" << ItemText(tree, root) << L"</h4>";
    writer.WriteLineEnds(1);
    WriteTreeItemsHtml(writer, tree, root, 0);
}
