// Body accelerations, the comfort indicator and their oversteps.

#include "calclib/signal/VBodyAcceleration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <boost/format.hpp>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/progress/VProgressInterface.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VParameterFunctions.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{

const wchar_t* const INPUT_NOT_LOADED = L"Необходимый параметр не загружен";

// Stops at the first input that is not loaded and leaves the status in the result. The result's
// own loaded flag is not touched, so a later call tries again once the inputs are there.
bool InputsLoaded(std::initializer_list<const VTemplateParameter<float>*> inputs, VParameter& result)
{
    for (const auto* input : inputs)
    {
        if (!input->loaded)
        {
            result.message = INPUT_NOT_LOADED;
            return false;
        }
    }
    return true;
}

// The last step of each computation here. The loaded flag makes every later call return at once,
// so it may be set only after all values and corrupt marks are written. Clearing the message
// removes the status an earlier failed call may have left.
void Finish(VParameter& result)
{
    result.ResetCaches();
    result.loaded = true;
    result.message.clear();
}

} // namespace

// PlaceOnPoints has to run first, because the middle, the magnitude and the length are all derived
// from the ends and extremes it sets. With ends 100 and 107 the coordinate is 103.5, and the
// speeds are looked up at 104.
void VRunOverstep::PlaceOnRun(const VPointSequence& run, const VOverstepSituation& situation)
{
    PlaceOnPoints(run, situation);
    coord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(coord);
    speeds = situation.GetSpeeds(RoundHalfUp(coord));
    restrictionSpeeds = speeds;
    // Both signs count: a maximum of 1.2 with a minimum of -2.5 gives 2.5.
    value = std::max(std::fabs(maxValue), std::fabs(minValue));
    length = OverstepLengthMetres(start, end);
}

// Each upper bound belongs to its own band, so a value fits one degree only: 2.3 is degree 2 and
// 2.31 is degree 3. The limits must stay equal to those in the VSummaryAccelerationOverstep
// constructor, which grades the finished run again.
bool VSummmaryAccelerationCondition::Test(double a, double) const
{
    switch (degree)
    {
    case 2:
        return a > 1.1 && a <= 2.3;
    case 3:
        return a > 2.3 && a <= 3;
    case 4:
        return a > 3;
    default:
        return a <= 1.1;
    }
}

VSummaryAccelerationOverstep::VSummaryAccelerationOverstep(const VPointSequence& run,
                                                           const VOverstepSituation& situation)
{
    PlaceOnRun(run, situation);
    // Rounded before the degree is chosen, so the degree always agrees with the stored value:
    // 2.304 becomes 2.3 and gets degree 2, not 3.
    value = RoundToDigits(value, 2);
    degree = value > 3 ? 4 : (value > 2.3 ? 3 : (value > 1.1 ? 2 : 1));
    kind = SUMMARY_ACCELERATION_TYPE;
    AttachSituation(situation);
}

VComfortIndicatorDiscreteOverstep::VComfortIndicatorDiscreteOverstep(const VPointSequence& run,
                                                                     const VOverstepSituation& situation)
{
    PlaceOnRun(run, situation);
    value = RoundHalfUp(value);
    degree = 0;
    kind = COMFORT_INDICATOR_DISCRETE_TYPE;
    AttachSituation(situation);
}

