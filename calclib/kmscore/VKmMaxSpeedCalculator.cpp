/*
 * Logs each km it is given and, when the main rating is 5, stores the km's speeds under its
 * number; a later km rated otherwise leaves that entry standing.
 */
#include "calclib/kmscore/VKmMaxSpeedCalculator.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/overstep/KmInstruction.h"

void VKmMaxSpeedCalculator::Put(const VKESPKmDataPtr& km)
{
    if (!km)
        NULL_POINTER_ERROR;
    const int rating = km->GetMainRating();
    VLogStream(LogLevelDebug) << km->km << L" " << km->speeds.GetMaxSpeed().GetValue() << L" " << rating << L" "
                              << km->GetPenaltySum(MainTypeCodes()) << L" " << km->GetRestrictionText(MainTypeCodes());
    if (rating == 5)
        speeds[km->km] = km->speeds;
}
