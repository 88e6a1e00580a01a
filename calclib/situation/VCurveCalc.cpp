/*
 * Computes the series of one curve frame by frame: speeds, curvature, elevation, unbalanced
 * acceleration, its rate of change, slopes, and the highest speeds that these allow. Builders call
 * the ones they depend on and keep a result that is already filled, so after a change of marks or
 * of the model flag Reset must clear the series before they are built again. All series share one
 * indexing, where offset i stands for frame GetFirst() + i, and -1 in a speed series marks a frame
 * without a speed. Speeds start as sections along the curve and are then spread over the frames.
 */
#include "calclib/situation/VCurveCalc.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/situation/VCurve.h"

namespace
{

constexpr std::array<VSpeedCategory, 3> FreightCategories{1, 11, 12};

bool IsHighSpeedCategory(VSpeedCategory category)
{
    return std::find(HighSpeedCategories.begin(), HighSpeedCategories.end(), category) != HighSpeedCategories.end();
}

// The speed set of a passport stretch without the empty-freight and the average categories, category 3 derived.
VSpeeds SectionSpeeds(const VSpeeds& passport)
{
    VSpeeds result = passport;
    // The average category has to be removed before it is derived, because AddAverageWeightSpeed
    // keeps a value that is already there.
    result.Erase(EmptyFreightCategory);
    result.Erase(AverageWeightCategory);
    AddAverageWeightSpeed(result);
    return result;
}

// The least passport speed of every category but 2 and 3 over [from, to], category 3 derived.
VSpeeds LeastPassportSpeeds(const VAprinfo& aprinfo, double from, double to)
{
    VSpeeds result;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        // The average category is derived below from the collected minima, not read as a minimum
        // of its own.
        if (category == EmptyFreightCategory || category == AverageWeightCategory)
            continue;
        const VSpeed speed = aprinfo.GetMinSpeedForCategory(category, from, to);
        // Categories without a speed on the stretch are left out of the set.
        if (speed.IsSet())
            result.SetSpeed(category, speed);
    }
    AddAverageWeightSpeed(result);
    return result;
}

bool EnsureLoaded(VDataSet& dataSet, std::int32_t code)
{
    return dataSet.IsLoaded(code) || dataSet.Load(code);
}

std::uint64_t NearestFrame(const VAbsCoordData& coords, double x)
{
    return coords.FindIndex(x, VClamp::On);
}

double Coord(const VAbsCoordData& coords, std::uint64_t frame)
{
    return coords.GetItem(frame);
}

// Sign of the sum of the plan values.
double CurveSign(const VCurve& curve)
{
    double sum = 0;
    for (const VCurveMark& mark : curve.GetPlanMarks())
        sum += mark.value;
    // An empty plan, or values that cancel out, gives 0, and the curvature and level series
    // multiplied by this sign then become zero throughout.
    return sum < 0 ? -1.0 : (sum > 0 ? 1.0 : 0.0);
}

} // namespace

// Takes 75 % of the greatest freight speed and rounds it to the nearest multiple of 5, halves
// upwards. For 90 this is 67.5 / 5 + 0.5 = 14, so 70; for 80 it is 60. Without any freight speed
// the result stays unset.
VSpeed DeriveAverageWeightSpeed(const VSpeeds& speeds)
{
    const VSpeed freight = speeds.GetMaxSpeedIn(FreightCategories);
    if (!freight.IsSet())
        return UnsetSpeed;
    const auto v = static_cast<std::int32_t>(std::floor(0.75 * freight.GetValue() / 5.0 + 0.5) * 5.0);
    return v < 0 ? UnsetSpeed : VSpeed(v);
}

// Only fills a gap and never replaces an existing value. The derived speed may be unset, so code
// that walks the entries tests IsSet before using one.
void AddAverageWeightSpeed(VSpeeds& speeds)
{
    if (!speeds.HasSpeed(AverageWeightCategory))
        speeds.SetSpeed(AverageWeightCategory, DeriveAverageWeightSpeed(speeds));
}

namespace
{
// Searches from 250 down in steps of 5 while the condition still reports the slope as exceeded at
// that speed. The result is 0 when even 5 is too fast. The condition type is the only difference
// between the two public functions below.
template <class Condition> std::int32_t HighestSpeedAllowing(VSpeedCategory category, double slope)
{
    std::int32_t v = 250;
    while (v > 0 && Condition(category, VSpeed(v)).Test(slope, 0))
        v -= 5;
    return v;
}
} // namespace

