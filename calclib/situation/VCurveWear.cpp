// Rail wear of a curve: statistics over its spans, lengths above thresholds, stretches by wear band, the wear
// histogram and the outer-face wear stretches; and the small attributes the same writers read.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VPicketWearOverstep.h"

namespace
{

// A run of outer-face wear must be this long, m.
constexpr double EXT_WEAR_RUN = 20;

// A point counts as valid when there is no mask or the mask ends before it, so a parameter with a
// short mask is still read in full. The size test has to come before IsCorrupt, which is then
// asked only about indices that the mask covers.
bool IsValidPoint(const VParameter& p, std::uint64_t i)
{
    return p.GetMask() == nullptr || i >= p.GetMask()->size() || !p.IsCorrupt(i);
}

// Turns "no data" into a null pointer, which the callers here must test or hand to a helper that
// does. The pointer refers to the data set's own parameter, so it must not be deleted.
const VParameter* WithData(VDataSet& dataSet, std::int32_t code)
{
    return HasParameterData(dataSet, code) ? &dataSet.GetParameter(code) : nullptr;
}

// Least or greatest rounded valid value over [from, to); 0 when none.
double RoundedExtreme(const VParameter* p, std::uint64_t from, std::uint64_t to, bool greatest)
{
    if (p == nullptr)
        return 0;
    // The first valid value has to seed the result. Without this flag the initial 0 would win
    // every search for a least value: 5 and 3 would give 0 instead of 3.
    bool found = false;
    double result = 0;
    // The end is exclusive and cut to the parameter's length, so a span that runs past the data is
    // searched as far as the data goes. An empty or reversed span gives 0, the same as a span
    // without valid points.
    for (std::uint64_t i = from; i < std::min(to, p->GetCount()); ++i)
    {
        if (!IsValidPoint(*p, i))
            continue;
        const double v = RoundHalfUp(p->GetItem(i));
        if (!found || (greatest ? v > result : v < result))
            result = v;
        found = true;
    }
    return result;
}

// Population mean and standard deviation of the valid values over [from, to]; false when the span is empty,
// runs to the end of the parameter or holds no valid value.
bool ClosedSpanMoments(const VParameter* p, std::uint64_t from, std::uint64_t to, double& mean, double& sd)
{
    // Unlike RoundedExtreme, the end is inclusive here and is not cut: a span that reaches beyond
    // the last value is refused as a whole, and mean and sd keep what the caller put there.
    if (p == nullptr || from > to || to >= p->GetCount())
        return false;
    double sum = 0;
    double squares = 0;
    std::uint64_t count = 0;
    for (std::uint64_t i = from; i <= to; ++i)
        if (IsValidPoint(*p, i))
        {
            const double v = p->GetItem(i);
            sum += v;
            squares += v * v;
            ++count;
        }
    if (count == 0)
        return false;
    mean = sum / static_cast<double>(count);
    // Variance is the mean of the squares minus the square of the mean: 2 and 4 give 20 / 2 - 3 *
    // 3 = 1, so sd is 1. For nearly equal values rounding can push the difference slightly below
    // zero, and the max keeps sqrt from returning NaN.
    sd = std::sqrt(std::max(0.0, squares / static_cast<double>(count) - mean * mean));
    return true;
}

// A parameter without data counts as wholly corrupt, so a missing measurement can't be mistaken
// for a faultless one with 0 percent.
double CorruptPercent(const VParameter* p, std::uint64_t from, std::uint64_t to)
{
    return p == nullptr ? 100.0 : RangeCorruptPercent(*p, from, to);
}

} // namespace

