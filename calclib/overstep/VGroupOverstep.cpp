/*
 * Builds oversteps out of already found ones and works out the speed restriction they cause
 * together. A base constructor, one for a list of members and one for a pair, fills place, kind
 * and speeds and starts restrictionSpeeds at the set speeds; the derived constructor then lowers
 * that copy and adds the metres comment last. Lowering either steps down while members stay of
 * degree 3 or 4 at the current restriction, or applies fixed caps. IsInstructionCP617() picks
 * between the two, except in V8PitGroupOverstep and VRichOrDistortionGroupOverstep, which follow
 * one rule. The restriction is complete once the constructor returns.
 */
#include "calclib/overstep/VGroupOverstep.h"
#include "calclib/overstep/VOverstepSeverity.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"

namespace
{
// Takes the overstep's time along; the constructors clear it again in startPosition and
// endPosition, so only position keeps a time.
VOverstepPosition PositionOf(const VBasicOverstep& overstep)
{
    return VOverstepPosition{overstep.GetLatitude(), overstep.GetLongitude(), overstep.GetAltitude(),
                             overstep.GetTime()};
}

// Condition is built for one degree and one speed set, so both degrees are tested and either is
// enough. The answer depends on the speeds, which is why the step-down loops ask again after a
// step instead of keeping the first result.
template <class Condition> bool IsOfDegree3Or4(const VBasicOverstep& member, const VSpeeds& speeds)
{
    return Condition(3, speeds).Test(member.GetValue(), member.GetLength()) ||
           Condition(4, speeds).Test(member.GetValue(), member.GetLength());
}

bool MaxAbove(const VSpeeds& speeds, std::int32_t limit)
{
    return IsSpeedAbove(speeds.GetMaxSpeed(), limit);
}

// The comparison is strict: with a limit of 15, the values 15, 16 and 17 count as 2.
std::size_t CountValuesAbove(const VOverstepMembers& members, double limit)
{
    return static_cast<std::size_t>(std::count_if(
        members.begin(), members.end(), [limit](const VBasicOverstepPtr& m) { return m->GetValue() > limit; }));
}

// Keeps the order of its arguments, so the first metre may be the greater one, as in [185-120].
std::wstring MetresComment(const VBasicOverstep& first, const VBasicOverstep& last)
{
    return (OverstepFormat(L"[%0.0f-%0.0f]") % static_cast<double>(first.GetWayCoord().m) %
            static_cast<double>(last.GetWayCoord().m))
        .str();
}
} // namespace

bool IsPitType(int type)
{
    return type == static_cast<int>(PIT_LEFT_TYPE) || type == static_cast<int>(PIT_RIGHT_TYPE);
}

// The three codes are one family here; for pairs, PairKind later tells RICH_TYPE from the other
// two.
bool IsRichType(int type)
{
    return type == static_cast<int>(RICH_TYPE) || type == static_cast<int>(RICH_OTHER_RAIL_TYPE) ||
           type == static_cast<int>(RICH_SWITCH_TYPE);
}

bool IsDistortionType(int type)
{
    return type == static_cast<int>(DISTORTION_TYPE);
}

// Picks the condition class by family, since the same value and length may be judged differently
// as a pit and as a rich. A member of another family gives false and so cannot keep a step-down
// loop running.
bool IsSevereAtSpeeds(const VBasicOverstep& member, const VSpeeds& speeds)
{
    const int type = member.GetTypeCode();
    if (IsPitType(type))
        return IsOfDegree3Or4<VPitCondition>(member, speeds);
    if (IsRichType(type))
        return IsOfDegree3Or4<VRichCondition>(member, speeds);
    if (IsDistortionType(type))
        return IsOfDegree3Or4<VDistortionCondition>(member, speeds);
    return false;
}

// VRichGroupOverstep uses this test, so a member with a type code outside the rich family is still
// judged as a rich rather than ignored.
bool IsSevereRichAtSpeeds(const VBasicOverstep& member, const VSpeeds& speeds)
{
    return IsOfDegree3Or4<VRichCondition>(member, speeds);
}

