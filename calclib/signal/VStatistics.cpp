// Deviation statistics per picket and per km.

#include "calclib/signal/VStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/signal/ParameterStore.h"

namespace
{

// Centres start half a step into the picket, so a 100 m picket from 0 gets windows centred at 10,
// 30, 50, 70 and 90 m.
constexpr double WINDOW_STEP = 20;
constexpr double WINDOW_HALF = 50;
// A window is full when it reaches more than this to both sides of its centre, m.
constexpr double FULL_HALF = 49;
// The limit is strict and applies to both signs: a shoulder point counts towards the length only
// for values between -400 and 400, ends left out.
constexpr double BALLAST_LIMIT = 400;

// Mean and RMS deviation fields of the geometry channels, in the order of the record.
constexpr int GEOMETRY_CHANNELS = 7;
// Left cant, right cant, left head tilt, right head tilt.
constexpr int PPR_CHANNELS = 4;

// A null pointer and a parameter that is present but not loaded both mean "absent", so callers
// need just this one test before reading.
bool Given(const VParameter* p)
{
    return p != nullptr && p->loaded;
}

// The sums of one picket's or one km's windows. A window without valid PPR points adds 0 to the PPR sums
// and, like every full window, counts in the divisor.
struct VWindowSums
{
    // Sums rather than averages are kept here, in double; the index follows the geometry array
    // built in Load.
    std::array<double, GEOMETRY_CHANNELS> mean{};
    std::array<double, GEOMETRY_CHANNELS> sko{};
    std::array<double, PPR_CHANNELS> pprMean{};
    std::array<double, PPR_CHANNELS> pprSko{};
    double sigma = 0;
    double sssp = 0;

    // Adding the raw sums weights each picket by its number of full windows: pickets with 5 and 3
    // windows give a km average over 8 windows, not the mean of two picket averages.
    void Add(const VWindowSums& other)
    {
        for (int c = 0; c < GEOMETRY_CHANNELS; ++c)
        {
            mean[c] += other.mean[c];
            sko[c] += other.sko[c];
        }
        for (int c = 0; c < PPR_CHANNELS; ++c)
        {
            pprMean[c] += other.pprMean[c];
            pprSko[c] += other.pprSko[c];
        }
        sigma += other.sigma;
        sssp += other.sssp;
    }