// Prefers the greatest value among the cached wear oversteps that lie in the span; the frame by
// frame search is the fallback when there is no cache or no overstep falls inside. Returns 0
// without wear data or when either frame is outside the coordinate data.
double VCurve::GetMaxWearInFrames(VDataSet& dataSet, std::uint64_t from, std::uint64_t to) const
{
    const VParameter* wear = WithData(dataSet, PRM_UNI_WEAR);
    const std::uint64_t frames = dataSet.GetAbsCoord().GetCount();
    if (wear == nullptr || from >= frames || to >= frames)
        return 0;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (const std::optional<VCurveWearOversteps>& oversteps = FillWearOverstepCache(dataSet))
    {
        const VBasicOverstep* best = nullptr;
        for (const auto& overstep : *oversteps)
        {
            const double c = overstep->GetExactCoord();
            // The span is half-open by coordinate, so an overstep exactly on the border of two
            // adjoining spans belongs to the second one only. On equal values the earlier overstep
            // in the cache stays.
            if (coords.GetItem(from) <= c && c < coords.GetItem(to) &&
                (best == nullptr || overstep->GetValue() > best->GetValue()))
                best = overstep.get();
        }
        if (best != nullptr)
            return best->GetValue();
    }
    return RoundedExtreme(wear, from, to, true);
}

// Takes the widest span of the element, bounds 0 to 3. The frame of bound 3 is itself left out,
// both in the overstep search and in the fallback.
double VCurve::GetMaxWearOnElement(VDataSet& dataSet, std::int64_t element) const
{
    return GetMaxWearInFrames(dataSet, GetElementBoundFrame(0, 0, element), GetElementBoundFrame(0, 3, element));
}

// The least wear is sought between the inner bounds 1 and 2, while the greatest is sought between
// 0 and 3. Values are rounded before they are compared, and 0 also stands for no valid data.
double VCurve::GetMinWear(VDataSet& dataSet, std::int64_t element) const
{
    return RoundedExtreme(WithData(dataSet, PRM_UNI_WEAR), GetElementBoundFrame(0, 1, element),
                          GetElementBoundFrame(0, 2, element), false);
}

double VCurve::GetMinWearUnloaded(VDataSet& dataSet, std::int64_t element) const
{
    return RoundedExtreme(WithData(dataSet, PRM_UNI_WEAR_UNLOADED), GetElementBoundFrame(0, 1, element),
                          GetElementBoundFrame(0, 2, element), false);
}

double VCurve::GetMaxWearUnloaded(VDataSet& dataSet, std::int64_t element) const
{
    return RoundedExtreme(WithData(dataSet, PRM_UNI_WEAR_UNLOADED), GetElementBoundFrame(0, 0, element),
                          GetElementBoundFrame(0, 3, element), true);
}

// The outer face to read follows from the direction of the curve through GetExtWearParamCode, so
// the caller doesn't choose a side.
double VCurve::GetExtWearMax(VDataSet& dataSet, std::int64_t element) const
{
    return RoundedExtreme(WithData(dataSet, GetExtWearParamCode()), GetElementBoundFrame(0, 0, element),
                          GetElementBoundFrame(0, 3, element), true);
}

// Standard deviation of the unrounded loaded wear between bounds 1 and 2, both included. A result
// of 0 means either no spread or no usable data.
double VCurve::GetSKOWear(VDataSet& dataSet, std::int64_t element) const
{
    double mean = 0;
    double sd = 0;
    if (!ClosedSpanMoments(WithData(dataSet, PRM_UNI_WEAR), GetElementBoundFrame(0, 1, element),
                           GetElementBoundFrame(0, 2, element), mean, sd))
        return 0;
    return sd;
}

double VCurve::GetCorrWear(VDataSet& dataSet, std::int64_t element) const
{
    double mean = 0;
    double sd = 0;
    if (!ClosedSpanMoments(WithData(dataSet, PRM_WIDTH_CORRECTION_WEAR), GetElementBoundFrame(0, 1, element),
                           GetElementBoundFrame(0, 2, element), mean, sd))
        return 0;
    // An upper estimate rather than the true maximum: a mean of 3 with a deviation of 1 gives 4.5,
    // so a single outlier weighs less than it would in a maximum.
    return mean + 1.5 * sd;
}

double VCurve::GetWearBugPercent(VDataSet& dataSet, std::int64_t element) const
{
    return CorruptPercent(WithData(dataSet, PRM_UNI_WEAR), GetElementBoundFrame(0, 0, element),
                          GetElementBoundFrame(0, 3, element));
}

