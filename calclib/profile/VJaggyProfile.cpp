/*
 * Derives long-wave height irregularities from the raw profile, turns them into vertical
 * acceleration, and collects the places where either goes beyond its limits for the permitted
 * speed. The irregularity series comes first: the acceleration is built from its second
 * difference, needs it loaded, and inherits corrupt points from it. Detection is a separate pass
 * over a finished series. Irregularities are cut into half-waves at their sign changes and graded
 * by amplitude and length, while accelerations go point by point through an excess finder. Both
 * detectors append to the caller's list and set its computed flag even when nothing was found.
 */
#include "calclib/profile/VJaggyProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/profile/VProfile.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VPointWindows.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
const wchar_t* const NOT_LOADED_TEXT = L"Необходимый параметр не загружен";

// The irregularity base is averaged over 21 samples a metre apart around the point.
constexpr int BASE_SAMPLE_REACH = 10;

struct VGradeBand
{
    // Both thresholds are in mm and apply to the magnitude of the amplitude.
    double grade1;
    double grade2;
};

// Grade 1 from grade1 (included) to grade2 (excluded), grade 2 from grade2 on; none outside the speed bands.
bool FindGradeBand(std::int32_t speed, double length, VGradeBand& band)
{
    // The speed ranges meet without a gap because speeds are whole km/h. At 180 km/h a length of
    // 80 m gives 30 and 60, while 100 m already gives 40 and 90; at 140 or 251 km/h nothing is
    // graded.
    if (speed >= 141 && speed <= 160)
        band = {40, 70};
    else if (speed >= 161 && speed <= 200)
        band = length < 100 ? VGradeBand{30, 60} : VGradeBand{40, 90};
    else if (speed >= 201 && speed <= 250)
        band = length < 150 ? VGradeBand{35, 70} : VGradeBand{50, 100};
    else
        return false;
    return true;
}

bool VerticalCurveIn(const VSlopeList& slopes, double a, double b)
{
    for (const VSlope& s : slopes.GetRecords())
    {
        // Both comparisons include the ends, so a curve that merely touches the window counts: one
        // from 500 to 620 meets the window from 620 to 660.
        if (s.isCurve && s.startX <= b && a <= s.endX)
            return true;
    }
    return false;
}

double MetresPerSecond(VSpeed speed)
{
    // 72 km/h gives 20 m/s. An unset speed gives 0, which makes the acceleration at that point 0
    // as well.
    return speed.IsSet() ? speed.GetValue() * 1000.0 / 3600.0 : 0.0;
}
} // namespace

VSpeed GreatestSpeedAt(const VAprinfo& aprinfo, double x)
{
    return aprinfo.GetSpeeds(x).GetMainSpeed(VMainSpeedKind::AllCategories);
}

VJaggyProfileOverstep::VJaggyProfileOverstep(double start, double end, double coordinate, double amplitude,
                                             double maxSlope, std::int32_t grade, const VAprinfo& aprinfo)
    : grade(grade), maxSlope(maxSlope)
{
    // The parameters hide the base fields of the same name; without this-> they would be assigned
    // to themselves.
    this->start = start;
    this->end = end;
    coord = coordinate;
    wayCoord = aprinfo.GetWayCoord(coordinate);
    value = amplitude;
    maxValue = amplitude;
    minValue = amplitude;
    length = std::fabs(end - start);
    kind = JAGGY_PROFILE_OVERSTEP_TYPE;
    // The passport is asked at whole metres for three places, and one hit at any of them sets the
    // flag. The comments are added after the loop, so a bridge found at all three is named once.
    for (const double x : {start, coordinate, end})
    {
        const double metre = RoundHalfUp(x);
        onBridge = onBridge || aprinfo.GetBridgeAt(metre) == 1;
        onSwitch = onSwitch || aprinfo.IsSwitchAt(metre);
        atStation = atStation || aprinfo.pntList.FindIndex(metre) >= 0;
    }
    AddJaggyPlaceComments(*this, onBridge, onSwitch, atStation);
}

std::wstring VJaggyProfileOverstep::GetGradeText() const
{
    return JaggyDegreeLetter(grade);
}

std::wstring JaggyDegreeLetter(std::int32_t degree)
{
    if (degree == 1)
        return L"В";
    if (degree == 2)
        return L"П";
    return L"";
}

void AddJaggyPlaceComments(VBasicOverstep& overstep, bool onBridge, bool onSwitch, bool atStation)
{
    if (onBridge)
        overstep.AddComment(L"[мост]");
    if (onSwitch)
        overstep.AddComment(L"[стрелка]");
    if (atStation)
        overstep.AddComment(L"[станция]");
}