std::int32_t GetSpeedByRamp(VSpeedCategory category, double slope)
{
    return HighestSpeedAllowing<VTapCondition>(category, slope);
}

std::int32_t GetSpeedByRampRpr(VSpeedCategory category, double slope)
{
    return HighestSpeedAllowing<VTapRprCondition>(category, slope);
}

// The section algorithm is read from the settings once, here. Later changes of the setting do not
// reach an existing object, and copies take over the choice of their source.
VCurveCalc::VCurveCalc(const VCurve& owner)
    : byElement(SPEED_CHANGE_ALGORITHM::Instance().GetValue() == 0), owner(&owner)
{
    Reset();
}

// The copy is bound to the curve that will hold it, not to the owner of the source; sharing that
// pointer would tie it to another curve's marks and lifetime.
VCurveCalc::VCurveCalc(const VCurveCalc& other, const VCurve& owner) : byElement(other.byElement), owner(&owner)
{
    CopySeries(other);
}

// Copies the whole state except the owner. A new cached series needs a line both here and in
// Reset, otherwise copies and rebuilt curves would mix old and new data.
void VCurveCalc::CopySeries(const VCurveCalc& other)
{
    if (this == &other)
        return;
    byElement = other.byElement;
    anpBase = other.anpBase;
    psiBase = other.psiBase;
    rampBase = other.rampBase;
    range = other.range;
    speeds = other.speeds;
    sections = other.sections;
    categories = other.categories;
    curvature = other.curvature;
    curvatureLow = other.curvatureLow;
    level = other.level;
    levelLow = other.levelLow;
    radius = other.radius;
    anp = other.anp;
    anpSpeeds = other.anpSpeeds;
    psi = other.psi;
    psiSpeeds = other.psiSpeeds;
    curvatureSlope = other.curvatureSlope;
    levelSlope = other.levelSlope;
    rampSpeeds = other.rampSpeeds;
    rampSpeedsRpr = other.rampSpeedsRpr;
    levelDeviation = other.levelDeviation;
}

// Emptying the series is what lets the builders run again, since they take a filled one as
// finished. The bases return to their starting values; BuildSections replaces them when it reads
// the passport. The choice of section algorithm is kept.
void VCurveCalc::Reset()
{
    anpBase = 55;
    psiBase = 35;
    rampBase = 35;
    range.clear();
    speeds.clear();
    sections.clear();
    categories.clear();
    curvature.clear();
    curvatureLow.clear();
    level.clear();
    levelLow.clear();
    radius.clear();
    anp.clear();
    anpSpeeds.clear();
    psi.clear();
    psiSpeeds.clear();
    curvatureSlope.clear();
    levelSlope.clear();
    rampSpeeds.clear();
    rampSpeedsRpr.clear();
    levelDeviation.clear();
}

void VCurveCalc::BuildRange(VDataSet& dataSet)
{
    // The coordinates are requested even when the range is already known, because the builders
    // that call this method read them right afterwards.
    if (!EnsureLoaded(dataSet, PRM_ABS_COORD) || HasRange())
        return;
    const VCurveMarks& plan = owner->GetPlanMarks();
    const VCurveMarks& levels = owner->GetLevelMarks();
    if (plan.empty() && levels.empty())
        return;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    if (plan.empty())
    {
        low = levels.front().index;
        high = levels.back().index;
    }
    else if (levels.empty())
    {
        low = plan.front().index;
        high = plan.back().index;
    }
    else
    {
        // Only the first and last marks are looked at, so both lists must be ordered by frame.
        low = std::min(plan.front().index, levels.front().index);
        high = std::max(plan.back().index, levels.back().index);
    }
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    // Widens the span of the marks by 10 m on each side: marks at 1200 m and 1500 m give frames
    // near 1190 m and 1510 m. The margin gives the sliding windows some data beyond the marks.
    range = {NearestFrame(coords, Coord(coords, low) - 10.0), NearestFrame(coords, Coord(coords, high) + 10.0)};
}

