// Speeds of a curve: the initial speeds from the passport, the speeds an elevation admits, and the speed areas
// along the curve by train category.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/norms/TapNorms.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"

namespace
{

// The categories whose passport speeds are pooled in SetInitialSpeeds as the freight speed behind
// the weighted average.
const std::set<VSpeedCategory> FreightSet{1, 11, 12};

// The weighted-average speed from a freight speed.
VSpeed AverageOf(VSpeed freight)
{
    // Only the freight speed is filled in, so the average is derived from it alone.
    VSpeeds speeds;
    speeds.SetSpeed(FreightCategory, freight);
    return DeriveAverageWeightSpeed(speeds);
}

// Frames [p, q] of a speed query, q at most the ride's last frame.
std::pair<std::uint64_t, std::uint64_t> QueryRange(const VCurve& curve, VDataSet& dataSet, std::int64_t element)
{
    std::uint64_t p = 0;
    std::uint64_t q = 0;
    if (element < 0)
    {
        const VCurveMarks& plan = curve.GetPlanMarks();
        const VCurveMarks& level = curve.GetLevelMarks();
        // The whole curve spans both kinds of marks: plan marks over 100 to 500 and level marks
        // over 90 to 480 give 90 to 500. Level marks may be missing, plan marks may not.
        p = level.empty() ? plan.at(0).index : std::min(plan.at(0).index, level.front().index);
        q = level.empty() ? plan.back().index : std::max(plan.back().index, level.back().index);
    }
    else
    {
        // A single element is bounded by its plan marks alone, from its outer start to its outer
        // end.
        p = curve.GetElementBoundFrame(0, 0, element);
        q = curve.GetElementBoundFrame(0, 3, element);
    }
    const std::uint64_t lastFrame = dataSet.GetAbsCoord().GetCount() - 1;
    return {p, std::min(q, lastFrame)};
}

// The least value over [d, e) of a series; -1 when the range is empty, runs past the series or the least
// value is negative.
std::int32_t LeastOf(const std::vector<std::int32_t>* series, std::uint64_t d, std::uint64_t e)
{
    // The range is half-open, so e may equal the size of the series.
    if (series == nullptr || d >= e || e > series->size())
        return -1;
    const std::int32_t least = *std::min_element(series->begin() + static_cast<std::ptrdiff_t>(d),
                                                 series->begin() + static_cast<std::ptrdiff_t>(e));
    // One frame with a negative value, meaning no speed, leaves the whole range without a speed.
    return least < 0 ? -1 : least;
}

// Passenger and freight speeds are looked at together, so the areas of both categories break at
// the same sections. Any other category is its own partner and breaks on its own speed alone.
VSpeedCategory Partner(VSpeedCategory category)
{
    if (category == PassengerCategory)
        return FreightCategory;
    if (category == FreightCategory)
        return PassengerCategory;
    return category;
}

// Areas of one series of the calculator along the frames [p, q].
VCurveSpeedAreas BuildAreas(const VCurveCalc& calc, const VAbsCoordData& coords, VSpeedCategory category,
                            std::uint64_t p, std::uint64_t q,
                            const std::map<VSpeedCategory, std::vector<std::int32_t>>& series)
{
    VCurveSpeedAreas areas;
    if (!calc.HasRange())
        return areas;
    const auto found = series.find(category);
    const std::vector<std::int32_t>* values = found == series.end() ? nullptr : &found->second;
    const std::uint64_t first = calc.GetFirst();
    // Sections count from the calculator's first frame. Subtracting the smaller of the two stops
    // at 0 instead of wrapping: with first = 150, frame 400 becomes 250 and frame 100 becomes 0.
    const std::uint64_t pr = p - std::min(p, first);
    const std::uint64_t qr = q - std::min(q, first);
    const VSpeedCategory partner = Partner(category);
    std::pair<VSpeed, VSpeed> opened;
    std::uint64_t areaStart = 0;
    for (const VCurveSpeedSection& section : calc.GetSections())
    {
        if (section.to < pr || qr < section.from)
            continue;
        const std::pair<VSpeed, VSpeed> pair{section.speeds.GetSpeed(category), section.speeds.GetSpeed(partner)};
        const std::uint64_t e = std::min(qr, section.to);
        // Areas break on the passport speeds of the sections, not on the series asked for, so two
        // neighbouring areas may carry the same speed.
        if (areas.empty() || pair != opened)
        {
            const std::uint64_t d = std::max(section.from, pr);
            // A section that only touches the range at one frame has no length and opens no area.
            if (d == e)
                continue;
            areas.push_back({LeastOf(values, d, e), coords.GetItem(first + d), coords.GetItem(first + e)});
            opened = pair;
            areaStart = d;
        }
        else
        {
            // The least speed is taken anew from the start of the area, so it covers the joined
            // sections together. If sections 0 to 50 and 50 to 90 share their speeds, the second
            // pass reads offsets 0 to 89.
            areas.back().speed = LeastOf(values, areaStart, e);
            areas.back().end = coords.GetItem(first + e);
        }
    }
    return areas;
}

// A model curve: one area over the range with the least speed of the mark intervals that touch it.
VCurveSpeedAreas ModelArea(const VCurve& curve, VDataSet& dataSet, std::uint64_t p, std::uint64_t q, std::int32_t start,
                           const std::function<std::int32_t(std::size_t)>& intervalSpeed)
{
    const VCurveMarks& plan = curve.GetPlanMarks();
    const VCurveMarks& level = curve.GetLevelMarks();
    // The starting value is the ceiling of the result and stays when no interval touches the range
    // or none is slower.
    std::int32_t speed = start;
    for (std::size_t i = 0; i + 1 < plan.size(); ++i)
    {
        // The comparisons include the ends, so a range that ends exactly on a mark also counts the
        // interval beyond that mark. An interval counts when either its plan or its level marks
        // touch the range.
        const bool planTouches = plan[i].index <= q && plan[i + 1].index >= p;
        const bool levelTouches = i + 1 < level.size() && level[i].index <= q && level[i + 1].index >= p;
        if (planTouches || levelTouches)
            speed = std::min(speed, intervalSpeed(i));
    }
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    return {{speed < 0 ? -1 : speed, coords.GetItem(p), coords.GetItem(q)}};
}

} // namespace

