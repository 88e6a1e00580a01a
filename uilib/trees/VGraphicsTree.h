#pragma once

// The structure of one graph description being edited: the description at the root, its areas below it and
// the static graphs of each area below the area. The tree is also the editor of that structure: its popup
// menu and the Insert and Delete keys add and remove areas and graphs, in the tree and in the description's
// lists at once, so that the items always mirror the lists.

#include <wx/menu.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <string>
#include <vector>

class VGraphDescription;

class VGraphicsTree : public wxTreeCtrl
{
public:
    // The commands of the popup menu.
    enum Command
    {
        AddAreaCommand = 1,
        AddEmptyAreasCommand = 2,
        DeleteAreaCommand = 4,
        DeleteAllAreasCommand = 5,
        AddGraphCommand = 6,
        DeleteGraphCommand = 8,
    };

    class VAreaItemData : public wxTreeItemData
    {
    public:
        explicit VAreaItemData(std::int32_t index) : index(index) {}
        // Position in the description's area list.
        std::int32_t index;
    };

    class VGraphicsItemData : public wxTreeItemData
    {
    public:
        VGraphicsItemData(std::int32_t index, bool isStatic) : index(index), isStatic(isStatic) {}
        // Position in the area's list of entries of its kind.
        std::int32_t index;
        bool isStatic;
    };

    // The description belongs to the caller and outlives the tree's use of it.
    VGraphicsTree(wxWindow* parent, VGraphDescription* description, wxWindowID id);

    // Items for the description's areas and their static graphs; expands the root.
    void Fill();

    // 0 the root, 1 an area, 2 a graph.
    int GetDepth(const wxTreeItemId& item) const;
    // The area's position, or the number of earlier siblings of the graph's kind; -1 for the root.
    int GetIndex(const wxTreeItemId& item) const;
    // Whether the selected item is a static graph (false when no graph is selected).
    bool IsStaticGraphSelected() const;

    void AddArea();
    void AddEmptyAreas();
    void AddGraph();
    void DeleteArea();
    void DeleteAllAreas();
    void DeleteGraph();

    // What a right click does before the menu is shown: selects the item (when there is one) and enables the
    // commands that apply to it.
    void PrepareMenu(const wxTreeItemId& item);
    wxMenu& GetPopupMenu() { return menu; }

private:
    // Appends a default area after the last one; its item is the last child of the root.
    void AppendArea();
    void RenumberAreas();
    void RenumberGraphs(const wxTreeItemId& area);
    bool Ask(const wxString& question);
    // The area whose item is selected, or the area of the selected graph; invalid otherwise.
    wxTreeItemId TargetArea() const;

    void OnCommand(wxCommandEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxTreeItemId root;
    wxMenu menu;
    VGraphDescription* description;

    wxDECLARE_EVENT_TABLE();
};

// Graph element keywords and their display names.
class VElementTypeNames
{
public:
    VElementTypeNames();

    // The fallback (empty) text for a keyword or name that is not in the table; exact comparison.
    const std::wstring& GetName(const std::wstring& keyword) const;
    const std::wstring& GetKeyword(const std::wstring& name) const;

    std::vector<std::wstring> keywords;
    std::vector<std::wstring> names;
    std::wstring fallback;
};

// The table of the user-interface library.
const VElementTypeNames& ElementTypeNames();