// The inputs are checked before anything is changed, so a failed call leaves the records as they
// were and only sets the message.
bool VUskorList::Load(const VAbsCoordData& coords, const VParameter& vert, const VParameter& hor,
                      const VParameter& speed, VProgressInterface* progress)
{
    if (loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    // Equal counts are required because AddForThresholds reads all four series with one index.
    if (!coords.loaded || !vert.loaded || !hor.loaded || !speed.loaded || vert.GetCount() != n ||
        hor.GetCount() != n || speed.GetCount() != n)
    {
        message = INPUT_NOT_LOADED;
        return false;
    }
    // AddForThresholds only appends, so records added by direct calls before this one must go
    // first. One stretch can give a record in several passes: a horizontal peak of 1.2 reaches the
    // thresholds 0.2, 0.7 and 1.0.
    records.clear();
    for (const auto& pair : THRESHOLDS)
        AddForThresholds(coords, vert, hor, speed, pair[0], pair[1], progress);
    loaded = true;
    message.clear();
    return true;
}

// Tracks a vertical and a horizontal event side by side in a single walk. They open and close
// independently, so their records come in the order in which the events end.
void VUskorList::AddForThresholds(const VAbsCoordData& coords, const VParameter& vert, const VParameter& hor,
                                  const VParameter& speed, double tv, double th, VProgressInterface* progress)
{
    // One event of one direction: open while the values stay at or above the threshold.
    struct VEvent
    {
        bool open = false;
        double start = 0;
        double max = 0;
        double maxCoord = 0;
        std::int32_t speed = 0;
    };
    // Writes the record if the event is long enough and resets the event in either case, so the
    // next one starts with a zero maximum. The end x is the first point below the threshold, not
    // the last one above it: an event opened at 10 and ended at 11 has length 1 and is kept.
    auto close = [this](VEvent& event, double x, bool horizontal, double threshold)
    {
        const double eventLength = x - event.start;
        if (eventLength >= 1.0)
            records.push_back(VUskor{event.maxCoord, eventLength, horizontal, event.max, threshold, event.speed});
        event = VEvent();
    };
    auto feed = [&close](VEvent& event, double v, double threshold, double x, std::int32_t s, bool horizontal)
    {
        if (v >= threshold)
        {
            if (!event.open)
            {
                event.open = true;
                event.start = x;
            }
            // The strict comparison keeps the first of several equal peaks, together with its
            // coordinate and speed.
            if (v > event.max)
            {
                event.max = v;
                event.maxCoord = x;
                event.speed = s;
            }
        }
        else if (event.open)
        {
            close(event, x, horizontal, threshold);
        }
    };
    if (progress != nullptr)
        progress->SetMessage(0, (boost::wformat(L"Загрузка максимальных ускорений кузова (пороги %.1f и %.1f)") % tv %
                                 th)
                                    .str());
    const std::uint64_t n = coords.GetCount();
    VEvent vertical;
    VEvent horizontal;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if (progress != nullptr && i % 100 == 0)
            progress->SetPosition(0, static_cast<unsigned>(i));
        // The magnitude is taken first, so the sign convention of the channel does not matter: -9
        // and 9 both end as 0.8, which reaches the vertical threshold 0.5 but not 1.0.
        double v = std::fabs(static_cast<double>(vert.GetItem(i)));
        // The vertical channel may hold the gravity: above 6 it is taken off, keeping the magnitude.
        if (v > 6.0)
            v = std::fabs(v - 9.8);
        const double h = std::fabs(static_cast<double>(hor.GetItem(i)));
        const double x = coords.GetItem(i);
        // The fraction is cut off, not rounded: 79.9 is recorded as 79.
        const auto s = static_cast<std::int32_t>(speed.GetItem(i));
        feed(vertical, v, tv, x, s, false);
        feed(horizontal, h, th, x, s, true);
    }
    // Events still open end at the last point.
    if (n > 0)
    {
        // An event that opened only at the last point has length 0 here and is dropped by close.
        if (vertical.open)
            close(vertical, coords.GetItem(n - 1), false, tv);
        if (horizontal.open)
            close(horizontal, coords.GetItem(n - 1), true, th);
    }
}

// The result is sized by the vertical series. Components 3 and 4 give 5.
bool CalcUskSummary(VParameter& vert, VParameter& hor, VParameter& result)
{
    if (result.loaded)
        return true;
    if (!InputsLoaded({&vert, &hor}, result))
        return false;
    result.Create(vert.GetCount(), 0, 0.0f);
    VParameterFunctions::CalcGeoSum(vert, hor, result);
    Finish(result);
    return true;
}

bool CalcUskIntegral(VParameter& vert, VParameter& hor, VParameter& linear, VParameter& result)
{
    if (result.loaded)
        return true;
    if (!InputsLoaded({&vert, &hor, &linear}, result))
        return false;
    result.Create(vert.GetCount(), 0, 0.0f);
    VParameterFunctions::CalcGeoSum3(vert, hor, linear, result);
    Finish(result);
    return true;
}

