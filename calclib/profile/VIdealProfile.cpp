/*
 * Turns the slope elements between profile marks into a smooth reference profile and measures how
 * far the recorded profile lies from it. The full computations fill in straight slope heights
 * first and then overwrite the points near the breaks with a parabola; the deviation reads the
 * finished result. The update functions redo this only around one moved mark and need a fixed
 * order: slopes rebuilt, then the ideal profile, then the deviation. The mark objective drives
 * that chain through a callback: it writes a trial position into the shared mark list, has the
 * dependent series rebuilt and takes the scatter of the deviation as the cost.
 */
#include "calclib/profile/VIdealProfile.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "baselib/strlib/VException.h"
#include "calclib/profile/NearestPoint.h"

namespace
{
const wchar_t* const NOT_LOADED_TEXT = L"Необходимый параметр не загружен";

// At most this far on either side of a break the slopes are rounded off, m.
constexpr double BLEND_REACH = 35;

// Heights come straight from the elements, so the breaks are left as corners. Rounding done
// earlier in this range is overwritten and has to be blended again.
void FillFromSlopes(VParameter& ideal, const VAbsCoordData& coords, VSlopeList& slopes, std::uint64_t from,
                    std::uint64_t to)
{
    for (std::uint64_t i = from; i <= to && i < ideal.GetCount(); ++i)
        ideal.GetItem(i) = static_cast<float>(slopes.GetHeight(coords.GetItem(i)));
}

// Positive where the measured profile lies above the ideal one. The factor 10 turns cm into mm:
// 12.5 cm against 12.0 cm gives 5 mm.
float Deviation(const VParameter& profile, const VParameter& ideal, std::uint64_t i)
{
    return static_cast<float>((static_cast<double>(profile.GetItem(i)) - ideal.GetItem(i)) * 10);
}
} // namespace

bool ComputeIdealProfile(VParameter& ideal, const VParameter& profile, const VAbsCoordData& coords,
                         VSlopeList& slopes)
{
    if (ideal.loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    if (!profile.loaded || !coords.loaded || !slopes.loaded || profile.GetCount() != n)
    {
        ideal.message = NOT_LOADED_TEXT;
        return false;
    }
    ideal.Create(n, 0, 0.0f);
    if (n > 0)
        FillFromSlopes(ideal, coords, slopes, 0, n - 1);
    if (slopes.GetCount() > 1)
        BlendSlopeBreaks(ideal, coords, slopes, 0, static_cast<std::int64_t>(slopes.GetCount()) - 1);
    // With fewer than two elements the blending, which resets the caches itself, is skipped, so
    // they are reset here.
    ideal.ResetCaches();
    ideal.loaded = true;
    ideal.message.clear();
    return true;
}

void BlendSlopeBreaks(VParameter& ideal, const VAbsCoordData& coords, VSlopeList& slopes, std::int64_t first,
                      std::int64_t last)
{
    const std::int64_t count = static_cast<std::int64_t>(slopes.GetCount());
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, count - 1);
    for (std::int64_t e = first; e < last; ++e)
    {
        const VSlope p = slopes.GetItem(static_cast<std::uint64_t>(e));
        const VSlope q = slopes.GetItem(static_cast<std::uint64_t>(e + 1));
        // Each side reaches at most to the middle of its element, so the curves at the two ends of
        // a short element cannot overlap. A 50 m element ending at 1050 gives a = max(1025, 1015)
        // = 1025; a 200 m element after it gives b = min(1150, 1085) = 1085.
        const double a = std::max(p.startX + p.GetLength() / 2, p.endX - BLEND_REACH);
        const double b = std::min(q.startX + q.GetLength() / 2, q.startX + BLEND_REACH);
        // Elements of no length leave nothing to round off: the break stays a corner.
        if (!(b > a))
            continue;
        const double ha = slopes.GetHeight(a);
        const double hm = slopes.GetHeight(p.endX);
        const double hb = slopes.GetHeight(b);
        // Clamping keeps both ends inside the ride when an element extends past the recorded
        // coordinates.
        const std::uint64_t from = NearestPoint(coords, a, VClamp::On);
        const std::uint64_t to = NearestPoint(coords, b, VClamp::On);
        for (std::uint64_t i = from; i <= to && i < ideal.GetCount(); ++i)
        {
            // t runs from 0 at a to 1 at b; heights 0, 10 and 0 for ha, hm and hb give 5 at t =
            // 0.5, half the corner. A nearest point just outside a or b has t slightly below 0 or
            // above 1, and the curve is simply continued there.
            const double t = (coords.GetItem(i) - a) / (b - a);
            ideal.GetItem(i) = static_cast<float>(((1 - t) * hm + t * hb) * t + ((1 - t) * ha + t * hm) * (1 - t));
        }
    }
    ideal.ResetCaches();
}

