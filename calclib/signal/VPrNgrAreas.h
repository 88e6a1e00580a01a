#pragma once

// PR_NGR_AREAS: the ride cut into track areas of one rail type and one rail fastening type from the a-priori
// data, with the rail cant (PPR_POD_LEFT/RIGHT) and the rail head tilt (PPR_NAK_LEFT/RIGHT) summarised over
// each area. Values are in the parameters' unit, radians × 100: a cant of 1/n is 100/n.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VTemplateParameter.h"

class VAbsCoordData;
class VAprinfo;

// Over the valid points of an area: not corrupt in the parameter, not on a switch, not on an exit to a side
// track. The corrupt share is over every point.
struct VPrNgrStatistics
{
    // 0 when no point is valid.
    double min = 0;
    double mean = 0;
    double max = 0;
    // Corrupt points per 100 points of the area.
    double corrupt_percent = 0;
    // Metres of valid points above 100/11 and below 100/61, both bounds excluded.
    double len_over_1_11 = 0;
    double len_under_1_61 = 0;
};

struct VPrNgrAreaDescr
{
    // Absolute coordinates, m.
    double start = 0;
    double end = 0;
    std::int32_t window_step = 20;
    VWayCoord start_way;
    VWayCoord end_way;
    std::int32_t rails_type = 0;
    std::int32_t brace_type = 0;
    std::wstring rails_type_name;
    std::wstring brace_type_name;
    // Greatest over the train categories of each one's lowest a-priori speed over the area, km/h; -1 when
    // not given.
    std::int32_t max_speed = -1;
    VPrNgrStatistics pod_left;
    VPrNgrStatistics pod_right;
    VPrNgrStatistics nak_left;
    VPrNgrStatistics nak_right;
};

class VPrNgrAreas : public VParameterProto<VPrNgrAreaDescr>
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    // Both raise std::out_of_range when i is not below the count.
    VPrNgrAreaDescr& GetItem(std::uint64_t i) override { return records.at(i); }
    const VPrNgrAreaDescr& GetItem(std::uint64_t i) const override { return records.at(i); }
    const std::vector<VPrNgrAreaDescr>& GetRecords() const { return records; }

    // The areas of the ride in coordinate order. isOnSideway tells the point indices that lie inside an
    // exit-to-side-track entry of the ride's sideway list. False with "Необходимый параметр не загружен" when
    // the a-priori data, the coordinate or a PPR series is not loaded; nothing is appended then. Areas without
    // a unique, named rail type or fastening type are left out. A loaded list succeeds at once.
    bool Load(const VAprinfo& aprinfo, const VAbsCoordData& coords, const VParameter& podLeft,
              const VParameter& podRight, const VParameter& nakLeft, const VParameter& nakRight,
              const VIndexPredicate& isOnSideway);

private:
    std::vector<VPrNgrAreaDescr> records;
};
