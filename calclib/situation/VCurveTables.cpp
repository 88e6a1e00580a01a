/*
 * Builds three tables for a curve from the data of a ride: wear by rail link, speed limits by
 * picket, and peaks with admissible speeds by speed area and kilometre. The three table methods
 * run the Build calls on calc first, then ask HasRange, and return an empty table when there is no
 * range. They then cut the curve into pieces by coordinate, turn the ends into frames and let the
 * file-local helpers reduce a series over the piece to a mean, a peak or a least value. Series
 * held by calc are indexed from the curve's first frame, while ride parameters are indexed by ride
 * frame, so the two kinds of index must not be mixed. In the speed series and results, -1 stands
 * for no value.
 */
#include "calclib/situation/VCurveTables.h"

#include <algorithm>
#include <cmath>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"

namespace
{

// A link's longest piece, m, and the step by which a longer stretch is cut.
constexpr double MAX_LINK = 50;
// At half of MAX_LINK, the step leaves a remainder above 25 m and up to 50 m, so cutting a long
// stretch does not produce a sliver at its end.
constexpr double LINK_STEP = 25;
// Cut points closer than this to the previous one are not taken, and pieces shorter than this give no link, m.
constexpr double MIN_LINK = 5;

// Summary of one parameter over one link. The frame of the maximum is kept because the link's
// radius is later looked up by it.
struct VLinkValues
{
    double mean = 0;
    double max = 0;
    // Share of corrupt frames in percent, 0 to 100.
    double corrupt = 0;
    std::uint64_t maxFrame = 0;
};

// A frame counts as corrupt only when the mask covers it and marks it; without a mask, or past the
// mask's end, it is valid.
bool IsValidFrame(const VParameter& p, std::uint64_t i)
{
    return p.GetMask() == nullptr || i >= p.GetMask()->size() || !p.IsCorrupt(i);
}

// Over the frames f0 ... f1 inclusive. With a corrupt first frame the maximum starts at 0 on the ride's first
// frame.
VLinkValues LinkValues(const VParameter& p, std::uint64_t f0, std::uint64_t f1, bool whole)
{
    VLinkValues result;
    double sum = 0;
    std::uint64_t valid = 0;
    std::uint64_t corrupt = 0;
    // Starting from the first frame's own value, not from 0, lets a stretch of negative values
    // report its true maximum.
    if (f0 < p.GetCount() && IsValidFrame(p, f0))
    {
        result.max = p.GetItem(f0);
        result.maxFrame = f0;
    }
    // Both ends are included, so neighbouring links share the frame at their common cut.
    for (std::uint64_t i = f0; i <= f1; ++i)
    {
        // Frames past the end of the parameter are counted as corrupt, which keeps the percentage
        // relative to the full stretch.
        if (i >= p.GetCount() || !IsValidFrame(p, i))
        {
            ++corrupt;
            continue;
        }
        const double v = p.GetItem(i);
        sum += v;
        ++valid;
        // The strict comparison keeps the earliest frame among equal maxima.
        if (v > result.max)
        {
            result.max = v;
            result.maxFrame = i;
        }
    }
    result.mean = valid == 0 ? 0.0 : sum / static_cast<double>(valid);
    // Needs f0 <= f1. For example, 3 corrupt frames in a stretch of 12 give 25.
    result.corrupt = static_cast<float>(static_cast<float>(corrupt) * 100.0f / static_cast<float>(f1 - f0 + 1));
    // Rounding comes after the search, so the frame of the maximum is that of the unrounded peak.
    if (whole)
    {
        result.mean = RoundHalfUp(result.mean);
        result.max = RoundHalfUp(result.max);
    }
    return result;
}

// Gives -1 when no category has a speed set, which ends the loop in WearSpeeds before its first
// test.
std::int32_t GreatestSpeed(const VSpeeds& speeds)
{
    std::int32_t greatest = -1;
    for (const auto& [category, speed] : speeds.GetEntries())
        if (speed.IsSet())
            greatest = std::max(greatest, speed.GetValue());
    return greatest;
}

// Lowers every speed to 5 km/h below the greatest one while the wear stays of degree 4 for the speeds.
VSpeeds WearSpeeds(const VSpeeds& passport, double radius, std::int32_t railType, double wear)
{
    VSpeeds speeds = passport;
    // The greatest speed is read again on each pass, since LimitAll has just lowered it. From a
    // greatest speed of 120 the limits tried are 115, 110 and so on, until the wear condition no
    // longer holds or the greatest speed is no longer above 0.
    for (std::int32_t greatest = GreatestSpeed(speeds);
         greatest > 0 &&
         VWearCondition(4, speeds, static_cast<float>(radius), railType).Test(static_cast<float>(wear), 0);
         greatest = GreatestSpeed(speeds))
        speeds.LimitAll(greatest - 5);
    return speeds;
}

} // namespace

