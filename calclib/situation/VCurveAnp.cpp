// Unbalanced acceleration of a curve: its statistics over elements, the model values from the marks, the speed
// searches and the optimal elevation.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/norms/TapNorms.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"

namespace
{

double Round2(double x)
{
    return RoundToDigits(x, 2);
}

// Candidate elevations of the optimal-elevation search, mm: ±5 and ±10 are not among them.
std::vector<double> LevelCandidates()
{
    // The list runs in ascending order from -150 to 150 and holds 57 values: 28 negative, zero and
    // 28 positive. The order matters, because VLevelChoice settles ties in favour of the earlier
    // candidate, so the lower signed elevation wins.
    std::vector<double> result;
    for (int h = -150; h <= -15; h += 5)
        result.push_back(h);
    result.push_back(0);
    for (int h = 15; h <= 150; h += 5)
        result.push_back(h);
    return result;
}

// Keeps the candidate of the least key; the earlier candidate wins on equal keys.
class VLevelChoice
{
public:
    // emplace leaves an existing key alone, and that is what makes the earlier candidate win.
    // Offering 0.12 with -50 and then 0.12 with 40 keeps -50; insert_or_assign or operator[] would
    // reverse the rule.
    void Offer(double key, double level) { keys.emplace(key, level); }
    VOptimalLevel Result() const
    {
        // Nothing was offered, for example because each candidate broke a norm, so the caller gets
        // a default result without the explicit true below.
        if (keys.empty())
            return {};
        return {keys.begin()->first, keys.begin()->second, true};
    }

private:
    std::map<double, double> keys;
};

// Greatest magnitude with its sign over offsets [a, b) of the series, frames without a passport speed left out;
// a later value wins only when strictly greater in magnitude.
double SignedMax(const std::vector<double>& values, const std::vector<std::int32_t>* speeds, std::uint64_t a,
                 std::uint64_t b, std::uint64_t& at, bool& found)
{
    double result = 0;
    found = false;
    for (std::uint64_t i = a; i < b && i < values.size(); ++i)
    {
        // A missing speed series skips every frame, so the result is 0 with found false. In that
        // case at is not written, and the caller has to initialise it.
        if (speeds == nullptr || i >= speeds->size() || (*speeds)[i] == -1)
            continue;
        // The found flag lets the first usable value in even when it is 0; comparing magnitudes
        // alone would leave at unset for a series of zeros.
        if (!found || std::fabs(values[i]) > std::fabs(result))
        {
            result = values[i];
            at = i;
            found = true;
        }
    }
    return result;
}

} // namespace

// A model curve takes the value of the circular segment from its marks: segment 1 when there is a
// single radius, segment 2 * element + 1 otherwise, so element 1 reads segment 3. A model with
// several radii and no valid element, and every measured curve, falls through to the average over
// frames.
double VCurve::GetMeanAnp(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    const std::size_t k = GetRadiusCount();
    if (isModel && k == 1)
        return GetModelAnp(dataSet, 1, GetSpeed(category));
    if (isModel && element >= 0 && static_cast<std::size_t>(element) < k)
        return GetModelAnp(dataSet, 2 * static_cast<std::size_t>(element) + 1, GetSpeed(category));
    // Builds the range and the speed series as well as the accelerations, so it has to come before
    // the lookups below.
    calc.BuildAnp(dataSet, isModel);
    const auto anp = calc.GetAnp().find(category);
    const auto speedSeries = calc.GetSpeeds().find(category);
    if (!calc.HasRange() || anp == calc.GetAnp().end() || speedSeries == calc.GetSpeeds().end())
        return 0;
    const std::uint64_t from = GetElementBoundFrame(0, 1, element);
    const std::uint64_t to = GetElementBoundFrame(0, 2, element);
    // The order of the tests matters for unsigned frames: once from < to and from >= first are
    // known, neither subtraction of the first frame can wrap around.
    if (from >= to || from < calc.GetFirst() || to - calc.GetFirst() > calc.GetCount())
        return 0;
    double sum = 0;
    std::uint64_t count = 0;
    // Frames without a speed hold 0 in the acceleration series. They are left out of both the sum
    // and the count, otherwise they would pull the mean towards zero.
    for (std::uint64_t i = from - calc.GetFirst(); i < to - calc.GetFirst(); ++i)
        if (speedSeries->second[i] != -1)
        {
            sum += anp->second[i];
            ++count;
        }
    return count == 0 ? 0.0 : Round2(sum / static_cast<double>(count));
}

