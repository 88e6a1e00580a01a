/*
 * Fills a tree of stations, parks and station ways from the database, one level at a time.
 * LoadStations has to run first: it stores the database and fills the top level, and until then
 * the lower loaders return at once. Expanding or selecting an item loads the level below it,
 * chosen by the item's depth, unless it already has children. The item data hold the codes and
 * names that the next query takes as parameters. SelectPath walks a saved path with the same
 * loaders.
 */
#include "uilib/trees/VStationTree.h"

#include "baselib/progress/ProgressHelpers.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

#include <vector>

const wchar_t* const VStationTree::AllRoads = L"Все дороги";

wxBEGIN_EVENT_TABLE(VStationTree, VTree) EVT_TREE_ITEM_EXPANDING(wxID_ANY, VStationTree::OnItemExpanding)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VStationTree::OnSelChanged) wxEND_EVENT_TABLE()

        VStationTree::VStationTree(wxWindow* parent, wxWindowID id)
    : VTree(parent, id, L"Все станции", DatabaseTreeStyle)
{
}

VStationTree::~VStationTree() = default;

void VStationTree::LoadStations(const boost::shared_ptr<VIBDatabase>& newDatabase, bool allStations,
                                VProgressInterface** progressHolder, const std::wstring& newRoadName)
{
    Freeze();
    // Nothing has changed yet, so the old items, database and road name stay. The early return
    // still needs its own Thaw to balance Freeze.
    if (!newDatabase || !newDatabase->IsConnected())
    {
        Thaw();
        return;
    }
    database = newDatabase;
    roadName = newRoadName;
    VProgressInterface* progress = progressHolder != nullptr ? *progressHolder : nullptr;
    ProgressSetMessage(progress, 0, L"Загрузка станций...");
    ProgressSetRange(progress, 0, 100);
    // The selection moves to the root first, so that the deletion does not remove a selected item
    // and raise selection events for stations about to go.
    SelectItem(rootItem);
    DeleteChildren(rootItem);
    VIBTransaction transaction;
    // Declared outside the try block, the guard outlives the catch handler, and it is destroyed
    // before the transaction it refers to.
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        database->StartReadOnlyTransaction(transaction);
        // The condition 1 = 1 lets each optional condition start with "and". The left join keeps
        // stations without a road, unless the road condition drops them.
        std::string sql = "select distinct s.code, s.name from adm_station s "
                          "left join adm_road r on r.id = s.adm_road_id where 1 = 1";
        std::vector<VIBField> params;
        if (roadName != AllRoads)
        {
            sql += " and r.name = ?";
            params.push_back(TextParameter(roadName));
        }
        if (!allStations)
            sql += " and exists (select 1 from stw_park k where k.adm_station_id = s.id)";
        sql += " order by s.name";
        VIBDataHandlerParameter result;
        RunTreeQuery(*database, transaction, sql, params, result);
        const size_t count = result.GetRowCount();
        for (size_t i = 0; i < count; ++i)
        {
            const std::wstring code = ReadText(result, i, 0);
            const std::wstring name = ReadText(result, i, 1);
            const wxTreeItemId item =
                AppendItem(rootItem, code + L" - " + name, -1, -1, new VStationItemData(code, name));
            // The mark gives the station an expand button before its parks are loaded; LoadParks
            // removes it when there are none.
            SetItemHasChildren(item, true);
            // With 250 stations, rows 25, 26 and 27 all give 10, so a step can be reported more
            // than once; with 3 stations only 0 is reported. The value stays below 100, so the
            // last reported step is 90 at most.
            const unsigned percent = static_cast<unsigned>(i * 100 / count);
            if (percent % 10 == 0 && progress != nullptr)
            {
                ProgressSetMessage(progress, 0,
                                   boost::str(boost::wformat(L"Загрузка станций: Выполнено %1%%%") % percent));
                ProgressSetPosition(progress, 0, percent);
                ProgressUpdate(progress);
            }
        }
        Expand(rootItem);
        guard.Commit();
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
    Thaw();
}

void VStationTree::LoadParks(const wxTreeItemId& item)
{
    const auto* station = dynamic_cast<const VStationItemData*>(GetItemData(item));
    if (station == nullptr || !database)
        return;
    RunTreeLoader(*this, item, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      VIBDataHandlerParameter result;
                      RunTreeQuery(
                          *database, transaction,
                          "select k.name as pName from stw_park k inner join adm_station s on s.id = k.adm_station_id "
                          "where s.code = ? order by k.name",
                          {TextParameter(station->code)}, result);
                      if (result.GetRowCount() == 0)
                          SetItemHasChildren(item, false);
                      for (size_t row = 0; row < result.GetRowCount(); ++row)
                      {
                          const std::wstring name = ReadText(result, row, 0);
                          SetItemHasChildren(AppendItem(item, name, -1, -1, new VParkItemData(name)), true);
                      }
                  });
}

void VStationTree::LoadStationWays(const wxTreeItemId& item)
{
    const auto* park = dynamic_cast<const VParkItemData*>(GetItemData(item));
    // A park item holds just its name, so the station code from its parent is needed to tell apart
    // parks of the same name at different stations.
    const auto* station = dynamic_cast<const VStationItemData*>(GetItemData(GetItemParent(item)));
    if (park == nullptr || station == nullptr || !database)
        return;
    RunTreeLoader(*this, item, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      VIBDataHandlerParameter result;
                      RunTreeQuery(
                          *database, transaction,
                          "select w.code from stw_way w inner join stw_park k on k.id = w.stw_park_id "
                          "inner join adm_station s on s.id = k.adm_station_id where k.name = ? and s.code = ?",
                          {TextParameter(park->name), TextParameter(station->code)}, result);
                      if (result.GetRowCount() == 0)
                          SetItemHasChildren(item, false);
                      for (size_t row = 0; row < result.GetRowCount(); ++row)
                      {
                          const std::wstring code = ReadText(result, row, 0);
                          AppendItem(item, code, -1, -1, new VStationWayItemData(code));
                      }
                  });
}

void VStationTree::LoadLevelBelow(const wxTreeItemId& item)
{
    // Counts direct children only. A station without parks still has zero after loading, so
    // selecting it again repeats the query.
    if (item.IsOk() && GetChildrenCount(item, false) == 0)
        ReloadLevelBelow(item);
}

void VStationTree::ReloadLevelBelow(const wxTreeItemId& item)
{
    // Depth 1 is a station and 2 a park. The root and the ways have nothing to load here.
    const std::int32_t depth = GetTreeItemDepth(*this, item);
    if (depth == 1)
        LoadParks(item);
    else if (depth == 2)
        LoadStationWays(item);
}

void VStationTree::OnItemExpanding(wxTreeEvent& event)
{
    LoadLevelBelow(event.GetItem());
    event.Skip();
}

void VStationTree::OnSelChanged(wxTreeEvent& event)
{
    selectedSections.Clear();
    // Whatever item is selected, the list ends up with one default item; Clear keeps it from
    // growing with each event.
    selectedSections.AddItem(VNamedItem());
    LoadLevelBelow(event.GetItem());
    event.Skip();
}

void VStationTree::SelectPath(const std::wstring& path)
{
    // The stations must already be loaded, because reloading at the root does nothing. A part that
    // matches no child makes the result invalid, and the root is selected instead; an empty path
    // reaches the root itself.
    const wxTreeItemId reached =
        FollowSelectionPath(*this, rootItem, path, [this](const wxTreeItemId& item) { ReloadLevelBelow(item); });
    if (reached.IsOk())
        SelectReachedItem(*this, reached);
    else
        SelectItem(rootItem);
}
