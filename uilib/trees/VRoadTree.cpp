/*
 * Shows roads, their distances and the distances' way sections as a tree whose lower levels are
 * read from the database on demand. Each item keeps its codes in its item data, and deeper levels
 * look up to their parents for the rest of the key. OnSelChanged turns the selected item into two
 * SQL texts, one for way sections and one for rides, together with a description and a list of
 * sections. The depth of an item decides both what is loaded and how the texts are built, so roads
 * have to stay directly under the root.
 */
#include "uilib/trees/VRoadTree.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

namespace
{
// Direction 101, way 2, from 5 km 250 m to 7 km 0 m reads "101 - 2 - 5 км 250 м : 7 км 0 м". The
// casts drop any fraction of a metre.
std::wstring SectionText(const std::wstring& directionCode, const std::wstring& wayCode, const VWaySection& range)
{
    return boost::str(boost::wformat(L"%s - %s - %d км %d м : %d км %d м") % directionCode % wayCode % range.start.km %
                      static_cast<int>(range.start.m) % range.end.km % static_cast<int>(range.end.m));
}

// The distance sections of the ways' latest periods, with the way's id and the absolute coordinates of the
// section's ends today; the condition follows.
std::wstring LatestSectionsSql(const std::wstring& condition, const std::wstring& order)
{
    // The condition follows "and" and is followed directly by "order by", so it must not be empty
    // and has to end with a space. It may use the aliases s, p, w, d, dist and r. A way's latest
    // period is the one with the greatest end_date.
    return L"select p.adm_way_id as ADM_WAY_ID, s.start_km, s.start_m, s.end_km, s.end_m, " +
           AbsCoordSql(L"p.adm_way_id", L"s.start_km", L"s.start_m", L"current_date") + L" as start_abs, " +
           AbsCoordSql(L"p.adm_way_id", L"s.end_km", L"s.end_m", L"current_date") +
           L" as end_abs "
           L"from tpl_dist_section s "
           L"inner join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
           L"inner join adm_way w on w.id = p.adm_way_id "
           L"inner join adm_direction d on d.id = w.adm_direction_id "
           L"inner join adm_distantion dist on dist.id = s.adm_distantion_id "
           L"inner join adm_road r on r.id = dist.adm_road_id "
           L"where p.end_date = (select max(p2.end_date) from tpl_dist_section_period p2 "
           L"where p2.adm_way_id = p.adm_way_id) and " +
           condition + L"order by " + order;
}

// The rides on ways with a distance section of the condition that the ride overlaps.
std::wstring SectionTrailsSql(const std::wstring& wayCondition, const std::wstring& sectionCondition)
{
    // The way condition is either empty or ends with "and ", because "exists" follows it. The
    // section condition ends with a space and may use the aliases dist and r, which are known only
    // inside the subquery. With exists, a ride that overlaps several sections is still listed
    // once.
    return std::wstring(L"select ") + TrailColumns +
           L"from msr_trail t "
           L"inner join adm_way w on w.id = t.adm_way_id "
           L"inner join adm_direction d on d.id = w.adm_direction_id "
           L"where " +
           wayCondition +
           L"exists (select 1 from tpl_dist_section s "
           L"inner join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
           L"inner join adm_distantion dist on dist.id = s.adm_distantion_id "
           L"inner join adm_road r on r.id = dist.adm_road_id "
           L"where p.adm_way_id = t.adm_way_id and " +
           sectionCondition + L"and " + TrailOverlapCondition(L"s.start_km", L"s.start_m", L"s.end_km", L"s.end_m") +
           L") order by t.date_trail desc";
}

// to_wstring on a float would give "250.000000"; the conversion to an integer gives "250".
std::wstring Whole(float metres)
{
    return std::to_wstring(static_cast<std::int32_t>(metres));
}
} // namespace

wxBEGIN_EVENT_TABLE(VRoadTree, VTree) EVT_TREE_ITEM_EXPANDING(wxID_ANY, VRoadTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VRoadTree::OnSelChanged) wxEND_EVENT_TABLE()

        VRoadTree::VRoadTree(wxWindow* parent, wxWindowID id)
    : VTree(parent, id, L"Все дороги", DatabaseTreeStyle)
{
}

VRoadTree::~VRoadTree() = default;

// The road's distances are not read yet. The item is marked as having children so that it gets an
// expander, and opening it leads to OnItemExpanding.
wxTreeItemId VRoadTree::AddRoad(const std::wstring& code, const std::wstring& name)
{
    const wxTreeItemId item = AppendItem(rootItem, code + L" - " + name, -1, -1, new VRoadItemData(code, name));
    SetItemHasChildren(item, true);
    return item;
}

