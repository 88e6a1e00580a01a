#pragma once

// The requests that evaluate a repair: the selected rides checked, the rides msr_trail lacks entered into the
// database, the evaluation run and committed. Each request makes one VRepairEstimate and works in its transaction:
// a request that fails stores no estimate.

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/progress/VProgressInterface.h"

class VIBDatabase;

enum class VEstimateOutcome
{
    // The estimate is stored.
    Estimated,
    // The repair had an estimate and no re-evaluation was asked: nothing was done ("Ремонт уже оценен").
    AlreadyEstimated,
    // Nothing stored; the message says why.
    Failed,
};

// Evaluates the repair by the ride before (may be empty), the ride after and, when given, the ride a year after;
// with reestimate an existing estimate is replaced. The rides not yet registered are entered with their curves
// and statistics first. The message is the reason of a failure or "Ремонт уже оценен"; after a stored estimate
// what the run could not evaluate (VRepairEstimate::GetNotice), then what the entering of the rides left out,
// empty when everything was evaluated and entered.
VEstimateOutcome StartRepairEstimate(bool reestimate, boost::shared_ptr<VIBDatabase> database, std::int32_t repairId,
                                     const VFileName& before, const VFileName& after, const VFileName& yearAfter,
                                     std::wstring& message, const VProgressFactory& createProgress = {});

// Adds the СССП of the ride a year after to the stored estimate of the repair, the ride entered with its curves
// first when it is not registered. Empty on success, else the reason (a refused commit told as StartRepairEstimate
// tells it).
std::wstring StartYearAfterEstimate(boost::shared_ptr<VIBDatabase> database, std::int32_t repairId,
                                    const VFileName& yearAfter, const VProgressFactory& createProgress = {});
