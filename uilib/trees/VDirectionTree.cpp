/*
 * Shows directions, their ways and the ways' distance sections as a tree, and turns the selected
 * item into a description, a list of ranges and two SQL texts, one for way sections and one for
 * rides. LoadWays must run first, because it sets the database and road name that later loads use;
 * it reads just the directions. Deeper levels are read when an item without children is expanded
 * or selected, with query values taken from the data stored on the item and its parent.
 */
#include "uilib/trees/VDirectionTree.h"

#include "baselib/platform/PlatformLocale.h"
#include "baselib/progress/ProgressHelpers.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

#include <locale>
#include <vector>

namespace
{
std::wstring Number(std::int32_t value)
{
    return std::to_wstring(value);
}

// The cast drops the fraction, so 250.7 gives 250, while SectionDescription would print 251. The
// loaders read metres as integers, so within this tree the two agree.
std::wstring Metres(float value)
{
    return std::to_wstring(static_cast<std::int32_t>(value));
}

std::wstring WaySectionText(const std::wstring& wayCode, const VWaySection& range)
{
    return wayCode + L" - " + Number(range.start.km) + L" км " + Metres(range.start.m) + L" м : " +
           Number(range.end.km) + L" км " + Metres(range.end.m) + L" м ";
}

std::wstring SectionDescription(const std::wstring& directionCode, const std::wstring& wayCode,
                                const VWaySection& range)
{
    return boost::str(boost::wformat(L"%s-%s %d км %0.0f м - %d км %0.0f м") % directionCode % wayCode %
                      range.start.km % range.start.m % range.end.km % range.end.m);
}

// The latest range of every way, with the absolute coordinates of its ends today.
const wchar_t* const CoordDpSelect =
    L"select g.ADM_WAY_ID, g.start_km, g.start_m, g.end_km, g.end_m, "
    L"cast((select a.abscoord from get_abscoord_fast(g.adm_way_id, g.start_km, g.start_m, current_date) a) "
    L"as integer) as start_abs, "
    L"cast((select a.abscoord from get_abscoord_fast(g.adm_way_id, g.end_km, g.end_m, current_date) a) "
    L"as integer) as end_abs "
    L"from get_way_coord_dp g "
    L"inner join adm_way w on w.id = g.adm_way_id "
    L"inner join adm_direction d on d.id = w.adm_direction_id ";

// Conditions passed to TrailsSql rely on the aliases t, w and d set up here. The inner joins leave
// out rides without a way or direction.
const wchar_t* const TrailsOfDirections = L"from msr_trail t "
                                          L"inner join adm_way w on w.id = t.adm_way_id "
                                          L"inner join adm_direction d on d.id = w.adm_direction_id ";

// The condition is pasted between where and order by, so it must not start with "and", and it must
// end with a space.
std::wstring TrailsSql(const std::wstring& condition)
{
    return std::wstring(L"select ") + TrailColumns + TrailsOfDirections + L"where " + condition +
           L"order by t.date_trail desc";
}

// Uses exists and not a join, so a ride that meets several ranges of its way is still listed once.
// The condition needs a trailing space and may not be empty; callers with no filter pass 1 = 1.
std::wstring CoordDpOverlap(const std::wstring& condition)
{
    return L"exists (select 1 from get_way_coord_dp g where g.adm_way_id = t.adm_way_id and " + condition + L"and " +
           TrailOverlapCondition(L"g.start_km", L"g.start_m", L"g.end_km", L"g.end_m") + L") ";
}

// The main-ways condition of the first-level items and of the directions of types other than 1 and 2.
const wchar_t* const MainWaysCondition = L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) ";
} // namespace

// Doubles as the marker for no road filter: LoadWays must be given exactly this text to read the
// ways of every road.
const wchar_t* const VDirectionTree::AllRoads = L"Все дороги";

