// Gauge difference, gauge spread, the gap under the sleepers and the runs of external wear.

#include "calclib/signal/VGaugeDifference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <boost/format.hpp>

#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{

constexpr double GAUGE_HALF_WINDOW = 5;

// The equal count lets an index found in the coordinates be used on the channel directly. The null
// test must stay first, as the other two dereference the pointer.
bool Present(const VParameter* p, std::uint64_t n)
{
    return p != nullptr && p->loaded && p->GetCount() == n;
}

// The means over [a, b] of the channels that have no corrupt point there; the mean from the channel's window index
// and the count from its valid windows cost a few blocks wherever the window lies, so a ride whose coordinate stands
// still, which has every point in each window, costs no more.
std::vector<double> ChannelMeans(const std::vector<VParameter*>& channels, std::uint64_t a, std::uint64_t b)
{
    std::vector<double> means;
    for (VParameter* channel : channels)
    {
        // A corrupt point takes the channel out for this window only; it can take part again at
        // the next point.
        if (channel->GetCorruptCount(a, b) == 0)
            means.push_back(channel->GetMean(a, b));
    }
    return means;
}

// Shared walk of the two gauge comparisons: it collects the window means of the usable channels at
// each point and lets value reduce them to one number. The clamp mode decides what happens at the
// ends of the ride, where a window may reach past the first or last point.
template <typename Value>
bool CalcGaugeSpread(const VGaugeChannels& channels, bool usePpr, const VAbsCoordData& coords, VParameter& result,
                     VClamp clamp, Value value)
{
    if (result.loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    // Creating the result with zeros matters below: a point with too few means is only marked
    // corrupt and keeps this 0.
    result.Create(n, 0, 0.0f);
    std::vector<VParameter*> present;
    for (VParameter* p :
         {channels.width, channels.widthFront, channels.widthBack, usePpr ? channels.pprWidth : nullptr})
    {
        if (Present(p, n))
            present.push_back(p);
    }
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        const std::uint64_t a = coords.FindIndex(x - GAUGE_HALF_WINDOW, clamp);
        const std::uint64_t b = coords.FindIndex(x + GAUGE_HALF_WINDOW, clamp);
        // Without clamping an end may not be found, and its index is then not below n. The empty
        // list sends such a point down the same path as one with too few channels.
        const std::vector<double> means = a < n && b < n ? ChannelMeans(present, a, b) : std::vector<double>{};
        if (means.size() < 2)
        {
            result.SetCorrupt(i, true);
            continue;
        }
        result.GetItem(i) = static_cast<float>(value(means));
    }
    // The values were written one by one through references, so whatever the result has cached
    // about them is dropped before anyone reads it.
    result.ResetCaches();
    return true;
}

} // namespace

bool DiffWidthUsesPpr()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"DIFF_WIDTH_USE_PPR").IsYes();
}

double ExtWearThreshold()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"EXT_WEAR_THRESHOLD").GetValue<double>();
}

bool CalcDiffWidth(const VGaugeChannels& channels, bool usePpr, const VAbsCoordData& coords, VParameter& result)
{
    return CalcGaugeSpread(channels, usePpr, coords, result, VClamp::On,
                           [](const std::vector<double>& means)
                           {
                               // Means of 1520.0, 1521.5 and 1520.4 give 1.5. Dereferencing is
                               // valid because value is called only with two or more means.
                               const auto [low, high] = std::minmax_element(means.begin(), means.end());
                               return *high - *low;
                           });
}

bool CalcNshabSdmi(const VGaugeChannels& channels, bool usePpr, const VAbsCoordData& coords, VParameter& result)
{
    return CalcGaugeSpread(channels, usePpr, coords, result, VClamp::Off,
                           [](const std::vector<double>& means)
                           {
                               // Mean and population variance updated one value at a time.
                               double mean = 0;
                               double variance = 0;
                               double count = 0;
                               for (double x : means)
                               {
                                   count += 1;
                                   const double previous = mean;
                                   mean += (x - mean) / count;
                                   // The old mean is needed beside the new one, hence previous.
                                   // For means 1 and 3 the first step leaves mean 1 and variance
                                   // 0; the second gives mean 2 and variance 0 + (2 * 1 - 0) / 2 =
                                   // 1, so the result is 1.
                                   variance += ((x - previous) * (x - mean) - variance) / count;
                               }
                               return std::sqrt(variance);
                           });
}