// Cuts the curve at rail joints, then by length, and fills one row per remaining piece. Speeds are
// worked out last in a row, because they depend on its radius, rail type and rounded maximum wear.
std::vector<VCurveLinkWear> VCurve::GetLinkWearTable(VDataSet& dataSet) const
{
    std::vector<VCurveLinkWear> table;
    calc.BuildSpeeds(dataSet, isModel);
    const std::int32_t gaugeCode = GetWidthSourceCode(dataSet);
    if (!calc.HasRange() || !EnsureParameterLoaded(dataSet, PRM_CORRUPT) || !HasParameterData(dataSet, PRM_UNI_WEAR) ||
        !HasParameterData(dataSet, PRM_UNI_WEAR_UNLOADED) || !HasParameterData(dataSet, gaugeCode))
        return table;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t first = calc.GetFirst();
    const std::uint64_t last = calc.GetLast();
    const auto x = [&coords](std::uint64_t frame) { return coords.GetItem(frame); };

    std::vector<std::uint64_t> cuts{first};
    const std::int32_t jointCode = GetZazorSourceCode(GetSide() == -1 ? -1 : 1);
    // Without a joint source or its data the curve is one stretch from first to last, divided by
    // length alone.
    if (jointCode != 0 && EnsureParameterLoaded(dataSet, jointCode))
    {
        const VZazorList& joints = dataSet.GetZazorList(jointCode);
        for (const VZazor& joint : joints.GetRecords())
        {
            // The comparison is signed, so a negative index is dropped before the cast to unsigned
            // could turn it into a huge frame. Joints on the end frames are dropped too, as those
            // are cuts already.
            if (joint.index <= static_cast<std::int64_t>(first) || joint.index >= static_cast<std::int64_t>(last))
                continue;
            const auto s = static_cast<std::uint64_t>(joint.index);
            // The distance is measured from the last cut taken, not from the last joint seen:
            // after a cut at 0 m, a joint at 3 m is skipped and one at 6 m is taken.
            if (x(s) >= x(cuts.back()) + MIN_LINK)
                cuts.push_back(s);
        }
    }
    // The end is added without a distance check, so the closing piece may be shorter than
    // MIN_LINK; the row loop then passes over it.
    cuts.push_back(last);
    // The count is fixed here because the loop appends to the same vector; the added cuts must not
    // be taken for ends of stretches.
    const std::size_t taken = cuts.size();
    for (std::size_t j = 1; j < taken; ++j)
    {
        double rest = x(cuts[j]) - x(cuts[j - 1]);
        // The variable rest is the distance from the newest cut to the stretch's end. A stretch
        // from 0 to 120 m gets cuts at 25, 50 and 75 m, with rest going 95, 70, 45, which leaves a
        // last piece of 45 m.
        while (rest > MAX_LINK)
        {
            rest -= LINK_STEP;
            cuts.push_back(coords.FindIndex(x(cuts[j]) - rest, VClamp::On));
        }
    }
    // The length cuts were appended after the curve's end, and the row loop needs neighbours in
    // ascending order.
    std::sort(cuts.begin(), cuts.end());

    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VParameter& wear = dataSet.GetParameter(PRM_UNI_WEAR);
    const VParameter& unloaded = dataSet.GetParameter(PRM_UNI_WEAR_UNLOADED);
    const VParameter& gauge = dataSet.GetParameter(gaugeCode);
    for (std::size_t j = 1; j < cuts.size(); ++j)
    {
        const std::uint64_t f0 = cuts[j - 1];
        const std::uint64_t f1 = cuts[j];
        // A short piece is left out, not merged with its neighbour, so the rows may have gaps
        // between them.
        if (x(f1) - x(f0) < MIN_LINK)
            continue;
        VCurveLinkWear link;
        link.start = x(f0);
        link.end = x(f1);
        link.startWay = aprinfo.GetWayCoord(link.start);
        link.endWay = aprinfo.GetWayCoord(link.end);
        // Both wear values are rounded, while the gauge below keeps its fraction.
        const VLinkValues loaded = LinkValues(wear, f0, f1, true);
        const VLinkValues other = LinkValues(unloaded, f0, f1, true);
        const VLinkValues width = LinkValues(gauge, f0, f1, false);
        link.wearMean = loaded.mean;
        link.wearMax = loaded.max;
        link.wearCorrupt = loaded.corrupt;
        link.wearUnloadedMean = other.mean;
        link.wearUnloadedMax = other.max;
        link.wearUnloadedCorrupt = other.corrupt;
        link.widthMean = width.mean;
        link.widthMax = width.max;
        link.widthCorrupt = width.corrupt;
        // The radius is that of the element holding the frame of greatest loaded wear, not of the
        // link's middle. Element bounds are inclusive, and the first match wins on a shared frame.
        // With no match the radius keeps its initial value.
        for (std::size_t e = 0; e < GetRadiusCount(); ++e)
        {
            const auto element = static_cast<std::int64_t>(e);
            if (GetElementBoundFrame(0, 0, element) <= loaded.maxFrame &&
                loaded.maxFrame <= GetElementBoundFrame(0, 3, element))
            {
                link.radius = GetMeanRadius(dataSet, element);
                break;
            }
        }
        link.passportSpeeds = aprinfo.GetMinSpeedsInRange(link.start, link.end);
        // One rail type stands for the whole link, taken at its midpoint.
        link.railType = aprinfo.GetRailsType((link.start + link.end) / 2);
        link.admissibleSpeeds = WearSpeeds(link.passportSpeeds, link.radius, link.railType, link.wearMax);
        table.push_back(link);
    }
    return table;
}

