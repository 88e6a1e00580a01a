#pragma once

// The fit of a zero-line polyline to a measured series by pattern search. The variables are the x of every
// point, then one value per flat (points k and k + 1 for k = 1, 3, 5, ... share it), so a polyline of 4
// points has 5 variables and one of 6 points 8. A candidate the bounds reject, or that moves a fixed zero
// of a final fit, restores the previous points and counts as no improvement.

#include "baselib/numeric/Optimization.h"
#include "calclib/profile/VZeroLineFitCost.h"
#include "calclib/profile/ZeroLinePoint.h"

#include <map>
#include <vector>

// Whether an inner point whose value is exactly 0 must stay 0.
enum class VZeroLineFit
{
    Free,
    Final,
};

class VZeroLineSolver : public VPatternSearchProblem
{
public:
    // Pads the series with zeros to 50 m beyond its ends, weighs its points by their local slope and
    // evaluates the start points once (the cost stays the largest double when the bounds reject them).
    VZeroLineSolver(const VPointList& series, const VPointList& start, const VZeroLineFitBounds& bounds,
                    const VZeroLineFitCost& fitCost, VZeroLineFit fit);

    std::size_t ParameterCount() const override;
    std::vector<double> GetScaledParameters() const override { return GetParameters(); }
    void SetScaledParameters(const std::vector<double>& v) override { SetParameters(v); }
    double Objective() const override { return cost; }

    std::vector<double> GetParameters() const;
    // A vector of the wrong length raises "Out of bounds".
    void SetParameters(const std::vector<double>& v);
    // Pattern search from the current points; afterwards the points hold the best vector found.
    void Minimize(double initialStep, double minimumStep);

    const VPointList& GetPoints() const { return points; }
    double GetCost() const { return cost; }
    const VPointList& GetSeries() const { return series; }
    const std::vector<double>& GetWeights() const { return weights; }
    // Number of cost evaluations done (cache hits not counted).
    std::size_t GetEvaluationCount() const { return evaluations; }

private:
    VPointList series;
    std::vector<double> weights;
    VPointList points;
    // The points before the parameters last set, kept in a member so that its blocks serve every evaluation.
    VPointList previous;
    double cost;
    bool final;
    VZeroLineFitBounds bounds;
    VZeroLineFitCost fitCost;
    std::map<std::vector<double>, double> cache;
    std::size_t evaluations = 0;
};

// The series with points of value 0 added before and after it, at its mean spacing, up to 50 m beyond the
// smaller and the larger of its end coordinates. A series of fewer than two points, or of no extent, is
// left as it is.
VPointList PadSeriesForFit(const VPointList& series);

// One weight per point: 10·|slope| + 1 of the least-squares line through the window of the last 50 m of
// points (by the mean spacing) ending at it; the first weight repeated in front where no window fits.
// Empty when no window fits at all.
std::vector<double> SlopeWeights(const VPointList& series);