// Picks the whole group and not the exact type: for type 2 the test is > 0, which type 1 passes
// too. The trailing space lets callers append the next clause directly.
std::wstring DirectionTypeCondition(std::int32_t type)
{
    return type == 1 || type == 2 ? L"d.enu_dir_type_id > 0 " : MainWaysCondition;
}

wxBEGIN_EVENT_TABLE(VDirectionTree, VDualTree) EVT_TREE_ITEM_EXPANDING(wxID_ANY, VDirectionTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VDirectionTree::OnSelChanged) wxEND_EVENT_TABLE()

        VDirectionTree::VDirectionTree(wxWindow* parent, wxWindowID id)
    : VDualTree(parent, id, L"Все пути", L"Главные пути", L"Станционные пути", DatabaseTreeStyle)
{
}

VDirectionTree::~VDirectionTree() = default;

bool VDirectionTree::HasRoadLimit() const
{
    return roadName != AllRoads;
}

// Refills both groups in one read-only transaction. With no open connection it returns before
// changing anything, so the old items, database and road name stay in use.
void VDirectionTree::LoadWays(const boost::shared_ptr<VIBDatabase>& newDatabase, bool allWays,
                              VProgressInterface** progressHolder, const std::wstring& newRoadName)
{
    Freeze();
    if (!newDatabase || !newDatabase->IsConnected())
    {
        Thaw();
        return;
    }
    database = newDatabase;
    roadName = newRoadName;
    VProgressInterface* progress = progressHolder != nullptr ? *progressHolder : nullptr;
    VIBTransaction transaction;
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        ProgressSetMessage(progress, 0, L"Загрузка главных путей...");
        ProgressSetPosition(progress, 0, 0);
        // Moves the selection off the children about to be deleted. This can run OnSelChanged at
        // once, on the first load even before the group has its data.
        SelectItem(firstItem);
        DeleteChildren(firstItem);
        SetItemData(firstItem, new VDirTypeItemData(0));
        database->StartReadOnlyTransaction(transaction);
        LoadDirections(firstItem, 0, allWays, progress, transaction);

        ProgressSetMessage(progress, 0, L"Загрузка станционных путей...");
        ProgressSetPosition(progress, 0, 0);
        SelectItem(secondItem);
        DeleteChildren(secondItem);
        SetItemData(secondItem, new VDirTypeItemData(1));
        LoadDirections(secondItem, 1, allWays, progress, transaction);

        // The selection event leads to SelectGroup, so the description and SQL match the refilled
        // tree.
        SelectItem(firstItem);
        Expand(firstItem);
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
    // The ways read before an error stay in the tree, and so the transaction is committed after one too.
    if (transaction.handle != 0)
        guard.CommitOrRollback();
    Thaw();
}

void VDirectionTree::LoadDirections(const wxTreeItemId& group, std::int32_t groupType, bool allWays,
                                    VProgressInterface* progress, VIBTransaction& transaction)
{
    std::string sql = "select distinct d.code, d.name, d.enu_dir_type_id from get_way_road_coord_dp g "
                      "inner join adm_way w on w.id = g.adm_way_id "
                      "inner join adm_direction d on d.id = w.adm_direction_id "
                      "inner join adm_road r on r.id = g.adm_road_id where ";
    // A direction whose type is null passes neither test and appears in neither group.
    sql += groupType == 0 ? "d.enu_dir_type_id <= 0" : "d.enu_dir_type_id > 0";
    std::vector<VIBField> params;
    if (HasRoadLimit())
    {
        sql += " and r.name = ?";
        params.push_back(TextParameter(roadName));
    }
    // This keeps directions with at least one way that has a ride. LoadWaySections does not repeat
    // the test, so it lists the other ways of such a direction too.
    if (!allWays)
        sql += " and exists (select 1 from msr_trail t where t.adm_way_id = w.id)";
    VIBDataHandlerParameter result;
    RunTreeQuery(*database, transaction, sql, params, result);

    const size_t count = result.GetRowCount();
    ProgressSetRange(progress, 0, static_cast<unsigned>(count));
    for (size_t i = 0; i < count; ++i)
    {
        const std::wstring code = ReadText(result, i, 0);
        const std::wstring name = ReadText(result, i, 1);
        const std::wstring position = std::to_wstring(i + 1) + L" из " + std::to_wstring(count) + L" :: ";
        ProgressSetMessage(progress, 0,
                           groupType == 0
                               ? L"Загрузка главных путей :: запись " + position + code
                               : L"Загрузка станционных путей :: запись " + position + name + L" (" + code + L")");
        ProgressSetPosition(progress, 0, static_cast<unsigned>(i));
        // The tree owns the data object from here on. It keeps the code and type that later
        // queries need.
        const wxTreeItemId item =
            AppendItem(group, code + L" - " + name, -1, -1, new VDirectionItemData(code, name, ReadInt(result, i, 2)));
        // No children exist yet; the flag gives the item its expand button, and expanding it then
        // starts the load in OnItemExpanding.
        SetItemHasChildren(item, true);
    }
}