// Reads the passport speeds of each category between the second and the last but one plan mark,
// leaving the outer transitions out. With four marks that is the circular part, marks 1 to 2. The
// calculator is reset last, once the new speeds are in place.
void VCurve::SetInitialSpeeds(VDataSet& dataSet)
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const double a = GetMarkCoord(dataSet, 1);
    const double b = GetMarkCoord(dataSet, planMarks.size() - 2);
    // Only this option text selects the greatest passport speed; any other value selects the
    // least.
    const bool greatest =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"INITIAL_SPEEDS").GetValue() ==
        L"максимальная на кривой";
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    for (VSpeedCategory category : AllSpeedCategories)
    {
        VSpeed v;
        // The weighted-average category is not read from the passport directly but derived from
        // the freight categories taken together.
        if (category == AverageWeightCategory)
            v = AverageOf(greatest ? aprinfo.GetMaxSpeedForCategories(FreightSet, a, b)
                                   : aprinfo.GetMinSpeedForCategories(FreightSet, a, b));
        else
            v = greatest ? aprinfo.GetMaxSpeedForCategory(category, a, b)
                         : aprinfo.GetMinSpeedForCategory(category, a, b);
        speeds.SetSpeed(category, v);
    }
    // A model curve's series follow its speeds.
    calc.Reset();
}

void VCurve::InitModelCurve(VDataSet& dataSet)
{
    isModel = true;
    status = CURVE_STATUS_NOT_EVALUATED;
    comment.clear();
    SetInitialSpeeds(dataSet);
}

// Solves v²/(13R) - 0.0061h = -0.3 for v: the speed in km/h at which the elevation exceeds the
// need by 0.3 m/s². A radius of 1000 m and 100 mm give 13 * 1000 * 0.31 = 4030, so 63. Below about
// 49 mm no such speed exists and the result is -1.
std::int32_t VCurve::GetMinSpeedByLevel(VDataSet& dataSet, std::int64_t element) const
{
    const double x = 13 * GetMeanRadius(dataSet, element) * (0.0061 * GetMeanLevel(dataSet, element) - 0.3);
    return x > 0 ? static_cast<std::int32_t>(std::round(std::sqrt(x))) : -1;
}

// The same balance with an acceleration of +0.3 m/s² outwards: 1000 m and 100 mm give 13 * 1000 *
// 0.91 = 11830, so 109.
std::int32_t VCurve::GetMaxSpeedByLevel(VDataSet& dataSet, std::int64_t element) const
{
    const double x = 13 * GetMeanRadius(dataSet, element) * (0.0061 * GetMeanLevel(dataSet, element) + 0.3);
    return x < 0 ? -1 : static_cast<std::int32_t>(std::round(std::sqrt(x)));
}

VCurveSpeedAreas VCurve::GetSpeedAreas(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    calc.BuildSpeeds(dataSet, isModel);
    const auto [p, q] = QueryRange(*this, dataSet, element);
    return BuildAreas(calc, dataSet.GetAbsCoord(), category, p, q, calc.GetSpeeds());
}

VCurveSpeedAreas VCurve::GetSpeedAreasAnp(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    // QueryRange reads the coordinate count, so the coordinates have to be loaded before it.
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const auto [p, q] = QueryRange(*this, dataSet, element);
    // A model curve is judged by mark interval rather than by frame and gives a single area,
    // capped at 350 here and at 250 for the ramp and psi speeds.
    if (isModel)
        return ModelArea(*this, dataSet, p, q, 350,
                         [&](std::size_t i) { return GetModelSpeedByAnp(dataSet, i, category); });
    calc.BuildAnpSpeeds(dataSet, isModel);
    return BuildAreas(calc, dataSet.GetAbsCoord(), category, p, q, calc.GetAnpSpeeds());
}