bool ComputeProfileDeviation(VParameter& deviation, const VParameter& profile, const VParameter& ideal)
{
    if (deviation.loaded)
        return true;
    if (!profile.loaded || !ideal.loaded || ideal.GetCount() != profile.GetCount())
    {
        deviation.message = NOT_LOADED_TEXT;
        return false;
    }
    const std::uint64_t n = profile.GetCount();
    deviation.Create(n, 0, 0.0f);
    const std::span<const float> a = ideal.GetValues();
    // Zeros at either end of the ideal profile are taken as points without an element. Their
    // deviation stays 0; otherwise the whole profile height would appear as deviation.
    const auto firstNonZero = std::find_if(a.begin(), a.end(), [](float v) { return v != 0; });
    if (firstNonZero != a.end())
    {
        const auto lastNonZero = std::find_if(a.rbegin(), a.rend(), [](float v) { return v != 0; });
        const std::uint64_t from = static_cast<std::uint64_t>(firstNonZero - a.begin());
        // The reverse search counts from the end: with n = 10 and an offset of 2, the last
        // non-zero point is 10 - 1 - 2 = 7.
        const std::uint64_t to = n - 1 - static_cast<std::uint64_t>(lastNonZero - a.rbegin());
        for (std::uint64_t i = from; i <= to; ++i)
            deviation.GetItem(i) = Deviation(profile, ideal, i);
    }
    deviation.ResetCaches();
    deviation.loaded = true;
    deviation.message.clear();
    return true;
}

bool UpdateIdealProfile(VParameter& ideal, const VParameter& profile, const VAbsCoordData& coords,
                        VSlopeList& slopes, std::int64_t k)
{
    const std::uint64_t n = ideal.GetCount();
    if (!ideal.loaded || profile.GetCount() != n || coords.GetCount() != n)
        return false;
    if (slopes.GetCount() == 0)
    {
        // No element holds a point: the ideal profile is 0 everywhere.
        ideal.Create(n, 0, 0.0f);
        return true;
    }
    if (n == 0)
        return true;
    const auto [from, to] = slopes.GetAffectedRange(k, n - 1);
    FillFromSlopes(ideal, coords, slopes, from, to);
    const auto [e1, e2] = slopes.GetElementWindow(k);
    const std::int64_t last = static_cast<std::int64_t>(slopes.GetCount()) - 1;
    // The refill also wiped the rounding at the outer breaks of the window, so the blend takes one
    // more element on each side where there is one. For elements 4 to 5 it covers 3 to 6, that is
    // the breaks 3/4, 4/5 and 5/6.
    BlendSlopeBreaks(ideal, coords, slopes, e1 == 0 ? e1 : e1 - 1, e2 == last ? e2 : e2 + 1);
    return true;
}

bool UpdateProfileDeviation(VParameter& deviation, const VParameter& profile, const VParameter& ideal,
                            const VSlopeList& slopes, std::int64_t k)
{
    const std::uint64_t n = deviation.GetCount();
    if (!deviation.loaded || profile.GetCount() != n || ideal.GetCount() != n)
        return false;
    if (slopes.GetCount() == 0)
    {
        deviation.Create(n, 0, 0.0f);
        return true;
    }
    if (n == 0)
        return true;
    const auto [from, to] = slopes.GetAffectedRange(k, n - 1);
    // Writing 0 where the ideal profile is 0 also clears a deviation left from before the mark
    // moved.
    for (std::uint64_t i = from; i <= to && i < n; ++i)
        deviation.GetItem(i) = ideal.GetItem(i) != 0 ? Deviation(profile, ideal, i) : 0.0f;
    deviation.ResetCaches();
    return true;
}

VProfileMarkFit::VProfileMarkFit(std::uint64_t k, VProfileMarkFitData data) : markIndex(k), dataSet(std::move(data))
{
    // The first and last marks lack a neighbour on one side, so this test comes before k - 1 and k
    // + 1 are read.
    if (k == 0 || k + 1 >= dataSet.marks.GetCount())
        OUT_OF_BOUNDS_ERROR;
    const double before = static_cast<double>(dataSet.marks.GetItem(k - 1).index);
    const double after = static_cast<double>(dataSet.marks.GetItem(k + 1).index);
    // Min and max accept the neighbours in either order. With neighbours at points 100 and 220 the
    // mark may take 101 to 219.
    allowedRange = zel::interval<double>(std::min(before, after), std::max(before, after), false, false);
    Evaluate(GetStart());
}

std::vector<double> VProfileMarkFit::GetStart() const
{
    return {static_cast<double>(dataSet.marks.GetItem(markIndex).index)};
}

void VProfileMarkFit::Evaluate(const std::vector<double>& v)
{
    // A rejected candidate returns before the mark is touched, so cost still belongs to the last
    // accepted one.
    if (v.empty() || !allowedRange.contains(v.front()))
        return;
    const auto point = static_cast<std::uint64_t>(v.front());
    if (point >= dataSet.coords.GetCount() || point >= dataSet.profile.GetCount())
        return;
    // The list is held by reference, so the move is visible to its owner. Index, coordinate and
    // height change together to keep the mark consistent for the rebuild.
    VProfileMark& mark = dataSet.marks.GetItem(markIndex);
    mark.index = point;
    mark.x = dataSet.coords.GetItem(point);
    mark.height = dataSet.profile.GetItem(point);
    if (const auto hit = cache.find(v); hit != cache.end())
    {
        cost = hit->second;
        return;
    }
    // The rebuild comes before the mean and standard deviation are read, because it refreshes the
    // deviation series they are taken from.
    dataSet.buildProfileSlopes(markIndex);
    const std::uint64_t from = dataSet.marks.GetItem(markIndex - 1).index;
    const std::uint64_t to = dataSet.marks.GetItem(markIndex + 1).index;
    const double mean = dataSet.deviation.GetMean(from, to);
    cost = dataSet.deviation.GetStdDev(from, to, mean);
    cache.emplace(v, cost);
}
