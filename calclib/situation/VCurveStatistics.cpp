// Elements of a curve and their statistics: radii, elevation, ramps, plan offset, gauge and wear; the speed over
// a straight insertion between two curves.

#include <algorithm>
#include <cmath>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VSidewayList.h"

namespace
{

// Offsets [a, b) into the calculator's series of the frames [from, to); false when the range is empty or leaves
// the series.
bool SeriesRange(const VCurveCalc& calc, std::uint64_t from, std::uint64_t to, std::uint64_t& a, std::uint64_t& b)
{
    // Checking from against the first frame also protects the subtraction that follows from
    // wrapping. The end is exclusive and may equal the end of the series: with first = 100 and 50
    // values, frames 120 to 150 give offsets 20 to 50.
    if (!calc.HasRange() || from >= to || from < calc.GetFirst() || to - calc.GetFirst() > calc.GetCount())
        return false;
    a = from - calc.GetFirst();
    b = to - calc.GetFirst();
    return true;
}

// Offsets [a, b) into the calculator's series between two bounds of an element's marks.
bool ElementSeriesRange(const VCurve& curve, int markKind, int fromBound, int toBound, std::int64_t element,
                        std::uint64_t& a, std::uint64_t& b)
{
    return SeriesRange(curve.GetCalc(), curve.GetElementBoundFrame(markKind, fromBound, element),
                       curve.GetElementBoundFrame(markKind, toBound, element), a, b);
}

// Value of the series at a frame; the frame lies within the calculator's range.
double SeriesAt(const VCurveCalc& calc, const std::vector<double>& series, std::uint64_t frame)
{
    // A frame outside the range makes at() throw, also one before the first frame, because the
    // difference wraps to a huge offset.
    return series.at(frame - calc.GetFirst());
}

// The range must not be empty, since the iterator is dereferenced unchecked; callers get their
// offsets from SeriesRange, which refuses empty ranges.
double SeriesMax(const std::vector<double>& series, std::uint64_t a, std::uint64_t b)
{
    return *std::max_element(series.begin() + static_cast<std::ptrdiff_t>(a),
                             series.begin() + static_cast<std::ptrdiff_t>(b));
}

double SeriesMin(const std::vector<double>& series, std::uint64_t a, std::uint64_t b)
{
    return *std::min_element(series.begin() + static_cast<std::ptrdiff_t>(a),
                             series.begin() + static_cast<std::ptrdiff_t>(b));
}

double Round2(double x)
{
    return RoundToDigits(x, 2);
}

// Mark values are curvatures scaled by STRAIGHT_RADIUS, so a value of 100 or -100 means a
// hundredth of that radius. A magnitude of 1 or less counts as straight, which also keeps the
// division away from zero.
double MarkRadius(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude > 1 ? VCurve::STRAIGHT_RADIUS / magnitude : VCurve::STRAIGHT_RADIUS;
}

// The pointer is borrowed from the data set, and null stands for no data; callers turn it into
// their own fallback.
const VParameter* ParameterWithData(VDataSet& dataSet, std::int32_t code)
{
    return HasParameterData(dataSet, code) ? &dataSet.GetParameter(code) : nullptr;
}

// Mean of a parameter over the frames [from, to), rounded to whole units; 0 when the parameter has no data.
double RoundedMean(VDataSet& dataSet, std::int32_t code, std::uint64_t from, std::uint64_t to)
{
    const VParameter* parameter = ParameterWithData(dataSet, code);
    return parameter == nullptr ? 0 : RoundHalfUp(RangeMean(*parameter, from, to, 0));
}

// Plain slope of a series between the frames of two marks: |Δv / Δx|, |Δv| when Δx is 0.
double MarkSlope(double va, double vb, double xa, double xb)
{
    const double dx = xa - xb;
    // A change from 0 to 90 mm over 100 m gives 0.9 mm/m, whichever end comes first.
    return dx == 0 ? std::fabs(va - vb) : std::fabs((va - vb) / dx);
}

// The extreme of the radius series scaled to the mean radius of the marks; an implausible result is logged.
double RadiusEstimate(double extreme, double seriesMean, double meanRadius, const wchar_t* label)
{
    // Only the ratio of the extreme to the mean comes from the series: 1100 against a mean of
    // 1000, with 800 m by the marks, gives 880 m. An implausible result is logged but still
    // returned.
    const double result = extreme / seriesMean * meanRadius;
    if (std::fabs(result) > 1000000)
        VLogStream(LogLevelDebug) << L"AvgR=" << meanRadius << label << extreme << L":AvgRC" << seriesMean
                                  << L":Result=" << result;
    return result;
}

} // namespace

bool VCurve::HasSpeedCategory(VDataSet& dataSet, VSpeedCategory category) const
{
    calc.BuildSpeeds(dataSet, isModel);
    return calc.GetCategories().contains(category);
}

// Marks after the removed one move down by one index. Plan and level marks are paired by index in
// methods such as GetMarkOffset and GetRampLength, so removing from one list alone shifts the
// pairs behind it.
bool VCurve::RemovePlanMark(std::size_t index)
{
    if (index >= planMarks.size())
        return false;
    planMarks.erase(planMarks.begin() + static_cast<std::ptrdiff_t>(index));
    MarksChanged();
    return true;
}

