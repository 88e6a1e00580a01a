/*
 * Takes a copy of the passport's profile marks that fall within a ride and answers from it
 * afterwards. The constructor fills two parallel vectors, and the data set is not kept, so later
 * changes to it do not show here.
 */
#include "grlib/providers/VProfileMarkData.h"

#include <algorithm>

#include <boost/format.hpp>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/providers/RideFrameAxis.h"

VProfileMarkData::VProfileMarkData(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    dataSet->Load(PRM_ABS_COORD);
    const double first = FirstRideCoord(dataSet->GetAbsCoord());
    const double last = LastRideCoord(dataSet->GetAbsCoord());
    for (const VAprinfoProfLabel& mark : dataSet->GetAprinfo().GetProfileMarks(first, last))
    {
        // Both limits are inclusive: a mark exactly on the first or last coordinate stays.
        if (mark.coord < first || mark.coord > last)
            continue;
        xs.push_back(mark.coord);
        heights.push_back(mark.value);
    }
}

std::wstring VProfileMarkData::GetLabel(std::uint64_t index) const
{
    // No precision is given, so a whole height prints without decimals.
    return boost::str(boost::wformat(L"%1% см") % GetY(index));
}

double VProfileMarkData::GetMinY() const
{
    // On an empty vector min_element returns the end iterator, which must not be dereferenced.
    return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
}

double VProfileMarkData::GetMaxY() const
{
    return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
}
