#pragma once

// What the fitting of a curve's marks reads of its ride besides the curve: the data set with its series, the
// curves of the curve's kind (CURVE_MARKS or MODEL_CURVES) with the active one, the side tracks and the
// marks on straights. The placement rules say where a mark may lie; the curve operations step along frames
// with them.

#include <cstdint>
#include <vector>

class VAbsCoordData;
class VCurveList;
class VDataSet;
class VLineMarkList;
class VSidewayList;

class VCurveRide
{
public:
    // Everything is borrowed and must outlive the object.
    VCurveRide(VDataSet& dataSet, const VCurveList& curves, const VSidewayList& sideways,
               const VLineMarkList& lineMarks);

    VDataSet& GetDataSet() const { return dataSet; }
    const VCurveList& GetCurves() const { return curves; }
    // ABS_COORD, loaded on first use.
    VAbsCoordData& GetCoordinates() const;
    std::uint64_t GetFrameCount() const;
    // The ride frame nearest the coordinate, clamped to the ride.
    std::uint64_t NearestFrame(double x) const;
    // The series of the code is there: loaded before or loadable now.
    bool LoadSeries(std::int32_t code) const;

    // The frame lies within the plan marks of no curve of the list.
    bool IsFreeOfCurves(std::uint64_t frame) const;
    // The first frame of the run of frames free of curves that ends just before the frame; the frame itself
    // when the one before it is not free.
    std::uint64_t GetFreeRunStart(std::uint64_t frame) const;
    // A level mark may lie here: no other curve holds the frame by its level marks, no side track holds it
    // strictly inside, and it lies within the free level range of the active curve.
    bool IsLevelPointAllowed(std::uint64_t frame) const;
    // A plan mark may lie here: no other curve holds it by its plan marks, no exit or curve half holds it
    // strictly inside, it lies within the free plan range of the active curve, and stretching the active curve
    // to it covers no mark on a straight.
    bool IsPlanPointAllowed(std::uint64_t frame) const;
    // From the frame, the farthest frame towards the ceiling (the floor) reached over frames where a plan
    // mark is allowed; the frame itself when its neighbour is not allowed.
    std::uint64_t StepPlanRight(std::uint64_t frame, std::uint64_t ceiling) const;
    std::uint64_t StepPlanLeft(std::uint64_t frame, std::uint64_t floor) const;

private:
    bool HasActiveCurve() const;
    // The frames at which the plan-mark rule may change its answer from the frame before: between two of
    // them it gives one answer throughout. Ascending.
    std::vector<std::uint64_t> PlanRuleBreaks() const;

    VDataSet& dataSet;
    const VCurveList& curves;
    const VSidewayList& sideways;
    const VLineMarkList& lineMarks;
};