VCurveSpeedAreas VCurve::GetSpeedAreasRamp(VDataSet& dataSet, VSpeedCategory category, int variant,
                                           std::int64_t element) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const auto [p, q] = QueryRange(*this, dataSet, element);
    if (isModel)
        return ModelArea(*this, dataSet, p, q, 250,
                         [&](std::size_t i) { return GetModelSpeedByRamp(dataSet, i, category); });
    calc.BuildRampSpeeds(dataSet, isModel);
    return BuildAreas(calc, dataSet.GetAbsCoord(), category, p, q,
                      variant == 1 ? calc.GetRampSpeedsRpr() : calc.GetRampSpeeds());
}

VCurveSpeedAreas VCurve::GetSpeedAreasPsi(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const auto [p, q] = QueryRange(*this, dataSet, element);
    if (isModel)
        return ModelArea(*this, dataSet, p, q, 250, [&](std::size_t i) { return GetModelSpeedByPsi(dataSet, i); });
    calc.BuildPsi(dataSet, isModel);
    return BuildAreas(calc, dataSet.GetAbsCoord(), category, p, q, calc.GetPsiSpeeds());
}

// Unlike the areas by category, these are not merged and not cut to the element: a section that
// overlaps the element is returned over its full length, with the greatest speed set for any
// category.
VCurveSpeedAreas VCurve::GetSectionSpeedAreas(VDataSet& dataSet, std::int64_t element) const
{
    VCurveSpeedAreas areas;
    calc.BuildSpeeds(dataSet, isModel);
    if (!calc.HasRange())
        return areas;
    const auto [p, q] = QueryRange(*this, dataSet, element);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t lastFrame = coords.GetCount() - 1;
    for (const VCurveSpeedSection& section : calc.GetSections())
    {
        const std::uint64_t d = std::min(calc.GetFirst() + section.from, lastFrame);
        // The section's end is exclusive, so its last frame is to - 1; the floor of 1 keeps an end
        // of 0 from wrapping.
        const std::uint64_t g = std::min(calc.GetFirst() + std::max<std::uint64_t>(section.to, 1) - 1, lastFrame);
        if (!(p < g && d < q))
            continue;
        std::int32_t greatest = -1;
        for (const auto& [category, speed] : section.speeds.GetEntries())
            if (speed.IsSet())
                greatest = std::max(greatest, speed.GetValue());
        areas.push_back({greatest, coords.GetItem(d), coords.GetItem(g)});
    }
    return areas;
}

bool VCurve::HasSpeedArea(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    const VCurveSpeedAreas areas = GetSpeedAreas(dataSet, category, element);
    return std::any_of(areas.begin(), areas.end(), [](const VCurveSpeedArea& area) { return area.speed != -1; });
}

VSpeedCategory VCurve::GetFastestCategory(VDataSet& dataSet) const
{
    // Passenger is the answer when no category has a speed.
    VSpeedCategory best = PassengerCategory;
    std::int32_t bestSpeed = -1;
    for (VSpeedCategory category : TapPassengerCategories)
    {
        if (!HasSpeedArea(dataSet, category, -1))
            continue;
        // Only a strictly greater speed replaces the best one, so the first of equal categories in
        // the list wins.
        for (const VCurveSpeedArea& area : GetSpeedAreas(dataSet, category, -1))
            if (area.speed != -1 && (bestSpeed == -1 || bestSpeed < area.speed))
            {
                bestSpeed = area.speed;
                best = category;
            }
    }
    return best;
}

namespace
{

// Each area takes the greatest restriction speed of the wear overstep inside it (start <= c < end) whose
// restriction lies lowest; the first of equals.
VCurveSpeedAreas LowerByWear(VCurveSpeedAreas areas, const std::optional<VCurveWearOversteps>& oversteps)
{
    if (!oversteps)
        return areas;
    for (VCurveSpeedArea& area : areas)
    {
        std::int32_t lowest = -1;
        for (const auto& overstep : *oversteps)
        {
            const double c = overstep->GetExactCoord();
            if (c < area.start || c >= area.end || !overstep->HasRestriction())
                continue;
            // An overstep is weighed by its most lenient category, and the strictest overstep then
            // decides. Two oversteps in one area with greatest speeds of 60 and 40 km/h give 40.
            const VSpeed greatest = overstep->GetRestrictionSpeeds().GetMaxSpeed();
            if (greatest.IsSet() && (lowest == -1 || greatest.GetValue() < lowest))
                lowest = greatest.GetValue();
        }
        // An area with no restricting overstep inside it keeps its own speed.
        if (lowest != -1)
            area.speed = lowest;
    }
    return areas;
}

} // namespace

VCurveSpeedAreas VCurve::GetSectionAreasByWear(VDataSet& dataSet, std::int64_t element) const
{
    return LowerByWear(GetSectionSpeedAreas(dataSet, element), FillWearOverstepCache(dataSet));
}

VCurveSpeedAreas VCurve::GetSpeedAreasByWear(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const
{
    return LowerByWear(GetSpeedAreas(dataSet, category, element), FillWearOverstepCache(dataSet));
}
