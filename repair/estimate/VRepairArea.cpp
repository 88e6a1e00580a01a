/*
 * Evaluates the stretch of a repair project on one ride and leaves the findings in a VRepairArea:
 * oversteps, profile figures and a record per kilometre. Estimate creates a VAreaEvaluation for
 * one call, and its Run fixes the range and frame limits first, since the later steps rest on
 * them. After a repair it then builds sections, searches level and gauge, compares the slopes and
 * collects curve pieces; the kilometre pass comes last because it reads what those steps left in
 * the members. Before a repair only the mean sssp and short kilometre records are made.
 */
#include "repair/estimate/VRepairArea.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveCalc.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveTables.h"
#include "calclib/situation/VSidewayList.h"
#include "repair/estimate/RepairSettings.h"
#include "repair/estimate/RepairSlopes.h"

namespace
{
// Measured values are rounded to a whole number before they meet a threshold; equality passes neither test.
class VPlusCondition : public VOverstepCondition
{
public:
    explicit VPlusCondition(double threshold) : threshold(threshold) {}
    // A level of 8.4 rounds to 8 and does not pass a threshold of 8; 8.6 rounds to 9 and does.
    bool Test(double value, double) const override { return RoundToDigits(value, 0) > threshold; }

private:
    double threshold;
};

class VMinusCondition : public VOverstepCondition
{
public:
    explicit VMinusCondition(double threshold) : threshold(threshold) {}
    // The threshold is the signed lower limit: with -8, a level of -8.4 rounds to -8 and stays
    // inside, while -8.6 rounds to -9 and passes the test.
    bool Test(double value, double) const override { return RoundToDigits(value, 0) < threshold; }

private:
    double threshold;
};

// One section of the area after the repair: the circular part of a curve or a straight, with its level points.
struct VRepairSection
{
    VRange range{0, 0};
    // The measured mean level, rounded. It stays 0 for a straight and, like circleCurvature, only
    // goes into the log line of EvaluateLevel.
    float circleLevel = 0;
    float circleCurvature = 0;
    bool isCurve = false;
    std::int64_t curveIndex = -1;
    double designLevel = 0;
    // Set when a project curve lies near enough. An unmatched curve has no design level to be held
    // against, so it yields neither an overstep nor a share in a kilometre's level deviation.
    bool matched = false;
    // From here on parallel lists with one entry per level point: a curve gets a single entry at
    // its middle, a straight one per frame, a straight of 50 m or less none. levelNorms is filled
    // for straights only and must not be indexed for a curve.
    std::vector<float> values;
    std::vector<double> coords;
    std::vector<std::uint64_t> indices;
    std::vector<float> levelNorms;
    std::vector<float> thresholds;
};

bool Meets(const VRange& a, const VRange& b)
{
    return a.Intersection(b).IsValid();
}

// The way section's grade of the СССП margin applies to these repair types only.
bool IsSsspGradedRepairType(std::int64_t type)
{
    return type == 1 || type == 2 || type == 3 || type == 10 || type == 11 || type == 28 || type == 29;
}

// The speed is above the highest speed at which the level ramp (mm/m) stays within the norm.
bool IsSpeedAboveRampLimit(VSpeed speed, double ramp, VSpeedCategory category)
{
    // The ramp is rounded to two digits before the norm is looked up. A speed equal to the limit
    // is not above it, and neither is an unset one.
    return speed.IsSet() && speed.GetValue() > GetSpeedByRamp(category, RoundToDigits(ramp, 2));
}

// What one call of the evaluation works on.
class VAreaEvaluation
{
public:
    // Only references are kept, so the area, the ride, the project and the options must outlive
    // the object; Estimate uses it as a temporary within one statement.
    VAreaEvaluation(VRepairArea& area, VDataSet& ride, const VRepairProject& project,
                    const VRepairAreaOptions& options)
        : area(area), ride(ride), aprinfo(ride.GetAprinfo()), project(project), options(options),
          abs(ride.GetAbsCoord()), sideways(ride.GetSidewayList())
    {
    }

    // Range and flag are replaced, but oversteps and kilometres are appended and the gradient
    // maxima start from the values already stored, so a second run on the same area would add to
    // the first.
    void Run(bool before)
    {
        area.isBefore = before;
        area.range = aprinfo.GetAbsSection(project.section);
        // Both limits are clamped to the ride. The frame scans below treat idxEnd as exclusive.
        idxStart = FindIndex(area.range.begin);
        idxEnd = FindIndex(area.range.end);
        gaugeCode = GetWidthSourceCode(ride);
        ComputeMeanSssp();
        if (!before)
        {
            BuildSections();
            EvaluateLevel();
            FindGaugeExcesses();
            // Sorting waits for both searches and also takes in the oversteps the area held
            // before. The stable sort leaves oversteps with the same beginning in the order they
            // were added.
            std::stable_sort(area.oversteps.begin(), area.oversteps.end(),
                             [](const VRepairOverstep& a, const VRepairOverstep& b)
                             { return a.range.begin < b.range.begin; });
            EvaluateProfile();
            CollectFpoPieces();
        }
        // The end kilometre is included; EvaluateKm cuts the first and the last one to the frames
        // of the area.
        for (std::int32_t km = project.section.start.km; km <= project.section.end.km; ++km)
            EvaluateKm(km);
    }

private:
    std::uint64_t FindIndex(double x) const { return abs.FindIndex(x, VClamp::On); }