// Replaces the children of a direction item with the ranges of its ways. It does nothing for an
// item of another kind or before LoadWays has set the database.
void VDirectionTree::LoadWaySections(const wxTreeItemId& item)
{
    const auto* direction = dynamic_cast<const VDirectionItemData*>(GetItemData(item));
    if (direction == nullptr || !database)
        return;
    RunTreeLoader(
        *this, item, *database, VLoaderEnding::CommitOrRollback,
        [&](VIBTransaction& transaction)
        {
            // The dates are those of the way's latest distance period, whose range get_way_coord_dp gives.
            std::string sql = "select w.code as wCode, g.start_km as st_km, g.start_m as st_m, g.end_km, g.end_m, "
                              "p.start_date, p.end_date from ";
            // Both sources are named g, so the rest of the statement fits either. The alias r
            // exists just with a road limit, and so does the condition on r.name below.
            sql += HasRoadLimit() ? "get_way_road_coord_dp g inner join adm_road r on r.id = g.adm_road_id "
                                  : "get_way_coord_dp g ";
            // The subquery picks one period per way, the later start winning when end dates are
            // equal, so a range is not repeated. The left join keeps ranges whose way has no
            // period.
            sql +=
                "inner join adm_way w on w.id = g.adm_way_id "
                "inner join adm_direction d on d.id = w.adm_direction_id "
                "left join tpl_dist_section_period p on p.id = (select first 1 p2.id from tpl_dist_section_period p2 "
                "where p2.adm_way_id = w.id order by p2.end_date desc, p2.start_date desc) "
                "where d.code = ?";
            std::vector<VIBField> params{TextParameter(direction->code)};
            if (HasRoadLimit())
            {
                sql += " and r.name = ?";
                params.push_back(TextParameter(roadName));
            }
            sql += " order by w.code, g.start_km, g.start_m";
            VIBDataHandlerParameter result;
            RunTreeQuery(*database, transaction, sql, params, result);
            if (result.GetRowCount() == 0)
                SetItemHasChildren(item, false);
            const std::locale& user = platform::UserLocale();
            for (size_t row = 0; row < result.GetRowCount(); ++row)
            {
                auto* data = new VWaySectionItemData;
                data->wayCode = ReadText(result, row, 0);
                data->range = VWaySection({ReadInt(result, row, 1), float(ReadInt(result, row, 2))},
                                          {ReadInt(result, row, 3), float(ReadInt(result, row, 4))});
                // Each date is kept twice: as text in the user's locale and as a date value, which
                // LoadDistantionSections binds without parsing the text.
                data->startDate = result.GetField(row, 5).GetText(user);
                data->endDate = result.GetField(row, 6).GetText(user);
                data->startDay = result.GetField(row, 5).ToDateTime();
                data->endDay = result.GetField(row, 6).ToDateTime();
                const wxTreeItemId child = AppendItem(item, WaySectionText(data->wayCode, data->range), -1, -1, data);
                SetItemHasChildren(child, true);
            }
        });
}

