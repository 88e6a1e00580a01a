// The tests that overstep classes and detectors ask of the track situation: switches, frogs, joints, speeds and
// zero lines at a coordinate or over a range of absolute coordinates (m). Switch and joint extents are closed.

#include "calclib/situation/VSituation.h"

#include "calclib/options/VDetectOptions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// Train categories whose speeds the category list reports: the passenger-like and the freight-like ones.
constexpr std::array<VSpeedCategory, 9> PASSENGER_LIKE_CATEGORIES{0, 4, 5, 6, 7, 8, 9, 10, 13};
// Together with the list above this covers categories 0, 1 and 4 to 13. Categories 2 and 3 are in
// neither list, so GetSetCategories leaves them out even when they have a speed.
constexpr std::array<VSpeedCategory, 3> FREIGHT_LIKE_CATEGORIES{1, 11, 12};
// The category of the ПРЖ restriction test.
constexpr VSpeedCategory PRJ_CATEGORY = 2;

// Distances in m.
constexpr double SWITCH_POINT_NEAR = 20;
constexpr double CHAM_JOINT_MARGIN = 10;
constexpr double INSULATED_JOINT_MARGIN = 6;
// Half-width of the zone around a corrected frog for the marks that IsListedFrogMark knows; the
// next constant serves the other marks.
constexpr double LISTED_FROG_MARGIN = 2.5;
constexpr double FROG_MARGIN = 7.5;

const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

// Marks are compared as exact text, so both spellings are named. Of the two, only 1/22п is also in
// IsListedFrogMark and gets the narrower frog zone in IsNearSwitch.
bool IsMark122(const SwitchCardRecord& card)
{
    return card.cross_mark == L"1/22" || card.cross_mark == L"1/22п";
}

} // namespace

// Reduces the restrictions of the separate categories at x to the lowest set speed. The answer is
// 0 when no category has one, so 0 has to be read as no restriction.
std::int32_t VSituation::GetTempSpeedAt(double x) const
{
    VSpeed lowest = UnsetSpeed;
    const VSpeeds restriction = aprinfo.GetTempSpeeds(x);
    for (const auto& [category, speed] : restriction.GetEntries())
    {
        if (speed.IsSet() && SpeedLess(speed, lowest))
            lowest = speed;
    }
    return lowest.IsSet() ? lowest.GetValue() : 0;
}

std::vector<VAprinfoTempSpeedRecord> VSituation::GetTempSpeedRecords(double a, double b) const
{
    return aprinfo.GetTempSpeedRecords(a, b, VSelectClip::Keep);
}

// A side other than -1 and 1 gives false without a lookup, whereas GetWobRecords reads the
// right-hand records for every side but -1.
bool VSituation::GetWobFlag(double x, std::int32_t side) const
{
    if (side == -1)
        return aprinfo.GetWobLeftAt(x);
    if (side == 1)
        return aprinfo.GetWobRightAt(x);
    return false;
}

std::vector<VAprinfoWobRecord> VSituation::GetWobRecords(double a, double b, std::int32_t side) const
{
    return side == -1 ? aprinfo.GetWobLeftRecords(a, b) : aprinfo.GetWobRightRecords(a, b);
}

std::int32_t VSituation::GetSubgradeFlag(double x) const
{
    return aprinfo.GetSubgradeAt(x) ? 1 : 0;
}

bool VSituation::IsKmOnlyMode() const
{
    return aprinfo.speedStatus == 4;
}

std::set<VSpeedCategory> VSituation::GetSetCategories(double a, double b) const
{
    const VSpeeds speeds = GetSpeedsInRange(a, b);
    std::set<VSpeedCategory> categories;
    for (VSpeedCategory category : PASSENGER_LIKE_CATEGORIES)
    {
        if (speeds.HasSpeed(category))
            categories.insert(category);
    }
    for (VSpeedCategory category : FREIGHT_LIKE_CATEGORIES)
    {
        if (speeds.HasSpeed(category))
            categories.insert(category);
    }
    return categories;
}

bool VSituation::IsHighSpeedRange(const zel::interval<double>& range) const
{
    // The limit itself does not count: a greatest speed of 140 gives false, 141 gives true, and a
    // range without a set speed gives false.
    constexpr std::int32_t HIGH_SPEED = 140; // km/h
    const VSpeeds speeds = speedsOverride ? *speedsOverride : aprinfo.GetMinSpeedsInRange(range.left, range.right);
    const VSpeed greatest = speeds.GetMaxSpeed();
    return greatest.IsSet() && greatest.GetValue() > HIGH_SPEED;
}

