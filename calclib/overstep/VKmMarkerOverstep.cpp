/*
 * Fills the two kilometre markers directly in their constructors. The coordinate comes first,
 * because the way coordinate and the set speeds are looked up by it. The restriction speeds start
 * as a copy of the set speeds, so neither constructor lowers a speed itself.
 */
#include "calclib/overstep/VKmMarkerOverstep.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/overstep/VOverstepSituation.h"

VKmCorruptOverstep::VKmCorruptOverstep(double kmStart, double kmEnd, const VOverstepSituation& situation)
{
    kind = TYPE;
    start = kmStart;
    end = kmEnd;
    coord = std::max(kmStart, kmEnd) - 1;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    length = std::fabs(kmEnd - kmStart);
    speeds = situation.GetSpeeds(coord);
    restrictionSpeeds = speeds;
    AttachSituation(situation);
}

VKmNoSpeedsOverstep::VKmNoSpeedsOverstep(double kmStart, double kmEnd, const VOverstepSituation& situation)
{
    kind = TYPE;
    start = kmStart;
    end = kmEnd;
    length = std::fabs(kmEnd - kmStart);
    // Needs the length from the line above; 3000 to 3010 gives 3005, 3000 to 3011 gives 3010.
    coord = length > 10 ? std::max(kmStart, kmEnd) - 1 : (kmStart + kmEnd) / 2;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    speeds = situation.GetSpeeds(coord);
    restrictionSpeeds = speeds;
    AttachSituation(situation);
}
