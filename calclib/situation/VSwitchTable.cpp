/*
 * Ties the switch reports of a ride to the passport cards and answers range queries on the shifted
 * cards. Build makes the cards and has to run before reports are added; AddSwitchPosition then
 * stores each report with the nearest card. Nothing derived is cached: correction, direction, side
 * and ranges are worked out from the stored positions at each call, so an answer can change as
 * reports arrive. The searches are binary and depend on the cards being in coordinate order.
 */
#include "calclib/situation/VSwitchTable.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VDetectOptions.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{

// Below this distance (m) between a report and the passport reference point the report belongs to the switch.
double MaxSwitchCorrectionDistance()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance())
        .GetVar(L"MAX_SWITCH_CORRECTION_DISTANCE")
        .GetValue<double>();
}

// When this option is off, GetDirection and GetSide return the passport values even where these
// are 0.
bool UseSwitchSideCorrection()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"SWITCH_SIDE_CORRECTION").IsYes();
}

// Reports farther back than this (m) from a reference point cannot belong to it.
constexpr double SEARCH_BACK_DISTANCE = 100;
// The switch tests look back this far (m) before a range for a card whose working range may still reach it.
constexpr double TEST_BACK_DISTANCE = 60;
// The extended working range reaches this far (m) beyond the rear end.
constexpr double REAR_EXTENSION = 10;

bool MarkIn(const SwitchCardRecord& card, const std::set<std::wstring>& marks)
{
    return marks.contains(card.cross_mark);
}

// Puts the ends in order, because the front end of a switch may have the greater coordinate.
zel::interval<double> Closed(double a, double b)
{
    return zel::interval<double>(std::min(a, b), std::max(a, b));
}

} // namespace

bool IntervalsOverlap(const zel::interval<double>& a, const zel::interval<double>& b)
{
    if (a.empty() || b.empty())
        return false;
    // The common part runs from the greater left end to the smaller right end; where the two ends meet in one
    // point, both intervals must hold it.
    const double left = std::max(a.left, b.left);
    const double right = std::min(a.right, b.right);
    // A common part with a length has inner points that both intervals hold, so open ends matter
    // only in the case below: [0, 5) and [5, 9] do not overlap, [0, 5] and [5, 9] do.
    if (left < right)
        return true;
    return left == right && a.contains(left) && b.contains(left);
}

// Fills only the passport part of the card; positions starts out empty.
SwitchCardRecord SwitchCardRecord::Init(const VAprinfoSwitchRecord& record)
{
    SwitchCardRecord card;
    static_cast<VAprinfoSwitchRecord&>(card) = record;
    return card;
}

double SwitchCardRecord::GetReferencePoint(std::int32_t kind) const
{
    if (kind == SWITCH_POINT_KIND)
        return o;
    if (kind == SWITCH_FROG_KIND)
        return x;
    return base;
}

std::optional<SwitchPosition> SwitchCardRecord::GetMeasuredPosition(std::int32_t kind) const
{
    const double reference = GetReferencePoint(kind);
    std::optional<SwitchPosition> nearest;
    for (const SwitchPosition& position : positions)
    {
        if (position.kind != kind)
            continue;
        // The strict comparison keeps the earlier report when two are equally near.
        if (!nearest || std::fabs(position.coord - reference) < std::fabs(nearest->coord - reference))
            nearest = position;
    }
    return nearest;
}

