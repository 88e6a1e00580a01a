/*
 * Checks the fit of a polyline of ramps and flats to a measured series. The tests give the solver
 * a series, start points, bounds and a cost, then move it through SetParameters or Minimize and
 * read back points and cost. A vector has to pass the bounds before it is costed, and one met
 * before is not costed again, which is why GetEvaluationCount is read beside GetCost. A trapezoid
 * from 200 m to 600 m serves as the known answer.
 */
#include "calclib/profile/VZeroLineSolver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

// Zero, a ramp from 200 m to 300 m up to 50, a flat to 500 m, a ramp down to 600 m, zero to 800 m.
VPointList Trapezoid(double step)
{
    VPointList series;
    // A whole-number step adds up without rounding, so x = 800 is reached exactly: step 1 gives
    // 801 points.
    for (double x = 0; x <= 800; x += step)
    {
        double y = 0;
        if (x > 200 && x <= 300)
            y = 50 * (x - 200) / 100;
        else if (x > 300 && x <= 500)
            y = 50;
        else if (x > 500 && x < 600)
            y = 50 * (600 - x) / 100;
        series.push_back({x, y});
    }
    return series;
}

// Limits x to the given range and leaves y the whole finite range. The order of the points and a
// change of sign between neighbours are still checked, so a vector can be rejected for more than
// its range.
VZeroLineFitBounds Unbounded(double from, double to)
{
    return VZeroLineFitBounds({from, to}, {-DBL_MAX, DBL_MAX});
}

// Minimum lengths of 10 m and slopes from 0.005 to 50. The trapezoid lies inside them, with ramps
// of 100 m at slope 0.5 and a flat of 200 m.
const VZeroLineFitCost Cost(10, 10, 0.005, 50, 1.0);

} // namespace

TEST(ZeroLineSolver, PadsTheSeriesWithZerosTo50MetresBeyondItsEnds)
{
    VPointList series;
    for (int i = 0; i <= 10; ++i)
        series.push_back({1000.0 + 10 * i, 7.0});
    const VPointList padded = PadSeriesForFit(series);
    // At 10 m spacing, 50 m takes five zeros at each end: 5 + 11 + 5 = 21. Index 5 below is
    // therefore the first measured point.
    ASSERT_EQ(21u, padded.size());
    EXPECT_DOUBLE_EQ(950, padded.front().x);
    EXPECT_DOUBLE_EQ(1150, padded.back().x);
    EXPECT_EQ(0, padded.front().y);
    EXPECT_EQ(7, padded[5].y);
    // A series without extent gets no padding.
    EXPECT_EQ(1u, PadSeriesForFit({{5, 1}}).size());

    const VZeroLineSolver solver(series, {{1000, 0}, {1020, 7}, {1080, 7}, {1100, 0}}, Unbounded(1000, 1100), Cost,
                                 VZeroLineFit::Free);
    EXPECT_EQ(solver.GetSeries().size(), solver.GetWeights().size());
}

TEST(ZeroLineSolver, WeightsFollowTheLocalSlope)
{
    // 1 m spacing: a flat gives weight 1, a slope of 0.5 gives 10 * 0.5 + 1 = 6 once the window lies on it.
    VPointList series;
    for (int i = 0; i < 300; ++i)
        series.push_back({static_cast<double>(i), i < 150 ? 0.0 : 0.5 * (i - 150)});
    const std::vector<double> weights = SlopeWeights(series);
    ASSERT_EQ(series.size(), weights.size());
    EXPECT_NEAR(1.0, weights[0], 1e-9);
    // The slope starts 50 samples further on, so the window must not reach that far ahead. Indices
    // 0 and 299 cover the two ends, where samples lie on one side only.
    EXPECT_NEAR(1.0, weights[100], 1e-9);
    EXPECT_NEAR(6.0, weights[299], 1e-9);
}

TEST(ZeroLineSolver, ParameterLayoutIsEveryXThenOneValuePerFlat)
{
    const VPointList series = Trapezoid(1);
    VZeroLineSolver four(series, {{200, 0}, {300, 50}, {500, 50}, {600, 0}}, Unbounded(0, 800), Cost,
                         VZeroLineFit::Free);
    EXPECT_EQ((std::vector<double>{200, 300, 500, 600, 50}), four.GetParameters());
    // The single value 40 has to move both ends of the flat, which keeps it level whatever the
    // vector holds.
    four.SetParameters({210, 300, 500, 600, 40});
    EXPECT_EQ(40, four.GetPoints()[1].y);
    EXPECT_EQ(40, four.GetPoints()[2].y);
    EXPECT_EQ(210, four.GetPoints()[0].x);
    EXPECT_THROW(four.SetParameters({1, 2, 3}), std::runtime_error);

    const VZeroLineSolver six(series, {{0, 0}, {10, 5}, {20, 5}, {30, 8}, {40, 8}, {50, 0}}, Unbounded(0, 800), Cost,
                              VZeroLineFit::Free);
    // Six x and one value for each of the two flats: 6 + 2 = 8.
    EXPECT_EQ(8u, six.GetParameters().size());
}