// A category without a series and an offset past its end both count as no speed, so callers need
// no bounds check of their own.
VSpeed VCurveCalc::SpeedAt(VSpeedCategory category, std::uint64_t i) const
{
    const auto found = speeds.find(category);
    if (found == speeds.end() || i >= found->second.size())
        return UnsetSpeed;
    return found->second[i];
}

// Divides the range into stretches of constant speeds. A model curve uses its own speeds; a
// measured one uses the passport, by elements or by passport records, or fixed defaults when the
// passport cannot be loaded. The passport branch also sets the window bases.
void VCurveCalc::BuildSections(VDataSet& dataSet, bool model)
{
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VCurveMarks& plan = owner->GetPlanMarks();
    const std::uint64_t first = GetFirst();
    const std::uint64_t last = GetLast();
    // Subtracting at most the frame itself turns a point before the range into offset 0 instead of
    // a wrapped number: with the first frame 1000, frame 990 gives 0 and frame 1040 gives 40. The
    // upper end is not limited here; BuildSpeeds cuts it.
    const auto offsetOf = [&](double x) { return NearestFrame(coords, x) - std::min(first, NearestFrame(coords, x)); };
    if (model)
    {
        // Works on a copy, so the derived average speed does not get into the curve's own set.
        VSpeeds own = owner->GetSpeeds();
        AddAverageWeightSpeed(own);
        // The bounds 0, 0 are only placeholders; BuildSpeeds stretches the first section to the
        // start and the last one to the end, so a single section covers everything.
        sections.push_back({0, 0, own});
    }
    else if (EnsureLoaded(dataSet, PRM_APRINFO))
    {
        const VAprinfo& aprinfo = dataSet.GetAprinfo();
        if (owner->GetInstruction() == 3)
        {
            // The outermost segments are left out: the speeds are taken between the second and the
            // last but one plan mark. The checked at() throws if the plan has fewer than two
            // marks.
            const double from = Coord(coords, plan.at(1).index);
            const double to = Coord(coords, plan.at(plan.size() - 2).index);
            sections.push_back({0, 0, LeastPassportSpeeds(aprinfo, from, to)});
            anpBase = 55;
            psiBase = 35;
            rampBase = 30;
        }
        else
        {
            const double from = Coord(coords, first);
            const double to = Coord(coords, last);
            VSpeed greatest = UnsetSpeed;
            const VSpeeds least = aprinfo.GetMinSpeedsInRange(from, to);
            // Takes the least speed of each category over the range, then the greatest of these;
            // that single speed selects the acceleration and rate bases for the whole curve.
            for (const auto& [category, speed] : least.GetEntries())
                if (speed.IsSet() && (!greatest.IsSet() || greatest.GetValue() < speed.GetValue()))
                    greatest = speed;
            anpBase = ANP_BASE().GetNorm(greatest);
            psiBase = PSI_BASE().GetNorm(greatest);
            rampBase = 30;
            if (byElement)
            {
                for (std::size_t i = 0; i + 1 < plan.size(); ++i)
                {
                    // The first and last segments are extended to the ends of the range, so the
                    // margins beyond the marks also get speeds.
                    const std::uint64_t a = i == 0 ? first : plan[i].index;
                    const std::uint64_t b = i + 2 == plan.size() ? last : plan[i + 1].index;
                    const double xa = Coord(coords, a);
                    const double xb = Coord(coords, b);
                    VCurveSpeedSection section{offsetOf(xa), offsetOf(xb), LeastPassportSpeeds(aprinfo, xa, xb)};
                    // Neighbouring segments with equal speeds are joined by moving the end of the
                    // previous section. The test for i > 0 comes first because back() is not
                    // allowed on an empty list.
                    if (i > 0 && !VSpeeds::Differs(sections.back().speeds, section.speeds))
                        sections.back().to = section.to;
                    else
                        sections.push_back(section);
                }
            }
            else
            {
                for (const VAprinfoSpeedRecord& record : aprinfo.GetSpeedRecords(from, to, VSelectClip::Keep))
                {
                    VSpeeds recordSpeeds = record.spd;
                    recordSpeeds.Erase(EmptyFreightCategory);
                    recordSpeeds.Erase(AverageWeightCategory);
                    if (sections.empty() || VSpeeds::Differs(sections.back().speeds, recordSpeeds))
                        sections.push_back({offsetOf(record.base), offsetOf(record.end), SectionSpeeds(record.spd)});
                    else
                        sections.back().to = offsetOf(record.end);
                }
            }
        }
    }
    else
    {
        VSpeeds defaults;
        defaults.SetSpeed(PassengerCategory, 140);
        defaults.SetSpeed(FreightCategory, 90);
        AddAverageWeightSpeed(defaults);
        sections.push_back({0, 0, defaults});
    }
}