    std::int32_t PassengerSpeed(double x) const { return aprinfo.GetSpeed(0, x).GetValue(); }

    double LevelThreshold(double x) const { return RepairLevelThreshold(PassengerSpeed(x), project.repairTypeId); }

    // Callers differ in strictness: a kilometre, a profile element or a curve piece is dropped
    // above 0.5, while an overstep gets no kilometre as soon as the share is not 0.
    double SidewayShare(std::uint64_t from, std::uint64_t to) const { return sideways.GetCoveredFraction(from, to); }

    bool IsParameterLoaded(std::int32_t code) const { return ride.IsLoaded(code); }

    // Each record that overlaps the project section has the same weight, whatever its length: 150
    // and 170 give 160. Without a record the mean is 0, which also avoids a division by zero.
    void ComputeMeanSssp()
    {
        double sum = 0;
        std::size_t count = 0;
        for (const VStatData& record : ride.GetStatistics().kms.records)
        {
            // Two stretches overlap when neither ends before the other starts, so a record that
            // merely touches the section's start or end counts too.
            if (!VWayCoord::IsAfter(record.start_way, project.section.end) &&
                VWayCoord::IsNotBefore(record.end_way, project.section.start))
            {
                sum += record.sssp;
                ++count;
            }
        }
        area.meanSssp = count == 0 ? 0 : sum / static_cast<double>(count);
    }

    // Makes one section per radius, so a curve of two radii gives two sections with the same
    // curveIndex. A section is kept whole even where it reaches beyond the area, and its mean
    // level is then taken over its full length.
    void BuildSections()
    {
        VCurveList& curves = ride.GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t n = 0; n < curves.GetCount(); ++n)
        {
            const VCurve& curve = curves.GetItem(n);
            // With -1 in place of a radius number the marks are those of the whole curve. This
            // cheap test spares the radius loop for curves away from the area.
            const VRange whole(curve.GetMarkAbsCoord(ride, 1, 1, -1), curve.GetMarkAbsCoord(ride, 1, 2, -1));
            if (!Meets(whole, area.range))
                continue;
            const VCurveMarks& plan = curve.GetPlanMarks();
            for (std::size_t j = 0; j < curve.GetRadiusCount(); ++j)
            {
                const auto part = static_cast<std::int64_t>(j);
                VRepairSection section;
                section.range = VRange(curve.GetMarkAbsCoord(ride, 1, 1, part), curve.GetMarkAbsCoord(ride, 1, 2, part));
                if (!Meets(section.range, area.range))
                    continue;
                section.isCurve = true;
                section.curveIndex = static_cast<std::int64_t>(n);
                section.circleLevel = static_cast<float>(std::round(curve.GetMeanMeasuredLevel(ride, part)));
                // The curvature of a part is the mean of its two plan marks: marks 1 and 2 for the
                // first radius, 3 and 4 for the second.
                section.circleCurvature = static_cast<float>((plan.at(2 * j + 1).value + plan.at(2 * j + 2).value) / 2);
                sections.push_back(section);
            }
        }
        SortSections();
        if (options.evaluateStraights)
            AddStraights(curves);
    }

    // Sections with the same beginning keep the order in which they were added.
    void SortSections()
    {
        std::stable_sort(sections.begin(), sections.end(), [](const VRepairSection& a, const VRepairSection& b)
                         { return a.range.begin < b.range.begin; });
    }

    void AddStraight(const VRange& range, std::int64_t curveIndex)
    {
        VRepairSection straight;
        straight.range = range;
        straight.curveIndex = curveIndex;
        sections.push_back(straight);
    }

    void AddStraights(VCurveList& curves)
    {
        // No curve part lies in the area, so the whole area is taken as one straight.
        if (sections.empty())
        {
            if (area.range.IsValid())
                AddStraight(area.range, 0);
            SortSections();
            return;
        }
        const auto firstLevel = [&](std::uint64_t n) { return curves.GetItem(n).GetMarkAbsCoord(ride, 1, 0, -1); };
        const auto lastLevel = [&](std::uint64_t n) { return curves.GetItem(n).GetMarkAbsCoord(ride, 1, 3, -1); };
        // When a curve is already under way at the area's beginning there is no room for a first
        // straight; that is logged and the evaluation goes on.
        const VRange first(area.range.begin, firstLevel(0));
        if (first.IsValid())
            AddStraight(first, -1);
        else
            VLogStream(LogLevelInfo) << L"Пропущена первая прямая " << first.begin << L"-" << first.end;
        for (std::uint64_t n = 0; n + 1 < curves.GetCount(); ++n)
        {
            // Gaps are taken between all neighbouring curves of the ride and cut to the area, so a
            // gap outside the area gives an invalid range and is dropped.
            const VRange between = VRange(lastLevel(n), firstLevel(n + 1)).Intersection(area.range);
            if (between.IsValid())
                AddStraight(between, -1);
        }
        // A curve part was found in the area, so the list holds at least one curve and the
        // unsigned count minus one cannot wrap round.
        const VRange last(lastLevel(curves.GetCount() - 1), area.range.end);
        if (last.IsValid())
            AddStraight(last, -1);
        else
            VLogStream(LogLevelInfo) << L"Пропущена последняя прямая " << last.begin << L"-" << last.end;
        SortSections();
    }