double VCurve::GetWearUnloadedBugPercent(VDataSet& dataSet, std::int64_t element) const
{
    return CorruptPercent(WithData(dataSet, PRM_UNI_WEAR_UNLOADED), GetElementBoundFrame(0, 0, element),
                          GetElementBoundFrame(0, 3, element));
}

// The gauge parameter is chosen by GetWidthSourceCode for this data set. The share is taken
// between bounds 1 and 2, whereas the wear shares above use 0 and 3.
double VCurve::GetWidthBugPercent(VDataSet& dataSet, std::int64_t element) const
{
    return CorruptPercent(WithData(dataSet, GetWidthSourceCode(dataSet)), GetElementBoundFrame(0, 1, element),
                          GetElementBoundFrame(0, 2, element));
}

double VCurve::GetWearLenInRange(VDataSet& dataSet, const zel::interval<double>& range, std::int64_t element) const
{
    const VParameter* wear = WithData(dataSet, PRM_UNI_WEAR);
    const std::uint64_t from = GetElementBoundFrame(0, 0, element);
    const std::uint64_t to = GetElementBoundFrame(0, 3, element);
    // Requiring from < to also protects the division by to - from below.
    if (wear == nullptr || from >= to || to >= wear->GetCount())
        return 0;
    std::uint64_t count = 0;
    for (std::uint64_t i = from; i <= to; ++i)
        if (IsValidPoint(*wear, i) && range.contains(static_cast<float>(RoundHalfUp(wear->GetItem(i)))))
            ++count;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    // The length is the number of matching points times the mean step of the element, not a sum of
    // real steps. With 100 steps over 25 m the step is 0.25 m, and 40 matching points give 10 m.
    const double step = (coords.GetItem(to) - coords.GetItem(from)) / static_cast<double>(to - from);
    return static_cast<double>(count) * step;
}

// The upper end is the largest double, so in practice only the threshold limits the range. Wear is
// rounded before the comparison, as in GetWearLenInRange.
double VCurve::GetWearLenAbove(VDataSet& dataSet, float threshold, std::int64_t element) const
{
    return GetWearLenInRange(dataSet, zel::interval<double>(threshold, std::numeric_limits<double>::max(), false, true),
                             element);
}

// Adds up the real steps between frames and compares the unrounded wear, with the threshold itself
// included.
double VCurve::GetUnloadedWearLength(VDataSet& dataSet, float threshold, std::int64_t element) const
{
    const VParameter* wear = WithData(dataSet, PRM_UNI_WEAR_UNLOADED);
    if (wear == nullptr)
        return 0;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t from = GetElementBoundFrame(0, 0, element);
    const std::uint64_t to = std::min(GetElementBoundFrame(0, 3, element), wear->GetCount());
    double length = 0;
    // Each point brings the step that leads to it, so the first frame adds nothing and the loop
    // starts one later. Coordinates 10, 10.5 and 11 with wear 7, 7 and 3 and a threshold of 6 give
    // 0.5 m.
    for (std::uint64_t i = from + 1; i < to; ++i)
        if (IsValidPoint(*wear, i) && wear->GetItem(i) >= threshold)
            length += coords.GetItem(i) - coords.GetItem(i - 1);
    return length;
}

