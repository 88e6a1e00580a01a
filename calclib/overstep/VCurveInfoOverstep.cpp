/*
 * Builds oversteps that inform about a stretch of track instead of grading it; each sets degree 0.
 * Both curve constructors settle the position first and then share SetCurveValues, which writes
 * radius, level and wear into the comment that the position text prints. The curve summary takes
 * its extent from the first and last member, its own place from the member with the greatest
 * coordinate, and its penalty from the types and restrictions of all members. The corrupt-picket
 * and switched-off-channel records hold little more than a place and a type code.
 */
#include "calclib/overstep/VCurveInfoOverstep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VOverstepTypeNames.h"

namespace
{
constexpr int POINTS_PER_MEMBER = 50;

// Sorting the two ends lets runs with falling coordinates be intersected like rising ones.
zel::interval<double> RunSpan(const VAnpFrameRun& run)
{
    const double a = run.GetFirst().GetCoord();
    const double b = run.GetLast().GetCoord();
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

// The member with the greatest coordinate, the earliest on a tie.
const VBasicOverstep& Representative(const std::vector<VBasicOverstepPtr>& members)
{
    // front() needs a non-empty list; the summary constructor checks that before calling.
    const VBasicOverstep* best = members.front().get();
    for (const VBasicOverstepPtr& member : members)
        if (member->GetCoord() > best->GetCoord())
            best = member.get();
    return *best;
}
} // namespace

VCurveInfoOverstep::VCurveInfoOverstep(const VAnpFrameRun& run, const VOverstepSituation& situation)
{
    PlaceOnFrameRun(run, situation);
    // Reads start and end, so the placement must come first. The length is rounded up: 1200.0 to
    // 1350.2 gives 151.
    length = std::ceil(std::fabs(end - start));
    SetCurveValues(run, run, situation);
}

VCurveInfoOverstep::VCurveInfoOverstep(const VAnpFrameRun& run, const VAnpFrameRun& secondRun,
                                       const VOverstepSituation& situation)
{
    TakeRunRecords(run);
    const zel::interval<double> first = RunSpan(run);
    const zel::interval<double> second = RunSpan(secondRun);
    const double lower = std::max(first.left, second.left);
    const double upper = std::min(first.right, second.right);
    // Spans 100 to 200 and 150 to 260 share 150 to 200, giving 175. Spans 100 to 200 and 300 to
    // 400 give lower 300 above upper 200, so the middle of the first, 150, is used. Spans that
    // just touch count as meeting.
    start = end = coord = lower <= upper ? (lower + upper) / 2 : (first.left + first.right) / 2;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    length = 0;
    SetCurveValues(run, secondRun, situation);
}

// The level comes from levelRun, everything else from run; the one-run constructor passes the same
// run twice. The restriction table is set equal to the speeds, so the record lowers nothing.
void VCurveInfoOverstep::SetCurveValues(const VAnpFrameRun& run, const VAnpFrameRun& levelRun,
                                        const VOverstepSituation& situation)
{
    speeds = run.GetSpeedsOverSpan(situation);
    maxValue = minValue = value = 0;
    kind = CURVE_INFO_TYPE;
    degree = 0;
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    radius = RoundHalfUp(run.GetRadius(situation));
    // Level and wear are stored as magnitudes, while the radius keeps the sign GetRadius gives it.
    level = std::fabs(RoundHalfUp(levelRun.GetZeroLineBMiddle(situation)));
    wear = std::fabs(RoundHalfUp(run.GetWearLimit()));
    AddComment((OverstepFormat(L"R:%1% H:%2% И:%3%") % radius % level % wear).str());
}

int VCurveInfoOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

// Radius, level and wear reach the reader here, through the comment text; the type and value texts
// are empty.
std::wstring VCurveInfoOverstep::GetPositionText() const
{
    return (OverstepFormat(L"%1% %2% %3%") % static_cast<double>(wayCoord.m) %
            GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(GetTypeCode())) % GetCommentText())
        .str();
}

std::wstring VCurveInfoOverstep::GetTypeText() const
{
    return std::wstring();
}

std::wstring VCurveInfoOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VCurveInfoOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VCurveInfoOverstep::GetNoteText() const
{
    return std::wstring();
}