bool VCurve::RemoveLevelMark(std::size_t index)
{
    if (index >= levelMarks.size())
        return false;
    levelMarks.erase(levelMarks.begin() + static_cast<std::ptrdiff_t>(index));
    MarksChanged();
    return true;
}

// The curve counts as lying on a side track when its middle falls within an exit, the start
// included and the end not. Other kinds of side track are ignored, and so are entries that reach
// past the ride, since their coordinates could not be read.
bool VCurve::IsOnSideway(VDataSet& dataSet, const VSidewayList& sideways) const
{
    if (planMarks.empty() || !EnsureParameterLoaded(dataSet, PRM_ABS_COORD))
        return false;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const double middle = GetMiddleCoord(dataSet);
    for (std::uint64_t i = 0; i < sideways.GetCount(); ++i)
    {
        const VSideway& entry = sideways.GetItem(i);
        if (entry.kind != SIDEWAY_EXIT || entry.start >= coords.GetCount() || entry.end >= coords.GetCount())
            continue;
        if (coords.GetItem(entry.start) <= middle && middle < coords.GetItem(entry.end))
            return true;
    }
    return false;
}

// An element is refused only when three things hold together: a switch at its start, middle or
// end, a length under 30 m and a mean radius under 350 m. At a switch, 25 m of radius 300 is
// refused, while 40 m of the same radius is kept. Without passport data every element passes.
bool VCurve::IsTrackElement(VDataSet& dataSet, std::int64_t element) const
{
    if (!EnsureParameterLoaded(dataSet, PRM_APRINFO))
        return true;
    const VRange range = GetElementRange(dataSet, 0, element);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const bool switchThere =
        aprinfo.IsSwitchAt(range.begin) || aprinfo.IsSwitchAt(range.Middle()) || aprinfo.IsSwitchAt(range.end);
    return !(switchThere && range.Length() < 30 && GetMeanRadius(dataSet, element) < 350);
}

// Compares the speed of each category with the speed its ramp slope admits, frame by frame along
// one transition, and stops at the first excess. A negative element has no transition of its own
// and gives false.
bool VCurve::HasRampSpeedExcess(VDataSet& dataSet, bool rprVariant, std::int64_t element) const
{
    calc.BuildRampSpeeds(dataSet, isModel);
    if (!calc.HasRange() || element < 0)
        return false;
    const auto e = static_cast<std::size_t>(element);
    // The element counts transitions here, not circular parts: 0 takes level marks 0 and 1, 1
    // takes marks 2 and 3.
    const std::uint64_t from = levelMarks.at(2 * e).index;
    const std::uint64_t to = levelMarks.at(2 * e + 1).index;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (!SeriesRange(calc, from, to, a, b))
        return false;
    const std::vector<double>& slope = calc.GetLevelSlope();
    for (VSpeedCategory category : AllSpeedCategories)
    {
        const auto found = calc.GetSpeeds().find(category);
        if (found == calc.GetSpeeds().end())
            continue;
        for (std::uint64_t i = a; i < b; ++i)
        {
            const std::int32_t speed = found->second[i];
            // A frame without a speed for the category cannot exceed anything.
            if (speed == -1)
                continue;
            // The slope is rounded before the norm is looked up, so 1.004 is judged as 1.00.
            const double rounded = Round2(slope[i]);
            if (speed > (rprVariant ? GetSpeedByRampRpr(category, rounded) : GetSpeedByRamp(category, rounded)))
                return true;
        }
    }
    return false;
}

std::size_t VCurve::GetRadiusCount() const
{
    // Marks come in pairs that bound the transitions, and one circular part lies between
    // neighbouring pairs: 4 marks give 1 part, 6 give 2. The min keeps a curve with fewer than two
    // marks at 0 instead of wrapping.
    return planMarks.size() / 2 - std::min<std::size_t>(planMarks.size() / 2, 1);
}

// Finds the mark that bounds an element: 0 its outer start, 1 and 2 the ends of its circular part,
// 3 its outer end. Circular part i runs from mark 2i + 1 to 2i + 2. A transition between two parts
// goes to the one with the greater curvature, and bounds 0 and 3 use the same comparison, so
// neighbouring elements meet at one mark without gap or overlap.
std::size_t VCurve::GetElementBoundIndex(std::int64_t element, int boundType) const
{
    const std::size_t n = planMarks.size();
    const std::size_t k = GetRadiusCount();
    // With a single circular part, any element number means the whole curve.
    const bool whole = element < 0 || k == 1;
    // A negative element is raised to 0 before the cast, which would otherwise make a huge index.
    const auto i = static_cast<std::size_t>(std::max<std::int64_t>(element, 0));
    const auto magnitude = [this](std::size_t j) { return std::fabs(planMarks.at(j).value); };
    switch (boundType)
    {
    case 0:
        if (whole || i == 0)
            return 0;
        // With plan values 0, 50, 50, 100, 100, 0, element 1 starts at mark 2 and takes the
        // transition in, because 50 is not greater than 100.
        return magnitude(2 * i) > magnitude(2 * i + 1) ? 2 * i + 1 : 2 * i;
    case 1:
        return whole ? 1 : 2 * i + 1;
    case 2:
        // For the whole curve, bounds 1 and 2 leave out only the outer transitions; the inner ones
        // lie between them.
        return whole ? n - 2 : 2 * i + 2;
    case 3:
        if (whole || i + 1 == k)
            return n - 1;
        // In the same example element 0 ends at mark 2, just where element 1 starts.
        return magnitude(2 * i + 2) > magnitude(2 * i + 3) ? 2 * i + 3 : 2 * i + 2;
    default:
        return 0;
    }
}