bool CalcComfortIndicator(VParameter& integral, const VParameter& speed, const VAbsCoordData& coords,
                          VParameter& result)
{
    if (result.loaded)
        return true;
    // The coordinates are not a VParameter and cannot go through InputsLoaded, so they are checked
    // apart and the status is set here for both cases.
    if (!InputsLoaded({&integral, &speed}, result) || !coords.loaded)
    {
        result.message = INPUT_NOT_LOADED;
        return false;
    }
    const std::uint64_t n = coords.GetCount();
    // The window functions and the speed are addressed by the index of the coordinate, so the
    // three series must match point by point.
    if (integral.GetCount() != n || speed.GetCount() != n)
    {
        result.message = INPUT_NOT_LOADED;
        return false;
    }
    result.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double m = integral.GetMeanAroundBySpeed(i, 2, coords, speed);
        const double r = integral.GetRangeAroundBySpeed(i, 2, coords, speed);
        // The mean counts by magnitude, so a steady acceleration of either sign raises the
        // indicator. With a range of 1 and a mean of -1 the value is (0.0846 + 0.1305) · 100 =
        // 21.51.
        const double value = std::max(0.0, 0.0846 * r + 0.1305 * std::fabs(m)) * 100;
        result.GetItem(i) = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
        if (!std::isfinite(value))
            result.SetCorrupt(i, true);
    }
    Finish(result);
    return true;
}

bool CalcTilt(const VParameter& level, const VParameter& width, VParameter& result)
{
    if (result.loaded)
        return true;
    if (!InputsLoaded({&level, &width}, result))
        return false;
    // Series of different lengths are accepted; the result covers only their common beginning.
    const std::uint64_t n = std::min(level.GetCount(), width.GetCount());
    result.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A level of 80 on a width of 1600 gives asin(0.05), about 0.05. A zero width gives an
        // infinite or undefined ratio, so the result is not finite and the point is marked
        // corrupt.
        const float tilt = std::asin(level.GetItem(i) / width.GetItem(i));
        if (std::isfinite(tilt))
            result.GetItem(i) = tilt;
        else
            result.SetCorrupt(i, true);
        // A corrupt input marks the point even when the angle came out finite; the angle itself is
        // kept.
        if (level.IsCorrupt(i) || width.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
    Finish(result);
    return true;
}

bool CalcCurvFromKurs(VParameter& course, const VAbsCoordData& coords, VParameter& result)
{
    if (result.loaded)
        return true;
    if (!InputsLoaded({&course}, result) || !coords.loaded)
    {
        result.message = INPUT_NOT_LOADED;
        return false;
    }
    result.Create(coords.GetCount(), 0, 0.0f);
    VParameterFunctions::CalcDerivative(course, 20, result, coords);
    // The scaling comes before Finish, so the caches are reset after the last change of the
    // values.
    result.MultiplyValues(50000);
    Finish(result);
    return true;
}

bool LoadSummaryAccelerationOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                                      const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    const VSummmaryAccelerationCondition conditions[3] = {VSummmaryAccelerationCondition(2),
                                                         VSummmaryAccelerationCondition(3),
                                                         VSummmaryAccelerationCondition(4)};
    // One finder per band, each fed with every point. A stretch that rises from 1.5 to 2.5
    // therefore gives a run of degree 2 and a separate run of degree 3, not one run with the
    // highest degree.
    VFindExcess finders[3];
    auto make = [&](const VPointSequence& run)
    {
        // A run of exactly 1 m is left out.
        if (PointDequeSpan(run) > 1.0)
            list.Add(VBasicOverstepPtr(new VSummaryAccelerationOverstep(run, situation)));
    };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VPoint point = pointAt(i);
        // Rounded as in the overstep's constructor, so the band that collected a run and the
        // degree given to it rest on the same numbers.
        point.value = RoundToDigits(point.value, 2);
        for (int k = 0; k < 3; ++k)
        {
            finders[k].PutChecked(point, conditions[k]);
            DrainExcesses(finders[k], make);
        }
    }
    for (VFindExcess& finder : finders)
    {
        // Ends a run still open at the last point; without the flush and the second drain it would
        // be lost.
        finder.Flush();
        DrainExcesses(finder, make);
    }
    list.loaded = true;
    return true;
}

bool LoadComfortOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                          const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    // The lower bound is open and is met by rounded values: 10.4 becomes 10 and stays out, 10.5
    // becomes 11 and counts. No minimum span is asked for, unlike the summary acceleration.
    const VRangeCondition condition(zel::interval<double>(10, DBL_MAX, false, false), zel::interval<double>(0, DBL_MAX));
    VFindExcess finder;
    auto make = [&](const VPointSequence& run)
    { list.Add(VBasicOverstepPtr(new VComfortIndicatorDiscreteOverstep(run, situation))); };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VPoint point = pointAt(i);
        point.value = RoundHalfUp(point.value);
        finder.PutChecked(point, condition);
        DrainExcesses(finder, make);
    }
    finder.Flush();
    DrainExcesses(finder, make);
    list.loaded = true;
    return true;
}
