/*
 * Sorts a stream of wear points into value bands and turns each run found in a band into an
 * overstep record. Put hands every point to the finder of each band and at once collects the
 * finished runs into the output; Flush must follow the last point to bring out what the finders
 * still hold.
 */
#include "calclib/situation/VPicketWearOverstep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/situation/VCurveCondition.h"

// Both signs count and the limit itself doesn't: -0.7 passes, 0.6 fails.
bool VModelPsiCondition::Test(double value, double) const
{
    return std::fabs(value) > 0.6;
}

// Lower bounds are exclusive and upper ones inclusive, so no value falls into two bands: 11
// belongs to band 1, 11.5 to band 2, and 4 to none.
bool VPicketWearCondition::Test(double value, double) const
{
    switch (band)
    {
    case 1:
        return 4 < value && value <= 11;
    case 2:
        return 11 < value && value <= 14;
    case 3:
        return 14 < value && value <= 20;
    case 4:
        return 20 < value && value <= std::numeric_limits<double>::max();
    default:
        return false;
    }
}

// The run must hold at least one point. The strict comparison keeps the first of equal maxima:
// values 12, 14, 14 put coord at the second point.
VPicketWearOverstep::VPicketWearOverstep(const VExcess& excess, std::int64_t band)
{
    const VPointSequence& points = excess.points;
    start = points.front().coord;
    end = points.back().coord;
    length = end - start;
    coord = points.front().coord;
    maxValue = points.front().value;
    minValue = points.front().value;
    for (const VPoint& point : points)
    {
        if (point.value > maxValue)
        {
            maxValue = point.value;
            coord = point.coord;
        }
        minValue = std::min(minValue, point.value);
    }
    value = maxValue;
    degree = static_cast<std::size_t>(band);
}

double VPicketWearOverstep::GetCoord() const
{
    return GetExactCoord();
}

VPicketWearOverstepDetector::~VPicketWearOverstepDetector()
{
    if (!output.empty())
        VLogStream(LogLevelError) << L"VPicketWearOverstepDetector: Необработанные данные...";
}

// band counts from 0 here but from 1 in the record. One invalid point discards its whole run,
// which is still popped so that the loop moves on.
void VPicketWearOverstepDetector::Collect(std::size_t band)
{
    VFindExcess& finder = finders[band];
    while (finder.HasData())
    {
        const VExcessPtr run = finder.Front();
        const bool flagged =
            std::any_of(run->points.begin(), run->points.end(), [](const VPoint& p) { return !p.IsValid(); });
        if (!flagged)
            output.push_back(std::make_shared<VPicketWearOverstep>(*run, static_cast<std::int64_t>(band) + 1));
        finder.Pop();
    }
}

void VPicketWearOverstepDetector::Put(const VPoint& point)
{
    for (std::size_t band = 0; band < BAND_COUNT; ++band)
    {
        finders[band].PutChecked(point, VPicketWearCondition(static_cast<std::int64_t>(band) + 1));
        Collect(band);
    }
}

void VPicketWearOverstepDetector::Flush()
{
    // All finders are flushed before collecting, so these last records come out grouped by band.
    for (VFindExcess& finder : finders)
        finder.Flush();
    for (std::size_t band = 0; band < BAND_COUNT; ++band)
        Collect(band);
}