    // Fills the value lists of the sections and adds the level oversteps. Without the level
    // channel the lists stay empty, and ComputeLevelDeviation then reports -1 for each kilometre.
    void EvaluateLevel()
    {
        if (!IsParameterLoaded(PRM_LEVEL))
        {
            VLogStream(LogLevelError) << L"Не загружен параметр: уровень";
            return;
        }
        // A zero option falls back to 100. EvaluateCurveLevel reads delta, so it has to be set
        // before the loop.
        delta = options.coordDelta == 0 ? 100 : options.coordDelta;
        VParameter& level = ride.GetParameter(PRM_LEVEL);
        for (VRepairSection& section : sections)
        {
            // EvaluateStraightLevel leaves out 25 m at either end, so a straight of 50 m or less
            // would have no points. It stays in the list without values.
            if (section.isCurve)
                EvaluateCurveLevel(section, level);
            else if (section.range.Length() > 50)
                EvaluateStraightLevel(section, level);
            VLogStream(LogLevelInfo) << FormatWayCoord(aprinfo.GetWayCoord(section.range.begin)) << L" - "
                                     << FormatWayCoord(aprinfo.GetWayCoord(section.range.end))
                                     << L": H=" << section.circleLevel << L", " << (section.matched ? L"+" : L"-")
                                     << (section.isCurve ? L"C" : L" ") << L", P=" << section.designLevel
                                     << L", C=" << section.circleCurvature;
        }
    }

    // Holds the mean measured level of the circular part against the elevation of the nearest
    // project curve. A mean of -78.4 against an elevation of 75 gives 78 - 75 = 3; magnitudes are
    // compared, so the signs of the two do not matter.
    void EvaluateCurveLevel(VRepairSection& section, const VParameter& level)
    {
        const double start = section.range.begin;
        double best = 1e9;
        const VRepairCurve* nearest = nullptr;
        // Nearest means the smallest distance between the project's first transition end and the
        // start of the circular part. The strict comparison keeps the first of equally near
        // curves.
        for (const VRepairCurve& curve : project.curves)
        {
            if (std::fabs(curve.firstTransitionEnd - start) < std::fabs(best - start))
            {
                best = curve.firstTransitionEnd;
                nearest = &curve;
            }
        }
        // Being nearest is not enough, the distance must also be below delta: with 100, an offset
        // of 99 matches and one of 100 does not. Without a match designLevel stays 0.
        if (nearest != nullptr && delta > std::fabs(std::fabs(best) - std::fabs(start)))
        {
            section.designLevel = nearest->elevation;
            section.matched = true;
        }
        const std::uint64_t from = FindIndex(section.range.begin);
        const std::uint64_t to = FindIndex(section.range.end);
        double deviation = 0;
        // Frames beyond the level channel leave the deviation at 0. The test of from against to
        // also keeps the divisor above zero.
        if (from <= to && to < level.GetCount())
        {
            double sum = 0;
            for (std::uint64_t i = from; i <= to; ++i)
                sum += level.GetItem(i);
            const double mean = sum / static_cast<double>(to - from + 1);
            deviation = std::round(std::fabs(mean)) - std::fabs(section.designLevel);
        }
        const double middle = section.range.Middle();
        // The stored value keeps its sign, so a curve lower than designed counts as negative in
        // ComputeLevelDeviation, while the overstep below gets the magnitude.
        section.values.push_back(static_cast<float>(deviation));
        section.coords.push_back(middle);
        section.indices.push_back(FindIndex(middle));
        const double threshold = LevelThreshold(middle);
        section.thresholds.push_back(static_cast<float>(threshold));
        const double rounded = RoundToDigits(std::fabs(deviation), 0);
        // The overstep covers the whole circular part with its middle as the extreme point. Its
        // kilometre is -1 until AssignOversteps finds one.
        if (section.matched && rounded > threshold)
            area.oversteps.push_back(
                {VRepairOverstepKind::CurveLevelDeviation, section.range, middle, rounded, threshold, -1});
    }

