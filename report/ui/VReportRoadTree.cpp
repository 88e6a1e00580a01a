#include "report/ui/VReportRoadTree.h"

#include "baselib/progress/ProgressHelpers.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/format.hpp>

namespace
{
// Every tenth percent of the rows read.
void ShowRoadProgress(VProgressInterface* progress, size_t row, size_t count)
{
    const unsigned percent = static_cast<unsigned>(row * 100 / count);
    if (progress == nullptr || percent % 10 != 0)
        return;
    ProgressSetMessage(progress, 0, boost::str(boost::wformat(L"Загрузка дорог: Выполнено %1%%%") % percent));
    ProgressSetPosition(progress, 0, percent);
    ProgressUpdate(progress);
}
} // namespace

VReportRoadTree::VReportRoadTree(wxWindow* parent, wxWindowID id) : VRoadTree(parent, id) {}

void VReportRoadTree::LoadRoads(const boost::shared_ptr<VIBDatabase>& database, VProgressInterface* progress)
{
    if (!database)
        return;
    SetDatabase(database);
    ProgressSetMessage(progress, 0, L"Загрузка дорог...");
    ProgressSetRange(progress, 0, 100);
    // A selected item below the root goes with the roads; the root takes the selection, so that the selection
    // texts never describe a road the tree no longer shows.
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk() && selected != rootItem)
        SelectItem(rootItem);
    RunTreeLoader(*this, rootItem, *database, VLoaderEnding::Commit,
                  [&](VIBTransaction& transaction)
                  {
                      // No order: the roads come in the database's order.
                      VIBDataHandlerParameter rows;
                      RunTreeQuery(*database, transaction, "select distinct r.code, r.name from ADM_ROAD r", {}, rows);
                      const size_t count = rows.GetRowCount();
                      for (size_t row = 0; row < count; ++row)
                      {
                          AddRoad(ReadText(rows, row, 0), ReadText(rows, row, 1));
                          ShowRoadProgress(progress, row, count);
                      }
                  });
    Expand(rootItem);
}

std::wstring VReportRoadTree::GetSelectedRoadCode() const
{
    const wxTreeItemId item = GetSelection();
    if (GetTreeItemDepth(*this, item) != 1)
        return {};
    const auto* road = dynamic_cast<const VRoadItemData*>(GetItemData(item));
    return road != nullptr ? road->code : std::wstring();
}