// The mark index is chosen from the plan values even when a level mark is asked for, so the level
// marks have to match the plan marks one for one. Kind 0 reads plan marks, kind 1 level marks.
std::uint64_t VCurve::GetElementBoundFrame(int markKind, int boundType, std::int64_t element) const
{
    const std::size_t index = GetElementBoundIndex(element, boundType);
    if (markKind == 0)
        return planMarks.at(index).index;
    if (markKind == 1)
        return levelMarks.at(index).index;
    const std::uint64_t plan = planMarks.at(index).index;
    const std::uint64_t level = levelMarks.at(index).index;
    // Any other kind takes the wider of the two: the earlier mark at the start bounds, the later
    // one at the end bounds.
    return boundType <= 1 ? std::min(plan, level) : std::max(plan, level);
}

double VCurve::GetMarkAbsCoord(VDataSet& dataSet, int markKind, int boundType, std::int64_t element) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    return dataSet.GetAbsCoord().GetItem(GetElementBoundFrame(markKind, boundType, element));
}

VRange VCurve::GetElementRange(VDataSet& dataSet, int markKind, std::int64_t element) const
{
    return VRange(GetMarkAbsCoord(dataSet, markKind, 0, element), GetMarkAbsCoord(dataSet, markKind, 3, element));
}

VWaySection VCurve::GetElementWaySection(VDataSet& dataSet, int markKind, std::int64_t element) const
{
    const VRange range = GetElementRange(dataSet, markKind, element);
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    return dataSet.GetAprinfo().GetWaySection(range);
}

// The middle lies halfway between the coordinates of the first and last plan marks, not at the
// middle frame. At least one mark is needed.
double VCurve::GetMiddleCoord(VDataSet& dataSet) const
{
    return (GetMarkCoord(dataSet, 0) + GetMarkCoord(dataSet, planMarks.size() - 1)) / 2;
}

bool VCurve::IsInAprinfoRange(VDataSet& dataSet) const
{
    const double middle = GetMiddleCoord(dataSet);
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    // The start of the passport range belongs to it, the end does not.
    return aprinfo.absCoordBase <= middle && middle < aprinfo.absCoordEnd;
}

// Names the interval that begins at the mark: 2 an outer transition, 3 a circular part, 4 a
// transition between two circular parts. Six marks give 2, 3, 4, 3, 2 for the intervals 0 to 4.
int VCurve::GetSegmentKind(std::size_t markIndex) const
{
    if (markIndex == 0 || markIndex + 2 == planMarks.size())
        return 2;
    return markIndex % 2 == 1 ? 3 : 4;
}

double VCurve::GetMarkCoord(VDataSet& dataSet, std::size_t index) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    return dataSet.GetAbsCoord().GetItem(planMarks.at(index).index);
}

double VCurve::GetNextMarkCoord(VDataSet& dataSet, std::size_t index) const
{
    return GetMarkCoord(dataSet, index + 1);
}

double VCurve::GetMarkSpan(VDataSet& dataSet, std::size_t index) const
{
    return GetNextMarkCoord(dataSet, index) - GetMarkCoord(dataSet, index);
}

double VCurve::GetLevelMarkSpan(VDataSet& dataSet, std::size_t index) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    return coords.GetItem(levelMarks.at(index + 1).index) - coords.GetItem(levelMarks.at(index).index);
}

// Distance in whole metres between the plan mark and the level mark of the same index, without
// regard to which comes first.
double VCurve::GetMarkOffset(VDataSet& dataSet, std::size_t index) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    return RoundHalfUp(
        std::fabs(coords.GetItem(planMarks.at(index).index) - coords.GetItem(levelMarks.at(index).index)));
}

std::pair<double, double> VCurve::GetMarkOffsetPair(VDataSet& dataSet, std::size_t index) const
{
    return {GetMarkOffset(dataSet, index), GetMarkOffset(dataSet, index + 1)};
}

// The sharper of the two end marks decides, so a part whose marks differ slightly gets the smaller
// radius.
double VCurve::GetSegmentRadius(std::size_t markIndex) const
{
    return std::min(MarkRadius(planMarks.at(markIndex).value), MarkRadius(planMarks.at(markIndex + 1).value));
}

// The sign of the summed mark values gives the turn. It is 0 for a curve without marks or one
// whose values cancel out.
int VCurve::GetSide() const
{
    double sum = 0;
    for (const VCurveMark& mark : planMarks)
        sum += mark.value;
    return sum < 0 ? -1 : (sum > 0 ? 1 : 0);
}

