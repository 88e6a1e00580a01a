/*
 * Presents one statistic of one parameter as a row of sections, one per picket. The constructor
 * loads the statistics and settles the y range, while the count, the coordinates and the heights
 * are read from the data set at each call. StatisticOf makes the choice of value for both the
 * range and GetY, so the two agree.
 */
#include "grlib/providers/VStatisticsData.h"

#include <algorithm>
#include <utility>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VStatistics.h"

VStatisticsData::VStatisticsData(std::shared_ptr<VDataSet> dataSet, std::int32_t code, std::int32_t kind)
    : dataSet(std::move(dataSet)), code(code), kind(kind)
{
    // The parameter of the same name has been moved from, so the body must go through this-> to
    // reach the member.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_STATISTICS);
    for (const VStatData& section : this->dataSet->GetStatistics().pickets.records)
    {
        // The current bound stands first in both calls, so a NaN statistic fails the comparison
        // and leaves the range as it was.
        minY = std::min(minY, StatisticOf(section));
        maxY = std::max(maxY, StatisticOf(section));
    }
}

const VStatData& VStatisticsData::Section(std::uint64_t index) const
{
    return dataSet->GetStatistics().pickets.GetItem(index);
}

double VStatisticsData::StatisticOf(const VStatData& section) const
{
    std::pair<float, float> pair;
    switch (code)
    {
    case PRM_PIT_LEFT:
        pair = {section.mo_pit_l, section.sko_pit_l};
        break;
    case PRM_PIT_RIGHT:
        pair = {section.mo_pit_r, section.sko_pit_r};
        break;
    case PRM_RICH_LEFT:
        pair = {section.mo_rich_l, section.sko_rich_l};
        break;
    case PRM_RICH_RIGHT:
        pair = {section.mo_rich_r, section.sko_rich_r};
        break;
    // The tilt of the rail head and the rail cant of the PPR system.
    case PRM_PPR_NAK_LEFT:
        pair = {section.mo_ngr_l, section.sko_ngr_l};
        break;
    case PRM_PPR_NAK_RIGHT:
        pair = {section.mo_ngr_r, section.sko_ngr_r};
        break;
    case PRM_PPR_POD_LEFT:
        pair = {section.mo_pr_l, section.sko_pr_l};
        break;
    case PRM_PPR_POD_RIGHT:
        pair = {section.mo_pr_r, section.sko_pr_r};
        break;
    default:
        return 0;
    }
    // For PRM_PIT_LEFT, kind 1 gives mo_pit_l and kind 2, like any value but 1, gives sko_pit_l.
    return kind == 1 ? pair.first : pair.second;
}

std::uint64_t VStatisticsData::GetCount() const
{
    return dataSet->GetStatistics().pickets.GetCount();
}

double VStatisticsData::GetX(std::uint64_t index) const
{
    return Section(index).start_abs;
}

double VStatisticsData::GetY(std::uint64_t index) const
{
    return StatisticOf(Section(index));
}

double VStatisticsData::GetSizeX(std::uint64_t index) const
{
    const VStatData& section = Section(index);
    return section.end_abs - section.start_abs;
}

double VStatisticsData::GetMinX() const
{
    const VStatList& sections = dataSet->GetStatistics().pickets;
    // Takes the first record rather than searching for the smallest start, so it relies on the
    // records being in coordinate order, as does GetMaxX with the last one.
    return sections.records.empty() ? 0 : sections.records.front().start_abs;
}

double VStatisticsData::GetMaxX() const
{
    const VStatList& sections = dataSet->GetStatistics().pickets;
    return sections.records.empty() ? 0 : sections.records.back().end_abs;
}