// Does nothing for an item that is not a road or while no database is set. The road's code goes
// into the query as a parameter, and the left join keeps distances that have no entry in
// enu_dist_name.
void VRoadTree::LoadDistantions(const wxTreeItemId& item)
{
    const auto* road = dynamic_cast<const VRoadItemData*>(GetItemData(item));
    if (road == nullptr || !database)
        return;
    RunTreeLoader(*this, item, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      VIBDataHandlerParameter result;
                      RunTreeQuery(*database, transaction,
                                   "select dist.code, dist.name, e.name from adm_distantion dist "
                                   "inner join adm_road r on r.id = dist.adm_road_id "
                                   "left join enu_dist_name e on e.id = dist.enu_dist_name_id "
                                   "where r.code = ? order by dist.code",
                                   {TextParameter(road->code)}, result);
                      // Without distances the expander goes away, so the road no longer offers to
                      // open.
                      if (result.GetRowCount() == 0)
                          SetItemHasChildren(item, false);
                      for (size_t row = 0; row < result.GetRowCount(); ++row)
                      {
                          const std::wstring code = ReadText(result, row, 0);
                          const std::wstring name = ReadText(result, row, 1);
                          // The item data takes the name from enu_dist_name, column 2, ahead of
                          // the code and the distance's own name.
                          const wxTreeItemId child =
                              AppendItem(item, boost::str(boost::wformat(L"%s - %s") % code % name), -1, -1,
                                         new VDistantionItemData(ReadText(result, row, 2), code, name));
                          // Whether the distance has sections is not known yet; it gets an
                          // expander so that they can be read later.
                          SetItemHasChildren(child, true);
                      }
                  });
}

void VRoadTree::LoadDistantionSections(const wxTreeItemId& item)
{
    const auto* distance = dynamic_cast<const VDistantionItemData*>(GetItemData(item));
    // The query needs the road as well as the distance, so that a distance with the same code on
    // another road is not mixed in. The road's code comes from the parent item.
    const auto* road = dynamic_cast<const VRoadItemData*>(GetItemData(GetItemParent(item)));
    if (distance == nullptr || road == nullptr || !database)
        return;
    RunTreeLoader(*this, item, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      VIBDataHandlerParameter result;
                      RunTreeQuery(
                          *database, transaction,
                          "select d.code as dirCode, w.code as wCode, s.start_km, s.start_m, s.end_km, s.end_m "
                          "from tpl_dist_section s "
                          "inner join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
                          "inner join adm_way w on w.id = p.adm_way_id "
                          "inner join adm_direction d on d.id = w.adm_direction_id "
                          "inner join adm_distantion dist on dist.id = s.adm_distantion_id "
                          "inner join adm_road r on r.id = dist.adm_road_id "
                          "where dist.code = ? and r.code = ? and p.end_date = (select max(p2.end_date) "
                          "from tpl_dist_section_period p2 where p2.adm_way_id = p.adm_way_id) "
                          "order by d.code, w.code",
                          {TextParameter(distance->code), TextParameter(road->code)}, result);
                      // A distance without sections keeps its button: its sections may be added while the tree is
                      // shown.
                      for (size_t row = 0; row < result.GetRowCount(); ++row)
                      {
                          const std::wstring directionCode = ReadText(result, row, 0);
                          const std::wstring wayCode = ReadText(result, row, 1);
                          // The metres are read as whole numbers, so converting them back in Whole
                          // loses nothing when OnSelChanged searches for the section by its start.
                          const VWaySection range({ReadInt(result, row, 2), float(ReadInt(result, row, 3))},
                                                  {ReadInt(result, row, 4), float(ReadInt(result, row, 5))});
                          AppendItem(item, SectionText(directionCode, wayCode, range), -1, -1,
                                     new VDistantionSectionItemData(directionCode, wayCode, range));
                      }
                  });
}

// Reads the next level only while the item has no children, so a filled item is not queried again.
// A distance that turned out empty is queried each time it is opened.
void VRoadTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && GetChildrenCount(item, false) == 0)
    {
        const std::int32_t depth = GetTreeItemDepth(*this, item);
        if (depth == 1)
            LoadDistantions(item);
        else if (depth == 2)
            LoadDistantionSections(item);
    }
    event.Skip();
}