// Works in three steps: find the sections, collect the categories that have a speed in at least
// one of them, then write the speeds out frame by frame. The set of categories is used later by
// BuildAnp, BuildPsi and BuildRampSpeeds, so this has to run before them.
void VCurveCalc::BuildSpeeds(VDataSet& dataSet, bool model)
{
    BuildRange(dataSet);
    if (!speeds.empty() || !HasRange())
        return;
    sections.clear();
    categories.clear();
    BuildSections(dataSet, model);
    const std::uint64_t n = GetCount();
    if (sections.empty())
        return;
    sections.front().from = 0;
    sections.back().to = n;
    for (const VCurveSpeedSection& section : sections)
        for (const auto& [category, speed] : section.speeds.GetEntries())
            if (speed.IsSet())
                categories.insert(category);
    // Each collected category gets a full-length series of -1, so frames in sections where it has
    // no speed remain marked as such.
    for (VSpeedCategory category : categories)
        speeds[category].assign(n, -1);
    for (const VCurveSpeedSection& section : sections)
        for (const auto& [category, speed] : section.speeds.GetEntries())
        {
            if (!speed.IsSet())
                continue;
            VSpeedSeries& series = speeds[category];
            // The end is exclusive and limited to n, because section ends may lie beyond the
            // range. Where sections overlap, the later one overwrites the earlier.
            for (std::uint64_t k = section.from; k < std::min(section.to, n); ++k)
                series[k] = speed.GetValue();
        }
}

// Fills two series, curvature and curvatureLow; BuildAnp uses the second for categories that are
// not high-speed. Multiplying by the curve's sign makes the curvature positive along the bend for
// left and right curves alike, which the signed comparisons with norms rely on.
void VCurveCalc::BuildCurvature(VDataSet& dataSet, bool model)
{
    BuildRange(dataSet);
    if (!curvature.empty() || !HasRange())
        return;
    const std::uint64_t n = GetCount();
    const std::uint64_t first = GetFirst();
    curvature.assign(n, 0.0);
    curvatureLow.assign(n, 0.0);
    const double s = CurveSign(*owner);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (model)
    {
        for (std::uint64_t i = 0; i < n; ++i)
            curvature[i] = curvatureLow[i] = s * owner->GetCurvatureAt(first + i, coords);
        return;
    }
    // On failure the series stay filled with zeros and count as built, so loading is not tried
    // again until Reset.
    if (!EnsureLoaded(dataSet, PRM_CURV))
        return;
    // Instruction 2 reads two separate parameters; otherwise both series come from the same one.
    const bool awma = owner->GetInstruction() == 2;
    const auto fill = [&](std::int32_t code, VValueSeries& series)
    {
        if (!EnsureLoaded(dataSet, code))
            return;
        const VParameter& parameter = dataSet.GetParameter(code);
        // Frames beyond the end of the parameter keep their zero.
        for (std::uint64_t i = 0; i < n && first + i < parameter.GetCount(); ++i)
            series[i] = s * parameter.GetItem(first + i);
    };
    fill(awma ? PRM_AWMA_CURV : PRM_MID_CURV_FROM_KURS, curvature);
    fill(awma ? PRM_AWMA_CURV_LOW : PRM_MID_CURV_FROM_KURS, curvatureLow);
}

