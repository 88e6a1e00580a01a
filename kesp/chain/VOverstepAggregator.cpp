/*
 * The destructor checks for leftovers while the base's queue still exists.
 */
#include "kesp/chain/VOverstepAggregator.h"

#include "kesp/chain/VHoldingStage.h"

VOverstepAggregator::~VOverstepAggregator()
{
    if (!IsEmpty())
        LogUnprocessedData(L"VOverstepAggregator");
}