// Signed difference between the acceleration at the frame of a plan mark and at the frame of the
// level mark with the same index. The checked at() throws for an invalid mark index or a frame
// outside the series; a frame before the first one wraps to a huge offset and throws too.
double VCurve::GetMarkAnpDelta(VDataSet& dataSet, VSpeedCategory category, std::size_t markIndex) const
{
    calc.BuildAnp(dataSet, isModel);
    const auto anp = calc.GetAnp().find(category);
    if (!calc.HasRange() || anp == calc.GetAnp().end())
        return 0;
    const auto at = [&](std::uint64_t frame) { return anp->second.at(frame - calc.GetFirst()); };
    return at(planMarks.at(markIndex).index) - at(levelMarks.at(markIndex).index);
}

namespace
{

// Common tail of the acceleration and rate queries. It builds nothing itself, so the caller must
// have built the series it passes. If the range is rejected, position stays unwritten; if the
// range is accepted but has no usable frame, position receives the coordinate of the first frame
// of the whole calculation range.
double MaxInRange(VCurveCalc& calc, VDataSet& dataSet, const std::map<VSpeedCategory, std::vector<double>>& series,
                  double* position, VSpeedCategory category, std::uint64_t from, std::uint64_t to)
{
    if (!calc.HasRange() || from >= to || from < calc.GetFirst() || to - calc.GetFirst() > calc.GetCount())
        return 0;
    const auto values = series.find(category);
    const auto speeds = calc.GetSpeeds().find(category);
    std::uint64_t at = 0;
    bool found = false;
    double result = 0;
    if (values != series.end())
        result = SignedMax(values->second, speeds == calc.GetSpeeds().end() ? nullptr : &speeds->second,
                           from - calc.GetFirst(), to - calc.GetFirst(), at, found);
    // at is an offset within the series, so the first frame is added back to get a frame of the
    // data set.
    if (position != nullptr)
        *position = dataSet.GetAbsCoord().GetItem(calc.GetFirst() + (found ? at : 0));
    return Round2(result);
}

} // namespace

double VCurve::GetMaxAnpInRange(VDataSet& dataSet, double* position, VSpeedCategory category, std::uint64_t from,
                                std::uint64_t to) const
{
    calc.BuildAnp(dataSet, isModel);
    return MaxInRange(calc, dataSet, calc.GetAnp(), position, category, from, to);
}

// Searches between the outer bounds 0 and 3 of the element, whereas GetMeanAnp averages only
// between the inner bounds 1 and 2.
double VCurve::GetMaxAnp(VDataSet& dataSet, double* position, VSpeedCategory category, std::int64_t element) const
{
    return GetMaxAnpInRange(dataSet, position, category, GetElementBoundFrame(0, 0, element),
                            GetElementBoundFrame(0, 3, element));
}

double VCurve::GetMaxPsiInRange(VDataSet& dataSet, double* position, VSpeedCategory category, std::uint64_t from,
                                std::uint64_t to) const
{
    calc.BuildPsi(dataSet, isModel);
    return MaxInRange(calc, dataSet, calc.GetPsi(), position, category, from, to);
}

// A measured curve is searched frame by frame; a model curve takes the greatest rate over its
// segments between marks. The model path needs at least two plan marks, because size() - 2 is
// unsigned.
double VCurve::GetMaxPsi(VDataSet& dataSet, double* position, VSpeedCategory category, std::int64_t element) const
{
    if (!isModel)
        return GetMaxPsiInRange(dataSet, position, category, GetElementBoundFrame(0, 0, element),
                                GetElementBoundFrame(0, 3, element));
    const VSpeed own = GetSpeed(category);
    const std::size_t k = GetRadiusCount();
    const bool whole = element < 0 || k == 1;
    const auto i = static_cast<std::size_t>(std::max<std::int64_t>(element, 0));
    // Each element owns the segment leading into its circle and the circle itself, and the last
    // element also takes the segments up to the end. With two radii and six marks, element 0
    // covers segments 0 to 1 and element 1 covers 2 to 4.
    const std::size_t from = whole ? 0 : 2 * i;
    const std::size_t to = whole || i + 1 == k ? planMarks.size() - 2 : 2 * i + 1;
    double result = 0;
    for (std::size_t j = from; j <= to; ++j)
        result = std::max(result, Round2(std::fabs(GetModelPsi(dataSet, j, own))));
    return result;
}