namespace
{

// The smallest value over [a, b) of a category's series; -1 when the range reaches the end of the series or the
// smallest value is negative.
std::int32_t LeastSpeed(const std::map<VSpeedCategory, std::vector<std::int32_t>>& series, VSpeedCategory category,
                        std::uint64_t a, std::uint64_t b)
{
    const auto found = series.find(category);
    // This check also keeps both iterators below inside the series. The caller must pass a < b,
    // since an empty range would have no smallest element to read.
    if (found == series.end() || b >= found->second.size())
        return -1;
    const std::int32_t least = *std::min_element(found->second.begin() + static_cast<std::ptrdiff_t>(a),
                                                 found->second.begin() + static_cast<std::ptrdiff_t>(b));
    return least < 0 ? -1 : least;
}

// Keeps the pair with the larger shortfall; the earlier one on equal shortfalls.
void KeepLargerShortfall(VPicketSpeedPairs& pairs, VSpeedCategory category, std::int32_t passport,
                         std::int32_t admissible)
{
    // The difference decides, not the speed itself: a stored pair 120/100 gives way to 80/50,
    // because 30 is more than 20.
    const auto found = pairs.find(category);
    if (found == pairs.end())
        pairs.emplace(category, std::make_pair(passport, admissible));
    else if (passport - admissible > found->second.first - found->second.second)
        found->second = {passport, admissible};
}

} // namespace

namespace
{

// A category without a pair is not limited, and neither is one whose admissible speed equals or
// exceeds the passport speed.
bool IsLimitedIn(const VPicketSpeedPairs& pairs, VSpeedCategory category)
{
    const auto found = pairs.find(category);
    return found != pairs.end() && found->second.first - found->second.second > 0;
}

} // namespace

bool VPicketSpeedLimits::IsLimitedAnp(VSpeedCategory category) const
{
    return IsLimitedIn(vkr, category);
}

bool VPicketSpeedLimits::IsLimitedRamp(VSpeedCategory category) const
{
    return IsLimitedIn(vpr, category);
}

bool VPicketSpeedLimits::IsLimitedPsi(VSpeedCategory category) const
{
    return IsLimitedIn(viz, category);
}

// One of the three criteria is enough to make the picket limited in this category.
bool VPicketSpeedLimits::IsLimited(VSpeedCategory category) const
{
    return IsLimitedAnp(category) || IsLimitedRamp(category) || IsLimitedPsi(category);
}