// Works like BuildCurvature, for elevation. The sign comes from the plan, not from the level
// marks, so an elevation against the direction of the curve stays negative and adds to the
// unbalanced acceleration instead of reducing it.
void VCurveCalc::BuildLevel(VDataSet& dataSet, bool model)
{
    BuildRange(dataSet);
    if (!level.empty() || !HasRange())
        return;
    const std::uint64_t n = GetCount();
    const std::uint64_t first = GetFirst();
    level.assign(n, 0.0);
    levelLow.assign(n, 0.0);
    const double s = CurveSign(*owner);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (model)
    {
        for (std::uint64_t i = 0; i < n; ++i)
            level[i] = levelLow[i] = s * static_cast<float>(owner->GetLevelAt(first + i, coords));
        return;
    }
    if (!EnsureLoaded(dataSet, PRM_LEVEL))
        return;
    const bool awma = owner->GetInstruction() == 2;
    const auto fill = [&](std::int32_t code, VValueSeries& series)
    {
        // Read whether or not the series loads; an unloaded one holds no values.
        EnsureLoaded(dataSet, code);
        const VParameter& parameter = dataSet.GetParameter(code);
        for (std::uint64_t i = 0; i < n && first + i < parameter.GetCount(); ++i)
            series[i] = s * parameter.GetItem(first + i);
    };
    fill(awma ? PRM_AWMA_LEVEL : PRM_MID_LEVEL, level);
    fill(awma ? PRM_AWMA_LEVEL_LOW : PRM_MID_LEVEL, levelLow);
}

// Turns curvature into a radius as 50000 / curvature: 100 gives 500 and -40 gives -1250.
// Magnitudes up to 1 all give 50000, which avoids division by zero and caps the radius; the sign
// is lost there.
void VCurveCalc::BuildRadius(VDataSet& dataSet, bool model)
{
    BuildCurvature(dataSet, model);
    if (!radius.empty())
        return;
    radius.resize(curvature.size());
    for (std::size_t i = 0; i < curvature.size(); ++i)
        radius[i] = std::fabs(curvature[i]) > 1 ? 50000.0 / curvature[i] : 50000.0;
}

// Slope at each frame as the change between the two ends of a window of rampBase centred on it,
// taken as a magnitude. With a base of 30 m and elevations of 20 and 50 mm at the ends, the slope
// is 1 mm per metre.
void VCurveCalc::BuildSlope(VDataSet& dataSet, const VValueSeries& values, VValueSeries& slope)
{
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t first = GetFirst();
    const std::uint64_t last = GetLast();
    const double base = rampBase;
    slope.assign(values.size(), 0.0);
    for (std::uint64_t i = 0; i < values.size(); ++i)
    {
        const double x = Coord(coords, first + i);
        const std::uint64_t p = NearestFrame(coords, x - base / 2);
        const std::uint64_t q = NearestFrame(coords, x + base / 2);
        const double xp = Coord(coords, p);
        const double xq = Coord(coords, q);
        // The window may be up to 1 m short because its ends are snapped to frames. Windows cut
        // off at the end of the data or reaching outside the range leave 0; the same test keeps
        // the two index subtractions below within the series.
        if (xq - xp >= base - 1 && first <= p && q <= last)
            slope[i] = std::fabs((values[p - first] - values[q - first]) / (xp - xq));
    }
}

void VCurveCalc::BuildLevelSlope(VDataSet& dataSet, bool model)
{
    BuildLevel(dataSet, model);
    if (levelSlope.empty() && HasRange())
        BuildSlope(dataSet, level, levelSlope);
}

void VCurveCalc::BuildCurvatureSlope(VDataSet& dataSet, bool model)
{
    BuildCurvature(dataSet, model);
    if (curvatureSlope.empty() && HasRange())
        BuildSlope(dataSet, curvature, curvatureSlope);
}

// Distance between the measured level and the line through the level marks. Unlike the level
// series, neither side is multiplied by the curve's sign, so both must be in the raw orientation
// of the data.
void VCurveCalc::BuildLevelDeviation(VDataSet& dataSet)
{
    if (!levelDeviation.empty() || !EnsureLoaded(dataSet, PRM_LEVEL))
        return;
    BuildRange(dataSet);
    if (!HasRange())
        return;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VParameter& measured = dataSet.GetParameter(PRM_LEVEL);
    const std::uint64_t first = GetFirst();
    levelDeviation.assign(GetCount(), 0.0);
    for (std::uint64_t i = 0; i < levelDeviation.size() && first + i < measured.GetCount(); ++i)
        levelDeviation[i] = std::fabs(owner->GetLevelAt(first + i, coords) - measured.GetItem(first + i));
}

