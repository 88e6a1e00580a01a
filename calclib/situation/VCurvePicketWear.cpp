/*
 * Gathers wear and gauge figures of a curve picket by picket, and turns the curve's marks into
 * coordinate and value points. GetPicketWearStats finds the frames of each picket between the
 * first and last plan mark, and takes the statistics from ClosedStats and the lengths per wear
 * degree from Bands. It then adds the speeds, the radius at the greatest wear and the most severe
 * wear overstep. Both helpers judge points by IsValidPoint, so rejected frames affect neither the
 * means nor the bands.
 */
#include "calclib/situation/VCurvePicketWear.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/overstep/VOverstepSeverity.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VPicketWearOverstep.h"

namespace
{

// Curvature to rich units.
constexpr double RICH_SCALE = 1.4017381553125878;

bool IsValidPoint(const VParameter& p, std::uint64_t i)
{
    // A frame the mask does not reach counts as valid. The size test must come before IsCorrupt,
    // so that the mask is asked only about frames it holds.
    return i < p.GetCount() && (p.GetMask() == nullptr || i >= p.GetMask()->size() || !p.IsCorrupt(i));
}

// The maximum is left unrounded, unlike the mean and deviation. maxFrame means something only when
// any is true; without a valid frame it stays 0.
struct VClosedStats
{
    double max = 0;
    double mean = 0;
    double sd = 0;
    double corrupt = 0;
    std::uint64_t maxFrame = 0;
    bool any = false;
};

// Over the frames [i, f]: the greatest valid value with its first frame, the mean rounded to whole mm, the root
// mean square deviation from that rounded mean, rounded, and the rejected share in single precision.
VClosedStats ClosedStats(const VParameter& p, std::uint64_t i, std::uint64_t f)
{
    VClosedStats result;
    double sum = 0;
    std::uint64_t valid = 0;
    std::uint64_t rejected = 0;
    for (std::uint64_t j = i; j <= f; ++j)
    {
        if (!IsValidPoint(p, j))
        {
            ++rejected;
            continue;
        }
        const double v = p.GetItem(j);
        // Testing any first lets a negative first value become the maximum; the strict comparison
        // keeps the earliest frame among equal values.
        if (!result.any || v > result.max)
        {
            result.max = v;
            result.maxFrame = j;
        }
        result.any = true;
        sum += v;
        ++valid;
    }
    if (valid > 0)
    {
        // Values 1, 2 and 2 have a mean of 1.67, stored as 2. The deviations from 2 give sqrt(1 /
        // 3) = 0.58, stored as 1.
        result.mean = RoundHalfUp(sum / static_cast<double>(valid));
        double squares = 0;
        for (std::uint64_t j = i; j <= f; ++j)
            if (IsValidPoint(p, j))
                squares += (p.GetItem(j) - result.mean) * (p.GetItem(j) - result.mean);
        result.sd = RoundHalfUp(std::sqrt(squares / static_cast<double>(valid)));
    }
    // Both end frames count, so f must not lie before i. One rejected frame out of four gives 25,
    // and a range with none valid gives 100.
    result.corrupt = static_cast<float>(static_cast<float>(rejected) * 100.0f / static_cast<float>(f - i + 1));
    return result;
}

// Band lengths and counts of the rounded wear over [i, f); a rejected point ends the runs.
void Bands(const VParameter& p, const VAbsCoordData& coords, std::uint64_t i, std::uint64_t f,
           VCurvePicketRailWear& rail)
{
    VPicketWearOverstepDetector detector;
    // Frame f is left out, so when the next picket starts at that frame, its point enters the
    // bands of that picket only.
    for (std::uint64_t j = i; j < f; ++j)
    {
        if (!IsValidPoint(p, j))
        {
            // Closing the run here keeps wear before and after a rejected point from joining into
            // one overstep.
            detector.Flush();
            continue;
        }
        VPoint point;
        point.Init(coords.GetItem(j), RoundHalfUp(p.GetItem(j)));
        detector.Put(point);
    }
    detector.Flush();
    for (const VPicketWearOverstepPtr& overstep : detector.Output())
    {
        // Degrees 1 to 4 go to array positions 0 to 3; other degrees have no slot and are skipped.
        const std::size_t degree = overstep->GetDegree();
        if (degree < 1 || degree > 4)
            continue;
        rail.bandLength[degree - 1] += overstep->GetLength();
        ++rail.bandCount[degree - 1];
    }
    detector.Output().clear();
}

} // namespace

// Pairs the coordinate of each level mark's frame with its value, in mark order. The value is
// passed on unscaled, unlike that of the plan marks.
std::deque<point_t> VCurve::GetLevelMarkPoints(const VAbsCoordData& coordinates) const
{
    std::deque<point_t> points;
    for (const VCurveMark& mark : levelMarks)
        points.push_back({coordinates.GetItem(mark.index), mark.value});
    return points;
}