std::int32_t VCurve::GetModelStatus() const
{
    // An unknown status falls back to 0, which keeps the index in GetStatusText within its five
    // texts.
    return status >= 0 && status <= 4 ? status : 0;
}

std::wstring VCurve::GetStatusText() const
{
    static const wchar_t* const texts[] = {L"Не оценивалась", L"Соответствует паспорту", L"Требует выправочных работ",
                                           L"Не соответствует установленной скорости", L"Неизвестный статус модели"};
    return texts[GetModelStatus()];
}

const std::set<VSpeedCategory>& VCurve::GetCategories(VDataSet& dataSet) const
{
    calc.BuildSpeeds(dataSet, isModel);
    return calc.GetCategories();
}

// An existing element gets the radius of its own circular part. Any other number means the whole
// curve, where the result is the length divided by the summed curvature, so long parts weigh more
// and sharp ones pull the radius down. The outer transitions are left out.
double VCurve::GetMeanRadius(VDataSet& dataSet, std::int64_t element) const
{
    if (element >= 0 && static_cast<std::size_t>(element) < GetRadiusCount())
        return GetSegmentRadius(2 * static_cast<std::size_t>(element) + 1);
    const std::size_t n = planMarks.size();
    // Fewer than four marks enclose no circular part.
    if (n < 4)
        return STRAIGHT_RADIUS;
    double s = 0;
    double t = 0;
    for (std::size_t b = 1; b + 2 < n; ++b)
    {
        const double span = GetMarkSpan(dataSet, b);
        if (b % 2 == 1)
            s += span / GetSegmentRadius(b);
        else
            s += span * (50000.0 / GetSegmentRadius(b - 1) + 50000.0 / GetSegmentRadius(b + 1)) / 100000.0;
        t += span;
    }
    // No curvature at all would divide by zero, so the curve counts as straight.
    return s == 0 ? STRAIGHT_RADIUS : std::fabs(t) / std::fabs(s);
}

namespace
{

// The greatest or least radius of an element's circular part, scaled to its mean radius.
double ExtremeRadius(VDataSet& dataSet, const VCurve& curve, std::int64_t element,
                     double (*extreme)(const std::vector<double>&, std::uint64_t, std::uint64_t), const wchar_t* label)
{
    // The radius series is read as it stands in the calculator, so the caller has to build it
    // first, as GetMaxRadius and GetMinRadius do.
    const VCurveCalc& calc = curve.GetCalc();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (!ElementSeriesRange(curve, 0, 1, 2, element, a, b))
        return VCurve::STRAIGHT_RADIUS;
    const double mean = SeriesMean(calc.GetRadius(), a, b);
    // A zero mean cannot serve as the divisor in RadiusEstimate.
    if (mean == 0)
        return VCurve::STRAIGHT_RADIUS;
    return RadiusEstimate(extreme(calc.GetRadius(), a, b), mean, curve.GetMeanRadius(dataSet, element), label);
}

} // namespace

double VCurve::GetMaxRadius(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildRadius(dataSet, isModel);
    return ExtremeRadius(dataSet, *this, element, SeriesMax, L":MaxRC=");
}

double VCurve::GetMinRadius(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildRadius(dataSet, isModel);
    return ExtremeRadius(dataSet, *this, element, SeriesMin, L":MinRC=");
}

double VCurve::GetRadiusSD(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildRadius(dataSet, isModel);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (!ElementSeriesRange(*this, 0, 1, 2, element, a, b))
        return 0;
    // The spread is taken around the mean of the series itself and is not scaled to the radius of
    // the marks, unlike the greatest and least radius.
    return SeriesSD(calc.GetRadius(), SeriesMean(calc.GetRadius(), a, b), a, b);
}

// Signed change of course from the outer start of the element to its outer end, both read at plan
// marks and subtracted in single precision. It is 0 when there is no course data.
double VCurve::GetTurnAngle(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* course = ParameterWithData(dataSet, PRM_COURSE);
    if (course == nullptr)
        return 0;
    const auto end = static_cast<float>(course->GetItem(GetElementBoundFrame(0, 3, element)));
    const auto start = static_cast<float>(course->GetItem(GetElementBoundFrame(0, 0, element)));
    return static_cast<float>(end - start);
}

namespace
{

// A statistic of the built level series over an element's circular part; 0 when the part is empty.
double LevelStatistic(const VCurve& curve, std::int64_t element,
                      double (*statistic)(const std::vector<double>&, std::uint64_t, std::uint64_t))
{
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // Bounds 1 and 2 of the level marks leave out the ramps at both ends.
    if (!ElementSeriesRange(curve, 1, 1, 2, element, a, b))
        return 0;
    return statistic(curve.GetCalc().GetLevel(), a, b);
}

} // namespace

double VCurve::GetMeanLevelOfMarks(std::size_t markIndex) const
{
    // The sign is dropped after averaging: 80 and 100 give 90, as do -80 and -100, while 50 and
    // -50 cancel to 0.
    return std::fabs((levelMarks.at(markIndex).value + levelMarks.at(markIndex + 1).value) / 2);
}

