#pragma once

// The ideal plan of a ride (IDEAL_PLAN from the curve marking, MODEL_IDEAL_PLAN from the model curves): the
// plan the track would have on its plan elements, straights as straight lines between their end points, curves
// integrated from the curvature of their marks, other elements as measured, with the junctions of the elements
// blended by quadratic Bézier arcs. Computed on demand, never stored.

#include <cstdint>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "calclib/params/VTemplateParameter.h"

class VAbsCoordData;
class VCurve;
class VCurveList;
class VDataSet;
class VParameter;
class VPlan;
class VPlanElemList;

class VIdealPlan : public VParameterProto<VPlanePoint>
{
public:
    explicit VIdealPlan(bool model = false) : model(model) {}

    std::uint64_t GetCount() const override { return points.size(); }
    // Both raise std::out_of_range when i is not below the count.
    VPlanePoint& GetItem(std::uint64_t i) override { return points.at(i); }
    const VPlanePoint& GetItem(std::uint64_t i) const override { return points.at(i); }
    bool IsModel() const { return model; }

    // Build with the curve list and the plan elements of the kind.
    bool Load(VDataSet& dataSet);
    // The same with the companion plan elements of the kind.
    bool LoadRebuilt(VDataSet& dataSet);
    // True at once when loaded; "Необходимый параметр не загружен" when an input is not loaded.
    bool Build(const VParameter& course, const VPlan& plan, const VAbsCoordData& coords, const VPlanElemList& elements,
               const VCurveList& curves);
    void Clear();
    // Elements first..last again, with their junctions, after the marks there changed; no input checks.
    void UpdateRange(VDataSet& dataSet, std::uint64_t first, std::uint64_t last);

private:
    void BuildElements(const VParameter& course, const VPlan& plan, const VAbsCoordData& coords,
                       const VPlanElemList& elements, const VCurveList& curves, std::uint64_t first,
                       std::uint64_t last);
    void InterpolateStraight(const VPlan& plan, std::uint64_t s, std::uint64_t e);
    void IntegrateCurve(const VCurve& curve, const VParameter& course, const VAbsCoordData& coords);
    void CopyPlan(const VPlan& plan, std::uint64_t s, std::uint64_t e);
    void FitEnds(const VPlan& plan, std::uint64_t s, std::uint64_t e);
    void SmoothJunctions(const VPlanElemList& elements, std::uint64_t first, std::uint64_t last);

    bool model;
    std::vector<VPlanePoint> points;
};