    // Writes the averages over the full windows into the record.
    void Store(VStatData& r) const
    {
        // The divisor must not be 0. Load stores a record only once its calc_points is positive;
        // otherwise each average would be 0/0, a NaN.
        const auto n = static_cast<double>(r.calc_points);
        // The order of these pointers must match the geometry array in Load, since sums and fields
        // are paired by index alone. A swapped entry would still compile and put one channel's
        // values under another's name.
        std::array<float*, GEOMETRY_CHANNELS> means = {&r.mo_width, &r.mo_lvl,    &r.mo_lvl_diff, &r.mo_pit_l,
                                                       &r.mo_pit_r, &r.mo_rich_l, &r.mo_rich_r};
        std::array<float*, GEOMETRY_CHANNELS> skos = {&r.sko_width, &r.sko_lvl,    &r.sko_lvl_diff, &r.sko_pit_l,
                                                      &r.sko_pit_r, &r.sko_rich_l, &r.sko_rich_r};
        for (int c = 0; c < GEOMETRY_CHANNELS; ++c)
        {
            *means[c] = static_cast<float>(mean[c] / n);
            *skos[c] = static_cast<float>(sko[c] / n);
        }
        // Same pairing by index with the channel order in BuildOffSwitch: first the two pprPod
        // channels, then the two pprNak ones.
        std::array<float*, PPR_CHANNELS> pprMeans = {&r.mo_pr_l, &r.mo_pr_r, &r.mo_ngr_l, &r.mo_ngr_r};
        std::array<float*, PPR_CHANNELS> pprSkos = {&r.sko_pr_l, &r.sko_pr_r, &r.sko_ngr_l, &r.sko_ngr_r};
        for (int c = 0; c < PPR_CHANNELS; ++c)
        {
            *pprMeans[c] = static_cast<float>(pprMean[c] / n);
            *pprSkos[c] = static_cast<float>(pprSko[c] / n);
        }
        r.sigma = r.sigma_hs = static_cast<float>(sigma / n);
        r.sssp = r.sssp_hs = static_cast<float>(sssp / n);
    }
};

// The stream's default six significant digits apply, so a sum of 99.99999 prints as 100 even
// though CheckCantSum found it unequal to 100.
std::wstring SumText(double sum)
{
    std::wostringstream out;
    out << sum;
    return out.str();
}

// The five class percentages of a cant parameter over first..last; all 0 without the parameter.
std::array<float, CANT_CLASS_COUNT> CantClasses(const VParameter* cant, std::uint64_t first, std::uint64_t last,
                                                const VIndexPredicate& counted)
{
    std::array<float, CANT_CLASS_COUNT> result{};
    if (!Given(cant))
        return result;
    for (int k = 0; k < CANT_CLASS_COUNT; ++k)
        result[k] = static_cast<float>(cant->GetPercentInIntervalIf(first, last, CantClassInterval(k), counted));
    return result;
}

// Array index k is the class k of CantClassInterval, so the fields must be filled in the order of
// rising cant.
void StoreCantClasses(VStatData& r, const std::array<float, CANT_CLASS_COUNT>& left,
                      const std::array<float, CANT_CLASS_COUNT>& right)
{
    r.podukl_len_less_1_60_l = left[0];
    r.podukl_len_from_1_60_to_1_30_l = left[1];
    r.podukl_len_from_1_30_to_1_15_l = left[2];
    r.podukl_len_from_1_15_to_1_12_l = left[3];
    r.podukl_len_more_1_12_l = left[4];
    r.podukl_len_less_1_60_r = right[0];
    r.podukl_len_from_1_60_to_1_30_r = right[1];
    r.podukl_len_from_1_30_to_1_15_r = right[2];
    r.podukl_len_from_1_15_to_1_12_r = right[3];
    r.podukl_len_more_1_12_r = right[4];
}

// The precision check of one rail's classes: only a debug line, never a failure.
void CheckCantSum(const std::array<float, CANT_CLASS_COUNT>& classes, const std::wstring& side,
                  const std::wstring& place)
{
    double sum = 0;
    for (float value : classes)
        sum += value;
    // A sum of 0 means there is no parameter or nothing fell into a class, which is not a loss of
    // precision. The comparison is exact on purpose of showing rounding: three classes of one
    // third each, stored as floats, add up to slightly less than 100 and are logged.
    if (sum > 0 && sum != 100)
        WriteLog(LogLevelDebug, L"Потеря точности при расчете статистики подуклонки (" + side + L"): " + place + L" [" +
                                    SumText(sum) + L"]");
}

// Fills only the identity of a record: absolute bounds, the matching way coordinates, km and
// picket. The statistics keep their zero defaults, which the later sums, maxima and minima in Load
// start from.
VStatData StartRecord(const VAprinfo& aprinfo, double start, double end, std::int32_t km, std::int32_t picket)
{
    VStatData r;
    r.start_abs = start;
    r.end_abs = end;
    r.start_way = aprinfo.GetWayCoord(start);
    r.end_way = aprinfo.GetWayCoord(end);
    r.km = static_cast<std::int16_t>(km);
    r.picket = static_cast<std::int16_t>(picket);
    return r;
}

// The ride series that every window reads, one value per point; a point is corrupt where LEVEL or
// LEVEL_ZLINE is.
struct VDerivedSeries
{
    VParameter levelDeviation;
    VParameter shortWave;
    VParameter zeroLineDeviation;
};

void BuildDerived(const VStatisticsInput& in, VDerivedSeries& d)
{
    const std::uint64_t n = in.absCoord->GetCount();
    const double base = MEAN_PARAMETER_BASE().GetValue();
    const bool experiment = SSSP_LEVEL_EXPERIMENT().GetValue();
    d.levelDeviation.Create(n, 0, 0.0f);
    d.shortWave.Create(n, 0, 0.0f);
    d.zeroLineDeviation.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double level = in.level->GetItem(i);
        const double zline = in.levelZline->GetItem(i);
        const double mean = in.level->GetMeanAround(i, base, *in.absCoord);
        d.levelDeviation.GetItem(i) = static_cast<float>((experiment ? mean : level) - zline);
        d.shortWave.GetItem(i) = static_cast<float>(level - mean);
        d.zeroLineDeviation.GetItem(i) = static_cast<float>(mean - zline);
        // All three series depend on both inputs or share their windows, so one flag is applied to
        // them alike.
        const bool corrupt = in.level->IsCorrupt(i) || in.levelZline->IsCorrupt(i);
        d.levelDeviation.SetCorrupt(i, corrupt);
        d.shortWave.SetCorrupt(i, corrupt);
        d.zeroLineDeviation.SetCorrupt(i, corrupt);
    }
    for (VParameter* p : {&d.levelDeviation, &d.shortWave, &d.zeroLineDeviation})
    {
        // The series are filled by hand rather than read by a loader, so the loaded flag is set
        // here, and the caches are reset only after the last value and flag have been written.
        p->loaded = true;
        p->ResetCaches();
    }
}

