/*
 * Judges rail joint gaps against the permitted speeds and builds the oversteps for one wide gap
 * and for a run of joints without a gap. For a wide gap the constructor gathers the place data
 * first, since the joint class and the frog zone select the bands, and then lowers the restriction
 * until VZazorCondition no longer holds. A zero-gap run has no such search and keeps the speeds of
 * the place. Both share the temperature comment, which GetNoteText later filters out by its form.
 */
#include "calclib/overstep/VZazorOverstep.h"

#include <cmath>
#include <regex>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// km/h that one restriction step takes off the greatest speed.
constexpr std::int32_t ZAZOR_STEP = 5;

bool IsYesOption(const wchar_t* key)
{
    return OverstepDetectOptions().GetVar(key).ValueIs(L"Да");
}

// The temperature comment when the side's temperature channel is switched on and the joint's temperature was
// measured; none otherwise: a ride without the channel states no temperature.
std::optional<std::wstring> TemperatureComment(std::int32_t side, std::optional<double> temperature)
{
    const bool switchedOn =
        (side == -1 && IsYesOption(L"USE_TEMP_LEFT")) || (side == 1 && IsYesOption(L"USE_TEMP_RIGHT"));
    if (!switchedOn || !temperature)
        return std::nullopt;
    // Written in whole degrees, 12.6 as 13°C; the pattern in GetNoteText relies on this form and
    // would not match a decimal fraction.
    return (OverstepFormat(L"%0.0f°C") % *temperature).str();
}
} // namespace

bool VZazorCondition::Test(double value, double) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    // A 37 mm gap in a 40 mm joint is judged as 35 and so falls into the band above 30, not the
    // one above 35.
    const double x = gapClass == 40 ? value - 2 : value;
    const VSpeed max = speeds.GetMaxSpeed();
    const auto above = [&](std::int32_t v) { return IsSpeedAbove(max, v); };
    // Holds at any speed, so a loop that lowers speeds until this test fails needs its own stop at
    // zero.
    if (x > 35)
        return true;
    if (x > 30)
    {
        // With the option on, the limit depends on the frog zone; with it off, 25 km/h applies in
        // both cases.
        if (IsYesOption(L"ENABLE_1291"))
            return frogZone ? above(15) : above(40);
        return above(25);
    }
    // Gaps up to 30 mm are reported but do not lower the speed, so the bands below are skipped
    // when a restriction is sought.
    if (restrictionMode)
        return false;
    // Near a frog the bands start earlier. At 80 km/h a 25 mm gap holds there, being above 24 with
    // a limit of 60, but not elsewhere, where it falls under the limit of 100.
    const double lo = frogZone ? 20 : 24;
    const double hi = frogZone ? 24 : 26;
    if (x > hi)
        return above(60);
    if (x > lo)
        return above(100);
    return false;
}

VZazorOverstep::VZazorOverstep(const VPoint& point, std::optional<double> gapTemperature, std::int32_t side,
                               const VOverstepSituation& situation)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    PlaceOnPoints(VPointSequence{point}, situation);
    startPosition.time = endPosition.time = point.time;
    const double c = RoundHalfUp(coord);
    // Whole millimetres are what the bands see: 30.4 is tested as 30 and 30.5 as 31.
    value = maxValue = minValue = RoundHalfUp(point.value);
    length = 0;
    kind = side == -1 ? ZAZOR_LEFT_TYPE : ZAZOR_RIGHT_TYPE;
    degree = 0;
    temperature = gapTemperature;
    gapSide = side;
    tempSpeeds = situation.GetTempSpeeds(c);
    gapClass = situation.GetJointGapClass(c);
    onWeldedRail = (side == -1 || side == 1) && situation.IsOnWeldedRail(c, side);
    const double tolerance = SWITCH_X_TOLERANCE::Instance().GetValue();
    // The joint counts as near a frog within the tolerance on either side of its rounded
    // coordinate, both ends included.
    frogZone = situation.IsInFrogZone(zel::interval<double>(c - tolerance, c + tolerance, true, true), side);
    restrictionSpeeds = speeds;
    norma = GetZazorNorm(speeds);
    AttachSituation(situation);

    // Starts from the permitted speeds. A 32 mm gap at 60 km/h with ENABLE_1291 off steps down by
    // 5 and stops at 25, the first speed not above the limit; a gap above 35 goes down to zero.
    while (IsSpeedAbove(restrictionSpeeds.GetMaxSpeed(), 0) &&
           VZazorCondition(restrictionSpeeds, gapClass, true, frogZone).Test(value, length))
        restrictionSpeeds.ReduceAll(ZAZOR_STEP);
    // Meaningful only after the loop, which decides whether a restriction exists.
    if (!HasRestriction())
        MarkCloseToUnsafe(false);

    if (const auto comment = TemperatureComment(side, temperature))
        AddComment(*comment);
    if (gapClass == 40)
        AddComment((OverstepFormat(L"[%0.0fмм]") % gapClass).str());
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
    if (frogZone)
        AddComment(L"стр.к");
}

int VZazorOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

std::wstring VZazorOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VZazorOverstep::GetPenaltyText() const
{
    return std::wstring();
}

std::wstring VZazorOverstep::GetNoteText() const
{
    static const std::wregex temperatureComment(L"\\s*-?\\s*[0-9]+\\s*°C\\s*");
    std::wstring text;
    // Each kept comment gets a leading space, so the text starts with one: [40мм] and стр.к give "
    // [40мм] стр.к", while -12°C is dropped.
    for (const std::wstring& comment : GetComments())
        if (!std::regex_match(comment, temperatureComment))
            text += L" " + comment;
    return text;
}

VZeroZazorOverstep::VZeroZazorOverstep(double from, double to, double zeroValue,
                                       std::optional<double> gapTemperature, std::int32_t side,
                                       const VOverstepSituation& situation)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    start = from;
    end = to;
    // The run is represented by its middle, and the speeds are those of that one place. From 100
    // to 112.5 gives coord 106.25, a lookup at 106 and a length of 13.
    coord = (from + to) / 2;
    const double c = RoundHalfUp(coord);
    wayCoord = situation.GetWayCoord(c);
    maxValue = minValue = 0;
    value = zeroValue;
    length = std::ceil(std::fabs(from - to));
    kind = side == -1 ? ZERO_ZAZOR_LEFT_TYPE : ZERO_ZAZOR_RIGHT_TYPE;
    degree = 0;
    gapSide = side;
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    if (const auto comment = TemperatureComment(side, gapTemperature))
        AddComment(*comment);
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

int VZeroZazorOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}