// Feeds the loaded and the unloaded wear through a detector each in one pass over the plan marks,
// then collects the stretches they found. Both parameters must have data, otherwise the result is
// empty. All loaded stretches come before the unloaded ones, so the list as a whole is not ordered
// by coordinate.
std::deque<VCurveWearStretch> VCurve::GetWearStretches(VDataSet& dataSet) const
{
    std::deque<VCurveWearStretch> result;
    if (!EnsureParameterLoaded(dataSet, PRM_ABS_COORD))
    {
        VLogStream(LogLevelError) << L"Абсолютная координата не загружен";
        return result;
    }
    const VParameter* loaded = WithData(dataSet, PRM_UNI_WEAR);
    const VParameter* unloaded = WithData(dataSet, PRM_UNI_WEAR_UNLOADED);
    if (loaded == nullptr || unloaded == nullptr)
        return result;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    VPicketWearOverstepDetector detectors[2];
    const VParameter* rails[2] = {loaded, unloaded};
    const std::uint64_t from = planMarks.at(0).index;
    const std::uint64_t to = planMarks.back().index;
    for (std::uint64_t i = from; i < to; ++i)
        for (int rail = 0; rail < 2; ++rail)
        {
            const VParameter& wear = *rails[rail];
            if (i >= wear.GetCount() || !IsValidPoint(wear, i))
            {
                // An invalid or missing point closes the current stretch of this rail only, so
                // that a stretch doesn't bridge a gap in the data.
                detectors[rail].Flush();
                continue;
            }
            VPoint point;
            point.Init(coords.GetItem(i), RoundHalfUp(wear.GetItem(i)));
            detectors[rail].Put(point);
        }
    for (int rail = 0; rail < 2; ++rail)
    {
        // The stretch still open at the last frame has to be closed before the output is read.
        detectors[rail].Flush();
        std::deque<VPicketWearOverstepPtr>& output = detectors[rail].Output();
        while (!output.empty())
        {
            const VPicketWearOverstep& overstep = *output.front();
            const std::size_t degree = overstep.GetDegree();
            // Degrees 1 to 4 become bands 0 to 3, and other degrees are dropped. The fourth field
            // is 1 for loaded and 2 for unloaded wear.
            if (degree >= 1 && degree <= 4)
                result.push_back({RoundHalfUp(overstep.GetStart()), RoundHalfUp(overstep.GetEnd()),
                                  static_cast<std::int32_t>(degree) - 1, rail + 1, overstep.GetMaxValue()});
            // Removed only after use, because overstep refers to what the front element holds.
            output.pop_front();
        }
    }
    return result;
}

// Sums the track length in metres that falls into each 1 mm bin of loaded wear. Corrupt points add
// no length, so the total can be shorter than the curve.
std::vector<VWearHistogramEntry> VCurve::GetWearHistogram(VDataSet& dataSet) const
{
    std::vector<VWearHistogramEntry> result;
    const VParameter* wear = WithData(dataSet, PRM_UNI_WEAR);
    if (wear == nullptr || planMarks.empty())
        return result;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t lastFrame = coords.GetCount() - 1;
    // The span is widened by one frame on each side of the plan marks, where the data set has such
    // a frame. The test for 0 keeps the unsigned index from wrapping.
    const std::uint64_t from = planMarks.front().index == 0 ? 0 : planMarks.front().index - 1;
    const std::uint64_t to = planMarks.back().index < lastFrame ? planMarks.back().index + 1 : planMarks.back().index;
    const double meanStep = coords.GetCount() > 1 ? coords.GetMeanStep() : 0.0;
    std::map<double, double> bins;
    for (std::uint64_t i = from; i <= to && i < wear->GetCount(); ++i)
    {
        if (!IsValidPoint(*wear, i))
            continue;
        // The first frame has no predecessor to measure a step from, so it takes the mean step,
        // and so does the last one.
        const double step = i == 0 || i == lastFrame ? meanStep : coords.GetItem(i) - coords.GetItem(i - 1);
        // A bin is keyed by its upper edge: a rounded wear of 3 goes to the bin from 2 to 3. The
        // map also keeps the bins in ascending order for the output.
        bins[std::ceil(RoundHalfUp(wear->GetItem(i)))] += step;
    }
    for (const auto& [bin, density] : bins)
        result.push_back({bin - 1, bin, density});
    return result;
}