// Only categories with a speed somewhere in the range get a series, so readers look one up with
// find and treat a missing entry as no data.
void VCurveCalc::BuildAnp(VDataSet& dataSet, bool model)
{
    BuildSpeeds(dataSet, model);
    BuildCurvature(dataSet, model);
    BuildLevel(dataSet, model);
    if (!anp.empty() || !HasRange())
        return;
    for (VSpeedCategory category : categories)
    {
        const bool high = IsHighSpeedCategory(category);
        // High-speed categories are evaluated on the main curvature and level series, the others
        // on the Low pair; both factors have to come from the same pair.
        const VValueSeries& k = high ? curvature : curvatureLow;
        const VValueSeries& h = high ? level : levelLow;
        const VSpeedSeries& v = speeds[category];
        VValueSeries& series = anp[category];
        series.assign(v.size(), 0.0);
        // Frames without a speed keep 0, which looks like a balanced frame, so readers have to
        // consult the speed series to tell the two apart.
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] != -1)
                series[i] = AnpByCurvature(v[i], k[i], h[i]);
    }
}

// Finds the highest speed the acceleration norm allows at each frame, in two passes: each segment
// against its own norm with margin, then each circle limited further by its mean acceleration. It
// covers all categories; one without a speed gets -1 throughout.
void VCurveCalc::BuildAnpSpeeds(VDataSet& dataSet, bool model)
{
    BuildAnp(dataSet, model);
    if (!anpSpeeds.empty() || !HasRange())
        return;
    const std::uint64_t n = GetCount();
    const std::uint64_t first = GetFirst();
    const VCurveMarks& plan = owner->GetPlanMarks();
    // Turns a plan mark into an offset limited to 0 to n, so marks outside the range cannot give a
    // wrapped or too large index.
    const auto offset = [&](std::size_t j) { return std::min(n, plan[j].index - std::min(first, plan[j].index)); };
    for (VSpeedCategory category : AllSpeedCategories)
    {
        VSpeedSeries& result = anpSpeeds[category];
        result.assign(n, 0);
        const auto fillSegment = [&](std::uint64_t from, std::uint64_t to, double norm)
        {
            const double roundedNorm = RoundToDigits(norm, 2);
            for (std::uint64_t i = from; i < std::min(to, n); ++i)
            {
                if (!SpeedAt(category, i).IsSet())
                {
                    result[i] = -1;
                    continue;
                }
                std::int32_t v = 250;
                // Both sides are rounded to hundredths, so with a norm of 0.70 a value of 0.704
                // still passes and 0.706 does not. The value is compared with its sign: surplus
                // elevation makes it negative and does not limit the speed.
                while (v > 0 && roundedNorm < RoundToDigits(AnpByCurvature(v, curvature[i], level[i]), 2))
                    v -= 5;
                result[i] = v;
            }
        };
        if (plan.empty())
        {
            fillSegment(0, n, GetAnpNormWithMargin(category, VCurve::STRAIGHT_RADIUS));
            continue;
        }
        const auto norm = [&](std::size_t e) { return GetAnpNormWithMargin(category, owner->GetSegmentRadius(e)); };
        // The frames ahead of the first mark and those after the last one both use the norm of
        // segment 0.
        fillSegment(0, offset(0), norm(0));
        for (std::size_t j = 1; j < plan.size(); ++j)
            fillSegment(offset(j - 1), offset(j), norm(j - 1));
        fillSegment(offset(plan.size() - 1), n, norm(0));
        // Element a has its circle between plan marks 2a + 1 and 2a + 2, so six marks give
        // elements 0 and 1. The signed arithmetic keeps the condition valid for a plan with very
        // few marks.
        for (std::int64_t a = 0; a + 2 <= static_cast<std::int64_t>(plan.size() / 2); ++a)
        {
            if (!owner->IsTrackElement(dataSet, a))
                continue;
            // The mean over the circle is held against the plain norm, whereas the single frames
            // above were held against the norm with margin.
            const auto threshold = static_cast<float>(GetAnpNorm(category, owner->GetSegmentRadius(2 * a + 1)));
            const std::int32_t limit = FindSpeedForMeanAnp(dataSet, category, threshold, a);
            if (limit == -1)
                continue;
            // Taking the minimum only lowers speeds, and frames marked -1 keep their mark because
            // it is below any limit.
            for (std::uint64_t i = offset(2 * a + 1); i < offset(2 * a + 2); ++i)
                result[i] = std::min(result[i], limit);
        }
    }
}

