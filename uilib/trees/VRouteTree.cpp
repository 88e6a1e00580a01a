/*
 * Shows named routes as a two-level tree and turns the selected route or section into SQL text for
 * its way sections and trails. Routes live in a vector and the items carry plain indices into it,
 * so both must change together. A selection event runs FillSelection, which tells from the item's
 * depth what was picked and rebuilds the list, both SQL texts and the description. The getters
 * hand out these stored results; no query is run here.
 */
#include "uilib/trees/VRouteTree.h"

#include "uilib/common/ErrorBoxes.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace
{
// Truncates toward zero, so 250.9 becomes 250. SectionText cuts metres the same way, so an item's
// label and its SQL agree.
std::wstring Whole(float metres)
{
    return std::to_wstring(static_cast<std::int32_t>(metres));
}

// A section's name holds the direction code and its text the way code. The trailing space lets
// callers append another condition directly.
std::wstring WayCondition(const VNamedItem& section)
{
    return L"d.code = " + SqlStringLiteral(section.name) + L" and w.code = " + SqlStringLiteral(section.text) + L" ";
}

// The section's ends as constants and as absolute coordinates today, of the way named by its codes.
std::wstring SectionColumns(const VNamedItem& section)
{
    const std::wstring startKm = std::to_wstring(section.range.start.km);
    const std::wstring startM = Whole(section.range.start.m);
    const std::wstring endKm = std::to_wstring(section.range.end.km);
    const std::wstring endM = Whole(section.range.end.m);
    return startKm + L" as start_km, " + startM + L" as start_m, " + endKm + L" as end_km, " + endM + L" as end_m, " +
           AbsCoordSql(L"w.id", startKm, startM, L"current_date") + L" as start_abs, " +
           AbsCoordSql(L"w.id", endKm, endM, L"current_date") + L" as end_abs ";
}

const wchar_t* const WaysOfDirections = L"from adm_way w inner join adm_direction d on d.id = w.adm_direction_id ";

std::wstring RouteSectionSql(const VNamedItem& section)
{
    return L"select d.code as direction_code, w.code as way_code, w.id as ADM_WAY_ID, " + SectionColumns(section) +
           WaysOfDirections + L"where " + WayCondition(section);
}

std::wstring SectionOverlap(const VNamedItem& section)
{
    return L"(" + WayCondition(section) + L"and " +
           TrailOverlapCondition(std::to_wstring(section.range.start.km), Whole(section.range.start.m),
                                 std::to_wstring(section.range.end.km), Whole(section.range.end.m)) +
           L") ";
}

// The condition must end with a space, because the order by clause is appended straight after it.
std::wstring RouteTrailsSql(const std::wstring& condition)
{
    return std::wstring(L"select ") + TrailColumns +
           L"from msr_trail t inner join adm_way w on w.id = t.adm_way_id "
           L"inner join adm_direction d on d.id = w.adm_direction_id where " +
           condition + L"order by t.date_trail desc";
}

std::wstring SectionText(const VNamedItem& section)
{
    return boost::str(boost::wformat(L"%s - %s - %d км %d м : %d км %d м") % section.name % section.text %
                      section.range.start.km % static_cast<int>(section.range.start.m) % section.range.end.km %
                      static_cast<int>(section.range.end.m));
}
} // namespace

wxBEGIN_EVENT_TABLE(VRouteTree, VTree) EVT_KEY_DOWN(VRouteTree::OnKeyDown) EVT_RIGHT_DOWN(VRouteTree::OnRightDown)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VRouteTree::OnSelChanged) wxEND_EVENT_TABLE()

        VRouteTree::VRouteTree(wxWindow* parent, wxWindowID id, const std::wstring& text)
    : VTree(parent, id, L"Все", DatabaseTreeStyle | wxTR_HIDE_ROOT), waySectionsSql(AllWaySectionsSql()),
      trailsSql(AllTrailsSql()), text(text)
{
}

VRouteTree::~VRouteTree() = default;

wxTreeItemId VRouteTree::AddRoute(const VNamedItemList& route)
{
    // The route is stored first, so that size() - 1 is its own index: the third route gets 2.
    routes.push_back(route);
    const wxTreeItemId item = AppendItem(rootItem, route.GetName(), -1, -1, new VRouteItemData(routes.size() - 1));
    for (size_t index = 0; index < route.GetCount(); ++index)
        AppendItem(item, SectionText(route.GetItem(index)), -1, -1, new VRouteSectionItemData(index));
    return item;
}