// Copies of the PPR channels whose corrupt points are also those on a switch, which the PPR means and deviations of
// the windows leave out; made once, so that each window takes them from the copies' valid windows.
using VPprChannels = std::array<VParameter, PPR_CHANNELS>;

// Requires all four channels to be loaded and of the coordinate's length; Load calls it only when
// hasPpr holds. The inputs are left unchanged, because the cant classes still read them directly.
void BuildOffSwitch(const VStatisticsInput& in, const VIndexPredicate& offSwitch, VPprChannels& channels)
{
    const std::uint64_t n = in.absCoord->GetCount();
    // The switch lookup is done once per point and its answer reused for the four channels.
    std::vector<bool> kept(n);
    for (std::uint64_t k = 0; k < n; ++k)
        kept[k] = offSwitch(k);
    const std::array<const VParameter*, PPR_CHANNELS> ppr = {in.pprPodLeft, in.pprPodRight, in.pprNakLeft,
                                                             in.pprNakRight};
    for (std::size_t c = 0; c < PPR_CHANNELS; ++c)
    {
        VParameter& copy = channels[c];
        copy.Create(n, 0, 0.0f);
        copy.SetValues(ppr[c]->GetValues());
        // A point is left out if it was corrupt already or lies on a switch. Its value stays in
        // the copy; only the flag removes it from the valid-point means.
        for (std::uint64_t k = 0; k < n; ++k)
            copy.SetCorrupt(k, ppr[c]->IsCorrupt(k) || !kept[k]);
        copy.loaded = true;
        copy.ResetCaches();
    }
}

} // namespace

// The flags say whether the left and right ends belong to the interval. Each shared bound belongs
// to exactly one class: 100/31 and 100/15 both go to class 2, while 100/61 goes to class 1 and
// 100/11 to class 3. A cant of 1:20 is the value 5, between about 3.23 and 6.67, hence class 2.
// Any index outside 0..3 yields the last class.
zel::interval<double> CantClassInterval(int index)
{
    // The negated maximum is needed because numeric_limits<double>::min() is the smallest positive
    // normal value, not the lowest one.
    constexpr double lowest = -std::numeric_limits<double>::max();
    constexpr double highest = std::numeric_limits<double>::max();
    switch (index)
    {
    case 0:
        return {lowest, 100.0 / 61, true, false};
    case 1:
        return {100.0 / 61, 100.0 / 31, true, false};
    case 2:
        return {100.0 / 31, 100.0 / 15, true, true};
    case 3:
        return {100.0 / 15, 100.0 / 11, false, true};
    default:
        return {100.0 / 11, highest, false, true};
    }
}

// Emptying the lists is also what lets the next Load compute again, as Load returns early while
// both hold records.
void VStatistics::Unload()
{
    pickets.Unload();
    kms.Unload();
    message.clear();
}

