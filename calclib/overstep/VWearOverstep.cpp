/*
 * Tests rail wear against the rule of the instruction in force and builds the wear oversteps and
 * their summary for a curve. A wear overstep is placed at its most worn point and takes the speeds
 * and rail type there. It is then lowered in one of two ways: by its greatest value, or by the
 * runs of points that still restrict at the current speeds. The second way also replaces the
 * reported value. The summary reads its finished members, so it must be built after them.
 */
#include "calclib/overstep/VWearOverstep.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/WearNorms.h"
#include "calclib/overstep/OverstepExcess.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSeverity.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// The radius the situation gives for straight track.
constexpr double STRAIGHT_RADIUS = 50000;
// Under ЦДИ-436/р only runs of at least this length (m) restrict.
constexpr double MIN_RESTRICTING_RUN = 5;
// km/h: the default loop does not lower below this greatest speed; the loop by the maximum steps by 5 km/h.
constexpr std::int32_t WEAR_LOOP_FLOOR = 50;
constexpr std::int32_t WEAR_REDUCE_STEP = 5;

bool ShowsWearOver15()
{
    return OverstepDetectOptions().GetVar(L"SHOW_WEAR_OVER_15MM").ValueIs(L"Да");
}

bool AnyRunRestricts(const VPointSequence& points, const VSpeeds& speeds, std::int32_t railsType,
                     const VOverstepSituation& situation, bool is436)
{
    VFindExcess finder;
    // Each point is judged with the radius at its own coordinate, so the same wear may restrict in
    // the tight part of a curve and pass elsewhere.
    for (const VPoint& point : points)
        finder.PutChecked(point, VWearCondition(4, speeds, situation.GetPlanRadius(point.coord), railsType));
    finder.Flush();
    for (; finder.HasData(); finder.Pop())
    {
        const VPointSequence& run = finder.Front()->points;
        // Under ЦДИ-436/р a run shorter than 5 m is passed over and the next one is looked at.
        // Under the other instructions a single run of whatever length is enough.
        if (!is436 || OverstepLengthMetres(run.front().coord, run.back().coord) >= MIN_RESTRICTING_RUN)
            return true;
    }
    return false;
}

std::vector<VSpeeds> BuildTable436()
{
    struct Row
    {
        int passenger, freight, emptyFreight, highSpeed;
    };
    // The first three rows differ only in the last number, so moving between them lowers the
    // high-speed category alone, from 250 to 200 to 140.
    static constexpr Row rows[] = {{140, 90, 90, 250}, {140, 90, 90, 200}, {140, 90, 90, 140}, {100, 90, 80, 100},
                                   {80, 80, 60, 80},   {60, 60, 60, 60},   {50, 50, 50, 50}};
    std::vector<VSpeeds> table;
    for (const Row& row : rows)
        table.emplace_back(VSpeed(row.passenger), VSpeed(row.freight), VSpeed(row.emptyFreight), VSpeed(row.highSpeed));
    return table;
}

std::vector<VSpeeds> BuildTableOther()
{
    // These rows match the speeds at which VWearConditionKaz stops holding: 80 and 70 for a radius
    // over 350, 70 and 60 for a smaller one, and 40 for wear above the upper threshold. Change the
    // two together.
    return {VSpeeds(VSpeed(80), VSpeed(70), VSpeed(70)), VSpeeds(VSpeed(70), VSpeed(60), VSpeed(60)),
            VSpeeds(VSpeed(40), VSpeed(40), VSpeed(40))};
}

} // namespace

bool VWearCondition436p::Test(double value, double) const
{
    const double v = RoundHalfUp(value);
    switch (degree)
    {
    case 3:
        // The value is already whole here, so with the option on 16 is the first to hold,
        // otherwise 18. Speeds and radius play no part in this degree.
        return v > (ShowsWearOver15() ? 15 : 17);
    case 4:
        return v > FindWearNorm(speeds, radius);
    default:
        // Reached for every degree but 3 and 4.
        return IsSpeedAbove(speeds.GetMaxSpeed(), 40) && v > 20;
    }
}