bool VSituation::NeedsPrjRestriction(double x) const
{
    const VDetectOptions& options = Options();
    if (options.IsInstruction436() || options.GetVar(L"ENABLE_PRJ").ValueIs(L"Нет"))
        return false;
    // Outside the reserved intervals the passport radius decides; inside one the radius comes from
    // the rounded plan zero line.
    const double radius = IsOutsideReservedIntervals(x) ? GetPassportPlanRadius(x) : GetPlanZeroLineRounded(x);
    const std::int32_t sleeperKind = GetSleeperKind(x);
    const VSpeed speed = GetSpeeds(x).GetSpeed(PRJ_CATEGORY);
    // The radius limit is inclusive, the speed limit is not. With a radius of 700 and a speed of
    // 80 the answer is true on sleeper kind 2 (700 <= 850) and false on other kinds (700 > 650);
    // with a speed of 60 it is false on both.
    const double radiusLimit = sleeperKind == 2 ? 850 : 650; // m
    return speed.IsSet() && speed.GetValue() > 60 && radius <= radiusLimit;
}

bool VSituation::HasPassportPlanSideIn(const zel::interval<double>& range, std::int32_t side) const
{
    return passportPlanZeroLine.HasSideInRange(range, side);
}

// With no reserved intervals every x counts as outside, so NeedsPrjRestriction then uses the
// passport radius throughout.
bool VSituation::IsOutsideReservedIntervals(double x) const
{
    return std::none_of(reservedIntervals.begin(), reservedIntervals.end(),
                        [x](const zel::interval<double>& interval) { return interval.contains(x); });
}

bool VSituation::IsStandardGaugeOnSleeperKind(double x) const
{
    const std::int32_t kind = aprinfo.GetSpalaType(x);
    // Kind 1 qualifies under every instruction, kind 3 only under CP617; the options are not
    // consulted for other kinds.
    const bool kindMatches = kind == 1 || (kind == 3 && Options().IsInstructionCP617());
    return kindMatches && curveWidthNormLine.GetValue(x) == 1520;
}

// Gives a view into switches.cards, not a copy, so it must not be kept across a Build. It has no
// upper end: the tests below walk on to the last card unless they find a match. When the search
// start is past the last card the view is empty and they answer as for no switch.
std::span<const SwitchCardRecord> VSituation::CardsFrom(double l) const
{
    const std::span<const SwitchCardRecord> cards(switches.cards);
    return cards.subspan(switches.GetSearchStart(l));
}

// Takes the first match in list order, on the extended range, and accepts cards of side 0 for
// every s. FindSwitchOnSide below differs in each point of the card test: it uses the working
// range without the extra 10 m, skips side 0, and wants direction × side to differ from -s. With
// direction 1 and side 1, s = -1 matches here and s = 1 matches there.
VSwitchAnswer VSituation::FindSwitchCard(const zel::interval<double>& range, std::int32_t s, VRangeMatch match) const
{
    for (const SwitchCardRecord& card : CardsFrom(range.left))
    {
        const zel::interval<double> extended = card.GetExtendedRange();
        const bool meets = match == VRangeMatch::Overlap
                               ? IntervalsOverlap(extended, range)
                               : extended.contains(range.left) && extended.contains(range.right);
        if (meets && card.MatchesSide(s))
            return MakeSwitchAnswer(&card);
    }
    return {};
}

VSwitchAnswer VSituation::FindSwitchIn(const zel::interval<double>& range) const
{
    return switches.FindSwitchInRange(range);
}

VSwitchAnswer VSituation::FindSwitchAt(double x) const
{
    // A one-point range: a card whose working range merely ends at x is still found, since the end
    // is closed.
    return switches.FindSwitchInRange(zel::interval<double>(x, x));
}

VSwitchAnswer VSituation::FindSwitchOnSide(const zel::interval<double>& range, std::int32_t s, VRangeMatch match) const
{
    // The leading :: is needed because this member has the same name as the free function and
    // would hide it.
    return MakeSwitchAnswer(::FindSwitchOnSide(CardsFrom(range.left), range, s, match));
}

VSwitchAnswer VSituation::IsSwitchMark(const zel::interval<double>& range) const
{
    for (const SwitchCardRecord& card : CardsFrom(range.left))
    {
        if (IsMark122(card) && IntervalsOverlap(card.GetWorkingRange(), range))
            return MakeSwitchAnswer(&card);
    }
    return {};
}

