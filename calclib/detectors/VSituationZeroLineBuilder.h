#pragma once

// The zero-line builder of the processing chain: the curves that the zero-line creator closes go to the level
// and plan zero lines of a track situation, the process-wide one unless another is given.

#include "calclib/detectors/VZeroLineCreator.h"

class VSituation;

class VSituationZeroLineBuilder : public VCurveZeroLineBuilder
{
public:
    // The process-wide situation; it must be installed.
    VSituationZeroLineBuilder();
    explicit VSituationZeroLineBuilder(VSituation& situation) : situation(situation) {}

    void BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override;
    void BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override;

private:
    VSituation& situation;
};