VSummaryCurveOverstep::VSummaryCurveOverstep(const std::vector<VBasicOverstepPtr>& curveMembers,
                                             const VOverstepSituation& situation)
    : members(curveMembers)
{
    // Must precede Representative, front() and back(), which are undefined on an empty list.
    if (members.empty())
        throw std::out_of_range("a summary curve overstep needs at least one member");
    const VBasicOverstep& representative = Representative(members);
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();
    // Start and end follow the order of the list, not the coordinates, so the caller has to pass
    // the members in order along the curve.
    start = first.GetStart();
    end = last.GetEnd();
    dpp = representative.GetDpp();
    pprKadrCode = representative.GetPprKadrCode();
    pprFileCode = representative.GetPprFileCode();
    position = VOverstepPosition{representative.GetLatitude(), representative.GetLongitude(),
                                 representative.GetAltitude(), representative.GetTime()};
    startDpp = first.GetDpp();
    endDpp = last.GetDpp();
    startPosition = VOverstepPosition{first.GetLatitude(), first.GetLongitude(), first.GetAltitude(), 0};
    endPosition = VOverstepPosition{last.GetLatitude(), last.GetLongitude(), last.GetAltitude(), 0};
    coord = representative.GetCoord();
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    maxValue = minValue = value = 0;
    length = std::fabs(start - end);
    kind = SUMMARY_CURVE_TYPE;
    degree = 0;
    // The interval needs its ends in ascending order, and start may be greater than end.
    speeds = situation.GetSpeedsTable(zel::interval<double>(std::min(start, end), std::max(start, end), true, true));
    // The summary takes nothing else of the situation but the kilometre it lies in, by which the kilometre processor
    // of the speed calculation and of the graph sheets places it.
    kmDivisionIndex = situation.GetKmAndDivisionIndex(coord);
}

int VSummaryCurveOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

// Restricted members of types 59 and 105 count one by one, while types 57 and 58 count once
// however many there are. Two restricted 59, three restricted 57 and a type 76 of severity class 3
// give 2 + 1 + 1 = 4, so 200 points. An excluded summary scores 0.
int VSummaryCurveOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const auto restricting = [&](int type) {
        return static_cast<int>(std::count_if(members.begin(), members.end(), [&](const VBasicOverstepPtr& m)
                                              { return m->IsType(type) && m->HasRestriction(); }));
    };
    // Type 76 is judged by its severity class and counts without a restriction.
    const bool passportLevel = std::any_of(members.begin(), members.end(), [](const VBasicOverstepPtr& m)
                                           { return m->IsType(76) && m->GetSeverityClass() == 3; });
    const int count = restricting(59) + restricting(105) + (passportLevel ? 1 : 0) + (restricting(57) > 0 ? 1 : 0) +
                      (restricting(58) > 0 ? 1 : 0);
    return POINTS_PER_MEMBER * count;
}

std::wstring VSummaryCurveOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VSummaryCurveOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VSummaryCurveOverstep::GetLengthText() const
{
    return std::wstring();
}

template <int Group>
VPkCorruptOverstep<Group>::VPkCorruptOverstep(double from, double to, double corruptValue, std::uint32_t typeCode,
                                              const VOverstepSituation& situation)
{
    start = from;
    end = to;
    coord = (from + to) / 2;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    // Uses GetCoord(), so the midpoint must already be stored.
    picket = situation.GetPicketNumber(GetCoord());
    maxValue = minValue = 0;
    value = corruptValue;
    length = std::fabs(from - to);
    kind = typeCode;
    degree = 0;
}

template <int Group> std::wstring VPkCorruptOverstep<Group>::GetPositionText() const
{
    return (OverstepFormat(L"ПК%d") % picket).str();
}

// The constructor and GetPositionText are defined in this source file, so using another group
// elsewhere needs its own instantiation here, or linking fails.
template class VPkCorruptOverstep<3>;

VFallbackOverstep::VFallbackOverstep(double coordinate, std::uint32_t typeCode, int fallbackGroup,
                                     const VOverstepSituation& situation)
    : group(fallbackGroup)
{
    // The record marks a single point, so start, end and coord coincide.
    start = end = coord = coordinate;
    wayCoord = situation.GetWayCoord(coordinate);
    kind = typeCode;
    degree = 0;
}

int VFallbackOverstep::GetGroup() const
{
    return group;
}

std::wstring VFallbackOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VFallbackOverstep::GetLengthText() const
{
    return std::wstring();
}

// The option is read on each call, so a changed setting takes effect on records that already
// exist.
bool VFallbackOverstep::IsShown() const
{
    return VDetectOptions::Instance().GetVar(L"SHOW_FALLBACK_OVERSTEPS").ValueIs(L"Да");
}