// Replaces the children of a way item with the distance sections that lie wholly inside its range
// and belong to periods within its dates. The direction code comes from the parent item.
void VDirectionTree::LoadDistantionSections(const wxTreeItemId& item)
{
    const auto* section = dynamic_cast<const VWaySectionItemData*>(GetItemData(item));
    const auto* direction = dynamic_cast<const VDirectionItemData*>(GetItemData(GetItemParent(item)));
    if (section == nullptr || direction == nullptr || !database)
        return;
    RunTreeLoader(*this, item, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      // The kilometre is compared first and the metre just when the kilometres are
                      // equal. For a range starting at 12 km 300 m, sections starting at 12 km 500
                      // m or 13 km 0 m pass this bound, and one at 12 km 100 m does not.
                      std::string sql = "select dist.code, dist.name, s.start_km, s.start_m, s.end_km, s.end_m, e.name "
                                        "from tpl_dist_section s "
                                        "inner join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
                                        "inner join adm_distantion dist on dist.id = s.adm_distantion_id "
                                        "inner join adm_road r on r.id = dist.adm_road_id "
                                        "inner join adm_way w on w.id = p.adm_way_id "
                                        "inner join adm_direction d on d.id = w.adm_direction_id "
                                        "left join enu_dist_name e on e.id = dist.enu_dist_name_id "
                                        "where p.start_date >= ? and p.end_date <= ? and d.code = ? and w.code = ? "
                                        "and (s.start_km > ? or (s.start_km = ? and s.start_m >= ?)) "
                                        "and (s.end_km < ? or (s.end_km = ? and s.end_m <= ?))";
                      const VWaySection& range = section->range;
                      // One value per ? mark, in the same order; each kilometre is bound twice
                      // because it stands in two comparisons.
                      std::vector<VIBField> params{DateParameter(section->startDay),
                                                   DateParameter(section->endDay),
                                                   TextParameter(direction->code),
                                                   TextParameter(section->wayCode),
                                                   IntParameter(range.start.km),
                                                   IntParameter(range.start.km),
                                                   IntParameter(static_cast<std::int32_t>(range.start.m)),
                                                   IntParameter(range.end.km),
                                                   IntParameter(range.end.km),
                                                   IntParameter(static_cast<std::int32_t>(range.end.m))};
                      if (HasRoadLimit())
                      {
                          sql += " and r.name = ?";
                          params.push_back(TextParameter(roadName));
                      }
                      sql += " order by s.start_km, s.start_m";
                      VIBDataHandlerParameter result;
                      RunTreeQuery(*database, transaction, sql, params, result);
                      if (result.GetRowCount() == 0)
                          SetItemHasChildren(item, false);
                      for (size_t row = 0; row < result.GetRowCount(); ++row)
                      {
                          // Starts as a copy of the parent's data, so the way code and dates carry
                          // over and just the range is replaced. SelectDistantionSection relies on
                          // the copied way code.
                          auto* data = new VWaySectionItemData(*section);
                          data->range = VWaySection({ReadInt(result, row, 2), float(ReadInt(result, row, 3))},
                                                    {ReadInt(result, row, 4), float(ReadInt(result, row, 5))});
                          const std::wstring text = boost::str(
                              boost::wformat(L"%s-%s (%s) - %d км %d м : %d км %d м") % ReadText(result, row, 6) %
                              ReadText(result, row, 0) % ReadText(result, row, 1) % data->range.start.km %
                              ReadInt(result, row, 3) % data->range.end.km % ReadInt(result, row, 5));
                          AppendItem(item, text, -1, -1, data);
                      }
                  });
}

// Depth 1 is filled by LoadWays and depth 4 has no level below, so neither loads here. Existing
// children are replaced without a check; callers that want to keep them test the count first.
void VDirectionTree::ReloadLevelBelow(const wxTreeItemId& item)
{
    const std::int32_t depth = GetTreeItemDepth(*this, item);
    if (depth == 2)
        LoadWaySections(item);
    else if (depth == 3)
        LoadDistantionSections(item);
}

void VDirectionTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // A level counts as loaded once it has at least one direct child. An item whose query found
    // nothing is therefore queried again at its next selection.
    if (item.IsOk() && GetChildrenCount(item, false) == 0)
        ReloadLevelBelow(item);
    event.Skip();
}

void VDirectionTree::OnSelChanged(wxTreeEvent& event)
{
    // Cleared before the branch, because the Select methods just add to the list and would
    // otherwise mix two selections.
    selectedSections.Clear();
    const wxTreeItemId item = event.GetItem();
    switch (item.IsOk() ? GetTreeItemDepth(*this, item) : 0)
    {
    case 1:
        // On the first load the group is selected before LoadWays attaches its data, and
        // SelectGroup reads that data without a check.
        if (GetItemData(item) == nullptr)
            return;
        SelectGroup(item);
        break;
    case 2:
        SelectDirection(item);
        break;
    case 3:
        SelectWaySection(item);
        break;
    case 4:
        SelectDistantionSection(item);
        break;
    default:
        SelectWholeDatabase();
        break;
    }
    // Passed on after the fields are filled, so handlers that run later read the new selection.
    event.Skip();
}

void VDirectionTree::SelectWholeDatabase()
{
    description = L"Вся БД";
    waySectionsSql = AllWaySectionsSql();
    trailsSql = AllTrailsSql();
}

// Needs an item that carries VDirTypeItemData, as the static_cast does not check. The type is set,
// but no ranges are added to the list.
void VDirectionTree::SelectGroup(const wxTreeItemId& item)
{
    const std::int32_t type = static_cast<const VDirTypeItemData*>(GetItemData(item))->type;
    const std::wstring condition = type == 1 ? L"(d.enu_dir_type_id > 0) " : MainWaysCondition;
    selectedSections.SetType(type);
    description = type == 1 ? L"Станционные пути" : L"Главные пути";
    waySectionsSql = CoordDpSelect + (L"where " + condition) + L"order by d.code, w.code";
    trailsSql = TrailsSql(condition);
}

void VDirectionTree::SelectDirection(const wxTreeItemId& item)
{
    const auto* direction = dynamic_cast<const VDirectionItemData*>(GetItemData(item));
    if (direction == nullptr)
        return;
    // The loop below collects ranges from the children, so they must be loaded even if the item
    // was never expanded.
    if (GetChildrenCount(item, false) == 0)
        LoadWaySections(item);
    // The finished texts carry no ? marks, so the code goes in as an SQL literal and not as a
    // parameter.
    const std::wstring condition =
        L"d.code = " + SqlStringLiteral(direction->code) + L" and " + DirectionTypeCondition(direction->type);
    selectedSections.SetType(direction->type);
    waySectionsSql = CoordDpSelect + (L"where " + condition) + L"order by d.code, w.code";
    // 1 = 1 adds no filter, so a ride counts when it overlaps at least one range of its way.
    trailsSql = TrailsSql(condition + L"and " + CoordDpOverlap(L"1 = 1 "));
    description = direction->code;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
    {
        const auto* section = dynamic_cast<const VWaySectionItemData*>(GetItemData(child));
        if (section != nullptr)
            selectedSections.AddItem({direction->code, section->wayCode, section->range});
    }
}