void VRoadTree::OnSelChanged(wxTreeEvent& event)
{
    // Cleared for every selection, so the list stays empty for the root and for a road; only
    // distances and sections fill it.
    selectedSections.Clear();
    const wxTreeItemId item = event.GetItem();
    const std::int32_t depth = item.IsOk() ? GetTreeItemDepth(*this, item) : 0;
    // Climbs to the road at depth 1: one step from a distance, two from a section.
    const wxTreeItemId roadItem = depth == 1   ? item
                                  : depth == 2 ? GetItemParent(item)
                                  : depth == 3 ? GetItemParent(GetItemParent(item))
                                               : item;
    const auto* road = depth >= 1 && depth <= 3 ? dynamic_cast<const VRoadItemData*>(GetItemData(roadItem)) : nullptr;
    // The root, or no valid item, stands for the whole database.
    if (road == nullptr)
    {
        description = L"Вся БД";
        waySectionsSql = AllWaySectionsSql();
        trailsSql = AllTrailsSql();
        event.Skip();
        return;
    }
    // The codes are written into the text as literals because the finished SQL is kept as a plain
    // string without parameters. The trailing space separates the condition from the text appended
    // to it.
    const std::wstring roadCondition = L"r.code = " + SqlStringLiteral(road->code) + L" ";
    if (depth == 1)
    {
        waySectionsSql = LatestSectionsSql(roadCondition, L"dist.code");
        // A road's rides are found through get_way_road_coord_dp and not through the distance
        // sections: a ride counts when it overlaps one of the stretches given there for its way
        // and this road.
        trailsSql = std::wstring(L"select ") + TrailColumns +
                    L"from msr_trail t where exists (select 1 from get_way_road_coord_dp g "
                    L"inner join adm_road r on r.id = g.adm_road_id where g.adm_way_id = t.adm_way_id and " +
                    roadCondition + L"and " +
                    TrailOverlapCondition(L"g.start_km", L"g.start_m", L"g.end_km", L"g.end_m") +
                    L") order by t.date_trail desc";
        description = road->name;
        event.Skip();
        return;
    }
    const wxTreeItemId distanceItem = depth == 2 ? item : GetItemParent(item);
    const auto* distance = dynamic_cast<const VDistantionItemData*>(GetItemData(distanceItem));
    if (distance == nullptr)
    {
        event.Skip();
        return;
    }
    const std::wstring distanceCondition =
        L"dist.code = " + SqlStringLiteral(distance->code) + L" and " + roadCondition;
    if (depth == 2)
    {
        waySectionsSql = LatestSectionsSql(distanceCondition, L"d.code, w.code");
        trailsSql = SectionTrailsSql(L"", distanceCondition);
        description = boost::str(boost::wformat(L"%s %s-%s") % road->name % distance->kind % distance->code);
        // The distance may be selected without ever having been opened. The list below is built
        // from the child items, so they have to be loaded first.
        if (GetChildrenCount(item, false) == 0)
            LoadDistantionSections(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
            if (const auto* section = dynamic_cast<const VDistantionSectionItemData*>(GetItemData(child)))
                selectedSections.AddItem({section->directionCode, section->wayCode, section->range});
        event.Skip();
        return;
    }
    const auto* section = dynamic_cast<const VDistantionSectionItemData*>(GetItemData(item));
    if (section != nullptr)
    {
        const std::wstring way = L"d.code = " + SqlStringLiteral(section->directionCode) + L" and w.code = " +
                                 SqlStringLiteral(section->wayCode) + L" ";
        // A section is identified by its way and its start: 5 km 250 m gives "s.start_km = 5 and
        // s.start_m = 250 ".
        const std::wstring start = L"s.start_km = " + std::to_wstring(section->range.start.km) + L" and s.start_m = " +
                                   Whole(section->range.start.m) + L" ";
        waySectionsSql = LatestSectionsSql(way + L"and " + start, L"d.code, w.code, s.start_km, s.start_m");
        // The way is tested on the ride itself, outside the subquery, and the start on the section
        // inside it. The added "and " joins the way condition to "exists".
        trailsSql = SectionTrailsSql(way + L"and ", start);
        description = boost::str(boost::wformat(L"%s %s-%s %s-%s") % road->name % distance->kind % distance->code %
                                 section->directionCode % section->wayCode);
        selectedSections.AddItem({section->directionCode, section->wayCode, section->range});
    }
    // Further handlers run only after this one returns, so they already find the new texts and the
    // new section list.
    event.Skip();
}