// Checks the inputs, prepares the derived series once, then walks km by km and picket by picket.
// Each picket gets window averages and point-by-point statistics; the km record is built from its
// pickets' sums and extremes, with cant classes recounted over the km. Results gather in local
// lists and replace the members only at the end, so a failed check leaves the old lists in place.
bool VStatistics::Load(const VStatisticsInput& in)
{
    // The input is not looked at here: to compute for another ride, Unload must be called first.
    if (!pickets.records.empty() && !kms.records.empty())
        return true;
    // PPR, ballast and the sideway predicate are absent from this test because they are optional;
    // their statistics then stay 0.
    const bool required = in.aprinfo != nullptr && in.absCoord != nullptr && in.absCoord->loaded && Given(in.level) &&
                          Given(in.levelZline) && Given(in.pitLeft) && Given(in.pitRight) && Given(in.width) &&
                          Given(in.richLeft) && Given(in.richRight) && in.planElements != nullptr;
    // The count is read only after the null checks have passed. An empty coordinate is reported
    // like a missing input, which also protects the later reads of the first and last coordinate.
    const std::uint64_t n = required ? in.absCoord->GetCount() : 0;
    if (!required || n == 0)
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    // Every series is read point by point along the coordinate: one of another length (a damaged file) has no
    // value at some point.
    for (const VParameter* p : {static_cast<const VParameter*>(in.level), in.levelZline, in.pitLeft, in.pitRight,
                                in.width, in.richLeft, in.richRight, in.pprPodLeft, in.pprPodRight, in.pprNakLeft,
                                in.pprNakRight, in.ballastLeft, in.ballastRight})
        if (Given(p) && p->GetCount() != n)
        {
            message = PARAMETER_SIZE_MISMATCH_TEXT;
            return false;
        }
    const VAprinfo& aprinfo = *in.aprinfo;
    const VAbsCoordData& coords = *in.absCoord;
    // Window means need all four PPR channels. The cant classes test their own channel separately,
    // so they can be filled even when has_ppr stays false.
    const bool hasPpr = Given(in.pprPodLeft) && Given(in.pprPodRight) && Given(in.pprNakLeft) && Given(in.pprNakRight);
    const bool experiment = SSSP_LEVEL_EXPERIMENT().GetValue();

    VDerivedSeries derived;
    BuildDerived(in, derived);
    // Position matters twice: Store writes by this order, and the score below picks entries 1 to 4
    // as level, short-wave level, left pit and right pit.
    const std::array<const VParameter*, GEOMETRY_CHANNELS> geometry = {
        in.width, &derived.levelDeviation, &derived.shortWave, in.pitLeft, in.pitRight, in.richLeft, in.richRight};

    std::vector<VStatPlanElement> excluded;
    for (const VStatPlanElement& element : *in.planElements)
    {
        // Filtering once up front keeps the overlap test of each window to the element kinds that
        // matter.
        if (element.kind == PLAN_ELEM_INCOMPLETE_CURVE || element.kind == PLAN_ELEM_SIDEWAY)
            excluded.push_back(element);
    }

    // Positions beyond the data are clamped to its ends, so a window there comes out short and is
    // recognised by its reach instead of failing.
    const auto nearest = [&coords](double x) { return coords.FindIndex(x, VClamp::On); };
    // Only the switch is tested here; whether the point is corrupt is not part of this predicate.
    const VIndexPredicate validOffSwitch = [&](std::uint64_t k) { return !aprinfo.IsSwitchAt(coords.GetItem(k)); };
    VPprChannels pprOffSwitch;
    if (hasPpr)
        BuildOffSwitch(in, validOffSwitch, pprOffSwitch);

    std::vector<VStatData> newKms;
    std::vector<VStatData> newPickets;
    for (const VAprinfoKmRecord& kmRecord : aprinfo.GetKms(coords.GetItem(0), coords.GetLast(), VSelectClip::Keep))
    {
        VStatData km = StartRecord(aprinfo, kmRecord.base, kmRecord.end, kmRecord.km, 0);
        VWindowSums kmSums;
        std::vector<VStatData> kmPickets;
        for (const VPicket& picket : aprinfo.GetPickets(kmRecord.base, kmRecord.end, VSelectClip::Clip))
        {
            // Pickets are selected by coordinate range, so one belonging to another km may be
            // returned; it must not enter this km's sums.
            if (picket.km != kmRecord.km)
                continue;
            const double start = picket.base;
            const double end = picket.end;
            VStatData r = StartRecord(aprinfo, start, end, picket.km, picket.pk);
            VWindowSums sums;
            for (double x = start + WINDOW_STEP / 2; x <= end; x += WINDOW_STEP)
            {
                const std::uint64_t i = nearest(x - WINDOW_HALF);
                // The window starts one point after the one nearest to x - 50, unless that is the
                // last point. With points every 0.25 m on the grid, p lies 49.75 m before the
                // centre and passes the 49 m test.
                const std::uint64_t a = i + 1 < n ? i + 1 : i;
                const std::uint64_t b = nearest(x + WINDOW_HALF);
                const double p = coords.GetItem(a);
                const double q = coords.GetItem(b);
                // Every window is counted here, full or not, so a picket at the edge of the data
                // ends with calc_points below all_points and GetStatus reports it.
                ++r.all_points;
                // The overlap is strict: for a window from 100 to 200 m, an element from 200 to
                // 250 m does not exclude it. An excluded window is only counted; its values still
                // go into the averages if it is full.
                if (std::any_of(excluded.begin(), excluded.end(),
                                [p, q](const VStatPlanElement& e) { return e.start < q && p < e.end; }))
                    ++r.exclude_points;
                // For a ride that starts at 0, the window centred at 10 m reaches back less than
                // 10 m and is skipped, so averages rest on windows of nearly full length.
                if (!(x - p > FULL_HALF && q - x > FULL_HALF))
                    continue;
                std::array<float, GEOMETRY_CHANNELS> sko{};
                for (int c = 0; c < GEOMETRY_CHANNELS; ++c)
                {
                    const double mean = geometry[c]->GetMeanOfValid(a, b);
                    sko[c] = static_cast<float>(geometry[c]->GetStdDevOfValid(a, b, mean));
                    sums.mean[c] += mean;
                    sums.sko[c] += sko[c];
                }
                if (hasPpr)
                {
                    r.has_ppr = true;
                    for (int c = 0; c < PPR_CHANNELS; ++c)
                    {
                        const VParameter& channel = pprOffSwitch[c];
                        // The points a..b are counted inclusively, hence the + 1. Testing a >= b
                        // first keeps the unsigned difference from wrapping.
                        if (a >= b || channel.GetCorruptCount(a, b) == b - a + 1)
                            continue;
                        const double mean = channel.GetMeanOfValid(a, b);
                        sums.pprMean[c] += mean;
                        sums.pprSko[c] += channel.GetStdDevOfValid(a, b, mean);
                    }
                }
                // sko order: width, level, short-wave level, left pit, right pit, ...
                const float score = experiment ? MeanWeightedScore2(sko[3], sko[4], sko[2], sko[1], 1, 1, 1, 1)
                                               : MeanWeightedScore(sko[3], sko[4], sko[2], sko[1], 1, 1, 1, 1);
                sums.sigma += score;
                // The speed is derived from each window's score and averaged afterwards, so the
                // stored sssp need not equal the speed that belongs to the averaged sigma.
                sums.sssp += SpeedByQualityScore(score);
                ++r.calc_points;
            }

            const std::uint64_t first = nearest(start);
            const std::uint64_t last = nearest(end);
            // A picket of one point has no length to share out.
            const double metresPerPoint = last > first ? (end - start) / static_cast<double>(last - first) : 0;
            WriteLog(LogLevelDebug, L"Статистика: Отклонения от нулевой");
            std::uint64_t over4 = 0;
            std::uint64_t over6 = 0;
            // The last point is left out, so a point shared by two adjoining pickets is counted in
            // the second only, and the number of points matches the divisor of metresPerPoint.
            for (std::uint64_t k = first; k < last; ++k)
            {
                const double v = derived.zeroLineDeviation.GetItem(k);
                // Both extremes start from 0, so the maximum is at least 0 and the minimum at most
                // 0: deviations from 2 to 5 give 5 and 0.
                r.zl_dev_max = std::max(r.zl_dev_max, static_cast<float>(v));
                r.zl_dev_min = std::min(r.zl_dev_min, static_cast<float>(v));
                // The lengths are nested: a deviation of 7 counts in both the over-4 and the
                // over-6 length.
                over4 += std::fabs(v) > 4 ? 1 : 0;
                over6 += std::fabs(v) > 6 ? 1 : 0;
            }
            r.zl_len_over_4 = static_cast<float>(static_cast<double>(over4) * metresPerPoint);
            r.zl_len_over_6 = static_cast<float>(static_cast<double>(over6) * metresPerPoint);

            WriteLog(LogLevelDebug, L"Статистика: Плечо балластной призмы");
            // Handles one side; without that side's parameter the record keeps its zeros.
            const auto shoulder = [&](const VParameter* arm, float& minimum, float& length)
            {
                if (!Given(arm))
                    return;
                minimum = static_cast<float>(std::round(arm->GetMin(first, last)));
                const double count =
                    arm->GetCountIf(first, last,
                                    [arm](std::uint64_t k)
                                    {
                                        const double v = arm->GetItem(k);
                                        return !arm->IsCorrupt(k) && -BALLAST_LIMIT < v && v < BALLAST_LIMIT;
                                    });
                // Rounded per picket, so the km length below is a sum of whole metres.
                length = static_cast<float>(std::round(count * metresPerPoint));
            };
            shoulder(in.ballastLeft, r.plecho_val_min_l, r.plecho_len_less400_l);
            shoulder(in.ballastRight, r.plecho_val_min_r, r.plecho_len_less400_r);

            WriteLog(LogLevelDebug, L"Статистика: Подуклонка");
            const auto left = CantClasses(in.pprPodLeft, first, last, validOffSwitch);
            const auto right = CantClasses(in.pprPodRight, first, last, validOffSwitch);
            StoreCantClasses(r, left, right);
            const std::wstring place = std::to_wstring(r.km) + L" км " + std::to_wstring(r.picket) + L" пк";
            CheckCantSum(left, L"левая", place);
            CheckCantSum(right, L"правая", place);

            // The window counts of a picket go into the km even if the picket itself is dropped
            // for want of a full window, so the km status still shows the gap.
            km.all_points += r.all_points;
            km.calc_points += r.calc_points;
            km.exclude_points += r.exclude_points;
            if (r.calc_points > 0)
            {
                kmSums.Add(sums);
                km.has_ppr = km.has_ppr || r.has_ppr;
                sums.Store(r);
                kmPickets.push_back(r);
            }
        }
        // Besides guarding the division in Store, this ensures that kmPickets is not empty when
        // its front is read.
        if (km.calc_points == 0)
            continue;

        kmSums.Store(km);
        // The extremes start from a real picket rather than from 0; with shoulder minima of 380
        // and 350, a start at 0 would give 0 instead of 350.
        const VStatData& firstPicket = kmPickets.front();
        km.zl_dev_max = firstPicket.zl_dev_max;
        km.zl_dev_min = firstPicket.zl_dev_min;
        km.plecho_val_min_l = firstPicket.plecho_val_min_l;
        km.plecho_val_min_r = firstPicket.plecho_val_min_r;
        for (const VStatData& r : kmPickets)
        {
            km.zl_dev_max = std::max(km.zl_dev_max, r.zl_dev_max);
            km.zl_dev_min = std::min(km.zl_dev_min, r.zl_dev_min);
            km.plecho_val_min_l = std::min(km.plecho_val_min_l, r.plecho_val_min_l);
            km.plecho_val_min_r = std::min(km.plecho_val_min_r, r.plecho_val_min_r);
            km.zl_len_over_4 += r.zl_len_over_4;
            km.zl_len_over_6 += r.zl_len_over_6;
            km.plecho_len_less400_l += r.plecho_len_less400_l;
            km.plecho_len_less400_r += r.plecho_len_less400_r;
        }

        // The km classes also leave out sideway points, which the picket classes keep, so they are
        // counted afresh and need not be the mean of the picket percentages. The predicate is
        // tested for being empty because calling an empty std::function throws.
        const VIndexPredicate kmCounted = [&](std::uint64_t k)
        { return validOffSwitch(k) && !(in.onSideway && in.onSideway(k)); };
        const std::uint64_t kmFirst = nearest(km.start_abs);
        const std::uint64_t kmLast = nearest(km.end_abs);
        const auto kmLeft = CantClasses(in.pprPodLeft, kmFirst, kmLast, kmCounted);
        const auto kmRight = CantClasses(in.pprPodRight, kmFirst, kmLast, kmCounted);
        StoreCantClasses(km, kmLeft, kmRight);
        const std::wstring kmPlace = std::to_wstring(km.km) + L" км";
        CheckCantSum(kmLeft, L"левая", kmPlace);
        CheckCantSum(kmRight, L"правая", kmPlace);

        const std::size_t j = kmPickets.size();
        // The spread divides by j - 1, so a km with a single listed picket keeps its plain
        // average.
        if (j > 1)
        {
            double squares = 0;
            for (const VStatData& r : kmPickets)
                squares += (r.sssp - km.sssp) * (r.sssp - km.sssp);
            const double s = std::sqrt(squares / static_cast<double>(j - 1));
            // Lowers the km speed by half the standard deviation of its pickets' speeds. Pickets
            // of 100 and 120 with equal window counts average 110; the squares sum to 200, s is
            // about 14.14 and the result about 102.93. The loop above must finish first, as it
            // measures against the unreduced average.
            km.sssp = km.sssp_hs = static_cast<float>(km.sssp - s / 2);
        }
        newKms.push_back(km);
        newPickets.insert(newPickets.end(), kmPickets.begin(), kmPickets.end());
    }

    // Both lists are replaced together, after everything has been computed. If no km had a full
    // window they are empty, yet the load still succeeds, and a later Load computes again.
    kms.records = std::move(newKms);
    pickets.records = std::move(newPickets);
    kms.loaded = true;
    pickets.loaded = true;
    message.clear();
    return true;
}
