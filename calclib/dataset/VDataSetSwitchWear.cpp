// The stock-rail side wear of the switches of a ride (RAIL_SWITCHES).

#include "calclib/dataset/VDataSet.h"

bool VDataSet::LoadSwitchRailWear(VSwitchWearList& list, const VAprinfo& aprinfo, const std::wstring& carText,
                                  const VOpMarkList& marks, const VAbsCoordData& coords, const VParameter& leftWear,
                                  const VParameter& rightWear)
{
    list = VSwitchWearList();
    return list.Load(aprinfo, carText, marks, coords, leftWear, rightWear);
}