// Compares reports of both kinds, each with the reference point of its own kind, and lets the
// closest one decide. A switch point passport-placed at 1000 and seen at 1003.4 is off by 3.4, a
// frog placed at 1030 and seen at 1031.6 by 1.6; the frog wins and the correction is 2.
double SwitchCardRecord::GetCorrection() const
{
    const SwitchPosition* nearest = nullptr;
    double nearestDistance = 0;
    for (const SwitchPosition& position : positions)
    {
        const double distance = std::fabs(position.coord - GetReferencePoint(position.kind));
        if (!nearest || distance < nearestDistance)
        {
            nearest = &position;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return 0;
    return RoundHalfUp(nearest->coord - GetReferencePoint(nearest->kind));
}

// One correction shifts the whole card, so the frog moves even if only the switch point was
// reported.
double SwitchCardRecord::GetCorrectedPoint(std::int32_t kind) const
{
    return GetReferencePoint(kind) + GetCorrection();
}

double SwitchCardRecord::GetCorrectedFrontEnd() const
{
    return front + GetCorrection();
}

double SwitchCardRecord::GetCorrectedRearEnd() const
{
    return rear + GetCorrection();
}

std::int32_t SwitchCardRecord::GetDirection() const
{
    if (dir != 0 || !UseSwitchSideCorrection())
        return dir;
    const std::optional<SwitchPosition> frog = GetMeasuredPosition(SWITCH_FROG_KIND);
    const std::optional<SwitchPosition> point = GetMeasuredPosition(SWITCH_POINT_KIND);
    // Both kinds must have been reported; one alone does not show a direction, which then stays 0.
    if (!frog || !point)
        return dir;
    // A point seen at 1000 and a frog at 1030 give -1; the reverse order, or equal coordinates,
    // gives 1.
    return frog->coord > point->coord ? -1 : 1;
}

std::int32_t SwitchCardRecord::GetSide() const
{
    // Crossovers of these marks keep the passport side, even 0, whatever their frog reports say.
    if (IsDoubleCrossover(*this) || IsMainCrossover(*this) || !UseSwitchSideCorrection())
        return side;
    if (side != 0)
        return side;
    const std::optional<SwitchPosition> frog = GetMeasuredPosition(SWITCH_FROG_KIND);
    const std::int32_t direction = GetDirection();
    if (!frog || direction == 0)
        return side;
    // The sign is chosen so that direction × side equals minus the frog's side in both cases. For
    // such a card MatchesSide(s) thus asks whether the frog was seen on rail s.
    return direction == -1 ? frog->side : -frog->side;
}

bool SwitchCardRecord::MatchesSide(std::int32_t s) const
{
    const std::int32_t cardSide = GetSide();
    // A card with a known side but direction 0 has product 0 and so matches only s = 0.
    return cardSide == 0 || GetDirection() * cardSide == -s;
}

zel::interval<double> SwitchCardRecord::GetWorkingRange() const
{
    // Without a direction the passport range is used as it stands, with no correction even if
    // positions exist.
    if (GetDirection() == 0)
        return Closed(base, end);
    const double correction = GetCorrection();
    return Closed(front + correction, rear + correction);
}

zel::interval<double> SwitchCardRecord::GetExtendedRange() const
{
    zel::interval<double> range = GetWorkingRange();
    if (GetDirection() == 0)
        return range;
    // The extension follows the run from front to rear: front 1000 and rear 1040 give 1000 to
    // 1050, front 1040 and rear 1000 give 990 to 1040.
    if (rear >= front)
        range.right += REAR_EXTENSION;
    else
        range.left -= REAR_EXTENSION;
    return range;
}

// Applies the correction whatever the direction, unlike GetWorkingRange.
zel::interval<double> SwitchCardRecord::GetPointSpan() const
{
    const double correction = GetCorrection();
    return Closed(front + correction, o + correction);
}

bool IsDoubleCrossover(const SwitchCardRecord& card)
{
    static const std::set<std::wstring> marks{L"Дв.перекр."};
    return MarkIn(card, marks);
}

bool IsListedFrogMark(const SwitchCardRecord& card)
{
    // Whole marks are compared, so 1/22 without the final letter is not listed.
    static const std::set<std::wstring> marks{L"1/18п", L"1/11п", L"1/22п"};
    return MarkIn(card, marks);
}

bool IsMainCrossover(const SwitchCardRecord& card)
{
    static const std::set<std::wstring> marks{L"Гл.пер.2/6", L"Гл.пер.2/9", L"Гл.пер.2/11"};
    return MarkIn(card, marks);
}

const SwitchCardRecord* FindSwitchOnSide(std::span<const SwitchCardRecord> cards, const zel::interval<double>& range,
                                         std::int32_t side, VRangeMatch match)
{
    for (const SwitchCardRecord& card : cards)
    {
        const zel::interval<double> working = card.GetWorkingRange();
        const bool meets = match == VRangeMatch::Overlap
                               ? IntervalsOverlap(working, range)
                               : working.contains(range.left) && working.contains(range.right);
        const std::int32_t cardSide = card.GetSide();
        // With direction 1 and side 1 the sum is 0 for side = -1, which skips the card, and 2 for
        // side = 1, which takes it. A card of direction 0 passes for both.
        if (meets && cardSide != 0 && side + card.GetDirection() * cardSide != 0)
            return &card;
    }
    return nullptr;
}

VSwitchAnswer MakeSwitchAnswer(const SwitchCardRecord* card)
{
    if (!card)
        return {};
    // The second value is false for a null card as well, so it says something only when found is
    // true.
    return {true, card->positions.empty()};
}

// Starts afresh: positions collected so far go with the old cards, and pointers or spans into them
// become invalid. The order of the records is kept, not checked.
void VSwitchTable::Build(const std::vector<VAprinfoSwitchRecord>& records)
{
    cards.clear();
    cards.reserve(records.size());
    for (const VAprinfoSwitchRecord& record : records)
        cards.push_back(SwitchCardRecord::Init(record));
    switchPoints.clear();
    switchPointSet.clear();
    switchPointQueue.clear();
}

void VSwitchTable::AddSwitchPosition(const SwitchPosition& position)
{
    const std::int32_t kind = position.kind;
    const double c = position.coord;
    // Needs the reference points of this kind in ascending order. They are the passport points, so
    // corrections from earlier reports do not influence where a new one goes.
    auto it = std::partition_point(cards.begin(), cards.end(),
                                   [&](const SwitchCardRecord& card)
                                   { return card.GetReferencePoint(kind) < c - SEARCH_BACK_DISTANCE; });
    SwitchCardRecord* nearest = nullptr;
    double nearestDistance = 0;
    for (; it != cards.end(); ++it)
    {
        const double distance = std::fabs(it->GetReferencePoint(kind) - c);
        if (!nearest || distance < nearestDistance)
        {
            nearest = &*it;
            nearestDistance = distance;
        }
    }
    // The limit is exclusive, and a card more than 100 m behind the report is out of reach even if
    // the option allows more.
    if (nearest && nearestDistance < MaxSwitchCorrectionDistance())
    {
        // From here on the card's correction, and perhaps its direction and side, may differ,
        // which also moves the range that GetSearchStart looks at.
        nearest->positions.push_back(position);
        VLogStream(LogLevelDebug) << boost::wformat(L"%1% - Положение стрелки %2%") %
                                         boost::str(boost::wformat(L"%.2f") % c) % nearest->num;
        return;
    }
    VLogStream(LogLevelDebug) << boost::wformat(L"%1% - Положение стрелки (не найдена в БПД) x") %
                                     boost::str(boost::wformat(L"%.2f") % c);
}

// Gives cards.size() when every card ends too far back; the callers accept this as nothing to
// search. For l = 1000 the first card kept is one that ends at 940 or later.
std::size_t VSwitchTable::GetSearchStart(double l) const
{
    const auto start = std::partition_point(cards.begin(), cards.end(),
                                            [&](const SwitchCardRecord& card)
                                            { return card.GetWorkingRange().right < l - TEST_BACK_DISTANCE; });
    return static_cast<std::size_t>(start - cards.begin());
}

VSwitchAnswer VSwitchTable::FindSwitchInRange(const zel::interval<double>& range) const
{
    for (std::size_t i = GetSearchStart(range.left); i < cards.size(); ++i)
    {
        if (IntervalsOverlap(cards[i].GetWorkingRange(), range))
            return MakeSwitchAnswer(&cards[i]);
    }
    return {};
}

std::vector<SwitchCardRecord> VSwitchTable::GetSwitchesInRange(double a, double b) const
{
    // No look-back is used here, unlike in the tests above. Both limits are inclusive: a card that
    // ends exactly at a or begins exactly at b is returned.
    const auto first = std::partition_point(
        cards.begin(), cards.end(), [&](const SwitchCardRecord& card) { return card.GetWorkingRange().right < a; });
    // This second search needs the left ends of the working ranges in ascending order too.
    const auto last = std::partition_point(
        first, cards.end(), [&](const SwitchCardRecord& card) { return !(card.GetWorkingRange().left > b); });
    // As copies, the cards do not receive positions reported later.
    return std::vector<SwitchCardRecord>(first, last);
}