// Compares passport speeds with the three admissible speed series where pickets and speed sections
// overlap, keeping the worst pair per category and criterion.
std::vector<VPicketSpeedLimits> VCurve::GetPicketSpeedLimits(VDataSet& dataSet) const
{
    std::vector<VPicketSpeedLimits> result;
    if (!EnsureParameterLoaded(dataSet, PRM_ABS_COORD) || !EnsureParameterLoaded(dataSet, PRM_APRINFO))
        return result;
    calc.BuildAnpSpeeds(dataSet, isModel);
    calc.BuildRampSpeeds(dataSet, isModel);
    calc.BuildPsi(dataSet, isModel);
    if (!calc.HasRange())
        return result;
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t first = calc.GetFirst();
    // Turns a coordinate into an index in calc's series. The min prevents unsigned wrap-around
    // before the curve: with first at 1000, frame 1040 gives 40 and frame 990 gives 0.
    const auto offset = [&](double x)
    {
        const std::uint64_t frame = coords.FindIndex(x, VClamp::On);
        return frame - std::min(frame, first);
    };
    const double from = GetMarkAbsCoord(dataSet, 2, 0, -1);
    const double to = GetMarkAbsCoord(dataSet, 2, 3, -1);
    for (const VPicket& picket : dataSet.GetAprinfo().GetPickets(from, to, VSelectClip::Clip))
    {
        VPicketSpeedLimits limits;
        limits.picket = picket;
        const std::uint64_t a = offset(picket.base);
        const std::uint64_t b = offset(picket.end);
        for (const VCurveSpeedSection& section : calc.GetSections())
        {
            // Overlap of picket and section, both as offsets from the curve's first frame: offsets
            // 0 to 100 and 60 to 200 give 60 to 100.
            const std::uint64_t lo = std::max(a, section.from);
            const std::uint64_t hi = std::min(b, section.to);
            // Skipping empty overlaps also upholds the a < b that LeastSpeed needs.
            if (lo >= hi)
                continue;
            for (VSpeedCategory category : calc.GetCategories())
            {
                const VSpeed passport = section.speeds.GetSpeed(category);
                // A category without a passport speed adds no pair here, since there is nothing to
                // fall short of.
                if (!passport.IsSet())
                    continue;
                const std::int32_t v = passport.GetValue();
                KeepLargerShortfall(limits.vkr, category, v, LeastSpeed(calc.GetAnpSpeeds(), category, lo, hi));
                KeepLargerShortfall(limits.vpr, category, v, LeastSpeed(calc.GetRampSpeeds(), category, lo, hi));
                KeepLargerShortfall(limits.viz, category, v, LeastSpeed(calc.GetPsiSpeeds(), category, lo, hi));
            }
        }
        // A picket that overlaps no section is still listed, with no pairs and so no limits.
        result.push_back(limits);
    }
    return result;
}

namespace
{

// The value of greatest magnitude of a category's series over offsets [a, b], frames without a passport speed
// of the category left out; its offset in at.
bool GreatestMagnitude(const std::map<VSpeedCategory, std::vector<double>>& series,
                       const std::vector<std::int32_t>* speeds, VSpeedCategory category, std::uint64_t a,
                       std::uint64_t b, double& value, std::uint64_t& at)
{
    const auto found = series.find(category);
    if (found == series.end())
        return false;
    bool any = false;
    for (std::uint64_t i = a; i <= b && i < found->second.size(); ++i)
    {
        // A null speeds pointer turns this filter off, so all frames in the range count.
        if (speeds != nullptr && (i >= speeds->size() || (*speeds)[i] == -1))
            continue;
        // The flag makes the first accepted frame win whatever the caller left in value. The sign
        // is kept, and the earliest frame wins among equal magnitudes. If no frame is accepted,
        // value and at stay untouched.
        if (!any || std::fabs(found->second[i]) > std::fabs(value))
        {
            value = found->second[i];
            at = i;
            any = true;
        }
    }
    return any;
}

// The least non-negative value of a category's series over offsets [a, b]; -1 when none.
std::int32_t LeastAdmissible(const std::map<VSpeedCategory, std::vector<std::int32_t>>& series, VSpeedCategory category,
                             std::uint64_t a, std::uint64_t b)
{
    const auto found = series.find(category);
    if (found == series.end())
        return -1;
    std::int32_t least = -1;
    // Unlike LeastSpeed, this skips negative entries and stops at the series' end instead of
    // giving up: 90, -1, 70 yields 70 here.
    for (std::uint64_t i = a; i <= b && i < found->second.size(); ++i)
        if (found->second[i] >= 0 && (least == -1 || found->second[i] < least))
            least = found->second[i];
    return least;
}

} // namespace