// For each category, computes the rate of change of the acceleration at the frame's own speed and
// the highest speed that keeps this rate within the norm. The window length depends on the speed
// at the frame, so it can change along the curve.
void VCurveCalc::BuildPsi(VDataSet& dataSet, bool model)
{
    BuildAnp(dataSet, model);
    if (!psi.empty() || !HasRange())
        return;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VCurveMarks& plan = owner->GetPlanMarks();
    const std::uint64_t n = GetCount();
    const std::uint64_t first = GetFirst();
    const std::uint64_t last = GetLast();
    const double e = plan.empty() ? 0.0 : Coord(coords, plan.front().index);
    const double d = plan.empty() ? 0.0 : Coord(coords, plan.back().index);
    for (VSpeedCategory category : categories)
    {
        VValueSeries& values = psi[category];
        VSpeedSeries& admissible = psiSpeeds[category];
        values.assign(n, 0.0);
        // Frames whose window cannot be evaluated keep a rate of 0 and the top speed 250, which
        // means no restriction; frames without a speed get -1.
        admissible.assign(n, 250);
        const double norm = RoundToDigits(GetPsiNorm(category), 2);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const VSpeed speed = SpeedAt(category, i);
            if (!speed.IsSet())
            {
                admissible[i] = -1;
                continue;
            }
            const std::int32_t v = speed.GetValue();
            const double h = PSI_BASE().GetNorm(speed);
            const double x = Coord(coords, first + i);
            // A window that runs off the data is cut to the first or last frame; the length test
            // below then drops it if it has become more than 1 m too short.
            std::uint64_t p = coords.FindIndexBefore(x - h / 2, VClamp::Off);
            if (p == BAD_INDEX)
                p = 0;
            std::uint64_t q = coords.FindIndexAfter(x + h / 2, VClamp::Off);
            if (q == BAD_INDEX)
                q = coords.GetCount() - 1;
            const double m = Coord(coords, p);
            const double o = Coord(coords, q);
            // The window must lie inside the range and between the first and last plan marks. The
            // range part also protects the offsets p - first and q - first used by the lambda.
            if (o - m < h - 1 || p < first || q > last || m < e || m > d || o < e || o > d)
                continue;
            const auto rate = [&](std::int32_t speedValue)
            {
                const double ap = AnpByCurvature(speedValue, curvature[p - first], level[p - first]);
                const double aq = AnpByCurvature(speedValue, curvature[q - first], level[q - first]);
                // Dividing by 3.6 turns km/h into m/s, so this is the change of acceleration over
                // the time needed to pass the window. A rise of 0.6 over 30 m at 108 km/h takes
                // one second and gives 0.6.
                return std::fabs((aq - ap) * speedValue / ((o - m) * 3.6));
            };
            values[i] = rate(v);
            std::int32_t s = 250;
            // The window stays the one chosen for the frame's own speed while the trial speed goes
            // down; only the accelerations and the travel time change.
            while (s > 0 && norm < RoundToDigits(rate(s), 2))
                s -= 5;
            admissible[i] = s;
        }
    }
}