// Finds stretches where the outer-face wear stays above a threshold for long enough. Without
// adaptive there is one threshold, from the options; with it there is a ladder of thresholds 1 mm
// apart, each with its own run, so nested stretches are reported separately.
std::vector<VExtWearStretch> VCurve::GetExtWearStats(VDataSet& dataSet, std::int32_t code, bool adaptive) const
{
    std::vector<VExtWearStretch> result;
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VParameter* wear = WithData(dataSet, code);
    if (wear == nullptr)
    {
        VLogStream(LogLevelWarn) << L"Не загружен параметр " << GetParameterDisplayName(code);
        return result;
    }
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    std::vector<VExtWearStretch> runs;
    runs.push_back({adaptive
                        ? 0.0f
                        : static_cast<float>(VCalcOptions::Instance().GetVar(L"EXT_WEAR_THRESHOLD").GetValue<double>()),
                    0, 0, 0, 0});
    // A run is closed when all its fields except the threshold are zero, so clear must reset
    // exactly these and keep the threshold.
    const auto isOpen = [](const VExtWearStretch& run)
    { return run.start != 0 || run.end != 0 || run.maxWearCoord != 0 || run.maxWear != 0; };
    const auto clear = [](VExtWearStretch& run) { run = {run.threshold, 0, 0, 0, 0}; };
    const std::uint64_t from = planMarks.at(0).index;
    const std::uint64_t to = std::min(planMarks.back().index, wear->GetCount());
    for (std::uint64_t i = from; i < to; ++i)
    {
        const bool valid = IsValidPoint(*wear, i);
        const auto w = static_cast<float>(RoundHalfUp(wear->GetItem(i)));
        const double x = coords.GetItem(i);
        // The ladder grows to just below the greatest wear met so far: a first wear of 3 adds 1
        // and 2 to the initial 0, and all three runs open at this point. A new level misses
        // nothing earlier, since no earlier point was above it. It must grow before the loop over
        // runs, as push_back may invalidate references into the vector.
        if (adaptive && valid)
            while (w > runs.back().threshold + 1)
                runs.push_back({runs.back().threshold + 1, 0, 0, 0, 0});
        for (VExtWearStretch& run : runs)
        {
            if (valid && w > run.threshold)
            {
                if (isOpen(run))
                {
                    run.end = x;
                    if (w > run.maxWear)
                    {
                        run.maxWear = w;
                        run.maxWearCoord = x;
                    }
                }
                else
                    run = {run.threshold, x, x, x, w};
            }
            else
            {
                // The end is the last point above the threshold, not the current one. A run from
                // 100 to 125 m is kept, one from 100 to 115 m is dropped. An invalid point ends a
                // run just as low wear does.
                if (isOpen(run) && run.end - run.start > EXT_WEAR_RUN)
                    result.push_back(run);
                clear(run);
            }
        }
    }
    // Runs still open at the end of the curve were not closed by a low point and are collected
    // here.
    for (const VExtWearStretch& run : runs)
        if (isOpen(run) && run.end - run.start >= EXT_WEAR_RUN)
            result.push_back(run);
    // Runs are stored in the order they close, so a short inner run above a high threshold comes
    // before the longer one around it. Sorting by start, then threshold, puts the outer run first.
    std::stable_sort(result.begin(), result.end(),
                     [](const VExtWearStretch& a, const VExtWearStretch& b)
                     { return a.start < b.start || (a.start == b.start && a.threshold < b.threshold); });
    return result;
}

// The sign of the summed plan mark values decides the side: a negative sum selects the right face.
// Zero, and so a curve without plan marks, selects the left.
std::int32_t VCurve::GetExtWearParamCode() const
{
    double sum = 0;
    for (const VCurveMark& mark : planMarks)
        sum += mark.value;
    return sum < 0 ? PRM_PPR_IZN_EXT_RIGHT : PRM_PPR_IZN_EXT_LEFT;
}

std::int32_t VCurve::GetWayCategory(VDataSet& dataSet) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    // The span covers both the plan and the level marks, whichever reach further on each side;
    // without level marks the plan marks alone set it. At least one plan mark is required.
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t from =
        levelMarks.empty() ? planMarks.at(0).index : std::min(planMarks.at(0).index, levelMarks.front().index);
    const std::uint64_t to =
        levelMarks.empty() ? planMarks.back().index : std::max(planMarks.back().index, levelMarks.back().index);
    return dataSet.GetAprinfo().GetWayCategory(coords.GetItem(from), coords.GetItem(to));
}