// Produces one row for each kilometre that a speed area touches, all for the fastest category.
// Peaks come from the value series, admissible speeds from the speed series, over the same
// offsets.
std::vector<VCurveSpeedAreaInfo> VCurve::GetSpeedAreaInfo(VDataSet& dataSet) const
{
    std::vector<VCurveSpeedAreaInfo> result;
    calc.BuildAnpSpeeds(dataSet, isModel);
    calc.BuildPsi(dataSet, isModel);
    calc.BuildCurvatureSlope(dataSet, isModel);
    calc.BuildRampSpeeds(dataSet, isModel);
    if (!calc.HasRange())
        return result;
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t first = calc.GetFirst();
    const auto offset = [&](double x)
    {
        const std::uint64_t frame = coords.FindIndex(x, VClamp::On);
        return frame - std::min(frame, first);
    };
    const VSpeedCategory category = GetFastestCategory(dataSet);
    const auto speeds = calc.GetSpeeds().find(category);
    const std::vector<std::int32_t>* categorySpeeds = speeds == calc.GetSpeeds().end() ? nullptr : &speeds->second;
    for (const VCurveSpeedArea& area : GetSectionSpeedAreas(dataSet, -1))
    {
        for (const VAprinfoKmRecord& km : aprinfo.GetKms(area.start, area.end, VSelectClip::Keep))
        {
            VCurveSpeedAreaInfo info;
            // The kilometre's bounds are trimmed to the area by hand: an area from 1800 to 3200
            // over kilometres 1000 to 2000, 2000 to 3000 and 3000 to 4000 gives rows 1800 to 2000,
            // 2000 to 3000 and 3000 to 3200.
            info.start = std::max(area.start, km.base);
            info.end = std::min(area.end, km.end);
            info.firstFrame = coords.FindIndex(info.start, VClamp::On);
            info.lastFrame = coords.FindIndex(info.end, VClamp::On);
            info.startWay = aprinfo.GetWayCoord(info.start);
            info.endWay = aprinfo.GetWayCoord(info.end);
            info.category = category;
            info.vprk = area.speed;
            const std::uint64_t a = offset(info.start);
            const std::uint64_t b = offset(info.end);
            std::uint64_t at = 0;
            if (GreatestMagnitude(calc.GetAnp(), categorySpeeds, category, a, b, info.maxAnp, at))
            {
                // The sign is dropped and the value rounded only after the search, so the
                // coordinate belongs to the exact peak.
                info.maxAnp = RoundToDigits(std::fabs(info.maxAnp), 2);
                info.maxAnpCoord = coords.GetItem(first + at);
            }
            if (GreatestMagnitude(calc.GetPsi(), categorySpeeds, category, a, b, info.maxPsi, at))
            {
                info.maxPsi = RoundToDigits(std::fabs(info.maxPsi), 2);
                info.maxPsiCoord = coords.GetItem(first + at);
            }
            // The level slope is a single series without categories, so it is wrapped in a map to
            // fit the helper. No speeds are passed, so frames without a passport speed count too,
            // and the result keeps its sign.
            const std::map<VSpeedCategory, std::vector<double>> ramp{{category, calc.GetLevelSlope()}};
            if (GreatestMagnitude(ramp, nullptr, category, a, b, info.maxRamp, at))
                info.maxRampCoord = coords.GetItem(first + at);
            for (std::size_t part = 0; part < GetRadiusCount(); ++part)
            {
                // Part 0 lies between marks 1 and 2, part 1 between marks 3 and 4. The strict
                // comparisons below leave out a part that merely touches the row's end.
                const double partStart = GetMarkCoord(dataSet, 2 * part + 1);
                const double partEnd = GetMarkCoord(dataSet, 2 * part + 2);
                if (partStart < info.end && info.start < partEnd)
                    info.maxMeanAnp =
                        std::max(info.maxMeanAnp, GetMeanAnp(dataSet, category, static_cast<std::int64_t>(part)));
            }
            info.vkr = LeastAdmissible(calc.GetAnpSpeeds(), category, a, b);
            // This reads a different ramp series from the one in GetPicketSpeedLimits, so the two
            // tables need not agree on the ramp speed.
            info.vpr = LeastAdmissible(calc.GetRampSpeedsRpr(), category, a, b);
            info.viz = LeastAdmissible(calc.GetPsiSpeeds(), category, a, b);
            info.minAnpNorm = GetMinAnpNorm(category, -1);
            info.minAnpNormMargin = GetMinAnpNormMargin(category, -1);
            info.psiNorm = GetPsiNormForCategory(category);
            info.maxAnpWay = aprinfo.GetWayCoord(info.maxAnpCoord);
            info.maxPsiWay = aprinfo.GetWayCoord(info.maxPsiCoord);
            info.maxRampWay = aprinfo.GetWayCoord(info.maxRampCoord);
            VLogStream(LogLevelDebug) << L"FPOArea " << info.start << L"-" << info.end << L": "
                                      << SpeedCategoryText(category) << L"/Vprk" << info.vprk << L"/Vkr" << info.vkr
                                      << L"/Vpr" << info.vpr << L"/Viz" << info.viz;
            result.push_back(info);
        }
    }
    return result;
}
