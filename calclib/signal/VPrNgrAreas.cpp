/*
 * Cuts the ride at the places where rail or fastening records end, then describes each stretch
 * between neighbouring cuts. Load gathers the cuts in one sorted set, keeps a stretch only if
 * exactly one named rail record and one named fastening record overlap it, and maps its ends to
 * point indices. Summarise then runs over that index range once per cant and tilt series, with one
 * shared filter for switches and side tracks. The finished areas collect in the records that the
 * class hands out.
 */
#include "calclib/signal/VPrNgrAreas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{

// Only copied into each area; it plays no part in where the areas are cut.
constexpr std::int32_t WINDOW_STEP = 20;
// The cant range in radians × 100: 1/11 and 1/61, rounded as the series store them, so that a stored
// value of exactly 1/11 or 1/61 lies on the bound and counts outside neither.
constexpr double STEEP_CANT = static_cast<float>(100.0 / 11.0);
constexpr double FLAT_CANT = static_cast<float>(100.0 / 61.0);

// A record that only touches an end of the interval does not overlap it.
template <class R> bool Overlaps(const R& record, double from, double to)
{
    // Both comparisons are strict: a record 100 to 200 overlaps 150 to 250 but not 200 to 300, so
    // neighbours that meet at a cut do not both claim an area.
    return record.base < to && record.end > from;
}

// Only the first overlapping record gives its start; after that just the ends are added, clipped
// to the ride. On a ride 0 to 1000, records 0 to 400 and 450 to 1200 give the cuts 0, 400 and
// 1000, so the gap falls into the second stretch. The set drops cuts that rails and fastenings
// share.
template <class R>
void AddBoundaries(std::set<double>& boundaries, const std::vector<R>& records, double first, double last)
{
    bool any = false;
    for (const R& record : records)
    {
        if (!Overlaps(record, first, last))
            continue;
        if (!any)
            boundaries.insert(std::max(record.base, first));
        any = true;
        boundaries.insert(std::min(record.end, last));
    }
}

// The one record that overlaps the area, if there is exactly one.
template <class R> std::optional<R> UniqueOverlap(const std::vector<R>& records, double from, double to)
{
    std::optional<R> found;
    for (const R& record : records)
    {
        if (!Overlaps(record, from, to))
            continue;
        // A second overlapping record makes the answer empty even if it carries the same value as
        // the first.
        if (found)
            return std::nullopt;
        found = record;
    }
    return found;
}

// The point nearest the coordinate, clamped to the ride; the earlier on equal distance. The search gives a
// neighbour of x, so the nearest is it or one beside it.
std::uint64_t NearestIndex(const VAbsCoordData& coords, double x)
{
    const std::uint64_t probe = coords.FindIndex(x, VClamp::On);
    std::uint64_t best = probe;
    const std::uint64_t from = probe == 0 ? 0 : probe - 1;
    // Needs at least one point, or the count less one would wrap around; Load returns before this
    // on an empty coordinate.
    const std::uint64_t to = std::min(probe + 1, coords.GetCount() - 1);
    // With points at 10 and 11 and x = 10.5, a probe on 11 gives way to 10 through the tie test,
    // while a probe on 10 is not replaced by 11.
    for (std::uint64_t k = from; k <= to; ++k)
        if (std::fabs(coords.GetItem(k) - x) < std::fabs(coords.GetItem(best) - x) ||
            (k < best && std::fabs(coords.GetItem(k) - x) == std::fabs(coords.GetItem(best) - x)))
            best = k;
    return best;
}