// A model curve takes the elevation of a circular part straight from its level marks. The series
// is averaged for a measured curve, and for a model curve with several parts when the whole of it
// is asked for.
double VCurve::GetMeanLevel(VDataSet& dataSet, std::int64_t element) const
{
    const std::size_t k = GetRadiusCount();
    if (isModel && k == 1)
        return GetMeanLevelOfMarks(1);
    if (isModel && element >= 0 && static_cast<std::size_t>(element) < k)
        return GetMeanLevelOfMarks(2 * static_cast<std::size_t>(element) + 1);
    calc.BuildLevel(dataSet, isModel);
    return LevelStatistic(*this, element, SeriesMean);
}

double VCurve::GetMaxLevel(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildLevel(dataSet, isModel);
    return LevelStatistic(*this, element, SeriesMax);
}

double VCurve::GetMinLevel(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildLevel(dataSet, isModel);
    return LevelStatistic(*this, element, SeriesMin);
}

// Averages the level as measured rather than the calculator's series. The side of the curve sets
// the sign, so a level that agrees in sign with the plan marks comes out positive, and a curve
// with side 0 gives 0.
double VCurve::GetMeanMeasuredLevel(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* measured = ParameterWithData(dataSet, PRM_LEVEL);
    const std::uint64_t from = GetElementBoundFrame(1, 1, element);
    const std::uint64_t to = GetElementBoundFrame(1, 2, element);
    // The last frame is included in the sum below, so it has to exist; elsewhere in these
    // statistics the end is mostly exclusive.
    if (measured == nullptr || to >= measured->GetCount() || to < from)
        return 0;
    double sum = 0;
    for (std::uint64_t i = from; i <= to; ++i)
        sum += measured->GetItem(i);
    return sum / static_cast<double>(to - from + 1) * GetSide();
}

double VCurve::GetLevelSD(VDataSet& dataSet, std::int64_t element) const
{
    // For a circular part of a model curve this mean comes from the marks, and the spread is then
    // measured around them. That path does not build the level series, hence the separate build
    // below.
    const double mean = GetMeanLevel(dataSet, element);
    calc.BuildLevel(dataSet, isModel);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (!ElementSeriesRange(*this, 1, 1, 2, element, a, b))
        return 0;
    return SeriesSD(calc.GetLevel(), mean, a, b);
}

// Covers the element from its outer start to its outer end by the level marks, ramps included,
// unlike the level statistics, which take the circular part. It is 0 when there is no deviation
// series.
double VCurve::GetMeanLevelDeviation(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildLevelDeviation(dataSet);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (calc.GetLevelDeviation().empty() || !ElementSeriesRange(*this, 1, 0, 3, element, a, b))
        return 0;
    return SeriesMean(calc.GetLevelDeviation(), a, b);
}

double VCurve::GetMaxLevelDeviation(VDataSet& dataSet, std::int64_t element) const
{
    calc.BuildLevelDeviation(dataSet);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (calc.GetLevelDeviation().empty() || !ElementSeriesRange(*this, 1, 0, 3, element, a, b))
        return 0;
    return SeriesMax(calc.GetLevelDeviation(), a, b);
}

// Slope of the straight line between two neighbouring level marks, rounded to two decimals. It
// uses the mark values and needs no series.
double VCurve::GetLevelMarkSlope(VDataSet& dataSet, std::size_t markIndex) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VCurveMark& a = levelMarks.at(markIndex);
    const VCurveMark& b = levelMarks.at(markIndex + 1);
    return Round2(MarkSlope(b.value, a.value, coords.GetItem(b.index), coords.GetItem(a.index)));
}

// Transition t lies between marks 2t and 2t + 1. A model curve uses the elevations of its marks; a
// measured one reads the level series at the frames of those marks, which therefore have to lie
// within the calculator's range.
double VCurve::GetLevelRampSlope(VDataSet& dataSet, std::size_t transition) const
{
    if (isModel)
        return GetLevelMarkSlope(dataSet, 2 * transition);
    calc.BuildLevel(dataSet, isModel);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t a = levelMarks.at(2 * transition).index;
    const std::uint64_t b = levelMarks.at(2 * transition + 1).index;
    return Round2(MarkSlope(SeriesAt(calc, calc.GetLevel(), a), SeriesAt(calc, calc.GetLevel(), b), coords.GetItem(a),
                            coords.GetItem(b)));
}

// Both model and measured curves read the curvature series here; there is no shortcut through the
// mark values as in GetLevelRampSlope.
double VCurve::GetCurvRampSlope(VDataSet& dataSet, std::size_t transition) const
{
    calc.BuildCurvature(dataSet, isModel);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t a = planMarks.at(2 * transition).index;
    const std::uint64_t b = planMarks.at(2 * transition + 1).index;
    return Round2(MarkSlope(SeriesAt(calc, calc.GetCurvature(), a), SeriesAt(calc, calc.GetCurvature(), b),
                            coords.GetItem(a), coords.GetItem(b)));
}