bool ComputeJaggyProfile(VParameter& jaggy, const VParameter& gradient, const VParameter& pitch,
                         const VAbsCoordData& coords, double directionFactor, const VAprinfo& aprinfo,
                         const VSlopeList& elementSlopes, const VPlanElemList& planElements,
                         const VJaggyProfileSettings& settings)
{
    if (jaggy.loaded)
        return true;
    VProfile raw;
    // The integration reports its own reason for failing, which is passed on as the message of
    // this result.
    if (!raw.Integrate(gradient, pitch, coords, directionFactor))
    {
        jaggy.message = raw.message;
        return false;
    }
    const VPointWindows windows(coords);
    const std::uint64_t n = coords.GetCount();
    const JAGGY_BASE norm;
    jaggy.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        double base = 0;
        // Averaging lets the base change gradually near a change of speed. If 10 samples had a
        // norm of 100 m and 11 a norm of 200 m, the base would be 3200 / 21, about 152 m, instead
        // of jumping between the two.
        for (int c = -BASE_SAMPLE_REACH; c <= BASE_SAMPLE_REACH; ++c)
            base += norm.GetNorm(GreatestSpeedAt(aprinfo, x + c));
        base /= 2 * BASE_SAMPLE_REACH + 1;
        const double h = base / 2;
        // The window is the base centred on the point. Side-track exits exclude it whatever the
        // settings say; vertical curves do so only while onVerticalCurves is off.
        const bool excluded = (!settings.onVerticalCurves && VerticalCurveIn(elementSlopes, x - h, x + h)) ||
                              planElements.HasSidewayIn(zel::interval<double>(x - h, x + h));
        if (excluded)
        {
            // The value stays at the 0 from Create, so the corrupt bit is what tells an excluded
            // point from a level one.
            jaggy.SetCorrupt(i, true);
            continue;
        }
        jaggy.GetItem(i) = static_cast<float>(windows.DeviationFromMean(raw, i, base) * 10);
    }
    jaggy.ResetCaches();
    jaggy.loaded = true;
    jaggy.message.clear();
    return true;
}

bool ComputeJaggyAccelerationVertical(VParameter& acceleration, VParameter& jaggy, const VAbsCoordData& coords,
                                      const VAprinfo& aprinfo, const VJaggyProfileSettings& settings)
{
    if (acceleration.loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    if (!jaggy.loaded || !coords.loaded || jaggy.GetCount() != n)
    {
        acceleration.message = NOT_LOADED_TEXT;
        return false;
    }
    acceleration.Create(n, 0, 0.0f);
    const std::uint64_t first = jaggy.GetFirstNonZeroIndex();
    const std::uint64_t last = jaggy.GetLastNonZeroIndex();
    const double w = settings.derivateBase;
    VPointWindows windows(coords);
    for (std::uint64_t i = first; i < last && i < n; ++i)
    {
        // Corrupt points hold a placeholder 0, which would look like a step in the second
        // difference. One such point within the window therefore makes the result corrupt too.
        if (windows.HasCorrupt(jaggy, i, w))
        {
            acceleration.SetCorrupt(i, true);
            continue;
        }
        const double v = MetresPerSecond(GreatestSpeedAt(aprinfo, coords.GetItem(i)));
        // The second difference is in mm/m², so dividing by 1000 gives m/s²: 0.5 mm/m² at 40 m/s
        // is 0.5 * 1600 / 1000 = 0.8 m/s².
        acceleration.GetItem(i) = static_cast<float>(windows.SecondDifference(jaggy, i, w) * v * v / 1000);
    }
    acceleration.ResetCaches();
    acceleration.loaded = true;
    acceleration.message.clear();
    return true;
}

void AddJaggyProfileOverstep(VProfileOverstepList& list, double start, double end, double coordinate, double amplitude,
                             double maxSlope, const VAprinfo& aprinfo)
{
    const double length = std::fabs(end - start);
    const double a = std::fabs(amplitude);
    // A NaN amplitude fails every comparison below, so without this test it would pass the lower
    // threshold and be recorded as grade 2.
    if (!std::isfinite(length) || !std::isfinite(a))
        return;
    const VSpeed speed = GreatestSpeedAt(aprinfo, (start + end) / 2);
    VGradeBand band;
    // The order matters: the speed is read only when set, and the band only once it has been
    // filled. At 180 km/h and 80 m, an amplitude of -45 mm has magnitude 45, between 30 and 60,
    // and gets grade 1; -60 gets grade 2.
    if (!speed.IsSet() || !FindGradeBand(speed.GetValue(), length, band) || a < band.grade1)
        return;
    const std::int32_t grade = a < band.grade2 ? 1 : 2;
    list.oversteps.push_back(
        VBasicOverstepPtr(new VJaggyProfileOverstep(start, end, coordinate, amplitude, maxSlope, grade, aprinfo)));
}

void ForEachJaggyHalfWave(const VParameter& jaggy, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                          const std::function<void(const VJaggyHalfWave&)>& take)
{
    const std::uint64_t n = std::min(jaggy.GetCount(), coords.GetCount());
    const JAGGY_OTVOD_BASE slopeBase;
    // While both extremes are still infinite, maximum >= minimum fails, so a half-wave that has
    // taken in no value is not reported at the end of the data.
    constexpr double NONE = std::numeric_limits<double>::infinity();
    double s = n > 0 ? coords.GetItem(0) : 0;
    double minimum = NONE, maximum = -NONE;
    double minimumAt = s, maximumAt = s;
    double steepest = 0;
    int previousSign = 0;
    const auto finish = [&](double x)
    {
        // The amplitude keeps its sign: extremes of -12 and 3 give -12 at the place of the
        // minimum. On a tie the maximum is taken.
        const bool useMinimum = std::fabs(minimum) > std::fabs(maximum);
        take({s, x, useMinimum ? minimumAt : maximumAt, useMinimum ? minimum : maximum, steepest});
    };
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double y = jaggy.GetItem(i);
        const double x = coords.GetItem(i);
        if (y < minimum)
        {
            minimum = y;
            minimumAt = x;
        }
        if (y > maximum)
        {
            maximum = y;
            maximumAt = x;
        }
        const double base = slopeBase.GetNorm(GreatestSpeedAt(aprinfo, x));
        steepest = std::max(steepest, std::fabs(jaggy.GetSlopeAround(i, base, coords)));
        const int sign = y >= 0 ? 1 : -1;
        // The first frame has no predecessor, and previousSign is still 0 there, so without i > 0
        // it would count as a sign change.
        if (i > 0 && sign != previousSign)
        {
            finish(x);
            minimum = NONE;
            maximum = -NONE;
            minimumAt = maximumAt = x;
            steepest = 0;
            // The frame that closes one half-wave also starts the next, so consecutive half-waves
            // share a coordinate and leave no gap.
            s = x;
        }
        previousSign = sign;
    }
    // The last half-wave ends with the data, not with a sign change.
    if (n > 0 && maximum >= minimum && coords.GetItem(n - 1) > s)
        finish(coords.GetItem(n - 1));
}

