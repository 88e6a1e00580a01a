/*
 * Passes each curve's frame run, side and passport flag unchanged to the situation chosen at
 * construction, which builds the level or plan zero line from them.
 */
#include "calclib/detectors/VSituationZeroLineBuilder.h"

#include "calclib/situation/VSituation.h"

VSituationZeroLineBuilder::VSituationZeroLineBuilder() : situation(VSituation::CheckedInstance()) {}

void VSituationZeroLineBuilder::BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    situation.BuildPlanZeroLine(run, side, passport);
}

void VSituationZeroLineBuilder::BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    situation.BuildLevelZeroLine(run, side, passport);
}