namespace
{

// The greatest sliding-base slope over the ramp; on a ramp shorter than the base, also its whole-ramp slope.
double MaxRampSlope(const VCurveCalc& calc, const VAbsCoordData& coords, const std::vector<double>& slope,
                    const std::vector<double>& values, std::uint64_t from, std::uint64_t to)
{
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // An empty ramp, or one that leaves the series, contributes 0.
    double result = SeriesRange(calc, from, to, a, b) ? SeriesMax(slope, a, b) : 0.0;
    const double length = std::fabs(coords.GetItem(to) - coords.GetItem(from));
    // The base is longer than such a ramp and would flatten its slope, so the slope from end to
    // end is considered too: 30 mm over 20 m gives 1.5 mm/m. The last check is inclusive because
    // the value at the end frame itself is read, and a zero length is kept out of the division.
    if (length < calc.GetRampBase() && length > 0 && calc.HasRange() && from >= calc.GetFirst() && to <= calc.GetLast())
        result = std::max(result, std::fabs(SeriesAt(calc, values, from) - SeriesAt(calc, values, to)) / length);
    return Round2(result);
}

} // namespace

double VCurve::GetMaxLevelRampSlope(VDataSet& dataSet, std::size_t transition) const
{
    // The slope series is built first; MaxRampSlope then reads both it and the level series from
    // the calculator.
    calc.BuildLevelSlope(dataSet, isModel);
    return MaxRampSlope(calc, dataSet.GetAbsCoord(), calc.GetLevelSlope(), calc.GetLevel(),
                        levelMarks.at(2 * transition).index, levelMarks.at(2 * transition + 1).index);
}

double VCurve::GetMaxCurvRampSlope(VDataSet& dataSet, std::size_t transition) const
{
    calc.BuildCurvatureSlope(dataSet, isModel);
    return MaxRampSlope(calc, dataSet.GetAbsCoord(), calc.GetCurvatureSlope(), calc.GetCurvature(),
                        planMarks.at(2 * transition).index, planMarks.at(2 * transition + 1).index);
}

// The greater of the two distances between plan and level marks, at the start and at the end of
// the transition. It is not rounded, unlike GetMarkOffset.
double VCurve::GetRampMarkOffset(VDataSet& dataSet, std::size_t transition) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const auto offset = [&](std::size_t j)
    { return std::fabs(coords.GetItem(planMarks.at(j).index) - coords.GetItem(levelMarks.at(j).index)); };
    return std::max(offset(2 * transition), offset(2 * transition + 1));
}

// The ramp runs from the earlier of the two start marks to the later of the two end marks. A plan
// transition over 100 to 160 m and a level one over 95 to 170 m give 75 m.
double VCurve::GetRampLength(VDataSet& dataSet, std::size_t transition) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::size_t a = 2 * transition;
    const std::size_t b = a + 1;
    const double end = std::max(coords.GetItem(levelMarks.at(b).index), coords.GetItem(planMarks.at(b).index));
    const double start = std::min(coords.GetItem(planMarks.at(a).index), coords.GetItem(levelMarks.at(a).index));
    return end - start;
}

VWayCoord VCurve::GetRampMiddle(VDataSet& dataSet, std::size_t transition) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::size_t a = 2 * transition;
    // This start has to be the same as the one in GetRampLength, or half the length would not lead
    // to the middle. In the example there, 95 + 37.5 gives 132.5 m, which the passport then turns
    // into a track coordinate.
    const double start = std::min(coords.GetItem(planMarks.at(a).index), coords.GetItem(levelMarks.at(a).index));
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    return dataSet.GetAprinfo().GetWayCoord(start + GetRampLength(dataSet, transition) / 2);
}

// Takes the levels from the series at the two level marks, also for a model curve, and drops the
// direction of the change.
double VCurve::GetRampLevelChange(VDataSet& dataSet, std::size_t transition) const
{
    calc.BuildLevel(dataSet, isModel);
    return std::fabs(SeriesAt(calc, calc.GetLevel(), levelMarks.at(2 * transition).index) -
                     SeriesAt(calc, calc.GetLevel(), levelMarks.at(2 * transition + 1).index));
}

double VCurve::GetMeanPlanOffset(VDataSet& dataSet, std::int64_t element) const
{
    // Model and measured curves each have a plan offset parameter of their own.
    const std::int32_t code = isModel ? PRM_MODEL_PLAN_OFFSET : PRM_PLAN_OFFSET;
    VParameter* offset = HasParameterData(dataSet, code) ? &dataSet.GetParameter(code) : nullptr;
    const std::uint64_t from = GetElementBoundFrame(0, 0, element);
    const std::uint64_t to = GetElementBoundFrame(0, 3, element);
    // An element that ends on one of the last two frames of the series gives 0 here, while
    // GetMaxPlanOffset cuts the range to the series instead.
    if (offset == nullptr || from >= to || to + 1 >= offset->GetCount())
        return 0;
    return offset->GetMeanAbs(from, to);
}

double VCurve::GetMaxPlanOffset(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* offset = ParameterWithData(dataSet, isModel ? PRM_MODEL_PLAN_OFFSET : PRM_PLAN_OFFSET);
    const std::uint64_t from = GetElementBoundFrame(0, 0, element);
    const std::uint64_t to =
        std::min<std::uint64_t>(GetElementBoundFrame(0, 3, element), offset == nullptr ? 0 : offset->GetCount());
    if (offset == nullptr || from >= to)
        return 0;
    return offset->GetMaxAbs(from, to);
}

