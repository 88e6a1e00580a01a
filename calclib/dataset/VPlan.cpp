// The plan of a ride from its course.

#include "calclib/dataset/VPlan.h"

#include <cmath>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
// Differs from -1, the remembered answer of a search that found nothing, so a plan without a valid
// point is searched once and not on each query.
constexpr std::int64_t NOT_SEARCHED = -2;
} // namespace

bool VPlan::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    if (!dataSet.Load(PRM_COURSE) || !dataSet.Load(PRM_ABS_COORD))
    {
        message = dataSet.GetLastError();
        return false;
    }
    // The points are about to be replaced, so indices found in earlier ones must not survive.
    firstValid = NOT_SEARCHED;
    lastValid = NOT_SEARCHED;
    points.resize(dataSet.GetFrameCount());
    if (!points.empty())
        points[0] = VPlanePoint{0, 0};

    VParameter& course = dataSet.GetParameter(PRM_COURSE);
    const VAbsCoordData& x = dataSet.GetAbsCoord();
    const std::uint64_t f = course.GetFirstNonZeroIndex();
    const std::uint64_t l = course.GetLastNonZeroIndex();
    // An index past the course, the points or the coordinates skips the integration; the plan
    // still counts as loaded.
    if (f < course.GetCount() && l < course.GetCount() && l < points.size() && l < x.GetCount())
    {
        for (std::uint64_t j = f + 1; j <= l; ++j)
        {
            // The mean course of two neighbouring frames steers the step, in radians from the y
            // axis: courses 0.1 and 0.3 over 2 m give theta 0.2, so x grows by 0.397 and y by
            // 1.960.
            const double theta = (static_cast<double>(course.GetItem(j)) + course.GetItem(j - 1)) / 2;
            const double d = x.GetItem(j) - x.GetItem(j - 1);
            points[j] = VPlanePoint{points[j - 1].x + d * std::sin(theta), points[j - 1].y + d * std::cos(theta)};
        }
    }
    loaded = true;
    message.clear();
    return true;
}

void VPlan::Unload()
{
    points.clear();
    firstValid = NOT_SEARCHED;
    lastValid = NOT_SEARCHED;
    loaded = false;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
}

std::int64_t VPlan::Search(bool fromStart) const
{
    const auto n = static_cast<std::int64_t>(points.size());
    for (std::int64_t k = 0; k < n; ++k)
    {
        const std::int64_t i = fromStart ? k : n - 1 - k;
        const VPlanePoint& p = points[static_cast<std::size_t>(i)];
        // One zero coordinate is enough to pass a point over: (0, 12.5) does not count, (0.4,
        // 12.5) does.
        if (p.x != 0 && p.y != 0)
            return i;
    }
    return -1;
}

std::int64_t VPlan::GetFirstValidIndex()
{
    if (firstValid == NOT_SEARCHED)
        firstValid = Search(true);
    return firstValid;
}

std::int64_t VPlan::GetLastValidIndex()
{
    if (lastValid == NOT_SEARCHED)
        lastValid = Search(false);
    return lastValid;
}