TEST(ZeroLineSolver, FitsATrapezoidFromADisplacedStart)
{
    const VPointList series = Trapezoid(1);
    // The start is 20 to 30 m off in x and 10 too low in y, well outside the tolerances checked at
    // the end.
    VZeroLineSolver solver(series, {{180, 0}, {320, 40}, {470, 40}, {630, 0}}, Unbounded(0, 800), Cost,
                           VZeroLineFit::Free);
    const double start = solver.GetCost();
    solver.Minimize(10, 1);
    EXPECT_LT(solver.GetCost(), start);
    const VPointList expected{{200, 0}, {300, 50}, {500, 50}, {600, 0}};
    ASSERT_EQ(4u, solver.GetPoints().size());
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, solver.GetPoints()[i].x, 5.0);
        EXPECT_NEAR(expected[i].y, solver.GetPoints()[i].y, 1.0);
    }
}

TEST(ZeroLineSolver, ACandidateOutsideTheBoundsRestoresThePoints)
{
    const VPointList series = Trapezoid(1);
    const VPointList start{{200, 0}, {300, 50}, {500, 50}, {600, 0}};
    VZeroLineSolver solver(series, start, Unbounded(150, 650), Cost, VZeroLineFit::Free);
    const double cost = solver.GetCost();
    // The constructor has already costed the start points, so the count is taken here and must not
    // grow with the two rejected vectors.
    const std::size_t evaluations = solver.GetEvaluationCount();
    solver.SetParameters({100, 300, 500, 600, 50});
    EXPECT_EQ(200, solver.GetPoints()[0].x);
    EXPECT_EQ(cost, solver.GetCost());
    // Points out of order are rejected the same way; neither reaches the cost.
    solver.SetParameters({200, 510, 500, 600, 50});
    EXPECT_EQ(300, solver.GetPoints()[1].x);
    EXPECT_EQ(evaluations, solver.GetEvaluationCount());

    // Start points the bounds reject leave the cost at its largest value.
    const VZeroLineSolver rejected(series, start, Unbounded(250, 650), Cost, VZeroLineFit::Free);
    EXPECT_EQ(DBL_MAX, rejected.GetCost());
}

TEST(ZeroLineSolver, AFinalFitKeepsAZeroFlatAtZero)
{
    const VPointList series = Trapezoid(1);
    const VPointList start{{100, 0}, {150, 20}, {250, 20}, {300, 0}, {400, 0}, {450, 0}};
    for (const VZeroLineFit fit : {VZeroLineFit::Free, VZeroLineFit::Final})
    {
        SCOPED_TRACE(fit == VZeroLineFit::Final ? "final" : "free");
        VZeroLineSolver solver(series, start, Unbounded(0, 800), Cost, fit);
        std::vector<double> v = solver.GetParameters();
        // With six x in front, index 6 is the value of the first flat and index 7 that of the
        // second, points 3 and 4.
        v[7] = 3;
        solver.SetParameters(v);
        EXPECT_EQ(fit == VZeroLineFit::Final ? 0.0 : 3.0, solver.GetPoints()[3].y);
        // The non-zero flat may move either way.
        v = solver.GetParameters();
        v[6] = 25;
        solver.SetParameters(v);
        EXPECT_EQ(25, solver.GetPoints()[1].y);
    }
}

TEST(ZeroLineSolver, ARevisitedVectorTakesItsCostFromTheCache)
{
    VZeroLineSolver solver(Trapezoid(1), {{200, 0}, {300, 50}, {500, 50}, {600, 0}}, Unbounded(0, 800), Cost,
                           VZeroLineFit::Free);
    const std::vector<double> base = solver.GetParameters();
    solver.SetParameters({205, 300, 500, 600, 50});
    const double moved = solver.GetCost();
    // Taken after the first move. Going back to the start vector must not raise it either, so the
    // constructor's own evaluation has to be in the cache too.
    const std::size_t evaluations = solver.GetEvaluationCount();
    solver.SetParameters(base);
    solver.SetParameters({205, 300, 500, 600, 50});
    EXPECT_EQ(evaluations, solver.GetEvaluationCount());
    EXPECT_EQ(moved, solver.GetCost());
}
