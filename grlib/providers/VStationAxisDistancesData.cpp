/*
 * Loads the distances of a ride's marks from the station axis with one named statement, into which
 * the ride's trail selection is inserted; the accessors then read the held rows. The precision
 * option is read at each load, so a change shows after the next one.
 */
#include "grlib/providers/VStationAxisDistancesData.h"

#include "calclib/options/VCalcOptions.h"
#include "grlib/providers/NamedQueries.h"

VStationAxisDistancesData::VStationAxisDistancesData(boost::shared_ptr<VIBDatabase> database,
                                                     std::shared_ptr<VIBTransaction> transaction,
                                                     std::shared_ptr<VDataSet> dataSet)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), false),
      trail(L"(" + TrailIdSelect(true, RideName()) + L")")
{
    Load();
}

void VStationAxisDistancesData::Load()
{
    const bool wholeMetres =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"PRECISE_DISTANCES").ValueIs(L"Нет");
    Query(ReplacePlaceholder(StationAxisDistancesStatement(wholeMetres ? L"6,0" : L"6,2"), L"TRAIL_ID", trail));
}

std::vector<std::uint64_t> VStationAxisDistancesData::GetVisibleRange(double left, double, double right, double) const
{
    // With rows at 10, 20, 30 and 40, a window from 15 to 40 gives rows 1 and 3; a single match
    // gives one index.
    return FirstAndLast([&](std::uint64_t i) { return left <= GetX(i) && GetX(i) <= right; });
}