double VCurve::GetMeanWidth(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* gauge = ParameterWithData(dataSet, GetWidthSourceCode(dataSet));
    if (gauge == nullptr)
        return 0;
    // The gauge is averaged over the circular part alone. Without a gauge parameter the result is
    // 0, not the nominal 1520 mm.
    return RangeMean(*gauge, GetElementBoundFrame(0, 1, element), GetElementBoundFrame(0, 2, element), 1520);
}

double VCurve::GetMaxWidth(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* gauge = ParameterWithData(dataSet, GetWidthSourceCode(dataSet));
    if (gauge == nullptr)
        return 0;
    const std::uint64_t from = GetElementBoundFrame(0, 1, element);
    // The range is cut to the length of the gauge series, so an element that runs past it is
    // judged on the frames it has; none left gives 0.
    const std::uint64_t to = std::min(GetElementBoundFrame(0, 2, element), gauge->GetCount());
    if (from >= to)
        return 0;
    double greatest = gauge->GetItem(from);
    for (std::uint64_t i = from + 1; i < to; ++i)
        greatest = std::max(greatest, static_cast<double>(gauge->GetItem(i)));
    // The greatest gauge is rounded in the same way as overstep values.
    return RoundOverstepValue(greatest);
}

double VCurve::GetMinWidth(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* gauge = ParameterWithData(dataSet, GetWidthSourceCode(dataSet));
    if (gauge == nullptr)
        return 0;
    return RangeMin(*gauge, GetElementBoundFrame(0, 1, element), GetElementBoundFrame(0, 2, element), 1520);
}

double VCurve::GetWidthSD(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* gauge = ParameterWithData(dataSet, GetWidthSourceCode(dataSet));
    if (gauge == nullptr)
        return 0;
    const std::uint64_t from = GetElementBoundFrame(0, 1, element);
    const std::uint64_t to = GetElementBoundFrame(0, 2, element);
    // The spread is taken around the mean over the same frames, so both calls must use one pair of
    // bounds.
    return RangeSampleSD(*gauge, RangeMean(*gauge, from, to, 1520), from, to);
}

namespace
{

enum class VWidthSide
{
    Front,
    Back,
};

std::int32_t SideCode(VWidthSide side)
{
    return side == VWidthSide::Front ? PRM_WIDTH_FRONT : PRM_WIDTH_BACK;
}

using VPairStatistic = double (*)(const VParameter&, const VParameter&, std::uint64_t, std::uint64_t);

// A statistic of the gauge against the gauge on one side over the whole element; the fallback when either has no
// data or, where the corrupt flags are wanted, the flags are not loaded.
double WidthDiffStatistic(VDataSet& dataSet, const VCurve& curve, std::int64_t element, VWidthSide side,
                          VPairStatistic statistic, double fallback, bool needsCorrupt)
{
    const VParameter* gauge = ParameterWithData(dataSet, GetWidthSourceCode(dataSet));
    const VParameter* other = ParameterWithData(dataSet, SideCode(side));
    // The corrupt flags are only checked for here, not loaded, and only for the statistics that
    // need them.
    if (gauge == nullptr || other == nullptr || (needsCorrupt && !dataSet.IsLoaded(PRM_CORRUPT)))
        return fallback;
    return statistic(*gauge, *other, curve.GetElementBoundFrame(0, 0, element),
                     curve.GetElementBoundFrame(0, 3, element));
}

} // namespace

double VCurve::GetMeanWidthDiffFront(VDataSet& dataSet, std::int64_t element) const
{
    // The front and back variants differ only in the side passed on. They cover the whole element
    // with its transitions, whereas the plain gauge statistics take the circular part.
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Front, RangeMeanAbsDiff, 0, false);
}

double VCurve::GetMeanWidthDiffBack(VDataSet& dataSet, std::int64_t element) const
{
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Back, RangeMeanAbsDiff, 0, false);
}

double VCurve::GetMaxWidthDiffFront(VDataSet& dataSet, std::int64_t element) const
{
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Front, RangeMaxAbsDiff, 0, false);
}

double VCurve::GetMaxWidthDiffBack(VDataSet& dataSet, std::int64_t element) const
{
    EnsureParameterLoaded(dataSet, PRM_CORRUPT);
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Back, RangeMaxAbsDiff, 0, false);
}

// The fallback is 100, so a lack of data reads as fully corrupt and not as good. This also applies
// while PRM_CORRUPT is not loaded; GetMaxWidthDiffBack requests it, this method does not.
double VCurve::GetWidthDiffCorruptFront(VDataSet& dataSet, std::int64_t element) const
{
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Front, RangeCorruptPercentOfPair, 100, true);
}

double VCurve::GetWidthDiffCorruptBack(VDataSet& dataSet, std::int64_t element) const
{
    return WidthDiffStatistic(dataSet, *this, element, VWidthSide::Back, RangeCorruptPercentOfPair, 100, true);
}

double VCurve::GetMeanWear(VDataSet& dataSet, std::int64_t element) const
{
    // Wear is averaged over the circular part, between bounds 1 and 2 of the plan marks, and given
    // in whole units.
    return RoundedMean(dataSet, PRM_UNI_WEAR, GetElementBoundFrame(0, 1, element), GetElementBoundFrame(0, 2, element));
}