    // Both ends of a norm belong to it, and where two norms share a border the first in the
    // project's list wins. A place without a norm counts as 0.
    float LevelNormAt(double x) const
    {
        for (const VRepairLevelNorm& norm : project.levelNorms)
            if (norm.absStart <= x && x <= norm.absEnd)
                return static_cast<float>(norm.norm);
        return 0;
    }

    // A finished excess of a straight's level longer than 30 m.
    void TakeLevelExcesses(VFindExcess& finder, bool plus, double threshold)
    {
        // Empties the finder's queue. A short excess is left by continue, which still runs Pop;
        // without that the loop would stay on the same front element.
        for (; finder.HasData(); finder.Pop())
        {
            const VPointSequence& points = finder.Front()->points;
            if (PointDequeSpan(points) <= 30)
                continue;
            const VPoint& extreme = plus ? PointDequeMaxPoint(points) : PointDequeMinPoint(points);
            area.oversteps.push_back({VRepairOverstepKind::StraightLevelExcess,
                                      VRange(points.front().coord, points.back().coord), extreme.coord,
                                      RoundToDigits(extreme.value, 0), threshold, -1});
        }
    }

    // Judges a mean taken around each frame and not the single reading, so that a lone spike
    // weighs little. A straight from 1000 to 1060 gives points from 1025 up to, but not including,
    // 1035.
    void EvaluateStraightLevel(VRepairSection& section, VParameter& level)
    {
        const std::uint64_t last = FindIndex(section.range.end - 25);
        for (std::uint64_t i = FindIndex(section.range.begin + 25); i < last; ++i)
        {
            section.values.push_back(static_cast<float>(level.GetMeanAround(i, 50, abs)));
            section.coords.push_back(abs.GetItem(i));
            section.indices.push_back(i);
            section.levelNorms.push_back(LevelNormAt(abs.GetItem(i)));
        }
        // Without points there is no first coordinate from which to take the threshold.
        if (section.coords.empty())
            return;
        // The threshold at the first point holds for the whole straight, even where the speed
        // changes along it.
        const auto threshold = static_cast<float>(LevelThreshold(section.coords.front()));
        section.thresholds.assign(section.coords.size(), threshold);
        // One finder for each side, because a straight can leave the band in both directions and
        // each excess needs its own run of points.
        VFindExcess above;
        VFindExcess below;
        for (std::size_t j = 0; j < section.values.size(); ++j)
        {
            VPoint point;
            point.Init(section.coords[j], section.values[j]);
            above.PutChecked(point, VPlusCondition(threshold));
            TakeLevelExcesses(above, true, threshold);
            below.PutChecked(point, VMinusCondition(-threshold));
            TakeLevelExcesses(below, false, threshold);
        }
        // An excess that lasts to the end of the straight is an excess all the same.
        above.Flush();
        TakeLevelExcesses(above, true, threshold);
        below.Flush();
        TakeLevelExcesses(below, false, threshold);
    }

    // The threshold is that of the frame whose put finished the excesses.
    void TakeGaugeExcesses(VFindExcess& finder, VRepairOverstepKind kind, double threshold)
    {
        // There is no minimum length here, unlike the search on straights: a single frame is
        // enough for an overstep.
        for (; finder.HasData(); finder.Pop())
        {
            const VPointSequence& points = finder.Front()->points;
            const VPoint& extreme =
                kind == VRepairOverstepKind::GaugeWidening ? PointDequeMaxPoint(points) : PointDequeMinPoint(points);
            VRange range(points.front().coord, points.back().coord);
            // An excess of one frame has no length, so it gets a range of 1 m around its extreme:
            // a point at 2500.3 becomes 2499.8 to 2500.8.
            if (range.Length() < 1)
                range = VRange(extreme.coord - 0.5, extreme.coord + 0.5);
            // The extreme keeps its measured value, although the test compared the rounded one:
            // 1526.3 is stored as 1526.3.
            area.oversteps.push_back({kind, range, extreme.coord, extreme.value, threshold, -1});
        }
    }

    double GaugeThreshold(VRepairOverstepKind kind, double x) const
    {
        // Up to 140 the band is 1517 to 1525, above that the narrower 1518 to 1523. The limits
        // themselves are allowed: at 120, a gauge of 1525.4 rounds to 1525 and is no widening.
        const bool slow = PassengerSpeed(x) <= 140;
        if (kind == VRepairOverstepKind::GaugeWidening)
            return slow ? 1525 : 1523;
        return slow ? 1517 : 1518;
    }

