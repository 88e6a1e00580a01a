/*
 * Reduces a slope list to the few figures a repair evaluation needs. MergeSlopesBySign feeds
 * MaxReducedGradient, which therefore judges whole runs of one sign and not single elements, while
 * SlopesInRange works on the unmerged records. The list passed in is not changed.
 */
#include "repair/estimate/RepairSlopes.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"

namespace
{
bool IsRising(const VSlope& slope)
{
    // A zero-length element counts as rising without its gradient being asked for.
    return slope.GetLength() == 0 || slope.GetGradient() >= 0;
}

VSlope Merge(const std::vector<VSlope>& run)
{
    VSlope merged;
    merged.startIndex = run.front().startIndex;
    merged.endIndex = run.back().endIndex;
    merged.startX = RoundHalfUp(run.front().startX);
    merged.startHeight = RoundHalfUp(run.front().startHeight);
    merged.endX = RoundHalfUp(run.back().endX);
    merged.endHeight = RoundHalfUp(run.back().endHeight);
    return merged;
}
} // namespace

std::vector<VSlope> MergeSlopesBySign(const VSlopeList& slopes)
{
    std::vector<VSlope> merged;
    std::vector<VSlope> run;
    for (const VSlope& slope : slopes.GetRecords())
    {
        // A vertical curve is skipped without closing the run, so equal signs on both sides of it
        // still merge.
        if (slope.IsCurve())
            continue;
        if (!run.empty() && IsRising(slope) != IsRising(run.back()))
        {
            merged.push_back(Merge(run));
            run.clear();
        }
        run.push_back(slope);
    }
    if (!run.empty())
        merged.push_back(Merge(run));
    return merged;
}

double MaxReducedGradient(const VSlopeList& slopes)
{
    const VSlope* steepest = nullptr;
    std::vector<VSlope> merged = MergeSlopesBySign(slopes);
    for (const VSlope& slope : merged)
    {
        if (slope.GetLength() < 1000)
            continue;
        // Compared by magnitude, returned with its sign: -9.2 beats 8.1 and comes back as -9.2.
        if (steepest == nullptr || std::fabs(slope.GetGradient()) > std::fabs(steepest->GetGradient()))
            steepest = &slope;
    }
    return steepest == nullptr ? 0 : steepest->GetGradient();
}

std::vector<VSlope> SlopesInRange(const VSlopeList& slopes, double from, double to, std::int32_t policy)
{
    std::vector<VSlope> taken;
    for (const VSlope& slope : slopes.GetRecords())
    {
        const double middle = (slope.startX + slope.endX) / 2;
        // Under policy 1 an element that crosses a kilometre border is given to both kilometres.
        if ((policy == 1 && slope.startX <= to && from <= slope.endX) ||
            (policy == 2 && from <= middle && middle <= to))
            taken.push_back(slope);
    }
    return taken;
}