// The list comes by value and is moved into members, so the caller's list stays as it was and the
// body must read members, not groupMembers.
VMemberGroupOverstep::VMemberGroupOverstep(VOverstepMembers groupMembers, std::uint32_t groupKind,
                                           const VOverstepSituation& situation)
    : members(std::move(groupMembers))
{
    // front() and back() are undefined on an empty list, so this check has to come before them.
    if (members.empty())
        throw std::invalid_argument("a group overstep needs at least one member");
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();
    start = first.GetCoord();
    end = last.GetCoord();
    dpp = startDpp = first.GetDpp();
    endDpp = last.GetDpp();
    pprKadrCode = first.GetPprKadrCode();
    pprFileCode = first.GetPprFileCode();
    position = PositionOf(first);
    startPosition = PositionOf(first);
    startPosition.time = 0;
    endPosition = PositionOf(last);
    endPosition.time = 0;
    // The middle is set before GetCoord() is read, because the way coordinate and both speed sets
    // are looked up there: ends 100 and 130 give 115.
    coord = (start + end) / 2;
    const double c = GetCoord();
    wayCoord = situation.GetWayCoord(c);
    // A part of a metre counts as a whole one and the direction does not matter: ends 130.5 and
    // 100.2 give 31.
    length = std::ceil(std::fabs(end - start));
    kind = groupKind;
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    // The derived constructors lower this copy, while speeds keeps the set speeds.
    restrictionSpeeds = speeds;
    AttachSituation(situation);
}

void VMemberGroupOverstep::AddClosingComment()
{
    AddComment(MetresComment(*members.front(), *members.back()));
}

void VMemberGroupOverstep::CapEmptyTrains()
{
    // Touches the empty freight category alone, unlike the LimitAll calls of the other branches.
    restrictionSpeeds.LimitCategory(EmptyFreightCategory, VSpeed(60));
    AddComment(L"прж");
}

// The members share one restriction: each is tested at what the ones before it left and can only
// lower it further. The bound of 15 ends the loop even for a member that is still severe. The
// template's body is in this .cpp, so its callers must be here too.
template <class Severe> void VMemberGroupOverstep::StepDownForEachMember(Severe severe)
{
    for (const VBasicOverstepPtr& member : members)
        StepDownWhile(restrictionSpeeds, [&](const VSpeeds& s) { return MaxAbove(s, 15) && severe(*member, s); });
}

int VMemberGroupOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}
int VMemberGroupOverstep::GetPenalty() const
{
    return RestrictionOnlyPenalty(*this);
}
std::wstring VMemberGroupOverstep::GetValueText() const
{
    return std::wstring();
}
std::wstring VMemberGroupOverstep::GetLengthText() const
{
    return std::wstring();
}

// Neither the instruction nor the members' values matter: the group alone brings the empty-train
// cap. The number of members is not checked here, so gathering the right ones is up to the caller.
V8PitGroupOverstep::V8PitGroupOverstep(const VOverstepMembers& groupMembers, const VOverstepSituation& situation)
    : VMemberGroupOverstep(groupMembers, PIT_GROUP8_TYPE, situation)
{
    CapEmptyTrains();
    AddClosingComment();
}

VPitGroupOverstep::VPitGroupOverstep(const VOverstepMembers& groupMembers, const VOverstepSituation& situation)
    : VMemberGroupOverstep(groupMembers, PIT_GROUP_TYPE, situation)
{
    Restrict();
}