// A non-negative index asks for the norm of that one segment. A negative one asks for the
// strictest norm of the curve, found as the minimum over all segments.
double VCurve::GetMinAnpNorm(VSpeedCategory category, std::int64_t markIndex) const
{
    if (markIndex >= 0)
        return GetAnpNorm(category, GetSegmentRadius(static_cast<std::size_t>(markIndex)));
    double result = GetAnpNorm(category, GetSegmentRadius(0));
    // N marks bound N - 1 segments, hence the a + 1 in the condition; written this way it also
    // cannot wrap for an empty list.
    for (std::size_t a = 1; a + 1 < planMarks.size(); ++a)
        result = std::min(result, GetAnpNorm(category, GetSegmentRadius(a)));
    return result;
}

// Same selection as GetMinAnpNorm, but on the norms with margin; the two walks should stay in
// step.
double VCurve::GetMinAnpNormMargin(VSpeedCategory category, std::int64_t markIndex) const
{
    if (markIndex >= 0)
        return GetAnpNormWithMargin(category, GetSegmentRadius(static_cast<std::size_t>(markIndex)));
    double result = GetAnpNormWithMargin(category, GetSegmentRadius(0));
    for (std::size_t a = 1; a + 1 < planMarks.size(); ++a)
        result = std::min(result, GetAnpNormWithMargin(category, GetSegmentRadius(a)));
    return result;
}

double VCurve::GetPsiNormForCategory(VSpeedCategory category)
{
    return GetPsiNorm(category);
}

namespace
{

// Acceleration at a plan mark: the curvature is the mark's own value and the elevation is read
// from the level line at the same frame. Both go in as magnitudes, so the direction of the curve
// does not affect the result.
VCurveAnpPoint PlanPoint(const VCurve& curve, const VAbsCoordData& coords, const VCurveMark& mark, VSpeed speed)
{
    return {mark.index,
            AnpByCurvature(speed.GetValue(), std::fabs(mark.value), std::fabs(curve.GetLevelAt(mark.index, coords)))};
}

// The mirror case: the elevation is the level mark's own value and the curvature is read from the
// plan line at that frame.
VCurveAnpPoint LevelPoint(const VCurve& curve, const VAbsCoordData& coords, const VCurveMark& mark, VSpeed speed)
{
    return {mark.index, AnpByCurvature(speed.GetValue(), std::fabs(curve.GetCurvatureAt(mark.index, coords)),
                                       std::fabs(mark.value))};
}

void SortByFrame(std::vector<VCurveAnpPoint>& points)
{
    // Stable sorting keeps the insertion order for points on one frame, so a plan point stays
    // ahead of the level point it was added before.
    std::stable_sort(points.begin(), points.end(),
                     [](const VCurveAnpPoint& a, const VCurveAnpPoint& b) { return a.index < b.index; });
}

} // namespace

