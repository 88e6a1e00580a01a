#pragma once

// The results that a finished ride gets, for a ride file written at the start from a section that a killed run
// left: the run never finished its evaluation, so the frames of the file go once more through the evaluation of
// the whole ride with the current detection options. The oversteps are stored into the file, and the tables,
// result pages and sheets go into a fresh output folder of the spooler, as a re-decoding writes them.

#include <string>
#include <vector>

#include "calclib/kmscore/VSheetStage.h"

class VProgressInterface;

struct VRecoveredRideResults
{
    bool evaluated = false;
    // The progress was cancelled (the operator, or the program asked to end): the ride file stays as written, with
    // no result of this run, and a re-decoding evaluates it later.
    bool cancelled = false;
    // The output folder of the tables, pages and sheets; empty when none was made.
    std::wstring outputFolder;
    // The ride's oversteps and kilometre scores, as a finished ride gives them.
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kilometres;
};

// Never throws: a failure is logged ("Расчёт восстановленной поездки ...") and leaves the ride file as written. The
// progress (may be null) shows the run and stops it when cancelled.
VRecoveredRideResults EvaluateRecoveredRide(const std::wstring& rideFile, const VSheetStageFactory& sheets,
                                            VProgressInterface* progress);