VPrNgrStatistics Summarise(const VParameter& series, std::uint64_t a, std::uint64_t b, double meanStep,
                           const VIndexPredicate& onTrackOnly)
{
    // Shared by the minimum, mean, maximum and both lengths, so they all describe the same set of
    // points.
    const VIndexPredicate valid = [&](std::uint64_t k) { return !series.IsCorrupt(k) && onTrackOnly(k); };
    // Keeps infinities and the extreme double values out of the two lengths.
    constexpr double top = std::numeric_limits<double>::max();
    VPrNgrStatistics s;
    s.min = series.GetMinIf(a, b, valid);
    s.mean = series.GetMeanIf(a, b, valid);
    s.max = series.GetMaxIf(a, b, valid);
    s.corrupt_percent = series.GetCorruptPercent(a, b);
    // A length is the number of matching points times the mean step: 12 points at 0.5 m make 6 m.
    s.len_over_1_11 = meanStep * series.GetCountIf(a, b,
                                                   [&](std::uint64_t k)
                                                   {
                                                       const double v = series.GetItem(k);
                                                       return valid(k) && v > STEEP_CANT && v < top;
                                                   });
    s.len_under_1_61 = meanStep * series.GetCountIf(a, b,
                                                    [&](std::uint64_t k)
                                                    {
                                                        const double v = series.GetItem(k);
                                                        return valid(k) && v > -top && v < FLAT_CANT;
                                                    });
    return s;
}

} // namespace

bool VPrNgrAreas::Load(const VAprinfo& aprinfo, const VAbsCoordData& coords, const VParameter& podLeft,
                       const VParameter& podRight, const VParameter& nakLeft, const VParameter& nakRight,
                       const VIndexPredicate& isOnSideway)
{
    if (loaded)
        return true;
    // The count test also protects the lookup of the last point below, where 0 less one would
    // wrap.
    if (!aprinfo.isLoaded || !coords.loaded || coords.GetCount() == 0 || !podLeft.loaded || !podRight.loaded ||
        !nakLeft.loaded || !nakRight.loaded)
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    const double first = coords.GetItem(0);
    const double last = coords.GetItem(coords.GetCount() - 1);
    const auto rails = aprinfo.GetRailsTypes(first, last, VSelectClip::Keep);
    const auto braces = aprinfo.GetRailsBraces(first, last, VSelectClip::Keep);
    std::set<double> boundaries;
    AddBoundaries(boundaries, rails, first, last);
    AddBoundaries(boundaries, braces, first, last);

    // An empty isOnSideway is allowed and excludes nothing. The lambda holds references to the
    // arguments, so it must not outlive this call.
    const VIndexPredicate onTrackOnly = [&](std::uint64_t k)
    { return !aprinfo.IsSwitchAt(coords.GetItem(k)) && !(isOnSideway && isOnSideway(k)); };
    // Fewer than two cuts give no area. The iterator moves on inside the body, before any
    // continue, so a skipped stretch still advances the loop: cuts 0, 400, 1000 give 0 to 400,
    // then 400 to 1000.
    for (auto right = boundaries.begin(); right != boundaries.end() && std::next(right) != boundaries.end();)
    {
        const double start = *right;
        const double end = *++right;
        const auto rail = UniqueOverlap(rails, start, end);
        if (!rail || rail->descr.empty())
            continue;
        const auto brace = UniqueOverlap(braces, start, end);
        if (!brace || brace->descr.empty())
            continue;

        VPrNgrAreaDescr area;
        area.start = start;
        area.end = end;
        area.window_step = WINDOW_STEP;
        area.start_way = aprinfo.GetWayCoord(start);
        area.end_way = aprinfo.GetWayCoord(end);
        area.rails_type = rail->value;
        area.rails_type_name = rail->descr;
        area.brace_type = brace->value;
        area.brace_type_name = brace->descr;
        area.max_speed = aprinfo.GetMinSpeedsInRange(start, end).GetMainSpeed(VMainSpeedKind::AllCategories).GetValue();

        // Neighbouring areas look up the same cut coordinate and so get the same index there.
        const std::uint64_t a = NearestIndex(coords, start);
        const std::uint64_t b = NearestIndex(coords, end);
        const double meanStep = coords.GetMeanStepBetween(a, b);
        area.pod_left = Summarise(podLeft, a, b, meanStep, onTrackOnly);
        area.pod_right = Summarise(podRight, a, b, meanStep, onTrackOnly);
        area.nak_left = Summarise(nakLeft, a, b, meanStep, onTrackOnly);
        area.nak_right = Summarise(nakRight, a, b, meanStep, onTrackOnly);
        records.push_back(area);
        // Raised only together with an appended area. A ride that yields none still returns true,
        // but the next call goes through the work again.
        loaded = true;
    }
    // Drops the text a previous failed call may have left.
    message.clear();
    return true;
}