namespace
{
// Both inputs must already ascend by coordinate, as std::merge requires. Coordinates 10, 30 and
// 20, 30 give 10, 20, 30, 30, the first of the equal ones coming from the first list.
VOverstepMembers MergeByCoord(const VOverstepMembers& first, const VOverstepMembers& second)
{
    VOverstepMembers merged;
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(merged),
               [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
    return merged;
}
} // namespace

// The merge runs before the base constructor, which then takes the ends from the joined list:
// members from 10 to 40 and from 20 to 60 make a group from 10 to 60.
VPitGroupOverstep::VPitGroupOverstep(const VOverstepMembers& first, const VOverstepMembers& second,
                                     const VOverstepSituation& situation)
    : VMemberGroupOverstep(MergeByCoord(first, second), PIT_GROUP_TYPE, situation)
{
    Restrict();
}

// Called after the base constructor has set restrictionSpeeds. Without ЦП-617, three values above
// 15 cap all categories at 60 and fewer cap just the empty trains: 16, 17, 18 reach the first cap,
// 15, 17, 18 do not.
void VPitGroupOverstep::Restrict()
{
    if (IsInstructionCP617())
        StepDownForEachMember(IsSevereAtSpeeds);
    else if (CountValuesAbove(members, 15) >= 3)
        restrictionSpeeds.LimitAll(VSpeed(60));
    else
        CapEmptyTrains();
    AddClosingComment();
}

VDistortionGroupOverstep::VDistortionGroupOverstep(const VOverstepMembers& groupMembers,
                                                   const VOverstepSituation& situation)
    : VMemberGroupOverstep(groupMembers, DISTORTION_GROUP_TYPE, situation)
{
    // The scheme of the pit group with 16 as the limit: values 16, 17 and 18 count as 2 and bring
    // only the empty-train cap.
    if (IsInstructionCP617())
        StepDownForEachMember(IsSevereAtSpeeds);
    else if (CountValuesAbove(members, 16) >= 3)
        restrictionSpeeds.LimitAll(VSpeed(60));
    else
        CapEmptyTrains();
    AddClosingComment();
}

VRichGroupOverstep::VRichGroupOverstep(const VOverstepMembers& groupMembers, const VOverstepSituation& situation)
    : VMemberGroupOverstep(groupMembers, RICH_GROUP_TYPE, situation)
{
    const VBasicOverstep& first = *members.front();
    groupSide = first.GetSide();
    // The curve side is looked up at the first member, not at the group's middle. The kind handed
    // to the base constructor is replaced when the sides differ.
    if (situation.GetCurveSide(first.GetCoord()) != groupSide)
        kind = RICH_OTHER_RAIL_GROUP_TYPE;
    // Without ЦП-617 the cap of 60 does not depend on the members' values, unlike in the pit and
    // distortion groups.
    if (IsInstructionCP617())
        StepDownForEachMember(IsSevereRichAtSpeeds);
    else
        restrictionSpeeds.LimitAll(VSpeed(60));
    AddClosingComment();
}

VRichOrDistortionGroupOverstep::VRichOrDistortionGroupOverstep(const VOverstepMembers& groupMembers,
                                                               const VOverstepSituation& situation)
    : VMemberGroupOverstep(groupMembers, RICH_OR_DISTORTION_GROUP_TYPE, situation)
{
    // Runs under any instruction and needs three severe members at the same restriction. It ends
    // at the first step whose greatest speed is not above 140, or earlier: if four are severe at
    // first and two after a step, the restriction stays at that step.
    StepDownWhile(restrictionSpeeds,
                  [&](const VSpeeds& s)
                  {
                      return MaxAbove(s, 140) &&
                             std::count_if(members.begin(), members.end(),
                                           [&](const VBasicOverstepPtr& m)
                                           {
                                               const int type = m->GetTypeCode();
                                               // IsSevereAtSpeeds would accept pits as well, so the
                                               // family test keeps them out of the count.
                                               return (IsRichType(type) || IsDistortionType(type)) &&
                                                      IsSevereAtSpeeds(*m, s);
                                           }) >= 3;
                  });
    AddClosingComment();
}

// The ends follow the roles, not the track: a rich at 130 and a pit at 120 give start 130, end 120
// and coord 125.
VMemberPairOverstep::VMemberPairOverstep(VBasicOverstepPtr richMember, VBasicOverstepPtr otherMember,
                                         std::uint32_t pairKind, const VOverstepSituation& situation)
    : rich(std::move(richMember)), other(std::move(otherMember))
{
    if (!rich || !other)
        throw std::invalid_argument("a combination needs two members");
    start = rich->GetCoord();
    end = other->GetCoord();
    dpp = startDpp = rich->GetDpp();
    endDpp = other->GetDpp();
    pprKadrCode = rich->GetPprKadrCode();
    pprFileCode = rich->GetPprFileCode();
    position = PositionOf(*rich);
    startPosition = PositionOf(*rich);
    startPosition.time = 0;
    endPosition = PositionOf(*other);
    endPosition.time = 0;
    coord = (start + end) / 2;
    const double c = GetCoord();
    wayCoord = situation.GetWayCoord(c);
    length = rich->GetCoordDistance(*other);
    kind = pairKind;
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);
}

