#pragma once

// The report program's tree of the user's routes, each a named list of way sections; the root is hidden. Its
// selection gives the selection results (list, way-sections SQL, rides SQL, description); right clicks and keys
// go on to the window that holds the tree's pane.

#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VTree.h"

#include <string>
#include <vector>

class VRouteTree : public VTree
{
public:
    class VRouteItemData : public wxTreeItemData
    {
    public:
        explicit VRouteItemData(size_t index) : index(index) {}
        // In the routes vector.
        size_t index;
    };

    class VRouteSectionItemData : public wxTreeItemData
    {
    public:
        explicit VRouteSectionItemData(size_t index) : index(index) {}
        // In its route.
        size_t index;
    };

    VRouteTree(wxWindow* parent, wxWindowID id, const std::wstring& text);
    ~VRouteTree() override;

    // Appends the route to the routes and its item, with one child per section.
    wxTreeItemId AddRoute(const VNamedItemList& route);
    // Deletes every route and its items; the selection results become those of no selection.
    void ClearRoutes();

    VNamedItemList& GetSelectedSections() { return selectedSections; }
    std::wstring GetWaySectionsSql() const { return waySectionsSql; }
    std::wstring GetTrailsSql() const { return trailsSql; }
    std::wstring GetDescription() const { return description; }

    // The selection results of an item; std::out_of_range for an index outside the routes or the route.
    void FillSelection(const wxTreeItemId& item);

private:
    void OnSelChanged(wxTreeEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    std::vector<VNamedItemList> routes;
    std::wstring waySectionsSql;
    std::wstring trailsSql;
    std::wstring description;
    VNamedItemList selectedSections;
    std::wstring text;

    wxDECLARE_EVENT_TABLE();
};