bool VSituation::IsNearSwitch(const zel::interval<double>& range) const
{
    for (const SwitchCardRecord& card : CardsFrom(range.left))
    {
        // For a double crossover the whole working range counts as near; if that misses, its frog
        // is still tested like that of other cards.
        if (IsDoubleCrossover(card) && IntervalsOverlap(card.GetWorkingRange(), range))
            return true;
        // With the corrected frog at 1000, a listed mark covers 997.5 to 1002.5 and another mark
        // 992.5 to 1007.5, so a range of 1004 to 1006 is near only the second.
        const double margin = IsListedFrogMark(card) ? LISTED_FROG_MARGIN : FROG_MARGIN;
        const double frog = card.GetCorrectedPoint(SWITCH_FROG_KIND);
        if (IntervalsOverlap(zel::interval<double>(frog - margin, frog + margin), range))
            return true;
    }
    return false;
}

bool VSituation::HasSwitchFrontEndIn(const zel::interval<double>& range) const
{
    const auto cards = CardsFrom(range.left);
    return std::any_of(cards.begin(), cards.end(),
                       [&](const SwitchCardRecord& card) { return range.contains(card.GetCorrectedFrontEnd()); });
}

bool VSituation::HasSwitchRearEndIn(const zel::interval<double>& range, std::int32_t s) const
{
    const auto cards = CardsFrom(range.left);
    return std::any_of(cards.begin(), cards.end(),
                       [&](const SwitchCardRecord& card) {
                           // Here s = 0 switches the side test off. For s = 1 or -1 a card whose
                           // side or direction stays 0 fails, as its product is 0; MatchesSide
                           // would accept side 0.
                           return range.contains(card.GetCorrectedRearEnd()) &&
                                  (s == 0 || card.GetDirection() * card.GetSide() == -s);
                       });
}

bool VSituation::HasFrogOnSideIn(const zel::interval<double>& range, std::int32_t s) const
{
    const auto cards = CardsFrom(range.left);
    return std::any_of(cards.begin(), cards.end(),
                       [&](const SwitchCardRecord& card) {
                           // There is no wildcard here: s = 0 finds only cards whose direction or
                           // side is 0.
                           return card.GetDirection() * card.GetSide() == -s &&
                                  range.contains(card.GetCorrectedPoint(SWITCH_FROG_KIND));
                       });
}

bool VSituation::HasSwitchPointSpanIn(const zel::interval<double>& range) const
{
    const auto cards = CardsFrom(range.left);
    return std::any_of(cards.begin(), cards.end(),
                       [&](const SwitchCardRecord& card) { return IntervalsOverlap(card.GetPointSpan(), range); });
}

// Reads the separate switchPoints list, not the cards, so positions stored by AddSwitchPosition
// have no effect on it. A point exactly 20 m away is not near.
bool VSituation::IsNearSwitchPoint(double x) const
{
    return std::any_of(switches.switchPoints.begin(), switches.switchPoints.end(),
                       [x](double point) { return std::fabs(point - x) < SWITCH_POINT_NEAR; });
}

bool VSituation::IsNearChamJoint(const zel::interval<double>& range) const
{
    // The range is widened instead of each joint, and its open or closed ends are kept. A closed
    // range of 500 to 510 becomes 490 to 520, and a joint that begins at 520 still meets it.
    const zel::interval<double> widened(range.left - CHAM_JOINT_MARGIN, range.right + CHAM_JOINT_MARGIN,
                                        range.leftClosed, range.rightClosed);
    // The binary search needs the joints in ascending order of their greater end. Base and end may
    // come in either order, hence the min and max here and in the loop.
    auto it = std::partition_point(chamJoints.begin(), chamJoints.end(),
                                   [&](const VAprinfoChamJointRecord& joint)
                                   { return std::max(joint.base, joint.end) < widened.left; });
    for (; it != chamJoints.end(); ++it)
    {
        const zel::interval<double> extent(std::min(it->base, it->end), std::max(it->base, it->end));
        if (IntervalsOverlap(extent, widened))
            return true;
    }
    return false;
}

bool VSituation::IsNearInsulatedJoint(const zel::interval<double>& range) const
{
    const zel::interval<double> widened(range.left - INSULATED_JOINT_MARGIN, range.right + INSULATED_JOINT_MARGIN,
                                        range.leftClosed, range.rightClosed);
    // Needs insulatedJoints in ascending order of coord; the loop relies on the same order when it
    // stops at the first joint past the widened range.
    auto it = std::partition_point(insulatedJoints.begin(), insulatedJoints.end(),
                                   [&](const VAprinfoBasicLabel& joint) { return joint.coord < widened.left; });
    for (; it != insulatedJoints.end() && it->coord <= widened.right; ++it)
    {
        // The loop lets a joint at exactly widened.right through, and contains then rejects it if
        // that end is open.
        if (widened.contains(it->coord))
            return true;
    }
    return false;
}
