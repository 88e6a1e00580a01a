#pragma once

// The card of one curve of a ride: its measured and smoothed curvature and elevation against the curve marks and
// the passport, the unbalanced acceleration of the train categories against their norms, the rail wear (or the
// deviations from the ideal plan), and the bands of the speed and repair sections, over the same stretch of
// track. It is never shown on screen: its callers draw it once, render it to a stream and drop it.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/providers/VDataProvider.h"

class VDataSet;

class VCurveCard : public VDrawing
{
public:
    // curveListCode: CURVE_MARKS or MODEL_CURVES. wear: rail wear in the lower graph rather than the plan
    // deviations; the calculation option SHOW_PLAN_OFFSET "Да" always shows the deviations.
    VCurveCard(std::shared_ptr<VDataSet> dataSet, std::int32_t curveListCode, bool wear, std::uint64_t curveIndex);
    ~VCurveCard() override;

    // Fills the card for a page of the size in device units (96 dots per inch). Another list code than the two
    // fails with "Некорректный код параметра", an index outside the list with std::out_of_range. A second call
    // is refused with std::logic_error.
    void Draw(double width, double height);
    using VDrawing::Draw;

    bool ShowsWear() const { return wear; }

private:
    void PlaceAreas(double width, double height);
    // The plan (level false) or the elevation graph: the smoothed series, the measured one, the marks and the
    // passport line.
    void BuildSituationGraph(bool level);
    void BuildAccelerationGraph();
    void BuildSectionBand(const std::shared_ptr<VArea>& area, std::shared_ptr<VDataProvider> sections);
    void BuildLowerGraph();
    // The least and the greatest value of the ride's parameter over the frames of the curve; 0 when it holds none.
    double MinOverCurve(std::int32_t code) const;
    double MaxOverCurve(std::int32_t code) const;

    std::shared_ptr<VDataSet> dataSet;
    std::int32_t curveListCode;
    bool wear;
    std::uint64_t curveIndex;

    std::shared_ptr<VArea> planArea;
    std::shared_ptr<VArea> levelArea;
    std::shared_ptr<VArea> accelerationArea;
    std::shared_ptr<VArea> lowerArea;
    std::shared_ptr<VArea> speedSectionArea;
    std::shared_ptr<VArea> repairSectionArea;

    std::shared_ptr<VAxes> planAxes;
    std::shared_ptr<VAxes> levelAxes;
    std::shared_ptr<VAxes> accelerationAxes;
    std::shared_ptr<VAxes> lowerAxes;

    std::shared_ptr<VDataProvider> coordinates;
    std::shared_ptr<VDataProvider> measuredCurvature;
    std::shared_ptr<VDataProvider> smoothedCurvature;
    std::shared_ptr<VDataProvider> measuredLevel;
    std::shared_ptr<VDataProvider> smoothedLevel;
    std::shared_ptr<VDataProvider> planMarks;
    std::shared_ptr<VDataProvider> levelMarks;
    std::shared_ptr<VDataProvider> passportCurvature;
    std::shared_ptr<VDataProvider> passportLevel;
    std::shared_ptr<VDataProvider> planOffset;

    std::vector<std::shared_ptr<VAreaSizer>> areaSizers;

    // Of the curve, set by Draw: the frames [firstFrame, lastFrame) of the marks, the window [x0, x1] around
    // them, the x scales that fit it, and the extremes of the plan and level marks.
    std::uint64_t firstFrame = 0;
    std::uint64_t lastFrame = 0;
    double x0 = 0;
    double x1 = 0;
    VScaleList scalesX;
    double minPlanMark = 0;
    double maxPlanMark = 0;
    double minLevelMark = 0;
    double maxLevelMark = 0;
    bool drawn = false;
};
