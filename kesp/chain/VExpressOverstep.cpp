/*
 * Builds the express oversteps: each constructor calls PlaceExpress first and then sets its value,
 * length and kind. PlaceExpress sets the position, corrects it when deviations are held, and only
 * then looks up the way coordinate and the speeds, so that these belong to the final place.
 */
#include "kesp/chain/VExpressOverstep.h"

#include <cmath>
#include <mutex>

#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/VOverstepSituation.h"

void VExpressOverstep::PlaceExpress(const VPointSequence& points, const VOverstepSituation& situation)
{
    PlaceOnPoints(points, situation);
    {
        // One lock spans the check and the three corrections, so start, end and coord come from
        // the same state of the correction.
        std::lock_guard<std::recursive_mutex> lock(VWayMarkerCorrection::Mutex());
        const VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
        if (correction.HasDeviations())
        {
            start = correction.Correct(start);
            end = correction.Correct(end);
            coord = correction.Correct(coord);
        }
        else
            AddComment(L"неточная координата");
    }
    const double metre = RoundHalfUp(coord);
    wayCoord = situation.GetWayCoord(metre);
    speeds = situation.GetSpeeds(metre);
    tempSpeeds = situation.GetTempSpeeds(metre);
    // Equal to the speeds at the place, so the overstep states no lowered speed.
    restrictionSpeeds = speeds;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
    degree = 0;
}

VWidenExpress::VWidenExpress(const VExcess& excess, const VOverstepSituation& situation)
{
    PlaceExpress(excess.points, situation);
    value = RoundHalfUp(maxValue);
    // Measured between the corrected start and end, hence after the placement.
    length = OverstepLengthMetres(start, end);
    kind = EXPRESS_WIDEN_TYPE;
}

VNarrowExpress::VNarrowExpress(const VExcess& excess, const VOverstepSituation& situation)
{
    PlaceExpress(excess.points, situation);
    value = RoundHalfUp(minValue);
    length = OverstepLengthMetres(start, end);
    kind = EXPRESS_NARROW_TYPE;
}

VWearExpress::VWearExpress(const VExcess& excess, std::int32_t wearSide, const VOverstepSituation& situation)
{
    PlaceExpress(excess.points, situation);
    side = wearSide;
    value = RoundHalfUp(maxValue);
    length = OverstepLengthMetres(start, end);
    // A side other than -1 and 1 is not refused but gets the type for other wear.
    kind = wearSide == -1  ? EXPRESS_WEAR_LEFT_TYPE
           : wearSide == 1 ? EXPRESS_WEAR_RIGHT_TYPE
                           : EXPRESS_WEAR_OTHER_TYPE;
}

VZazorExpress::VZazorExpress(const VPoint& point, std::int32_t gapSide, const VOverstepSituation& situation)
{
    PlaceExpress(VPointSequence{point}, situation);
    side = gapSide;
    value = RoundHalfUp(point.value);
    // Both extremes take the rounded gap: 23.5 gives 24 in all three fields.
    maxValue = value;
    minValue = value;
    length = 0;
    kind = gapSide == -1 ? EXPRESS_ZAZOR_LEFT_TYPE : EXPRESS_ZAZOR_RIGHT_TYPE;
}