// One severe member is enough to go on, so the loop ends when neither is severe or the greatest
// speed is no longer above 15.
void VMemberPairOverstep::StepDownWhileSevere()
{
    StepDownWhile(restrictionSpeeds, [&](const VSpeeds& s)
                  { return MaxAbove(s, 15) && (IsSevereAtSpeeds(*rich, s) || IsSevereAtSpeeds(*other, s)); });
}

void VMemberPairOverstep::AddClosingComment()
{
    AddComment(MetresComment(*rich, *other));
}

int VMemberPairOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}
int VMemberPairOverstep::GetPenalty() const
{
    return RestrictionOnlyPenalty(*this);
}
std::wstring VMemberPairOverstep::GetValueText() const
{
    return std::wstring();
}
std::wstring VMemberPairOverstep::GetLengthText() const
{
    return std::wstring();
}

namespace
{
// other and rich are exclusive lower limits, and both must be exceeded for the cap to apply.
struct VCapLine
{
    double other;
    double rich;
    std::int32_t cap;
};

// Tests only a and returns b untested, so the caller must pass a pair that fits. The result refers
// to an argument and is no new pointer.
const VBasicOverstepPtr& PickOfFamily(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b, bool (*family)(int))
{
    return family(a->GetTypeCode()) ? a : b;
}

// RICH_OTHER_RAIL_TYPE and RICH_SWITCH_TYPE both lead to ofOther.
std::uint32_t PairKind(const VBasicOverstepPtr& rich, std::uint32_t ofReference, std::uint32_t ofOther)
{
    return rich->GetTypeCode() == static_cast<int>(RICH_TYPE) ? ofReference : ofOther;
}

// Applies every line that holds, in order, so that the lowest cap that holds wins.
template <std::size_t N>
void ApplyCapLines(VSpeeds& restriction, const VCapLine (&lines)[N], double otherValue, double richValue)
{
    // With the pit caps, a pit of 22 and a rich of 30 pass the lines for 120 and 60 but not the
    // one for 40, so 60 remains. A pit of exactly 20 would leave 120.
    for (const VCapLine& line : lines)
        if (otherValue > line.other && richValue > line.rich)
            restriction.LimitAll(VSpeed(line.cap));
}

// In both tables the limits rise and the caps fall from line to line, so a line that holds implies
// the ones before it.
constexpr VCapLine RICH_AND_PIT_CAPS[] = {{15, 15, 120}, {20, 25, 60}, {25, 35, 40}, {30, 40, 15}};
constexpr VCapLine RICH_AND_DISTORTION_CAPS[] = {{12, 15, 120}, {16, 25, 60}, {20, 35, 40}, {25, 40, 15}};
} // namespace

VRichAndPitCombination::VRichAndPitCombination(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b,
                                               const VOverstepSituation& situation)
    : VMemberPairOverstep(PickOfFamily(a, b, IsRichType), PickOfFamily(a, b, IsPitType),
                          PairKind(PickOfFamily(a, b, IsRichType), RICH_AND_PIT_TYPE, OTHER_RICH_AND_PIT_TYPE),
                          situation)
{
    // Without ЦП-617, a rich of length 20 or more gets no cap and the restriction stays at the set
    // speeds.
    if (IsInstructionCP617())
        StepDownWhileSevere();
    else if (rich->GetLength() < 20)
        ApplyCapLines(restrictionSpeeds, RICH_AND_PIT_CAPS, other->GetValue(), rich->GetValue());
    AddClosingComment();
}

VRichAndDistortionCombination::VRichAndDistortionCombination(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b,
                                                             const VOverstepSituation& situation)
    : VMemberPairOverstep(
          PickOfFamily(a, b, IsRichType), PickOfFamily(a, b, IsDistortionType),
          PairKind(PickOfFamily(a, b, IsRichType), RICH_AND_DISTORTION_TYPE, OTHER_RICH_AND_DISTORTION_TYPE), situation)
{
    // Here both lengths must be short: a distortion of length 10 skips the table even beside a
    // rich of length 5.
    if (IsInstructionCP617())
        StepDownWhileSevere();
    else if (other->GetLength() < 10 && rich->GetLength() < 20)
        ApplyCapLines(restrictionSpeeds, RICH_AND_DISTORTION_CAPS, other->GetValue(), rich->GetValue());
    AddClosingComment();
}
