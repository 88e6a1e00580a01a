/*
 * Holds the behaviour the tree controls share: forwarding hot keys, keeping the focused item
 * visible on a resize, deleting items, and finding them by text or path. Both base classes connect
 * the same handlers in their constructors and delete their items in their destructors through free
 * functions, and differ in the fixed items they add. Derived trees use GetTreeItemDepth to tell
 * which level an item belongs to, and FollowSelectionPath to load and find a saved item level by
 * level.
 */
#include "uilib/trees/VTree.h"

namespace
{
bool IsProgramHotKey(const wxKeyEvent& event)
{
    // Key-down events report letters in upper case whatever the Shift state. Extra modifiers do
    // not prevent a match, so Ctrl+Shift+R counts too.
    const int code = event.GetKeyCode();
    if (event.AltDown() && (code == 'A' || code == 'D' || code == 'S'))
        return true;
    return event.ControlDown() && code == 'R';
}

void OnTreeSize(wxTreeCtrl& tree, wxSizeEvent& event)
{
    tree.Freeze();
    const wxTreeItemId focused = tree.GetFocusedItem();
    if (focused.IsOk())
        tree.EnsureVisible(focused);
    event.Skip();
    tree.Thaw();
}
} // namespace

void ForwardTreeHotKey(wxTreeCtrl& tree, wxKeyEvent& event)
{
    if (!IsProgramHotKey(event))
    {
        event.Skip();
        return;
    }
    // Key events do not travel up to parent windows by themselves. The loop goes on after a window
    // has handled the key, so handlers in two ancestors both run.
    for (wxWindow* window = tree.GetParent(); window != nullptr; window = window->GetParent())
        window->GetEventHandler()->ProcessEvent(event);
}

void ConnectTreeBaseHandlers(wxTreeCtrl& tree)
{
    tree.Bind(wxEVT_KEY_DOWN, [&tree](wxKeyEvent& event) { ForwardTreeHotKey(tree, event); });
    // The focus leaving the tree must not reach the native control's default handling.
    tree.Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
    tree.Bind(wxEVT_SIZE, [&tree](wxSizeEvent& event) { OnTreeSize(tree, event); });
}

void DeleteAllTreeItems(wxTreeCtrl& tree)
{
    tree.Freeze();
    tree.DeleteAllItems();
    tree.Thaw();
}

VTree::VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, wxTreeCtrlNameStr)
{
    // Without a root text, rootItem stays invalid until a derived class sets it.
    if (!rootText.empty())
        rootItem = AddRoot(rootText);
    ConnectTreeBaseHandlers(*this);
}

VTree::~VTree()
{
    DeleteAllTreeItems(*this);
}

void VTree::FindAndSelect(const wxString& parentText, const wxString& childText)
{
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk())
        return;
    // The search covers items already in the tree; it does not load children that are still
    // missing.
    wxTreeItemIdValue parentCookie;
    for (wxTreeItemId parent = GetFirstChild(root, parentCookie); parent.IsOk();
         parent = GetNextChild(root, parentCookie))
    {
        if (GetItemText(parent) != parentText)
            continue;
        wxTreeItemIdValue childCookie;
        for (wxTreeItemId child = GetFirstChild(parent, childCookie); child.IsOk();
             child = GetNextChild(parent, childCookie))
        {
            if (GetItemText(child) != childText)
                continue;
            EnsureVisible(child);
            SelectItem(child);
        }
    }
}

VDualTree::VDualTree(wxWindow* parent, wxWindowID id, const wxString& rootText, const wxString& firstText,
                     const wxString& secondText, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, wxTreeCtrlNameStr)
{
    // Unlike in VTree, the root is added whatever its text, since the two fixed items need a
    // parent.
    rootItem = AddRoot(rootText);
    firstItem = AppendItem(rootItem, firstText);
    secondItem = AppendItem(rootItem, secondText);
    ConnectTreeBaseHandlers(*this);
}

VDualTree::~VDualTree()
{
    DeleteAllTreeItems(*this);
}

std::int32_t GetTreeItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    std::int32_t depth = 0;
    if (!item.IsOk())
        return depth;
    // In the station tree a station gives 1, a park 2 and a way 3.
    for (wxTreeItemId parent = tree.GetItemParent(item); parent.IsOk(); parent = tree.GetItemParent(parent))
        ++depth;
    return depth;
}

wxTreeItemId FollowSelectionPath(wxTreeCtrl& tree, const wxTreeItemId& root, const std::wstring& path,
                                 const std::function<void(const wxTreeItemId&)>& reload)
{
    std::wstring rest = path;
    wxTreeItemId current = root;
    while (current.IsOk() && !rest.empty())
    {
        // The children must exist before they can be searched, so reload comes first. The item
        // finally reached is not reloaded.
        reload(current);
        // Parts are taken from the right: "3;B;A" looks for A under the root, then B under A, then
        // 3 under B. An item text that contains a semicolon itself cannot be matched.
        const size_t cut = rest.rfind(L';');
        const wxString part = cut == std::wstring::npos ? rest : rest.substr(cut + 1);
        rest = cut == std::wstring::npos ? std::wstring() : rest.substr(0, cut);
        wxTreeItemId found;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(current, cookie); child.IsOk() && !found.IsOk();
             child = tree.GetNextChild(current, cookie))
            if (tree.GetItemText(child) == part)
                found = child;
        current = found;
    }
    return current;
}

void SelectReachedItem(wxTreeCtrl& tree, const wxTreeItemId& item)
{
    tree.SelectItem(item);
    tree.EnsureVisible(item);
    if (GetTreeItemDepth(tree, item) > 1)
        tree.EnsureVisible(tree.GetItemParent(item));
}

std::wstring SqlStringLiteral(const std::wstring& value)
{
    std::wstring result = L"'";
    // A single quote left as it is would end the literal early, so O'Neil becomes 'O''Neil'.
    for (const wchar_t c : value)
        result += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
    return result + L"'";
}
