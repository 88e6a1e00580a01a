#pragma once

// The zero lines of a standing car's look-ahead, an evaluation of the frames kept on a copy of the ride's track
// situation. A curve whose zero line the ride's own situation has (a curve the chain has closed, seen whole) keeps
// that line: the frames kept may begin or end inside the curve, and a line fitted on them alone would give its
// elements other lengths. A curve the ride's situation has no line for is fitted on the frames kept into the copy,
// and its span is remembered: the rows found on the elements of such a line are not yet the ride's.

#include <cstdint>
#include <vector>

#include "calclib/detectors/VZeroLineCreator.h"
#include "baselib/types/VRange.h"

class VSituation;

class VLookAheadZeroLines : public VCurveZeroLineBuilder
{
public:
    // ride: the ride's own situation; copy: the look-ahead's, which gets the lines fitted here. Both outlive this.
    VLookAheadZeroLines(const VSituation& ride, VSituation& copy) : ride(ride), copy(copy) {}

    void BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override;
    void BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override;

    // Whether the range meets a curve whose level zero line was fitted on the frames kept.
    bool LevelFittedHere(const zel::interval<double>& range) const;

private:
    const VSituation& ride;
    VSituation& copy;
    std::vector<zel::interval<double>> levelFitted;
};