void VRouteTree::ClearRoutes()
{
    // Items go before the vector, so a selection event raised by the deletion still finds its
    // route. The results are reset last and overwrite whatever such an event stored.
    DeleteChildren(rootItem);
    routes.clear();
    selectedSections.Clear();
    waySectionsSql = AllWaySectionsSql();
    trailsSql = AllTrailsSql();
    description.clear();
}

void VRouteTree::FillSelection(const wxTreeItemId& item)
{
    selectedSections.Clear();
    // Depth 1 is a route and 2 a section, whose route data sits on its parent. The hidden root
    // still counts as an ancestor.
    const std::int32_t depth = item.IsOk() ? GetTreeItemDepth(*this, item) : 0;
    const auto* routeData = dynamic_cast<const VRouteItemData*>(GetItemData(depth == 2    ? GetItemParent(item)
                                                                            : item.IsOk() ? item
                                                                                          : wxTreeItemId()));
    if ((depth != 1 && depth != 2) || routeData == nullptr)
    {
        waySectionsSql = AllWaySectionsSql();
        trailsSql = AllTrailsSql();
        description.clear();
        return;
    }
    const VNamedItemList& route = routes.at(routeData->index);
    description = route.GetName();
    if (depth == 1)
    {
        selectedSections = route;
        if (route.GetCount() == 0)
        {
            // An empty route keeps the normal columns but gets a false condition, so it yields no
            // rows rather than all sections.
            const VNamedItem none;
            waySectionsSql = RouteSectionSql(none) + L"and 1<0";
            trailsSql = RouteTrailsSql(L"1<0 ");
            return;
        }
        std::wstring sections;
        std::wstring overlaps;
        for (size_t index = 0; index < route.GetCount(); ++index)
        {
            // The union drops duplicate rows, so a section listed twice in a route gives one row,
            // while selectedSections keeps both.
            sections += (index == 0 ? L"" : L"union ") + RouteSectionSql(route.GetItem(index));
            overlaps += (index == 0 ? L"" : L"or ") + SectionOverlap(route.GetItem(index));
        }
        // The positions are direction_code, way_code, start_km and start_m, with ADM_WAY_ID as the
        // third column. Reordering the columns in RouteSectionSql or SectionColumns means changing
        // these numbers too.
        waySectionsSql = sections + L" order by 1, 2, 4, 5";
        trailsSql = RouteTrailsSql(L"(" + overlaps + L") ");
        return;
    }
    const auto* sectionData = dynamic_cast<const VRouteSectionItemData*>(GetItemData(item));
    if (sectionData == nullptr)
        return;
    const VNamedItem& section = route.GetItem(sectionData->index);
    selectedSections.AddItem(section);
    // Unlike a route's query, this one has no direction_code or way_code, so ADM_WAY_ID is its
    // first column.
    waySectionsSql =
        L"select w.id as ADM_WAY_ID, " + SectionColumns(section) + WaysOfDirections + L"where " + WayCondition(section);
    trailsSql = RouteTrailsSql(SectionOverlap(section));
}

void VRouteTree::OnSelChanged(wxTreeEvent& event)
{
    ShowingErrors(nullptr, [&] { FillSelection(event.GetItem()); });
    event.Skip();
}

void VRouteTree::OnRightDown(wxMouseEvent& event)
{
    // Mouse events do not travel up to parent windows by themselves, so the click is handed on
    // here, past the direct parent.
    wxWindow* parent = GetParent();
    wxWindow* grandparent = parent != nullptr ? parent->GetParent() : nullptr;
    if (grandparent != nullptr)
        grandparent->GetEventHandler()->ProcessEvent(event);
}

void VRouteTree::OnKeyDown(wxKeyEvent& event)
{
    // Handlers added with Bind run before the event table, so ForwardTreeHotKey sees a key first;
    // ordinary keys arrive here because it skips them.
    SetFocus();
    wxWindow* parent = GetParent();
    wxWindow* grandparent = parent != nullptr ? parent->GetParent() : nullptr;
    if (grandparent != nullptr)
        grandparent->GetEventHandler()->ProcessEvent(event);
}
