/*
 * Decides when an acceleration or a jagged profile counts as an overstep, and builds both kinds
 * from measured points. The condition classes hold the limits, which depend on the greatest speed.
 * The constructors first place the overstep on its points, then derive value and length, and take
 * comments from the finished state. The profile overstep runs its own stored value through the
 * condition again, both for its comment and for its severity.
 */
#include "calclib/overstep/VAccelerationOverstep.h"

#include <cmath>
#include <optional>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// The extreme of the two that is larger in magnitude, the minimum on a tie; it keeps its sign.
double Extreme(double maxValue, double minValue)
{
    return std::fabs(maxValue) > std::fabs(minValue) ? maxValue : minValue;
}

// The profile limit of the condition kind at the greatest speed, mm; none outside the bands.
std::optional<double> JaggyProfileLimit(std::int32_t kind, VSpeed max)
{
    if (!max.IsSet())
        return std::nullopt;
    const int m = max.GetValue();
    const bool bandA = m >= 61 && m <= 100;
    const bool bandB = m >= 101 && m <= 250;
    // At 80 the limits are 60 for kind 2, 50 for kind 1 and 40 for any other; at 150 they are 50,
    // 40 and none. Speeds up to 60 or above 250 have no limit.
    if (kind == 2)
        return bandA ? std::optional<double>(60) : bandB ? std::optional<double>(50) : std::nullopt;
    if (kind == 1)
        return bandA ? std::optional<double>(50) : bandB ? std::optional<double>(40) : std::nullopt;
    return bandA ? std::optional<double>(40) : std::nullopt;
}
} // namespace

bool VAccelerationCondition::Test(double value, double) const
{
    // Both directions count, and exactly 0.2 is not enough. The second argument plays no part.
    return IsSpeedAbove(speeds.GetMaxSpeed(), 140) && std::fabs(value) > 0.2;
}

VAccelerationOverstep::VAccelerationOverstep(const VExcess& candidate, std::uint32_t typeCode,
                                             const VOverstepSituation& situation)
{
    // Has to come before SetValues, which reads the start, the end and both extremes.
    PlaceOnPoints(candidate.points, situation);
    kind = typeCode;
    SetValues();
    norma = 0.2;
    AttachSituation(situation);
    if (!candidate.companions.empty())
    {
        // Starts from a real point and compares magnitudes, so a negative companion can win: -41.6
        // against 38 gives the comment "Макс.нер.42".
        double greatest = candidate.companions.front().value;
        for (const VPoint& point : candidate.companions)
            if (std::fabs(point.value) > std::fabs(greatest))
                greatest = point.value;
        AddComment((OverstepFormat(L"Макс.нер.%1%") % std::round(std::fabs(greatest))).str());
    }
}

VAccelerationOverstep::VAccelerationOverstep(const VPointSequence& points, std::uint32_t typeCode,
                                             const VAprinfo& aprinfo)
{
    // Checked first, because front() and back() are undefined on an empty sequence.
    if (points.empty())
        throw std::invalid_argument("an overstep needs at least one point");
    start = points.front().coord;
    end = points.back().coord;
    // The overstep is placed at a measured point, the one nearest the middle: for 1000 to 1010 the
    // point closest to 1005.
    coord = PointDequeNearestPoint(points, (start + end) / 2).coord;
    wayCoord = aprinfo.GetWayCoord(coord);
    kind = typeCode;
    maxValue = PointDequeMaxValue(points);
    minValue = PointDequeMinValue(points);
    SetValues();
}

void VAccelerationOverstep::SetValues()
{
    // The sign survives: a maximum of 0.25 and a minimum of -0.31 give -0.31.
    value = RoundToDigits(Extreme(maxValue, minValue), 2);
    // The magnitude allows for coordinates that fall along the points; a part of a metre counts as
    // a whole one, so 12.1 gives 13.
    length = std::ceil(std::fabs(start - end));
    degree = 0;
}

int VAccelerationOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

std::wstring VAccelerationOverstep::GetDescription() const
{
    // The degree and the note are empty here but keep their separating spaces. Descriptions are
    // hashed to match stored corrections, so trimming the spaces would change the hash.
    return (OverstepFormat(L"%d км %0.0f м %s %s %s %s %s %s %s") % wayCoord.km % static_cast<double>(wayCoord.m) %
            GetTypeText() % GetDegreeText() % GetValueText() % GetLengthText() % GetAmountText() %
            GetRestrictionSpeedsText() % GetNoteText())
        .str();
}

std::wstring VAccelerationOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VAccelerationOverstep::GetNoteText() const
{
    return std::wstring();
}

bool VJaggyProfileCondition::Test(double value, double) const
{
    const std::optional<double> limit = JaggyProfileLimit(kind, speeds.GetMaxSpeed());
    // Without a limit for the speed the test fails. The value is rounded before its sign is
    // dropped, so against a limit of 60 a value of 60.5 becomes 61 and exceeds it, while -60.5
    // becomes -60 and does not.
    return limit && std::fabs(RoundHalfUp(value)) > *limit;
}

VProfileOverstep::VProfileOverstep(const VPointSequence& points, const VPoint& first, const VPoint& last,
                                   const VOverstepSituation& situation)
{
    PlaceOnPoints(points, situation);
    // Set after PlaceOnPoints so that the given first and last points decide the bounds, whatever
    // the point sequence covers.
    start = first.coord;
    end = last.coord;
    startDpp = static_cast<std::uint32_t>(first.dpp);
    startPosition = VOverstepPosition{first.latitude, first.longitude, first.altitude, 0};
    endDpp = static_cast<std::uint32_t>(last.dpp);
    endPosition = VOverstepPosition{last.latitude, last.longitude, last.altitude, 0};
    value = std::fabs(RoundHalfUp(Extreme(maxValue, minValue)));
    length = std::ceil(std::fabs(start - end));
    kind = JAGGY_PROFILE_TYPE;
    AttachSituation(situation);
    // The higher limit is tried first, since a value above it is above the lower one too. At 80 a
    // value of 65 gets "П", 55 gets "В" and 45 is marked close to unsafe, as is any value at a
    // speed without limits.
    if (VJaggyProfileCondition(2, speeds).Test(value, length))
        AddComment(L"П");
    else if (VJaggyProfileCondition(1, speeds).Test(value, length))
        AddComment(L"В");
    else
        MarkCloseToUnsafe(true);
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

// Works from the stored value and speeds, not from the comments, in the same order as the
// constructor: at 150 a value of 55 gives 4 and 45 gives 3. An excluded overstep gives 0.
int VProfileOverstep::GetSeverityClass() const
{
    if (IsExcluded())
        return 0;
    if (VJaggyProfileCondition(2, speeds).Test(value, length))
        return 4;
    if (VJaggyProfileCondition(1, speeds).Test(value, length))
        return 3;
    return 0;
}

int VProfileOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

std::wstring VProfileOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VProfileOverstep::GetPenaltyText() const
{
    return std::wstring();
}

// Does not depend on exclusion or severity, so a profile overstep of class 0 is shown as well.
bool VProfileOverstep::IsShown() const
{
    return true;
}

bool VProfileOverstep::IsShownInReport() const
{
    return true;
}