namespace
{

// Returns -1 before the marks, 0 within them and 1 after. The outer marks count as inside: for
// marks at 100 and 200, frame 99 gives -1, 200 gives 0 and 201 gives 1. Without marks each frame
// gives 0, so callers can't tell that case from "inside".
int FramePosition(const VCurveMarks& marks, std::uint64_t frame)
{
    if (marks.empty())
        return 0;
    if (frame < marks.front().index)
        return -1;
    return frame > marks.back().index ? 1 : 0;
}

} // namespace

int VCurve::GetFramePositionByPlanMarks(std::uint64_t frame) const
{
    return FramePosition(planMarks, frame);
}

int VCurve::GetFramePositionByLevelMarks(std::uint64_t frame) const
{
    return FramePosition(levelMarks, frame);
}

namespace
{

// The plan points at the first and the last plan mark and the tangent lines through them.
struct VTangents
{
    VPlanePoint first;
    VPlanePoint last;
    VLineEquation firstLine;
    VLineEquation lastLine;
};

// The tangents of the curve; none without valid plan marks, plan or course.
std::optional<VTangents> TangentPoints(const VCurve& curve, VDataSet& dataSet)
{
    if (curve.GetPlanMarks().empty() || !curve.CheckPlanMarks(true) || !EnsureParameterLoaded(dataSet, PRM_PLAN) ||
        !HasParameterData(dataSet, PRM_COURSE))
        return std::nullopt;
    const VPlan& plan = dataSet.GetPlan();
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    const std::uint64_t a = curve.GetPlanMarks().front().index;
    const std::uint64_t b = curve.GetPlanMarks().back().index;
    // Only the last index is checked, which relies on the marks being in ascending order.
    if (b >= plan.GetCount() || b >= course.GetCount())
        return std::nullopt;
    VTangents tangents;
    tangents.first = plan.GetItem(a);
    tangents.last = plan.GetItem(b);
    // The course at the mark is used as the angle of the tangent, so plan and course must be
    // indexed by the same frames.
    tangents.firstLine = LineByPointAndAngle(tangents.first, course.GetItem(a));
    tangents.lastLine = LineByPointAndAngle(tangents.last, course.GetItem(b));
    return tangents;
}

double Distance(const VPlanePoint& a, const VPlanePoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// The vertex is where the tangents at the first and last plan mark meet. Parallel tangents have no
// such point, and they give the same default point as a curve without usable data.
VPlanePoint VCurve::GetVertex(VDataSet& dataSet) const
{
    const std::optional<VTangents> tangents = TangentPoints(*this, dataSet);
    if (!tangents || AreParallel(tangents->firstLine, tangents->lastLine))
        return {};
    return LineIntersection(tangents->firstLine, tangents->lastLine);
}

// Distance from the first plan mark's point to the vertex; GetTangentLength2 does the same from
// the last one. It is 0 when the tangents can't be built.
double VCurve::GetTangentLength1(VDataSet& dataSet) const
{
    const std::optional<VTangents> tangents = TangentPoints(*this, dataSet);
    return tangents ? Distance(tangents->first, GetVertex(dataSet)) : 0;
}

double VCurve::GetTangentLength2(VDataSet& dataSet) const
{
    const std::optional<VTangents> tangents = TangentPoints(*this, dataSet);
    return tangents ? Distance(tangents->last, GetVertex(dataSet)) : 0;
}

// Returns a frame index, or -1 without wear data. Unrounded magnitudes are compared, so the sign
// doesn't matter, and the first of several equal values wins. If the span holds no further frames,
// its first frame is returned.
std::int64_t VCurve::GetMaxWearFrame(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* wear = WithData(dataSet, PRM_UNI_WEAR);
    if (wear == nullptr)
        return -1;
    const std::uint64_t from = GetElementBoundFrame(0, 0, element);
    const std::uint64_t to = std::min(GetElementBoundFrame(0, 3, element), wear->GetCount());
    std::uint64_t best = from;
    for (std::uint64_t i = from + 1; i < to; ++i)
        if (std::fabs(wear->GetItem(i)) > std::fabs(wear->GetItem(best)))
            best = i;
    return static_cast<std::int64_t>(best);
}