    // Searches both directions in one pass over the area's frames. A missing gauge channel is
    // logged and ends only this search; the steps after it still run.
    void FindGaugeExcesses()
    {
        if (!IsParameterLoaded(gaugeCode))
        {
            VLogStream(LogLevelError) << L"Не загружен параметр: ширина колеи";
            return;
        }
        const VParameter& gauge = ride.GetParameter(gaugeCode);
        VFindExcess widening;
        VFindExcess narrowing;
        // Declared outside the loop because the flush after it needs the thresholds of the last
        // frame read.
        double wide = 0;
        double narrow = 0;
        for (std::uint64_t i = idxStart; i < idxEnd && i < gauge.GetCount(); ++i)
        {
            // A corrupt frame goes into neither finder, so it neither opens nor closes an excess.
            if (gauge.IsCorrupt(i))
                continue;
            const double x = abs.GetItem(i);
            VPoint point;
            point.Init(x, gauge.GetItem(i));
            wide = GaugeThreshold(VRepairOverstepKind::GaugeWidening, x);
            narrow = GaugeThreshold(VRepairOverstepKind::GaugeNarrowing, x);
            widening.PutChecked(point, VPlusCondition(wide));
            narrowing.PutChecked(point, VMinusCondition(narrow));
            TakeGaugeExcesses(widening, VRepairOverstepKind::GaugeWidening, wide);
            TakeGaugeExcesses(narrowing, VRepairOverstepKind::GaugeNarrowing, narrow);
        }
        // An excess still open at the end of the area is reported as well, with the thresholds of its last frame.
        widening.Flush();
        narrowing.Flush();
        TakeGaugeExcesses(widening, VRepairOverstepKind::GaugeWidening, wide);
        TakeGaugeExcesses(narrowing, VRepairOverstepKind::GaugeNarrowing, narrow);
    }

    // Builds two slope lists over the same marks, one from the project's heights and one from the
    // measured profile, and compares them element by element.
    void EvaluateProfile()
    {
        if (IsParameterLoaded(PRM_PROFILE))
        {
            const VParameter& profile = ride.GetParameter(PRM_PROFILE);
            std::vector<VProfileMark> design;
            std::vector<VProfileMark> measured;
            for (const VRepairProfileMark& mark : project.projectMarks)
            {
                const double x = aprinfo.GetAbsCoord(mark.coord);
                const std::uint64_t z = abs.FindIndex(x, VClamp::Off);
                // A mark beyond the profile channel is left out of both lists. Dropping it from
                // one alone would shift the pairing of elements by their number below.
                if (z >= profile.GetCount())
                    continue;
                design.push_back({z, x, mark.profile, false});
                measured.push_back({z, x, profile.GetItem(z), false});
            }
            BuildSlopes(design, designSlopes);
            BuildSlopes(measured, measuredSlopes);
            const std::vector<VSlope>& designElements = designSlopes.GetRecords();
            for (std::size_t j = 0; j < measuredSlopes.GetRecords().size(); ++j)
            {
                const VSlope& element = measuredSlopes.GetRecords()[j];
                const double g = element.GetGradient();
                // A measured element without a design element of the same number counts as having
                // no difference.
                const double d = j < designElements.size() ? g - designElements[j].GetGradient() : 0;
                // Magnitudes decide but the sign is stored: after 6.5, a gradient of -8 is kept as
                // -8.
                if (std::fabs(g) > std::fabs(area.maxGradient))
                    area.maxGradient = g;
                if (std::fabs(d) > std::fabs(area.maxGradientDiff))
                    area.maxGradientDiff = d;
                area.minElementLength = std::min(area.minElementLength, element.GetLength());
            }
            area.maxReducedGradient = MaxReducedGradient(measuredSlopes);
        }
        if (IsParameterLoaded(PRM_JAGGY_PROFILE))
        {
            const VParameter& jaggy = ride.GetParameter(PRM_JAGGY_PROFILE);
            float greatest = 0;
            for (std::uint64_t i = idxStart; i < idxEnd && i < jaggy.GetCount(); ++i)
                greatest = std::max(greatest, std::fabs(jaggy.GetItem(i)));
            area.maxJaggyProfile = greatest;
        }
    }

    static void BuildSlopes(std::vector<VProfileMark>& marks, VSlopeList& slopes)
    {
        // Both mark lists hold the same indices and coordinates in the same order, so sorting each
        // by these keys keeps them paired.
        std::stable_sort(marks.begin(), marks.end(), [](const VProfileMark& a, const VProfileMark& b)
                         { return a.index != b.index ? a.index < b.index : a.x < b.x; });
        VProfileMarkList list;
        for (const VProfileMark& mark : marks)
            list.Add(mark);
        slopes.BuildForRepair(list);
    }