void VDirectionTree::SelectWaySection(const wxTreeItemId& item)
{
    const auto* section = dynamic_cast<const VWaySectionItemData*>(GetItemData(item));
    const auto* direction = dynamic_cast<const VDirectionItemData*>(GetItemData(GetItemParent(item)));
    if (section == nullptr || direction == nullptr)
        return;
    if (GetChildrenCount(item, false) == 0)
        LoadDistantionSections(item);
    const std::wstring way = L"d.code = " + SqlStringLiteral(direction->code) + L" and w.code = " +
                             SqlStringLiteral(section->wayCode) + L" and " + DirectionTypeCondition(direction->type);
    // The range is recognised by its start alone. The text, such as "and g.start_km = 12 and
    // g.start_m = 300 ", brings its own "and" and a trailing space, so it fits after both the way
    // condition and 1 = 1.
    const std::wstring start = L"and g.start_km = " + Number(section->range.start.km) + L" and g.start_m = " +
                               Metres(section->range.start.m) + L" ";
    selectedSections.SetType(direction->type);
    waySectionsSql = CoordDpSelect + (L"where " + way + start) + L"order by d.code, w.code, g.start_km, g.start_m";
    trailsSql = TrailsSql(way + L"and " + CoordDpOverlap(L"1 = 1 " + start));
    description = SectionDescription(direction->code, section->wayCode, section->range);
    selectedSections.AddItem({direction->code, section->wayCode, section->range});
}

void VDirectionTree::SelectDistantionSection(const wxTreeItemId& item)
{
    const auto* section = dynamic_cast<const VWaySectionItemData*>(GetItemData(item));
    // The item sits at depth 4, so the direction is two parents up; the item's own data already
    // holds the way code.
    const auto* direction = dynamic_cast<const VDirectionItemData*>(GetItemData(GetItemParent(GetItemParent(item))));
    if (section == nullptr || direction == nullptr)
        return;
    const std::wstring way = L"d.code = " + SqlStringLiteral(direction->code) + L" and w.code = " +
                             SqlStringLiteral(section->wayCode) + L" and " + DirectionTypeCondition(direction->type);
    const std::wstring start = L"and s.start_km = " + Number(section->range.start.km) + L" and s.start_m = " +
                               Metres(section->range.start.m) + L" ";
    selectedSections.SetType(direction->type);
    // Reads the section tables in place of get_way_coord_dp but returns the same columns in the
    // same order as CoordDpSelect. The subquery on end_date keeps the sections of the way's latest
    // period.
    waySectionsSql =
        L"select p.ADM_WAY_ID, s.start_km, s.start_m, s.end_km, s.end_m, "
        L"cast((select a.abscoord from get_abscoord_fast(p.adm_way_id, s.start_km, s.start_m, current_date) a) "
        L"as integer) as start_abs, "
        L"cast((select a.abscoord from get_abscoord_fast(p.adm_way_id, s.end_km, s.end_m, current_date) a) "
        L"as integer) as end_abs "
        L"from tpl_dist_section s "
        L"inner join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id "
        L"inner join adm_way w on w.id = p.adm_way_id "
        L"inner join adm_direction d on d.id = w.adm_direction_id "
        L"where p.end_date = (select max(p2.end_date) from tpl_dist_section_period p2 where p2.adm_way_id = w.id) "
        L"and " +
        way + start + L"order by d.code, w.code, s.start_km, s.start_m";
    // The same start can occur on several ways, so the subquery is tied to the ride's way as well;
    // the overlap is then tested against the section's two ends.
    trailsSql = TrailsSql(way +
                          L"and exists (select 1 from tpl_dist_section s inner join tpl_dist_section_period p "
                          L"on p.id = s.tpl_dist_section_period_id where p.adm_way_id = t.adm_way_id " +
                          start + L"and " +
                          TrailOverlapCondition(L"s.start_km", L"s.start_m", L"s.end_km", L"s.end_m") + L") ");
    description = SectionDescription(direction->code, section->wayCode, section->range);
    selectedSections.AddItem({direction->code, section->wayCode, section->range});
}

void VDirectionTree::SelectPath(const std::wstring& path)
{
    // Items along the path may not have their children yet, so the callback lets the walk fill the
    // level below an item.
    const wxTreeItemId reached =
        FollowSelectionPath(*this, rootItem, path, [this](const wxTreeItemId& item) { ReloadLevelBelow(item); });
    // When the path leads to no valid item, the main-ways group is selected, so the tree still has
    // a selection.
    if (reached.IsOk())
        SelectReachedItem(*this, reached);
    else
        SelectItem(firstItem);
}