void DetectJaggyProfileOversteps(VProfileOverstepList& list, const VParameter& jaggy, const VAbsCoordData& coords,
                                 const VAprinfo& aprinfo)
{
    ForEachJaggyHalfWave(
        jaggy, coords, aprinfo,
        [&](const VJaggyHalfWave& wave)
        { AddJaggyProfileOverstep(list, wave.start, wave.end, wave.coordinate, wave.amplitude, wave.ramp, aprinfo); });
    list.computed = true;
}

void DetectAccelerationVerticalOversteps(VProfileOverstepList& list, const VParameter& acceleration,
                                         const VAbsCoordData& coords, const VPlanElemList& planElements,
                                         const VAprinfo& aprinfo, const VJaggyProfileSettings& settings)
{
    VFindExcess finder;
    const auto take = [&]()
    {
        // Emptied after each point, so excesses reach the list in the order in which the finder
        // completes them.
        while (finder.HasData())
        {
            const VExcessPtr excess = finder.Front();
            finder.Pop();
            if (!excess || excess->points.empty())
                continue;
            // The span runs from the first to the last point of the excess and must be strictly
            // greater than the limit. A single point has span 0.
            const double span = excess->points.back().coord - excess->points.front().coord;
            if (span > settings.accelerationLength)
                list.oversteps.push_back(VBasicOverstepPtr(new VAccelerationVerticalOverstep(excess->points, aprinfo)));
        }
    };
    const std::uint64_t n = std::min(acceleration.GetCount(), coords.GetCount());
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        if (planElements.IsSidewayAt(x))
        {
            // Closing the excess here keeps points before and after the side-track exit from
            // joining into one.
            finder.Flush();
        }
        else
        {
            VPoint point;
            point.coord = x;
            point.value = acceleration.GetItem(i);
            point.corrupt = acceleration.IsCorrupt(i) ? 1 : 0;
            // The condition is built anew for each point because the passport speeds can change
            // along the way.
            finder.PutChecked(point, VAccelerationVerticalCondition(aprinfo.GetSpeeds(x)));
        }
        take();
    }
    // An excess that runs to the end of the data is as real as one that ends before it.
    finder.Flush();
    // Without this second pass, an excess closed by the final flush would stay in the finder and
    // be lost.
    take();
    list.computed = true;
}