bool VWearConditionKaz::Test(double value, double) const
{
    const double v = RoundHalfUp(value);
    const VSpeed vmax = speeds.GetMaxSpeed();
    const VSpeed vfr = speeds.GetSpeed(FreightCategory);
    const double upper = railsType == 4 ? 18 : 20;
    const double lower = railsType == 4 ? 13 : 15;
    // Wear above the upper threshold ignores the radius. Between the thresholds the radius
    // decides: with another rail type than 4, wear 17 and a greatest speed of 80, a radius of 300
    // holds because 80 is above 70, while a radius of 600 holds only if freight is above 70.
    if (v > upper)
        return IsSpeedAbove(vmax, 40);
    if (v <= lower)
        return false;
    if (radius <= 350)
        return IsSpeedAbove(vmax, 70) || IsSpeedAbove(vfr, 60);
    return IsSpeedAbove(vmax, 80) || IsSpeedAbove(vfr, 70);
}

bool VWearCondition::Test(double value, double length) const
{
    const double v = RoundHalfUp(value);
    const double l = RoundHalfUp(length);
    if (IsInstructionCP617())
        return VWearConditionKaz(speeds, radius, railsType).Test(v, l);
    return VWearCondition436p(degree, speeds, radius).Test(v, l);
}

bool VControlWearMOCondition::Test(double value, double) const
{
    // A deviation of exactly 1 still passes, in either direction.
    return std::fabs(value - norm) > 1;
}

bool VControlCantingMOCondition::Test(double value, double) const
{
    return std::fabs(value - norm) > 1;
}

bool VControlCantingSKOCondition::Test(double value, double) const
{
    const std::optional<double> percent = PercentDifference(norm, value);
    // For a norm of 2, a value of 2.3 is 15 percent off and passes, while 2.32 rounds to 16
    // percent and holds.
    return percent && *percent > 15;
}

const std::vector<VSpeeds>& WearStepTable436()
{
    static const std::vector<VSpeeds> table = BuildTable436();
    return table;
}

const std::vector<VSpeeds>& WearStepTableOther()
{
    static const std::vector<VSpeeds> table = BuildTableOther();
    return table;
}

VSpeeds WearRestrictionStep(const VSpeeds& speeds)
{
    return StepDownSpeedsOnTable(speeds, IsInstruction436() ? WearStepTable436() : WearStepTableOther());
}

VWearOverstep::VWearOverstep(const VExcessPtr& excess, std::int32_t wearSide, const VOverstepSituation& situation)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    const VPointSequence& points = ExcessPoints(excess);
    PlaceOnPoints(points, situation);
    const VPoint& top = PointDequeMaxPoint(points);
    // The coordinate moves to the point of greatest wear before GetCoord() is read, so the lookups
    // below refer to that point and not to the middle of the stretch.
    coord = top.coord;
    dpp = static_cast<std::uint32_t>(top.dpp);
    const double c = GetCoord();
    wayCoord = situation.GetWayCoord(c);

    value = RoundHalfUp(maxValue);
    length = OverstepLengthMetres(start, end);
    side = wearSide;
    kind = wearSide == -1 ? WEAR_LEFT_TYPE : wearSide == 1 ? WEAR_RIGHT_TYPE : WEAR_TYPE;

    speeds = situation.GetPicketSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    const std::int32_t railsType = situation.GetRailTypeCode(c);
    // Where the situation reports straight track, the radius of the plan zero line is used
    // instead. If that is 50000 as well, the "R=" comment is left out.
    if (bpdRadius == STRAIGHT_RADIUS)
        bpdRadius = situation.GetPlanZeroLineRadius(c);
    const bool is436 = IsInstruction436();
    // Taken at the permitted speeds, before any lowering.
    if (is436)
        norma = FindWearNorm(speeds, bpdRadius);

    // Wear on a switch, near an expansion joint or, under ЦДИ-436/р, shorter than 5 m keeps its
    // permitted speeds. The overstep is still built, with its comments.
    if (!onSwitch && !nearExpansionJoint && (!is436 || length >= MIN_RESTRICTING_RUN))
    {
        if (WEAR_RESTRICTION_BY_MAX_VALUE::Instance().GetValue())
        {
            // This way tests the rounded maximum with the one radius of the overstep and may go
            // down to 0, whereas LowerByRuns stops at 50 and follows the ladder.
            while (IsSpeedAbove(restrictionSpeeds.GetMaxSpeed(), 0) &&
                   VWearCondition(4, restrictionSpeeds, bpdRadius, railsType).Test(value, length))
                restrictionSpeeds.ReduceAll(WEAR_REDUCE_STEP);
        }
        else
            LowerByRuns(points, railsType, situation);
    }

    // Must follow the lowering, which decides whether there is a restriction.
    if (!HasRestriction())
        MarkCloseToUnsafe(true);
    if (bpdRadius != STRAIGHT_RADIUS)
        AddComment((OverstepFormat(L"R=%0.0f ") % bpdRadius).str());
    if (onArtificialStructure)
        AddComment(L"м");
    if (onSwitch)
        AddComment(L"стр.");
    if (is436 && subgradeDeformation)
        AddComment(L"дз");
}

