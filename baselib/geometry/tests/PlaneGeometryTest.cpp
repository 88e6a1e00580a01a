/*
 * Tries the line and circle functions on small figures with answers known by hand, together with
 * their degenerate cases: coinciding points, vertical and parallel lines, collinear points.
 * Results that pass through tan, atan or a root are compared with a tolerance.
 */
#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/NumericFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

TEST(PlaneGeometry, LinesByPoints)
{
    const VLineEquation horizontal = LineByTwoPoints({0, 5}, {10, 5});
    EXPECT_EQ(horizontal.a, 0);
    EXPECT_EQ(horizontal.b, -1);
    EXPECT_EQ(horizontal.c, 5);
    // Coinciding points have equal y and take the horizontal branch, so the line is y = 4 at any
    // x.
    const VLineEquation same = LineByTwoPoints({3, 4}, {3, 4});
    EXPECT_EQ(LineYAtX(same, 100), 4);

    // The coefficients are −4, 2 and −2, so b is not −1 here and the functions must divide by it.
    const VLineEquation rising = LineByTwoPoints({0, 1}, {2, 5});
    EXPECT_DOUBLE_EQ(LineYAtX(rising, 1), 3);
    EXPECT_DOUBLE_EQ(LineSlope(rising), 2);
    EXPECT_DOUBLE_EQ(LineYIntercept(rising), 1);

    // Here b is 0 and the line is −5x + 10 = 0. Slope and intercept fall back to 0, yet the
    // intersection is exact in meaning because it uses the coefficients and not the slope.
    const VLineEquation vertical = LineByTwoPoints({2, 0}, {2, 5});
    EXPECT_EQ(LineSlope(vertical), 0);
    EXPECT_EQ(LineYIntercept(vertical), 0);
    EXPECT_DOUBLE_EQ(LineIntersection(vertical, HorizontalLine(3)).x, 2);
    EXPECT_DOUBLE_EQ(LineIntersection(vertical, HorizontalLine(3)).y, 3);
}

TEST(PlaneGeometry, LineByPointAndAngleFromTheYAxis)
{
    // 45° from the y axis through (1, 1): y = x.
    const VLineEquation line = LineByPointAndAngle({1, 1}, PI / 4);
    EXPECT_NEAR(LineYAtX(line, 7), 7, 1e-12);
    // Exact, since b is set to −1 directly, while a and c come through tan.
    EXPECT_EQ(LineCoefB(line), -1);
    EXPECT_NEAR(LineCoefA(line), 1, 1e-12);
    EXPECT_NEAR(LineCoefC(line), 0, 1e-12);
}

TEST(PlaneGeometry, IntersectionsAndAngles)
{
    const VLineEquation diagonal = MakeLine(1, -1, 0);
    const VPlanePoint crossing = LineIntersection(diagonal, HorizontalLine(1));
    EXPECT_DOUBLE_EQ(crossing.x, 1);
    EXPECT_DOUBLE_EQ(crossing.y, 1);

    EXPECT_TRUE(AreParallel(HorizontalLine(1), HorizontalLine(2)));
    EXPECT_FALSE(AreParallel(diagonal, HorizontalLine(2)));
    // The determinant is 1 · (−2) − (−1) · 2 = 0. The origin can also be a real crossing of other
    // lines, so AreParallel is needed to tell the cases apart.
    const VPlanePoint none = LineIntersection(MakeLine(1, -1, 0), MakeLine(2, -2, 5));
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);

    EXPECT_NEAR(AngleBetweenLines(diagonal, HorizontalLine(0)), PI / 4, 1e-12);
    EXPECT_NEAR(AngleBetweenLines(HorizontalLine(0), diagonal), -PI / 4, 1e-12);
}

TEST(PlaneGeometry, DistanceToALineIsSigned)
{
    const VLineEquation axis = MakeLine(0, -1, 0);
    // With a = 0 and b = −1 the distance is −y, so points above the line are negative.
    EXPECT_EQ(DistancePointToLine({0, 1}, axis), -1);
    EXPECT_EQ(DistancePointToLine({0, -1}, axis), 1);
    EXPECT_NEAR(DistancePointToLine({0, 2}, MakeLine(1, -1, 0)), -std::sqrt(2.0), 1e-12);
}

TEST(PlaneGeometry, CircleByThreePoints)
{
    const VCircle circle = CircleByThreePoints({0, 0}, {1, 1}, {2, 0});
    EXPECT_DOUBLE_EQ(circle.x, 1);
    EXPECT_DOUBLE_EQ(circle.y, 0);
    EXPECT_DOUBLE_EQ(circle.radius, 1);

    // The points lie on a half circle around the origin.
    const VCircle big = CircleByThreePoints({-300, 0}, {0, 300}, {300, 0});
    EXPECT_NEAR(big.radius, 300, 1e-9);

    try
    {
        CircleByThreePoints({0, 0}, {1, 1}, {2, 2});
        FAIL() << "collinear points gave a circle";
    }
    catch (const std::runtime_error& error)
    {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // of the prefix.
        EXPECT_EQ(std::string(error.what()).rfind("Exception raised at ", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("PlaneGeometry.cpp:"), std::string::npos) << error.what();
    }
    // With p1 equal to p2 both products in the determinant are 0, the same path as for collinear
    // points.
    EXPECT_THROW(CircleByThreePoints({1, 1}, {1, 1}, {2, 0}), std::runtime_error);
}

TEST(PlaneGeometry, TrapezoidArea)
{
    EXPECT_EQ(TrapezoidArea({0, 1}, {2, 3}), 4);
    // Reversing the points makes the width negative: (3 + 1) · (−2) / 2 = −4.
    EXPECT_EQ(TrapezoidArea({2, 3}, {0, 1}), -4);
}
