/*
 * Tests a piecewise linear function made from points or segment by segment, by its values, slopes
 * and coverage. The bounds setting decides whether it continues its outer lines beyond the
 * samples. A lookup leaves state behind, the segment it found, and the slope at a vertex depends
 * on that, so several checks start from a fresh function.
 */
#include "baselib/numeric/VPiecewise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
constexpr double LARGEST = std::numeric_limits<double>::max();

// Rises from (0, 0) with slope 1 to (10, 10), then falls with slope (4 - 10) / 10 = -0.6 to (20,
// 4).
VPiecewise ThreePoints(VPiecewiseBounds bounds)
{
    VPiecewise function;
    function.FitSamples({{0, 0}, {10, 10}, {20, 4}}, bounds);
    return function;
}
} // namespace

// A single point gives a constant without ends, so even the bounded form holds its value far away,
// unlike a bounded function of several points.
TEST(VPiecewise, OnePointIsAConstantEverywhere)
{
    for (VPiecewiseBounds bounds : {VPiecewiseBounds::Bounded, VPiecewiseBounds::Unbounded})
    {
        VPiecewise function;
        function.FitPoints({{3, 7}}, bounds);
        for (double x : {-1e300, 0.0, 3.0, 1e9})
        {
            SCOPED_TRACE(x);
            EXPECT_EQ(function.ValueAt(x), 7);
            EXPECT_EQ(function.SlopeAt(x), 0);
            EXPECT_TRUE(function.Covers(x));
        }
    }
}

TEST(VPiecewise, BoundedFunctionIsZeroOutside)
{
    struct Case
    {
        double x;
        double value;
        bool covers;
    };
    const std::vector<Case> cases = {{5, 5, true},   {10, 10, true}, {15, 7, true}, {20, 4, true},
                                     {25, 0, false}, {-5, 0, true},  {0, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        // A fresh function each time: no segment remembered from an earlier lookup.
        EXPECT_DOUBLE_EQ(ThreePoints(VPiecewiseBounds::Bounded).ValueAt(c.x), c.value);
        EXPECT_EQ(ThreePoints(VPiecewiseBounds::Bounded).Covers(c.x), c.covers);
    }
    VPiecewise function = ThreePoints(VPiecewiseBounds::Bounded);
    EXPECT_EQ(function.SlopeAt(25), 0);
    // NaN lies in no segment, so it gets the value of the outside.
    EXPECT_EQ(function.ValueAt(std::nan("")), 0);
}

TEST(VPiecewise, UnboundedFunctionContinuesItsOuterLines)
{
    VPiecewise function = ThreePoints(VPiecewiseBounds::Unbounded);
    EXPECT_DOUBLE_EQ(function.ValueAt(-5), -5);
    // The right line runs on: 10 - 0.6 * 15 = 1.
    EXPECT_DOUBLE_EQ(function.ValueAt(25), 1);
    EXPECT_DOUBLE_EQ(function.ValueAt(15), 7);

    const std::vector<VPlanePoint> points = function.GetPoints();
    // Each segment gives both of its ends, so the shared vertex at 10 appears twice.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].x, -LARGEST);
    EXPECT_EQ(points[1].x, 10);
    EXPECT_DOUBLE_EQ(points[1].y, 10);
    EXPECT_EQ(points[2].x, 10);
    EXPECT_DOUBLE_EQ(points[2].y, 10);
    EXPECT_EQ(points[3].x, LARGEST);
}

TEST(VPiecewise, SlopeAtAVertexDependsOnTheRememberedSegment)
{
    // With no segment remembered, the vertex takes the slope of the segment to its right.
    EXPECT_DOUBLE_EQ(ThreePoints(VPiecewiseBounds::Bounded).SlopeAt(10), -0.6);

    VPiecewise afterLeft = ThreePoints(VPiecewiseBounds::Bounded);
    afterLeft.ValueAt(5);
    // The lookup at 5 left the rising segment remembered, and as that one also reaches 10 it
    // answers first.
    EXPECT_DOUBLE_EQ(afterLeft.SlopeAt(10), 1);

    VPiecewise afterRight = ThreePoints(VPiecewiseBounds::Bounded);
    afterRight.ValueAt(15);
    EXPECT_DOUBLE_EQ(afterRight.SlopeAt(10), -0.6);
    // Adding a segment forgets the remembered one.
    afterLeft.AddSegment(zel::interval<double>(30, 40, true, true), HorizontalLine(1));
    EXPECT_DOUBLE_EQ(afterLeft.SlopeAt(10), -0.6);
    EXPECT_EQ(afterLeft.ValueAt(35), 1);
    // 25 falls in the gap between the segments ending at 20 and starting at 30.
    EXPECT_EQ(afterLeft.ValueAt(25), 0);
}

TEST(VPiecewise, SegmentsAddedOutOfOrderAreSorted)
{
    VPiecewise function;
    function.AddSegment(zel::interval<double>(10, 20, true, true), HorizontalLine(2));
    // Open at 10, so that point belongs to the segment added before it and reads 2.
    function.AddSegment(zel::interval<double>(0, 10, true, false), HorizontalLine(1));
    EXPECT_EQ(function.ValueAt(5), 1);
    EXPECT_EQ(function.ValueAt(10), 2);
    EXPECT_EQ(function.ValueAt(20), 2);
    EXPECT_EQ(function.GetPoints().front().x, 0);
}

TEST(VPiecewise, NoPointsFailsAndKeepsTheFunction)
{
    VPiecewise function = ThreePoints(VPiecewiseBounds::Bounded);
    try
    {
        function.FitSamples({}, VPiecewiseBounds::Bounded);
        FAIL() << "no points gave a function";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Not enough data points. VPiecewise.cpp:", 0), 0u) << error.what();
    }
    EXPECT_THROW(function.FitPoints({}, VPiecewiseBounds::Unbounded), std::runtime_error);
    // The failed fits must not have cleared the old segments: 10 - 0.6 * 5 is still 7.
    EXPECT_DOUBLE_EQ(function.ValueAt(15), 7);
}