void VWearOverstep::LowerByRuns(const VPointSequence& points, std::int32_t railsType,
                                const VOverstepSituation& situation)
{
    const bool is436 = IsInstruction436();
    while (IsSpeedAbove(restrictionSpeeds.GetMaxSpeed(), WEAR_LOOP_FLOOR) &&
           AnyRunRestricts(points, restrictionSpeeds, railsType, situation, is436))
    {
        VSpeeds lowered = WearRestrictionStep(restrictionSpeeds);
        // A set that no entry of the ladder lies below would otherwise never leave the loop.
        if (lowered == restrictionSpeeds)
            break;
        restrictionSpeeds = std::move(lowered);
    }
    // The value becomes the greatest rounded point value that the final restriction tolerates, and at least the
    // rounded minimum.
    value = RoundHalfUp(minValue);
    // Every point is tested here with the radius of the overstep, not with its own as in the loop
    // above. For points 16.2, 18.7 and 21.4 and a norm of 19 at the final speeds, the rounded
    // values are 16, 19 and 21; 21 is not tolerated, so the value becomes 19.
    const VWearCondition tolerated(4, restrictionSpeeds, bpdRadius, railsType);
    for (const VPoint& point : points)
    {
        const double r = RoundHalfUp(point.value);
        if (!tolerated.Test(r, 0))
            value = std::max(value, r);
    }
}

int VWearOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

VSummaryWearOverstep::VSummaryWearOverstep(const std::deque<VBasicOverstepPtr>& wearMembers) : members(wearMembers)
{
    // Checked before front() and back() are read, and for every member, since the loop and
    // GetPenalty dereference them all.
    if (members.empty() || std::any_of(members.begin(), members.end(), [](const auto& m) { return !m; }))
        throw std::invalid_argument("a summary wear overstep needs at least one member");
    VBasicOverstepPtr severe = members.front();
    for (const VBasicOverstepPtr& member : members)
        if (CompareOverstepsBySeverity(severe, member))
            severe = member;
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();
    // The ends are the coordinates of the first and last members, not their outer edges. Members
    // at 1200 and 1350 give a length of 150, and a single member gives 0.
    start = first.GetCoord();
    end = last.GetCoord();
    coord = severe->GetCoord();
    wayCoord = severe->GetWayCoord();
    dpp = severe->GetDpp();
    pprKadrCode = severe->GetPprKadrCode();
    pprFileCode = severe->GetPprFileCode();
    position = VOverstepPosition{severe->GetLatitude(), severe->GetLongitude(), severe->GetAltitude(), 0};
    startDpp = first.GetDpp();
    startPosition = VOverstepPosition{first.GetLatitude(), first.GetLongitude(), first.GetAltitude(), 0};
    endDpp = last.GetDpp();
    endPosition = VOverstepPosition{last.GetLatitude(), last.GetLongitude(), last.GetAltitude(), 0};
    // A summary has no wear value of its own, and the text methods below return empty strings so
    // that these zeros are not shown.
    maxValue = minValue = value = 0;
    length = std::fabs(start - end);
    kind = SUMMARY_WEAR_TYPE;
    degree = 0;
    speeds = severe->GetSpeeds();
}

int VSummaryWearOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

int VSummaryWearOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    // One restricting member gives the full 50, and more of them add nothing.
    return std::any_of(members.begin(), members.end(), [](const VBasicOverstepPtr& m) { return m->HasRestriction(); })
               ? 50
               : 0;
}

std::wstring VSummaryWearOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VSummaryWearOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VSummaryWearOverstep::GetLengthText() const
{
    return std::wstring();
}
