#pragma once

// The bases of the library's tree controls: a native tree control that passes the program's hot keys to its
// ancestor windows, keeps the focused item in view when resized, and deletes its items (and so their item
// data) between Freeze and Thaw when it goes away.

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <string>

// The style of the database trees.
constexpr long DatabaseTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT;

class VTree : public wxTreeCtrl
{
public:
    // The root item is added only when rootText is not empty.
    VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style);
    ~VTree() override;

    // Selects every grandchild of the root whose text is childText under a root child whose text is
    // parentText (both case-sensitive); with several matches the last one stays selected.
    void FindAndSelect(const wxString& parentText, const wxString& childText);

protected:
    // No window: for the run-time class information of derived trees.
    VTree() = default;

    wxTreeItemId rootItem;
};

class VDualTree : public wxTreeCtrl
{
public:
    VDualTree(wxWindow* parent, wxWindowID id, const wxString& rootText, const wxString& firstText,
              const wxString& secondText, long style);
    ~VDualTree() override;

protected:
    wxTreeItemId rootItem;
    wxTreeItemId firstItem;
    wxTreeItemId secondItem;
};

// The number of ancestors of an item: 0 for the root and for an invalid item.
std::int32_t GetTreeItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item);

// The handlers that both bases connect to every window id.
void ConnectTreeBaseHandlers(wxTreeCtrl& tree);
// Alt+A, Alt+D, Alt+S and Ctrl+R go to every ancestor's event handler and are not skipped; other keys are.
void ForwardTreeHotKey(wxTreeCtrl& tree, wxKeyEvent& event);
// Deletes every item between Freeze and Thaw.
void DeleteAllTreeItems(wxTreeCtrl& tree);

// Follows a saved selection path (item texts from the wanted item up to the child of the root, joined by ";")
// from the root: before each step the current item is handed to reload, then the first child whose text is the
// last part of the path (case-sensitive) becomes the current item. Invalid when a part names no child.
wxTreeItemId FollowSelectionPath(wxTreeCtrl& tree, const wxTreeItemId& root, const std::wstring& path,
                                 const std::function<void(const wxTreeItemId&)>& reload);
// Selects the item reached by a path and scrolls it, and above depth 1 its parent, into view.
void SelectReachedItem(wxTreeCtrl& tree, const wxTreeItemId& item);

// A text as an SQL string literal: between single quotes, every inner single quote doubled.
std::wstring SqlStringLiteral(const std::wstring& value);
