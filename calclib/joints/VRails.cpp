#include "calclib/joints/VRails.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{
// The point whose coordinate is nearest to x, the ends for a position outside the ride.
std::uint64_t NearestIndex(const VAbsCoordData& coords, double x)
{
    // The search gives the nearest point or one of its neighbours.
    std::uint64_t best = coords.FindIndex(x, VClamp::On);
    const auto closer = [&](std::uint64_t i)
    { return std::abs(coords.GetItem(i) - x) < std::abs(coords.GetItem(best) - x); };
    if (best > 0 && closer(best - 1))
        best = best - 1;
    else if (best + 1 < coords.GetCount() && closer(best + 1))
        best = best + 1;
    return best;
}

using VGaps = std::vector<VZazor>;

VGaps::const_iterator FirstAtOrAfter(const VGaps& gaps, std::int64_t index)
{
    return std::lower_bound(gaps.begin(), gaps.end(), index,
                            [](const VZazor& gap, std::int64_t key) { return gap.index < key; });
}

// The gap whose frame is nearest to the index; of two at the same distance the earlier one. The gaps are
// ordered by frame and not empty.
const VZazor& NearestGap(const VGaps& gaps, std::int64_t index)
{
    const auto after = FirstAtOrAfter(gaps, index);
    if (after == gaps.begin())
        return *after;
    // The first gap of the frame before the index.
    const auto before = FirstAtOrAfter(gaps, std::prev(after)->index);
    if (after == gaps.end() || index - before->index <= after->index - index)
        return *before;
    return *after;
}

// The joint mark of the gap-list item found by frame; 0 when no item lies at or after the frame.
bool FlagAt(const VGaps& gaps, std::int64_t index)
{
    const auto found = FirstAtOrAfter(gaps, index);
    return found != gaps.end() && found->corrupt != 0;
}

// Maximum and mean of the valid wear from point a to point b, both included, rounded; 0 without valid wear.
void TakeWear(VRailRecord& record, const VParameter& wear, std::uint64_t a, std::uint64_t b)
{
    double sum = 0;
    double max = 0;
    std::uint64_t count = 0;
    for (std::uint64_t i = a; i <= b && i < wear.GetCount(); ++i)
    {
        if (wear.IsCorrupt(i))
            continue;
        const double value = wear.GetItem(i);
        max = count == 0 ? value : std::max(max, value);
        sum += value;
        ++count;
    }
    if (count == 0)
        return;
    record.maxWear = RoundToDigits(max, 0);
    record.meanWear = RoundToDigits(sum / static_cast<double>(count), 0);
}
} // namespace

bool IsRailLengthScaleOn()
{
    return RAIL_LENGTH_SCALE::Instance().GetValue();
}

double VRailRecord::GetScaledValue() const
{
    return RoundToDigits(static_cast<double>(railLength.GetValue()) * scale, 2);
}

bool VRailRecord::IsStartJointConsistent() const
{
    return std::abs(startAbs - startJoint.coord) < 1;
}

bool VRailRecord::IsEndJointConsistent() const
{
    return std::abs(static_cast<double>(railLength.GetValue()) * scale + startAbs - endJoint.coord) < 1;
}

bool VRailRecord::IsStandardLength() const
{
    return IsStartJointConsistent() && IsEndJointConsistent() && startJoint.gap.index != endJoint.gap.index;
}

void BuildRails(VRailList& list, const VRailInputs& in)
{
    list.records.clear();
    list.loaded = true;
    list.message.clear();
    const VAbsCoordData& coords = *in.coords;
    const std::uint64_t n = coords.GetCount();
    if (in.railLengths->GetCount() == 0 || n == 0)
        return;
    const double first = coords.GetItem(0);
    const double last = coords.GetLast();
    const auto inside = [first, last](double x) { return x >= first && x <= last; };
    const bool reverse = in.direction < 0;

    VGaps gaps = in.gaps->GetRecords();
    std::stable_sort(gaps.begin(), gaps.end(), [](const VZazor& a, const VZazor& b) { return a.index < b.index; });
    double sum = 0;
    for (const VZazor& gap : gaps)
        sum += gap.GetValue() / 100.0;

    // Rail length records of frames outside the coordinates have no place on the ride.
    std::vector<VZazor> lengths;
    for (const VZazor& record : in.railLengths->GetRecords())
        if (record.index >= 0 && static_cast<std::uint64_t>(record.index) < n)
            lengths.push_back(record);
    if (lengths.empty())
        return;
    const auto coordOf = [&coords](const VZazor& record)
    { return coords.GetItem(static_cast<std::uint64_t>(record.index)); };

    double total = 0;
    for (const VZazor& record : lengths)
    {
        const double length = record.GetValue();
        const double start = reverse ? coordOf(record) : coordOf(record) - length;
        if (inside(start) && inside(start + length))
            total += length;
    }
    double scale = 1;
    if (in.scaleLengths && sum + total > 0)
        scale = std::abs(coordOf(lengths.front()) - coordOf(lengths.back())) / (sum + total);

    for (const VZazor& record : lengths)
    {
        const double c = coordOf(record);
        const double u = record.GetValue();
        const auto v = static_cast<std::uint64_t>(record.index);
        const std::uint64_t startIndex = reverse ? v : NearestIndex(coords, c - u * scale);
        const std::uint64_t endIndex = reverse ? NearestIndex(coords, c + u * scale) : v;

        VRailRecord rail;
        rail.railLength = record;
        rail.scale = scale;
        rail.startAbs = reverse ? c : c - u;
        if (in.wear != nullptr)
            TakeWear(rail, *in.wear, startIndex, endIndex);
        if (gaps.empty() || !inside(rail.startAbs) || !inside(rail.startAbs + u))
            continue;
        const auto joint = [&](std::uint64_t index)
        {
            const auto key = static_cast<std::int64_t>(index);
            return VJointSide(NearestGap(gaps, key), FlagAt(gaps, key), *in.dppCounts, coords, *in.aprinfo,
                              *in.temperatures, -1, -1, 3);
        };
        rail.endJoint = joint(endIndex);
        rail.startJoint = joint(startIndex);
        rail.startWay = in.aprinfo->GetWayCoord(rail.startAbs);
        rail.endWay = in.aprinfo->GetWayCoord(rail.startAbs + RoundToDigits(u * scale, 2));
        list.records.push_back(std::move(rail));
    }
}
