/*
 * Oversteps still queued at destruction are logged, not passed on.
 */
#include "kesp/chain/VKespOverstepAggregator.h"

#include "kesp/chain/VHoldingStage.h"

VKespOverstepAggregator::~VKespOverstepAggregator()
{
    if (!IsEmpty())
        LogUnprocessedData(L"VKespOverstepAggregator");
}