    // Gathers the speed pieces of each curve that has at least half its length in the area; a
    // share of exactly 0.5 is enough. GradeCurves later picks from them by kilometre.
    void CollectFpoPieces()
    {
        VCurveList& curves = ride.GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t n = 0; n < curves.GetCount(); ++n)
        {
            const VCurve& curve = curves.GetItem(n);
            if (CoveredCurveShare(area.range, curve, ride) < 0.5)
                continue;
            const std::vector<VCurveSpeedAreaInfo> pieces = curve.GetSpeedAreaInfo(ride);
            fpoPieces.insert(fpoPieces.end(), pieces.begin(), pieces.end());
        }
    }

    // Appends the record of one kilometre. One without frames in the area, or with more than half
    // of them on sideways, gets no record, so area.kms can have gaps in its numbering.
    void EvaluateKm(std::int32_t km)
    {
        const VAprinfoKmRecord record = aprinfo.GetKm(km);
        const double ks = record.base;
        const double ke = record.end;
        // Cuts the kilometre to the area: if its frames run from 4000 to 5000 and the area starts
        // at frame 4300, only 4300 to 5000 are evaluated.
        const std::uint64_t from = std::max(FindIndex(ks), idxStart);
        const std::uint64_t to = std::min(FindIndex(ke), idxEnd);
        if (from >= to)
            return;
        const double share = SidewayShare(from, to);
        if (share > 0.5)
        {
            VLogStream(LogLevelWarn) << L"Километр " << km << L" пропущен: пересечение с участками боковых путей "
                                     << share;
            return;
        }
        VRepairAreaKm result;
        result.km = km;
        result.isBefore = area.isBefore;
        std::wostringstream text;
        text << L"Км " << km << L" оценен по инструкции " << L"75р"
             << (area.isBefore ? L", участок до ремонта" : L", участок после ремонта") << L"\n";
        for (const VStatData& statistics : ride.GetStatistics().kms.records)
        {
            // Only a record with picket 0 is taken, and the first one wins. If there is none, sssp
            // is not assigned, which GradeSsspMargin tests for.
            if (statistics.km == km && statistics.picket == 0)
            {
                result.sssp = statistics.sssp;
                break;
            }
        }
        // A kilometre before the repair ends with its sssp and heading text. The steps here follow
        // the search for sssp because GradeSsspMargin reads it, and their order is also the order
        // of the lines in the text.
        if (!area.isBefore)
        {
            TakeProjectKmResults(result);
            ScanFrames(result, from, to);
            ComputeLevelDeviation(result, ks, ke, text);
            AssignOversteps(km, ks, ke);
            ComputeGradientDifference(result, ks, ke);
            GradeCurves(result, text);
            GradeSsspMargin(result, ks, ke, text);
            // These speeds must be in the area before Estimate is called; nothing here searches
            // for them.
            result.grkMaxSpeed = area.grkMaxSpeeds[km].GetMaxSpeed();
        }
        result.text = text.str();
        VLogStream(LogLevelInfo) << result.text;
        area.kms.push_back(std::move(result));
    }

    // Overstep counts, penalty, grade and permitted speed come from the project's own table, not
    // from the ride. The first row of the kilometre is used, and without one the record keeps its
    // initial values.
    void TakeProjectKmResults(VRepairAreaKm& result) const
    {
        for (const VRepairKmEstimate& row : project.kmEstimates)
        {
            if (row.km != result.km)
                continue;
            result.oversteps2 = static_cast<std::int32_t>(row.degree2);
            result.oversteps3 = static_cast<std::int32_t>(row.degree3);
            result.oversteps4 = static_cast<std::int32_t>(row.degree4);
            result.penalty = static_cast<std::int32_t>(row.points);
            result.grkGrade = static_cast<std::int32_t>(row.grkEstimate);
            result.grkSpeed = row.permittedSpeed;
            return;
        }
    }

    // Finds the kilometre's greatest irregularities and gauge deviations in one pass. A channel
    // may be missing or shorter than the frame range, so each is checked on its own and a lacking
    // one does not hold up the others.
    void ScanFrames(VRepairAreaKm& result, std::uint64_t from, std::uint64_t to)
    {
        const VParameter* jaggyProfile = LoadedParameter(PRM_JAGGY_PROFILE);
        const VParameter* jaggyPlan = LoadedParameter(PRM_JAGGY_PLAN);
        const VParameter* gauge = LoadedParameter(gaugeCode);
        for (std::uint64_t i = from; i < to; ++i)
        {
            if (jaggyProfile != nullptr && i < jaggyProfile->GetCount())
                result.maxJaggyProfile = std::max(result.maxJaggyProfile, std::fabs(jaggyProfile->GetItem(i)));
            if (jaggyPlan != nullptr && i < jaggyPlan->GetCount())
                result.maxJaggyPlan = std::max(result.maxJaggyPlan, std::fabs(jaggyPlan->GetItem(i)));
            if (gauge == nullptr || i >= gauge->GetCount() || gauge->IsCorrupt(i))
                continue;
            // The reading is rounded before the norm is subtracted: 1526.3 at a norm of 1520 gives
            // 6. Widening is kept as a positive figure and narrowing as a negative one.
            const auto deviation = static_cast<float>(RoundToDigits(gauge->GetItem(i), 0) -
                                                      aprinfo.GetPassportCurveWidthNorm(abs.GetItem(i)));
            if (deviation > 0)
                result.maxGaugeWidening = std::max(result.maxGaugeWidening, deviation);
            else
                result.maxGaugeNarrowing = std::min(result.maxGaugeNarrowing, deviation);
        }
    }

    // Null stands for a channel that is not loaded; ScanFrames tests for it on every frame.
    const VParameter* LoadedParameter(std::int32_t code)
    {
        return IsParameterLoaded(code) ? &ride.GetParameter(code) : nullptr;
    }

    // Takes the largest deviation among the sections that meet the kilometre. A section counts
    // with all its values in each kilometre it meets.
    void ComputeLevelDeviation(VRepairAreaKm& result, double ks, double ke, std::wostringstream& text) const
    {
        float largest = 0;
        float smallest = 0;
        bool counted = false;
        for (const VRepairSection& section : sections)
        {
            if (!Meets(section.range, VRange(ks, ke)) || (section.isCurve && !section.matched))
                continue;
            for (std::size_t m = 0; m < section.values.size(); ++m)
            {
                // A curve's value is already the deviation from its design level. A straight's
                // value is a mean level, so its norm is subtracted first: 5 at a norm of 2 gives
                // 3.
                const float value = section.isCurve ? section.values[m] : section.values[m] - section.levelNorms[m];
                largest = std::max(largest, value);
                smallest = std::min(smallest, value);
                counted = true;
            }
        }
        // Extremes of -7 and 3 give 7. The -1 tells a kilometre where nothing was compared from
        // one with a deviation of 0.
        result.maxLevelDeviation = counted ? std::max(std::fabs(largest), std::fabs(smallest)) : -1;
        text << L"Макс. откл. уровня " << result.maxLevelDeviation << L"\n";
    }

    void AssignOversteps(std::int32_t km, double ks, double ke)
    {
        for (VRepairOverstep& overstep : area.oversteps)
        {
            // The end is exclusive, so an extreme exactly on a kilometre border goes to the
            // following kilometre and not to both. An overstep that shares frames with a sideway
            // keeps the kilometre it had.
            if (SidewayShare(FindIndex(overstep.range.begin), FindIndex(overstep.range.end)) == 0 &&
                ks <= overstep.extremeCoord && overstep.extremeCoord < ke)
                overstep.km = km;
        }
    }

    // Design and measured elements are paired by position, which only makes sense when both lists
    // have the same number in this kilometre; otherwise the record's figures are left as they
    // were.
    void ComputeGradientDifference(VRepairAreaKm& result, double ks, double ke) const
    {
        const std::vector<VSlope> design = SlopesInRange(designSlopes, ks, ke, options.slopePolicy);
        const std::vector<VSlope> measured = SlopesInRange(measuredSlopes, ks, ke, options.slopePolicy);
        if (design.size() != measured.size())
            return;
        for (std::size_t m = 0; m < measured.size(); ++m)
        {
            if (SidewayShare(measured[m].startIndex, measured[m].endIndex) > 0.5)
                continue;
            const double difference = measured[m].GetGradient() - design[m].GetGradient();
            if (std::fabs(difference) > std::fabs(result.maxGradientDiff))
            {
                // The difference keeps its sign, and the length stored with it is that of the
                // design element.
                result.maxGradientDiff = static_cast<float>(difference);
                result.maxGradientDiffLength = static_cast<float>(design[m].GetLength());
            }
        }
    }

    void GradeCurves(VRepairAreaKm& result, std::wostringstream& text) const
    {
        // The grade starts at the best and drops to 2 once a piece exceeds a norm. A speed
        // restriction alone goes into the text and curveSpeed and leaves the grade as it is.
        result.grade = 5;
        for (const VCurveSpeedAreaInfo& piece : fpoPieces)
        {
            // A piece belongs to the kilometre it starts in: one that runs from km 12 into km 13
            // is graded in km 12 only.
            if (piece.startWay.km != result.km || SidewayShare(piece.firstFrame, piece.lastFrame) > 0.5)
                continue;
            const VSpeed set(piece.vprk);
            const VSpeed vkr(piece.vkr);
            const VSpeed vpr(piece.vpr);
            const VSpeed viz(piece.viz);
            text << L"Оценка участка ФПО " << KmPosText(piece.startWay) << L" - " << KmPosText(piece.endWay) << L"\n";
            if (SpeedLess(vpr, set))
                text << L"Ограничение Vпр до " << vpr.GetValue() << L"\n";
            if (SpeedLess(vkr, set))
                text << L"Ограничение Vкр до " << vkr.GetValue() << L"\n";
            if (SpeedLess(viz, set))
                text << L"Ограничение Vиз до " << viz.GetValue() << L"\n";
            // The strictest of the three speeds counts: vkr 120, viz 100 and vpr 140 give 100.
            VSpeed lowest = vkr;
            for (const VSpeed speed : {viz, vpr})
                if (SpeedLess(speed, lowest))
                    lowest = speed;
            // The kilometre keeps the lowest speed of all its pieces.
            if (SpeedLess(lowest, result.curveSpeed))
                result.curveSpeed = lowest;
            if (SpeedLess(lowest, set))
                text << L"Ограничение скорости по кривым " << lowest.GetValue() << L"\n";
            bool failed = false;
            // Reaching a norm exactly is no failure. All three checks run even after one has
            // failed, so the text names every reason.
            if (piece.maxMeanAnp > piece.minAnpNorm)
            {
                text << L"Ср.Анп = " << piece.maxMeanAnp << L" превышает порог " << piece.minAnpNorm << L"\n";
                failed = true;
            }
            if (piece.maxPsi > piece.psiNorm)
            {
                text << L"Макс.Пси = " << piece.maxPsi << L" превышает порог " << piece.psiNorm << L"\n";
                failed = true;
            }
            if (IsSpeedAboveRampLimit(set, piece.maxRamp, piece.category))
            {
                text << L"Отвод возвышения " << piece.maxRamp << L" превышает допустимое для установленной скорости "
                     << set.GetValue() << L"\n";
                failed = true;
            }
            if (failed)
            {
                result.grade = 2;
                text << L"Оценка км неуд. по данным кривых" << L"\n";
            }
        }
    }

    // Grades how far sssp lies above the fastest speed of the kilometre: 180 against 140 leaves a
    // margin of 40 and grade 4. The borders fall to the lower grade, so exactly 50 gives 4 and
    // exactly 30 gives 3.
    void GradeSsspMargin(VRepairAreaKm& result, double ks, double ke, std::wostringstream& text) const
    {
        if (!result.sssp || !IsSsspGradedRepairType(project.repairTypeId))
            return;
        const VSpeed fastest = aprinfo.GetMinSpeedsInRange(ks, ke).GetMaxSpeed();
        const float margin = *result.sssp - static_cast<float>(fastest.GetValue());
        text << L"Запас сссп " << margin;
        if (margin > 50)
        {
            result.ssspGrade = 5;
            text << L", оценка отл.";
        }
        else if (margin > 30)
        {
            result.ssspGrade = 4;
            text << L", оценка хор.";
        }
        else
        {
            result.ssspGrade = 3;
            text << L", оценка уд.";
        }
        text << L"\n";
    }

    VRepairArea& area;
    VDataSet& ride;
    const VAprinfo& aprinfo;
    const VRepairProject& project;
    const VRepairAreaOptions& options;
    VAbsCoordData& abs;
    const VSidewayList& sideways;
    std::uint64_t idxStart = 0;
    std::uint64_t idxEnd = 0;
    std::int32_t gaugeCode = 0;
    double delta = 100;
    std::vector<VRepairSection> sections;
    // EvaluateProfile fills both lists and ComputeGradientDifference reads them. They stay empty
    // when the profile channel is not loaded, and the kilometres then get no gradient difference.
    VSlopeList designSlopes;
    VSlopeList measuredSlopes;
    std::vector<VCurveSpeedAreaInfo> fpoPieces;
};
} // namespace