std::deque<point_t> VCurve::GetPlanMarkPoints(const VAbsCoordData& coordinates) const
{
    std::deque<point_t> points;
    // The stored curvature is divided by the scale, so a mark value of about 140.17 comes out as
    // 100.
    for (const VCurveMark& mark : planMarks)
        points.push_back({coordinates.GetItem(mark.index), mark.value / RICH_SCALE});
    return points;
}

std::vector<VCurvePicketWear> VCurve::GetPicketWearStats(VDataSet& dataSet) const
{
    std::vector<VCurvePicketWear> result;
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    const std::int32_t gaugeCode = GetWidthSourceCode(dataSet);
    // All three series are required: if one has no data, the result is empty rather than partly
    // filled.
    if (!HasParameterData(dataSet, PRM_UNI_WEAR) || !HasParameterData(dataSet, PRM_UNI_WEAR_UNLOADED) ||
        !HasParameterData(dataSet, gaugeCode))
        return result;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VParameter& wear = dataSet.GetParameter(PRM_UNI_WEAR);
    const VParameter& unloaded = dataSet.GetParameter(PRM_UNI_WEAR_UNLOADED);
    const VParameter& gauge = dataSet.GetParameter(gaugeCode);
    const double from = GetMarkCoord(dataSet, 0);
    // The curve needs at least one plan mark here, since the last position is size() - 1.
    const double to = GetMarkCoord(dataSet, planMarks.size() - 1);
    for (const VPicket& picket : aprinfo.GetPickets(from, to, VSelectClip::Clip))
    {
        VCurvePicketWear record;
        record.picket = picket;
        const std::uint64_t i = coords.FindIndex(picket.base, VClamp::On);
        const std::uint64_t f = coords.FindIndex(picket.end, VClamp::On);

        const VClosedStats loadedStats = ClosedStats(wear, i, f);
        // The loaded maximum comes from GetMaxWearInFrames, while loadedStats supplies the
        // remaining figures and the frame used for the radius below.
        record.loaded.max = GetMaxWearInFrames(dataSet, i, f);
        record.loaded.mean = loadedStats.mean;
        record.loaded.sd = loadedStats.sd;
        record.loaded.corrupt = loadedStats.corrupt;

        const VClosedStats unloadedStats = ClosedStats(unloaded, i, f);
        // This maximum covers the frames before f only, whereas the mean, deviation and rejected
        // share include f. It is 0 when no frame is valid.
        double unloadedMax = 0;
        bool unloadedAny = false;
        for (std::uint64_t j = i; j < f; ++j)
            if (IsValidPoint(unloaded, j) && (!unloadedAny || unloaded.GetItem(j) > unloadedMax))
            {
                unloadedMax = unloaded.GetItem(j);
                unloadedAny = true;
            }
        record.unloaded.max = RoundHalfUp(unloadedMax);
        record.unloaded.mean = unloadedStats.mean;
        record.unloaded.sd = unloadedStats.sd;
        record.unloaded.corrupt = unloadedStats.corrupt;

        const VClosedStats width = ClosedStats(gauge, i, f);
        record.widthMax = RoundHalfUp(width.max);
        record.widthMean = width.mean;
        record.widthSD = width.sd;
        record.widthCorrupt = width.corrupt;

        record.passportSpeeds = aprinfo.GetMinSpeedsInRange(picket.base, picket.end);
        // The passport speeds stand unless the worst overstep found below carries a restriction.
        record.wearSpeeds = record.passportSpeeds;

        // The radius is that of the first element whose bound frames enclose the frame of greatest
        // loaded wear. Without valid wear, maxFrame is just its initial 0 and must not be looked
        // up.
        if (loadedStats.any)
            for (std::size_t e = 0; e < GetRadiusCount(); ++e)
            {
                const auto element = static_cast<std::int64_t>(e);
                if (GetElementBoundFrame(0, 0, element) <= loadedStats.maxFrame &&
                    loadedStats.maxFrame <= GetElementBoundFrame(0, 3, element))
                {
                    record.radius = GetMeanRadius(dataSet, element);
                    break;
                }
            }

        Bands(wear, coords, i, f, record.loaded);
        Bands(unloaded, coords, i, f, record.unloaded);

        if (const std::optional<VCurveWearOversteps>& oversteps = FillWearOverstepCache(dataSet))
        {
            VBasicOverstepPtr worst;
            for (const auto& overstep : *oversteps)
            {
                const double c = overstep->GetExactCoord();
                // Both picket ends are included, so an overstep exactly on a shared boundary is
                // considered for both pickets. Of two equally severe ones the earlier in the list
                // stays.
                if (picket.base <= c && c <= picket.end && (worst == nullptr || IsLessSevere(*worst, *overstep)))
                    worst = overstep;
            }
            if (worst != nullptr)
            {
                record.overstepValue = worst->GetValue();
                record.overstepLength = worst->GetLength();
                // Rounded only for the record; the choice of picket above used the exact
                // coordinate.
                record.overstepCoord = RoundHalfUp(worst->GetExactCoord());
                if (worst->HasRestriction())
                    record.wearSpeeds = worst->GetRestrictionSpeeds();
            }
        }
        result.push_back(record);
    }
    return result;
}
