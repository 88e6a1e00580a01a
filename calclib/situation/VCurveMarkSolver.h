#pragma once

// The plan-mark optimisation of one curve by pattern search. The variables are the frame index of every
// plan mark, then, for more than 4 marks, one curvature per circular part (marks k and k + 1 for k = 1, 3,
// ... share it); a curve of one circular part takes its curvature from the course. A candidate outside the
// free stretch around the curve, or breaking the mark rules, puts the marks back and counts as no
// improvement. The curve's undo snapshots are left alone: the caller takes one for the whole search.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/Optimization.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class VCurve;
class VCurveRide;

class VCurveMarkSolver : public VPatternSearchProblem
{
public:
    // Targets: radii in m, one per circular part in order, possibly none. Raises "Оптимизация невозможна.
    // Меток на кривой меньше 4-х" for fewer than 4 plan marks; evaluates the current marks once.
    VCurveMarkSolver(VCurve& curve, VCurveRide& ride, std::vector<double> targets);

    std::size_t ParameterCount() const override;
    std::vector<double> GetScaledParameters() const override { return GetParameters(); }
    void SetScaledParameters(const std::vector<double>& v) override { SetParameters(v); }
    double Objective() const override { return cost; }

    std::vector<double> GetParameters() const;
    // A vector of the wrong length raises "Out of bounds".
    void SetParameters(const std::vector<double>& v);
    void Minimize(double initialStep, double minimumStep);

    // The plan objective of the current marks, which it first normalises: the greatest plan offset over
    // the curve relative to MAX_PLAN_OFFSET, and penalties for marks closer than 5 m, transitions too steep
    // or too flat, and circular parts away from their target radii.
    double PlanFitCost();

    double GetCost() const { return cost; }
    double GetLowerBound() const { return lower; }
    double GetUpperBound() const { return upper; }
    // Number of cost evaluations done (cache hits not counted).
    std::size_t GetEvaluationCount() const { return evaluations; }

private:
    // The greatest |plan offset| (cm) from the first plan mark up to the last.
    double MaxPlanOffset();
    // Integrates the measured plan from COURSE out to cover frames a to b; false without COURSE.
    bool EnsurePlan(std::uint64_t a, std::uint64_t b);

    VCurve& curve;
    VCurveRide& ride;
    std::vector<double> targets;
    double cost;
    std::map<std::vector<double>, double> cache;
    double lower = 0;
    double upper = 0;
    std::size_t evaluations = 0;
    // The measured plan, integrated from COURSE as far as the candidates reached: index 0 is frame
    // planFirst. The offsets do not depend on where the integration starts.
    std::deque<VPlanePoint> plan;
    std::uint64_t planFirst = 0;
    double maxPlanOffset = 15;
};