VRepairAreaOptions VRepairAreaOptions::FromSettings()
{
    const VCalcOptions& calc = VCalcOptions::Instance();
    VRepairAreaOptions options;
    // Straights are evaluated when the option reads "Нет"; with another value only the curves
    // become sections.
    options.evaluateStraights = calc.GetVar(L"ENABLE_REPAIR_2888").ValueIs(L"Нет");
    options.coordDelta = TextToInt(calc.GetVar(L"REPAIR_COORD_DELTA").GetValue());
    options.slopePolicy = SLOPE_COORDINATE_POLICY::Instance().GetValue();
    return options;
}

bool IsStrictLevelRepairType(std::int64_t repairTypeId)
{
    return repairTypeId == 1 || repairTypeId == 2 || repairTypeId == 3;
}

// Speeds of 140 and below give 8. At 150 each repair type gives 6, and at 161 the strict types
// give 4 while the others stay at 6.
double RepairLevelThreshold(std::int32_t passengerSpeed, std::int64_t repairTypeId)
{
    if (passengerSpeed <= 140)
        return 8;
    if (IsStrictLevelRepairType(repairTypeId))
        return passengerSpeed > 160 ? 4 : 6;
    return 6;
}

// The share is measured against the curve's own length, not the range's: a curve from 1000 to 1400
// in a range from 1300 to 2000 gives 100 / 400 = 0.25. A curve outside the range gives 0.
double CoveredCurveShare(const VRange& range, const VCurve& curve, VDataSet& ride)
{
    const VRange whole(curve.GetMarkAbsCoord(ride, 2, 0, -1), curve.GetMarkAbsCoord(ride, 2, 3, -1));
    const VRange inside = whole.Intersection(range);
    if (!inside.IsValid())
        return 0;
    return inside.Length() / whole.Length();
}

// Level, gauge and profile channels that are not loaded are passed over and not loaded here, so
// the caller has to load them first.
void VRepairArea::Estimate(VDataSet& ride, const VRepairProject& project, bool before,
                           const VRepairAreaOptions& options)
{
    VAreaEvaluation(*this, ride, project, options).Run(before);
}