// First gives each frame the speed allowed by its local slope, then raises the frames on each ramp
// to at least the speed allowed by the ramp's steepest slope. The same is done for both ramp
// conditions side by side.
void VCurveCalc::BuildRampSpeeds(VDataSet& dataSet, bool model)
{
    BuildLevelSlope(dataSet, model);
    BuildSpeeds(dataSet, model);
    if (!rampSpeeds.empty() || !HasRange())
        return;
    const std::uint64_t n = GetCount();
    const std::uint64_t first = GetFirst();
    const VCurveMarks& plan = owner->GetPlanMarks();
    const VCurveMarks& levels = owner->GetLevelMarks();
    // Ramps run between level marks 2I and 2I+1; a curve has one ramp per pair of its level marks.
    const std::size_t ramps = std::min(plan.size(), levels.size()) / 2;
    for (VSpeedCategory category : categories)
    {
        VSpeedSeries& plain = rampSpeeds[category];
        VSpeedSeries& rpr = rampSpeedsRpr[category];
        plain.assign(n, -1);
        rpr.assign(n, -1);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            if (!SpeedAt(category, i).IsSet())
                continue;
            plain[i] = GetSpeedByRamp(category, levelSlope[i]);
            rpr[i] = GetSpeedByRampRpr(category, levelSlope[i]);
        }
        for (std::size_t ramp = 0; ramp < ramps; ++ramp)
        {
            const double steepest = owner->GetMaxLevelRampSlope(dataSet, ramp);
            const std::int32_t u = GetSpeedByRamp(category, steepest);
            const std::int32_t k = GetSpeedByRampRpr(category, steepest);
            const std::uint64_t a = levels[2 * ramp].index;
            const std::uint64_t b = levels[2 * ramp + 1].index;
            // Starting no earlier than the first frame prevents a wrapped offset; the end mark
            // itself is not included.
            for (std::uint64_t f = std::max(a, first); f < b && f - first < n; ++f)
            {
                const std::uint64_t i = f - first;
                if (!SpeedAt(category, i).IsSet())
                    continue;
                // The larger speed wins: a local result of 80 on a ramp that allows 100 becomes
                // 100, while a local 120 stays. This keeps a short local spike in the slope from
                // setting the limit below that of the ramp as a whole.
                plain[i] = std::max(plain[i], u);
                rpr[i] = std::max(rpr[i], k);
            }
        }
    }
}

// Mean acceleration between bounds 1 and 2 of the element at speed v, not rounded. Without a
// category each frame is run at v; with one, frames without a speed are skipped and the others are
// capped at their own speed. The curvature and level series must be built, which both callers
// ensure through BuildAnp. No usable frame gives 0.
double VCurveCalc::MeanAnpOfCircle(std::int64_t element, std::int32_t v, const VSpeedCategory* category)
{
    const std::uint64_t first = GetFirst();
    const std::uint64_t from = owner->GetElementBoundFrame(0, 1, element);
    const std::uint64_t to = owner->GetElementBoundFrame(0, 2, element);
    double sum = 0;
    std::uint64_t count = 0;
    for (std::uint64_t f = std::max(from, first); f < to && f - first < curvature.size(); ++f)
    {
        const std::uint64_t i = f - first;
        std::int32_t speed = v;
        if (category != nullptr)
        {
            const auto found = speeds.find(*category);
            if (found != speeds.end() && i < found->second.size())
            {
                if (found->second[i] == -1)
                    continue;
                // A trial speed of 120 becomes 100 on a frame limited to 100 and stays 120 on a
                // frame that allows 140.
                speed = std::min(v, found->second[i]);
            }
        }
        sum += AnpByCurvature(speed, curvature[i], level[i]);
        ++count;
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

// Tries speeds from 250 down to 10 and returns the first whose signed mean does not exceed the
// threshold, or 0 when none does. If the circle has no usable frame the mean is 0, so any
// threshold from 0 upwards returns 250.
std::int32_t VCurveCalc::FindSpeedForMeanAnp(VDataSet& dataSet, VSpeedCategory category, double threshold,
                                             std::int64_t element)
{
    BuildAnp(dataSet, owner->IsModel());
    if (!HasRange())
        return 0;
    // Both sides are rounded to hundredths and narrowed to float in the same way, so values equal
    // in hundredths compare as equal and the limit itself is accepted.
    const float limit = static_cast<float>(RoundToDigits(threshold, 2));
    for (std::int32_t v = 250; v > 5; v -= 5)
        if (static_cast<float>(RoundToDigits(MeanAnpOfCircle(element, v, &category), 2)) <= limit)
            return v;
    return 0;
}

// Differs from FindSpeedForMeanAnp in starting at 300 and in ignoring the passport: the null
// category makes every frame run at the trial speed.
std::int32_t VCurveCalc::FindExperimentalVkr(VDataSet& dataSet, double threshold, std::int64_t element)
{
    BuildAnp(dataSet, owner->IsModel());
    if (!HasRange())
        return 0;
    const float limit = static_cast<float>(RoundToDigits(threshold, 2));
    for (std::int32_t v = 300; v > 5; v -= 5)
        if (limit >= static_cast<float>(RoundToDigits(MeanAnpOfCircle(element, v, nullptr), 2)))
            return v;
    return 0;
}