bool CalcZshpSdmi(const VZshpInputs& in, const VAbsCoordData& coords, VParameter& result)
{
    if (result.loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    // The eight sensors are checked before Create, so a false return leaves the result as it was.
    for (VParameter* p : {in.rkvLeft, in.rkvRight, in.bkLeft, in.bkRight, in.richLeft, in.richRight, in.pitLeft,
                          in.pitRight})
    {
        if (!Present(p, n))
            return false;
    }
    // The references are taken once over the whole ride, before the loop, so each point is
    // compared with the same levels.
    const double refRkvLeft = in.rkvLeft->GetMeanOfNonZeroRange();
    const double refRkvRight = in.rkvRight->GetMeanOfNonZeroRange();
    const double refBkLeft = in.bkLeft->GetMeanOfNonZeroRange();
    const double refBkRight = in.bkRight->GetMeanOfNonZeroRange();
    result.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        const std::uint64_t a = coords.FindIndex(x - 5, VClamp::On);
        const std::uint64_t b = coords.FindIndex(x + 5, VClamp::On);
        const double value = ((in.rkvLeft->GetMean(a, b) - refRkvLeft) + (in.rkvRight->GetMean(a, b) - refRkvRight) -
                              (in.bkLeft->GetMean(a, b) + refBkLeft) - (in.bkRight->GetMean(a, b) + refBkRight)) *
                             0.5;
        result.GetItem(i) = static_cast<float>(value);
        // Only these four channels decide the corrupt flag; the value computed above stays stored
        // even when the point is marked.
        for (const VParameter* p : {in.richLeft, in.richRight, in.pitLeft, in.pitRight})
        {
            if (p->GetCorruptCount(a, b) > 0)
                result.SetCorrupt(i, true);
        }
    }
    result.ResetCaches();
    // The level is read back from the values just written, which is why the caches are reset
    // before this line and not only at the end.
    const double level = result.GetMeanOfNonZeroRange();
    result.AddToValues(static_cast<float>(-level));
    return true;
}

VExtWearOverstep::VExtWearOverstep(const VPointSequence& run, double wearThreshold, std::int32_t wearSide,
                                   const VOverstepSituation& situation)
    : threshold(wearThreshold)
{
    // PlaceOnPoints has to come first: the value and the length below are derived from maxValue,
    // start and end.
    PlaceOnPoints(run, situation);
    value = maxValue;
    length = std::fabs(end - start);
    side = wearSide;
    // A side other than -1 counts as right.
    kind = wearSide == -1 ? EXT_WEAR_LEFT_TYPE : EXT_WEAR_RIGHT_TYPE;
    mean = PointDequeMeanValid(run);
    AttachSituation(situation);
}

std::wstring VExtWearOverstep::GetDescription() const
{
    return (boost::wformat(L"%s / %0.1f") % std::to_wstring(GetTypeCode()) % value).str();
}

bool LoadExtWear(VSideOverstepList& list, std::uint64_t count, const VPointAt& pointAt, double threshold,
                 const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    // The closed lower end lets a value equal to the threshold belong to a run.
    const VRangeCondition condition(zel::interval<double>(threshold, DBL_MAX, true, false),
                                    zel::interval<double>(0, DBL_MAX));
    VFindExcess finder;
    auto make = [&](const VPointSequence& run)
    { list.Add(VBasicOverstepPtr(new VExtWearOverstep(run, threshold, list.side, situation))); };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VPoint point = pointAt(i);
        // The finder does not see the corrupt point, so a run carries on across it: with a
        // threshold of 5, the values 6, corrupt, 7 form one run of two points.
        if (point.corrupt != 0)
            continue;
        // Draining after each point turns a run into an overstep as soon as it is finished, which
        // keeps the finder's queue short.
        finder.PutChecked(point, condition);
        DrainExcesses(finder, make);
    }
    // Closes a run still open at the last point; the second drain must follow, or that run would
    // not reach the list.
    finder.Flush();
    DrainExcesses(finder, make);
    list.loaded = true;
    return true;
}
