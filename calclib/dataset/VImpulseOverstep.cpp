/*
 * Finds impulse oversteps on the base-10 signal and holds the thresholds used to judge them.
 * Detection feeds usable points to an excess finder, which groups them into runs, and a run that
 * passes the switch and joint tests becomes an overstep object that takes its place, speeds and
 * norm from the situation. The same threshold function serves the point test and the norm stored
 * in the overstep. The calculation options must be initialised before the base-10 threshold or the
 * signal choice is asked for.
 */
#include "calclib/dataset/VImpulseOverstep.h"

#include <algorithm>
#include <array>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

namespace
{
VImpulseNormRow Row(std::int32_t base, std::int32_t from, std::int32_t to, double lower, double upper)
{
    return {zel::interval<double>(lower, upper, false, false), VSpeedBand(VSpeed(from), VSpeed(to)), base};
}

// Bands are in whole km/h and end at 250. Base 10 has no row, as its threshold comes from the
// options.
const std::array<VImpulseNormRow, 15>& NormTable()
{
    static const std::array<VImpulseNormRow, 15> table{
        Row(2, 0, 60, 0.05, 0.6),    Row(7, 0, 60, 0.2, 1.0),     Row(15, 0, 60, 0.3, 1.3),
        Row(2, 61, 100, 0.04, 0.5),  Row(7, 61, 100, 0.15, 0.9),  Row(15, 61, 100, 0.2, 1.2),
        Row(2, 101, 140, 0.03, 0.4), Row(7, 101, 140, 0.1, 0.8),  Row(15, 101, 140, 0.15, 1.1),
        Row(2, 141, 200, 0.02, 0.3), Row(7, 141, 200, 0.08, 0.7), Row(15, 141, 200, 0.1, 1.0),
        Row(2, 201, 250, 0.01, 0.2), Row(7, 201, 250, 0.06, 0.6), Row(15, 201, 250, 0.07, 0.9)};
    return table;
}

double Threshold10()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"IMPULSE_THRESHOLD10").GetValue<double>();
}

// For base 10 the speed plays no part. Other bases take the upper bound of their row: base 7 at
// 120 km/h gives 0.8, and a speed outside the table gives 0.
double ImpulseThreshold(std::int32_t base, VSpeed speed)
{
    return base == IMPULSE_BASE_10 ? Threshold10() : FindImpulseNorm(base, speed).right;
}
} // namespace

zel::interval<double> FindImpulseNorm(std::int32_t base, VSpeed speed)
{
    for (const VImpulseNormRow& row : NormTable())
        if (row.base == base && row.speeds.Contains(speed))
            return row.values;
    return zel::interval<double>(0, 0, false, false);
}

bool VImpulseCondition::Test(double value, double) const
{
    // The comparison is strict, so a value equal to the threshold is no excess; the length
    // argument is ignored.
    return value > ImpulseThreshold(base, speed);
}

VImpulseOverstep::VImpulseOverstep(const VPointSequence& excess, std::int32_t overstepSide, bool welded,
                                   std::int32_t overstepBase, const VOverstepSituation& situation)
    : base(overstepBase)
{
    // Must come first: start, end and maxValue, which the lines below read, are not set elsewhere
    // in this constructor.
    PlaceOnPoints(excess, situation);
    coord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    speeds = situation.GetSpeeds(RoundHalfUp(coord));
    restrictionSpeeds = speeds;
    value = RoundToDigits(maxValue, 2);
    length = OverstepLengthMetres(start, end);
    side = overstepSide;
    kind = 0;
    degree = 0;
    // Taken at the speed in the middle of the run, whereas detection tests a point at its own
    // speed. For base 10 both give the same number.
    norma = ImpulseThreshold(base, speeds.GetMaxSpeed());
    AttachSituation(situation);
    if (welded)
        AddComment(L"свар.ст.");
}

int VImpulseOverstep::GetGroup() const
{
    return 2;
}

std::int32_t ImpulseSignalCode(std::int32_t side)
{
    const bool ppr = VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"IMPULSE_SOURCE").ValueIs(L"ППР");
    // Side -1 is left; any other value selects the right rail.
    const bool left = side == -1;
    switch (IMPULSE_RANGE10_SOURCE::Instance().GetValue())
    {
    case 1:
        return ppr ? (left ? PRM_NER_SHORT_LEFT : PRM_NER_SHORT_RIGHT) : (left ? PRM_SHNL02 : PRM_SHNR02);
    case 2:
        return ppr ? (left ? PRM_NER_MID_LEFT : PRM_NER_MID_RIGHT) : (left ? PRM_SHNL07 : PRM_SHNR07);
    default:
        return ppr ? (left ? PRM_NER_LONG_LEFT : PRM_NER_LONG_RIGHT) : (left ? PRM_SHNL15 : PRM_SHNR15);
    }
}

void DetectImpulseOversteps(VImpulseOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const VAprinfo& aprinfo, const VImpulseJoints& joints, const VOverstepSituation& situation)
{
    list.Clear();
    // Set before the base test, so that an empty list of another base also counts as computed.
    list.loaded = true;
    if (list.base != IMPULSE_BASE_10)
        return;
    VFindExcess finder;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VPoint point = pointAt(i);
        if (point.corrupt != 0 || point.sideway != 0)
            continue;
        // Rounding comes before the test and can decide it: against a threshold of 1.0, 1.04
        // becomes 1.0 and fails, while 1.06 becomes 1.1 and passes.
        point.value = RoundToDigits(point.value, 1);
        finder.PutChecked(point, VImpulseCondition(list.base, aprinfo.GetSpeeds(point.coord).GetMaxSpeed()));
    }
    // Closes a run that is still open at the last frame, so that the loop below sees it.
    finder.Flush();
    while (finder.HasData())
    {
        const VPointSequence& points = finder.Front()->points;
        const double middle = (points.front().coord + points.back().coord) / 2;
        const bool welded = joints.hasWeldedJointNear(middle, list.side);
        const bool joint = joints.hasJointNear(middle);
        const bool corrupt = std::any_of(points.begin(), points.end(), [](const VPoint& p) { return p.corrupt != 0; });
        // A welded joint on the list's side lifts the exclusion by joints; a switch at the middle
        // excludes the run regardless.
        if (!corrupt && !aprinfo.IsSwitchAt(middle) && (!joint || welded))
            list.Add(VBasicOverstepPtr(new VImpulseOverstep(points, list.side, welded, list.base, situation)));
        // The points are a reference into the front run, so it may be removed only after the
        // overstep has been built.
        finder.Pop();
    }
}