double VCurve::GetMeanWearUnloaded(VDataSet& dataSet, std::int64_t element) const
{
    return RoundedMean(dataSet, PRM_UNI_WEAR_UNLOADED, GetElementBoundFrame(0, 1, element),
                       GetElementBoundFrame(0, 2, element));
}

double VCurve::GetWearUnloadedSD(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* wear = ParameterWithData(dataSet, PRM_UNI_WEAR_UNLOADED);
    if (wear == nullptr)
        return 0;
    // The mean and the spread use the same frames; only the final result is rounded, not the mean
    // that goes into it.
    const std::uint64_t from = GetElementBoundFrame(0, 1, element);
    const std::uint64_t to = GetElementBoundFrame(0, 2, element);
    return RoundHalfUp(RangeSampleSD(*wear, RangeMean(*wear, from, to, 0), from, to));
}

double VCurve::GetCorrWearCorruptPercent(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* wear = ParameterWithData(dataSet, PRM_WIDTH_CORRECTION_WEAR);
    // No correction wear at all counts as entirely corrupt, while the wear means give 0 in that
    // case.
    if (wear == nullptr)
        return 100;
    return RangeCorruptPercent(*wear, GetElementBoundFrame(0, 1, element), GetElementBoundFrame(0, 2, element));
}

double VCurve::GetMeanPull(VDataSet& dataSet, std::int64_t element) const
{
    // The pull is taken over the whole element, transitions included, unlike the wear.
    return RoundedMean(dataSet, PRM_DIFF_WIDTH, GetElementBoundFrame(0, 0, element),
                       GetElementBoundFrame(0, 3, element));
}

double VCurve::GetMaxPull(VDataSet& dataSet, std::int64_t element) const
{
    const VParameter* pull = ParameterWithData(dataSet, PRM_DIFF_WIDTH);
    if (pull == nullptr)
        return 0;
    return RangeMax(*pull, GetElementBoundFrame(0, 0, element), GetElementBoundFrame(0, 3, element), 0, 0, nullptr);
}

namespace
{

// Course of the curve's frame; the side of the plan values stands in when the course is not there.
int TurnSign(VDataSet& dataSet, const VCurve& curve)
{
    const VCurveMarks& plan = curve.GetPlanMarks();
    if (HasParameterData(dataSet, PRM_COURSE))
    {
        const VParameter& course = dataSet.GetParameter(PRM_COURSE);
        // The course is used only when it reaches the last mark of the curve; otherwise the plan
        // values decide.
        if (plan.back().index < course.GetCount())
        {
            const auto change = static_cast<float>(course.GetItem(plan.back().index)) -
                                static_cast<float>(course.GetItem(plan.front().index));
            // An unchanged course counts as 1. Neither path returns 0, unlike GetSide, so both
            // curves of an insertion always have a direction.
            return change >= 0 ? 1 : -1;
        }
    }
    return curve.GetSide() < 0 ? -1 : 1;
}

} // namespace

// Finds the speed allowed over the straight piece between two neighbouring curves; the first has
// to be the earlier one along the track. It describes the two curve ends that face each other and
// passes them on with the length between them. The result is -1 when the straight is too long to
// matter or no speed comes out.
int VCurve::GetInsertionSpeed(VDataSet& dataSet, const VCurve& first, const VCurve& second)
{
    const double x = second.GetMarkCoord(dataSet, 0) - first.GetMarkCoord(dataSet, first.GetPlanMarks().size() - 1);
    // The tolerance is kept in millimetres; the insertion is measured in metres.
    const double tolerance = VCalcOptions::CheckInitialized(VCalcOptions::Instance())
                                 .GetVar(L"INSERTION_LENGTH_TOLERANCE")
                                 .GetValue<double>() /
                             1000.0;
    // A tolerance of 500 mm becomes 0.5 m, so an insertion of 25.4 m is examined and one of 25.6 m
    // is not.
    if (x > 25.0 + tolerance)
        return -1;
    const std::size_t n1 = first.GetPlanMarks().size();
    VCurveEnd end1;
    end1.turnSign = TurnSign(dataSet, first);
    // The first curve is described by its far end. With six marks that is the transition between
    // marks 4 and 5, circular part 1 and ramp 2; with four marks it is marks 2 and 3, part 0 and
    // ramp 1.
    end1.transitionLength = first.GetMarkSpan(dataSet, n1 - 2);
    end1.radius = first.GetMeanRadius(dataSet, static_cast<std::int64_t>(n1 / 2) - 2);
    end1.rampSlope = first.GetLevelRampSlope(dataSet, n1 / 2 - 1);
    VCurveEnd end2;
    end2.turnSign = TurnSign(dataSet, second);
    // The second curve is met at its near end, so its first transition, circular part and ramp are
    // taken.
    end2.transitionLength = second.GetMarkSpan(dataSet, 0);
    end2.radius = second.GetMeanRadius(dataSet, 0);
    end2.rampSlope = second.GetLevelRampSlope(dataSet, 0);
    const int speed = StraightInsertionSpeed(end1, end2, x);
    // Any negative answer is reduced to -1, the value used for no speed.
    return speed < 0 ? -1 : speed;
}
