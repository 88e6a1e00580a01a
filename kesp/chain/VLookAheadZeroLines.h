#pragma once

// The zero lines of a standing car's look-ahead, an evaluation of the frames kept on a copy of the ride's track
// situation. A curve whose zero line the ride's own situation has (a curve the chain has closed, seen whole) keeps
// that line: the frames kept may begin or end inside the curve, and a line fitted on them alone would give its
// elements other lengths. A curve the ride's situation has no line for is fitted on the frames kept into the copy,
// and its span is remembered: the rows found on the elements of such a line are not yet the ride's. So is where the
// fitted curve ended, by its last frame: a curve that ends close to the last frame kept may end there only because the
// frames do, whose means are then those of an end of data.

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
    // Whether the range meets a curve whose plan or level zero line was fitted on the frames kept and whose last
    // frame lies within span (m) of the coordinate last.
    bool FittedUpTo(const zel::interval<double>& range, double last, double span) const;

private:
    // The span of a line fitted here and the coordinate of its run's last frame, m.
    struct VFitted
    {
        zel::interval<double> range;
        double end = 0;
    };
    static VFitted FittedOf(const VFrameRun& run);

    const VSituation& ride;
    VSituation& copy;
    std::vector<VFitted> planFitted;
    std::vector<VFitted> levelFitted;
};