// Gives four points for a segment: the plan and the level mark at each of its two ends. Level
// marks may be shifted against plan marks, so the points are sorted by frame before use. An unset
// speed gives an empty list, and markIndex + 1 must exist in both mark lists or at() throws.
std::vector<VCurveAnpPoint> VCurve::GetModelAnpPoints(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const
{
    std::vector<VCurveAnpPoint> points;
    if (!speed.IsSet())
        return points;
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    for (std::size_t j = markIndex; j <= markIndex + 1; ++j)
    {
        points.push_back(PlanPoint(*this, coords, planMarks.at(j), speed));
        points.push_back(LevelPoint(*this, coords, levelMarks.at(j), speed));
    }
    SortByFrame(points);
    return points;
}

// Returns the point value of greatest magnitude with its sign kept: of 0.30 and -0.35 it returns
// -0.35. On equal magnitudes the earlier frame wins, and an unset speed gives 0.
double VCurve::GetModelAnp(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const
{
    double result = 0;
    bool found = false;
    for (const VCurveAnpPoint& point : GetModelAnpPoints(dataSet, markIndex, speed))
        if (!found || std::fabs(point.value) > std::fabs(result))
        {
            result = point.value;
            found = true;
        }
    return Round2(result);
}

double VCurve::GetModelAnpForCategory(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const
{
    return GetModelAnp(dataSet, markIndex, GetSpeed(category));
}

// Compares the two estimates for one mark index, one taken at the plan mark and one at the level
// mark. It shows what a shift between the two marks costs in acceleration, and it is never
// negative.
double VCurve::GetModelAnpMismatch(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const
{
    if (!speed.IsSet())
        return 0;
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    return Round2(std::fabs(PlanPoint(*this, coords, planMarks.at(markIndex), speed).value -
                            LevelPoint(*this, coords, levelMarks.at(markIndex), speed).value));
}

std::pair<double, double> VCurve::GetModelAnpMismatchPair(VDataSet& dataSet, std::size_t markIndex,
                                                          VSpeedCategory category) const
{
    const VSpeed speed = GetSpeed(category);
    if (!speed.IsSet())
        return {0, 0};
    // The first value belongs to the start of the segment and the second to its end, so markIndex
    // + 1 must be a valid mark too.
    return {GetModelAnpMismatch(dataSet, markIndex, speed), GetModelAnpMismatch(dataSet, markIndex + 1, speed)};
}

// Takes the rate between each two neighbouring points of the segment and returns the greatest
// magnitude. The coordinates can be read directly here, since a non-empty point list means
// GetModelAnpPoints has already asked for them.
double VCurve::GetModelPsi(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const
{
    const std::vector<VCurveAnpPoint> points = GetModelAnpPoints(dataSet, markIndex, speed);
    if (points.empty())
        return 0;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    double result = 0;
    for (std::size_t j = 1; j < points.size(); ++j)
    {
        const double x1 = coords.GetItem(points[j - 1].index);
        const double x2 = coords.GetItem(points[j].index);
        // Plan and level marks often share a frame; such a pair has zero length and would lead to
        // a division by zero in the rate.
        if (x2 - x1 > 0)
            result = std::max(result,
                              std::fabs(AnpRiseRate(speed.GetValue(), points[j - 1].value, points[j].value, x1, x2)));
    }
    return Round2(result);
}

double VCurve::GetModelPsiForCategory(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const
{
    return Round2(std::fabs(GetModelPsi(dataSet, markIndex, GetSpeed(category))));
}

// Merges the points of all plan and all level marks into one list ordered by frame. The two mark
// lists may differ in length here, unlike in GetModelAnpPoints, which pairs them by index.
std::vector<VCurveAnpPoint> VCurve::GetModelAnpAtMarks(VDataSet& dataSet, VSpeedCategory category) const
{
    std::vector<VCurveAnpPoint> points;
    const VSpeed speed = GetSpeed(category);
    if (!speed.IsSet())
        return points;
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    for (const VCurveMark& mark : planMarks)
        points.push_back(PlanPoint(*this, coords, mark, speed));
    for (const VCurveMark& mark : levelMarks)
        points.push_back(LevelPoint(*this, coords, mark, speed));
    SortByFrame(points);
    return points;
}

// Tries speeds from 250 down in steps of 5 and stops at the first one whose magnitude does not
// exceed the norm. With a norm of 0.70, a value of 0.74 at 120 and 0.68 at 115, the result is 115.
// If no speed fits, the loop ends at 0.
std::int32_t VCurve::GetModelSpeedByAnp(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const
{
    const double norm = GetAnpNorm(category, GetSegmentRadius(markIndex));
    std::int32_t v = 250;
    while (v > 0 && norm < std::fabs(GetModelAnp(dataSet, markIndex, v)))
        v -= 5;
    return v;
}

// Same descending search, but against the fixed limit 0.6 instead of a norm by category, so no
// category is needed.
std::int32_t VCurve::GetModelSpeedByPsi(VDataSet& dataSet, std::size_t markIndex) const
{
    std::int32_t v = 250;
    while (v > 0 && std::fabs(GetModelPsi(dataSet, markIndex, v)) > 0.6)
        v -= 5;
    return v;
}

std::int32_t VCurve::GetModelSpeedByRamp(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const
{
    return GetSpeedByRamp(category, GetLevelMarkSlope(dataSet, markIndex));
}

// Zero means that there is no calculation range or that no tried speed meets the threshold.
std::int32_t VCurve::GetExperimentalVkr(VDataSet& dataSet, double threshold, std::int64_t element) const
{
    const std::int32_t v = calc.FindExperimentalVkr(dataSet, threshold, element);
    return v < 0 ? -1 : v;
}

// Mean acceleration on the circle if its elevation were level: radius and elevation are held
// constant and only the speed varies from frame to frame. It reads the speed series as they stand
// and does not build them, so it returns 0 until they exist.
double VCurve::GetMeanAnpForLevel([[maybe_unused]] VDataSet& dataSet, std::int64_t element, VSpeedCategory category,
                                  double level) const
{
    const auto speeds = calc.GetSpeeds().find(category);
    if (!calc.HasRange() || speeds == calc.GetSpeeds().end())
        return 0;
    const std::size_t k = GetRadiusCount();
    // For the whole curve or a single radius this is the first circle, segment 1; otherwise
    // element e lies in segment 2e + 1.
    const std::size_t segment = element < 0 || k == 1 ? 1 : 2 * static_cast<std::size_t>(element) + 1;
    const double radius = GetSegmentRadius(segment);
    const std::uint64_t from = GetElementBoundFrame(0, 1, element);
    const std::uint64_t to = GetElementBoundFrame(0, 2, element);
    double sum = 0;
    std::uint64_t count = 0;
    // Starting no earlier than the first frame keeps f - GetFirst() from wrapping around; the size
    // test ends the loop at the end of the series.
    for (std::uint64_t f = std::max(from, calc.GetFirst()); f <= to && f - calc.GetFirst() < speeds->second.size(); ++f)
    {
        const std::int32_t v = speeds->second[f - calc.GetFirst()];
        if (v == -1)
            continue;
        sum += AnpByRadius(v, radius, level);
        ++count;
    }
    return count == 0 ? 0.0 : Round2(sum / static_cast<double>(count));
}

// Picks the candidate elevation with the least mean magnitude for AverageWeightCategory. With
// check set, a candidate is dropped as soon as one passenger category exceeds its norm. The speed
// series must be built beforehand: without them each mean is 0, all keys tie, and the first
// candidate, -150, is returned.
VOptimalLevel VCurve::GetOptimalLevel(VDataSet& dataSet, std::int64_t element, bool check) const
{
    const std::size_t k = GetRadiusCount();
    const std::size_t segment = element < 0 || k == 1 ? 1 : 2 * static_cast<std::size_t>(element) + 1;
    const double radius = GetSegmentRadius(segment);
    VLevelChoice choice;
    for (double h : LevelCandidates())
    {
        if (check)
        {
            const bool breaks = std::any_of(TapPassengerCategories.begin(), TapPassengerCategories.end(),
                                            [&](VSpeedCategory category)
                                            {
                                                return calc.GetSpeeds().contains(category) &&
                                                       std::fabs(GetMeanAnpForLevel(dataSet, element, category, h)) >
                                                           GetAnpNorm(category, radius);
                                            });
            if (breaks)
                continue;
        }
        choice.Offer(std::fabs(GetMeanAnpForLevel(dataSet, element, AverageWeightCategory, h)), h);
    }
    return choice.Result();
}

// The same choice as GetOptimalLevel, made from one speed per category and a bare radius instead
// of series over frames. Categories without a speed do not take part in the check.
VOptimalLevel FindOptimalLevelForRadius(double radius, const VSpeeds& speeds, bool check)
{
    const double curvature = RadiusFromCurvature(radius);
    const std::int32_t average = speeds.GetSpeed(AverageWeightCategory).GetValue();
    VLevelChoice choice;
    for (double h : LevelCandidates())
    {
        if (check)
        {
            const bool breaks =
                std::any_of(TapPassengerCategories.begin(), TapPassengerCategories.end(),
                            [&](VSpeedCategory category)
                            {
                                const VSpeed v = speeds.GetSpeed(category);
                                return v.IsSet() && std::fabs(AnpByCurvature(v.GetValue(), curvature, h)) >
                                                        GetAnpNorm(category, radius);
                            });
            if (breaks)
                continue;
        }
        choice.Offer(std::fabs(AnpByCurvature(average, curvature, h)), h);
    }
    VOptimalLevel result = choice.Result();
    // The key served only to rank the candidates; callers find 0 in anp here, not the acceleration
    // left at the chosen elevation.
    result.anp = 0;
    return result;
}

// Returns a copy, empty when the category has no series. Element 0 belongs to the frame given by
// GetCalcFirstFrame.
std::vector<double> VCurve::GetAnpSeries(VDataSet& dataSet, VSpeedCategory category) const
{
    calc.BuildAnp(dataSet, isModel);
    const auto found = calc.GetAnp().find(category);
    return found == calc.GetAnp().end() ? std::vector<double>{} : found->second;
}

// Zero is also returned when there is no range, so it cannot be told apart from a range that
// starts at frame 0.
std::uint64_t VCurve::GetCalcFirstFrame(VDataSet& dataSet) const
{
    calc.BuildRange(dataSet);
    return calc.HasRange() ? calc.GetFirst() : 0;
}

// Collects three peaks between two neighbouring plan marks, namely the slope and the mean of the
// lateral series and the slope of the roll series, and combines them into one index. Zero is
// returned when an input is absent.
double VCurve::GetComfortIndex(VDataSet& dataSet, std::size_t markIndex) const
{
    // PRM_KREN is preferred; PRM_TILT stands in for it when it cannot be loaded.
    const std::int32_t roll = EnsureParameterLoaded(dataSet, PRM_KREN) ? PRM_KREN : PRM_TILT;
    if (!EnsureParameterLoaded(dataSet, PRM_ABS_COORD) || !HasParameterData(dataSet, PRM_SPEED) ||
        !HasParameterData(dataSet, PRM_USK_HOR) || !HasParameterData(dataSet, roll))
        return 0;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VParameter& speed = dataSet.GetParameter(PRM_SPEED);
    VParameter& lateral = dataSet.GetParameter(PRM_USK_HOR);
    VParameter& rollSeries = dataSet.GetParameter(roll);
    const std::uint64_t from = planMarks.at(markIndex).index;
    const std::uint64_t to = std::min<std::uint64_t>(planMarks.at(markIndex + 1).index,
                                                     std::min(lateral.GetCount(), rollSeries.GetCount()) - 1);
    // Happens when a series ends before the first mark. Beyond this test the loop runs at least
    // once, so a, b and c lose their negative starting value; a negative base with the exponent
    // 2.283 would make pow return NaN.
    if (from > to)
        return 0;
    constexpr double lowest = -std::numeric_limits<double>::max();
    double a = lowest;
    double b = lowest;
    double c = lowest;
    // Windows of the distance travelled in one second at each frame's speed.
    constexpr double seconds = 1.0;
    for (std::uint64_t f = from; f <= to; ++f)
    {
        a = std::max(a, std::fabs(lateral.GetSlopeAroundBySpeed(f, seconds, coords, speed)));
        b = std::max(b, std::fabs(lateral.GetMeanAroundBySpeed(f, seconds, coords, speed)));
        c = std::max(c, std::fabs(rollSeries.GetSlopeAroundBySpeed(f, seconds, coords, speed)));
    }
    // The lateral part is cut off at zero, so a smooth ride cannot reduce the roll part. With a =
    // 0.2, b = 0.5 and c = 0.02 the lateral part is 0.0731 and the roll part 0.0025, giving about
    // 7.6.
    return (std::max(0.0, 0.2069 * a + 0.2854 * b - 0.111) + std::pow(3.64 * c, 2.283)) * 100;
}
