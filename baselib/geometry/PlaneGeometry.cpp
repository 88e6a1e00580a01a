/*
 * Handles lines as coefficient triples that are not normalised, so multiples of a triple describe
 * the same line and a function divides by b or by the length of (a, b) where it needs to. Several
 * degenerate cases return a fixed value, while a circle without a solution throws.
 */
#include "baselib/geometry/PlaneGeometry.h"

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"

#include <cmath>

VLineEquation MakeLine(double a, double b, double c)
{
    return VLineEquation{a, b, c};
}

VLineEquation HorizontalLine(double y0)
{
    return VLineEquation{0.0, -1.0, y0};
}

VLineEquation LineByPointAndAngle(const VPlanePoint& point, double angle)
{
    // The complement turns an angle from the y axis into a slope: π/4 gives 1. With b fixed at −1
    // the slope grows without bound as the angle nears 0.
    const double a = std::tan(PI / 2.0 - angle);
    return VLineEquation{a, -1.0, point.y - a * point.x};
}

VLineEquation LineByTwoPoints(const VPlanePoint& p1, const VPlanePoint& p2)
{
    const double a = p1.y - p2.y;
    if (a == 0.0)
        return VLineEquation{0.0, -1.0, p1.y};
    return VLineEquation{a, p2.x - p1.x, p1.x * p2.y - p1.y * p2.x};
}

double LineCoefA(const VLineEquation& line)
{
    return line.a;
}

double LineCoefB(const VLineEquation& line)
{
    return line.b;
}

double LineCoefC(const VLineEquation& line)
{
    return line.c;
}

double LineYAtX(const VLineEquation& line, double x)
{
    return -(line.a * x + line.c) / line.b;
}

double LineYIntercept(const VLineEquation& line)
{
    return line.b == 0.0 ? 0.0 : -line.c / line.b;
}

double LineSlope(const VLineEquation& line)
{
    return line.b == 0.0 ? 0.0 : -line.a / line.b;
}

bool AreParallel(const VLineEquation& l1, const VLineEquation& l2)
{
    // Cross-multiplying avoids dividing by b, so vertical lines compare too. The comparison is
    // exact, without a tolerance.
    return l1.a * l2.b == l2.a * l1.b;
}

VPlanePoint LineIntersection(const VLineEquation& l1, const VLineEquation& l2)
{
    const double d = l1.a * l2.b - l1.b * l2.a;
    if (d == 0.0)
        return VPlanePoint{0.0, 0.0};
    return VPlanePoint{-(l1.c * l2.b - l2.c * l1.b) / d, -(l1.a * l2.c - l2.a * l1.c) / d};
}

double AngleBetweenLines(const VLineEquation& l1, const VLineEquation& l2)
{
    const double k1 = LineSlope(l1);
    const double k2 = LineSlope(l2);
    // For slopes whose product is −1 the quotient is infinite and atan gives ±π/2. Swapping the
    // lines changes the sign.
    return std::atan((k1 - k2) / (k1 * k2 + 1.0));
}

double DistancePointToLine(const VPlanePoint& point, const VLineEquation& line)
{
    return (line.a * point.x + line.b * point.y + line.c) / std::sqrt(line.a * line.a + line.b * line.b);
}

VCircle CircleByThreePoints(const VPlanePoint& p1, const VPlanePoint& p2, const VPlanePoint& p3)
{
    // Four times the signed area of the triangle, so 0 means that no circle passes through the
    // points.
    const double g = 2.0 * ((p3.y - p2.y) * (p2.x - p1.x) - (p3.x - p2.x) * (p2.y - p1.y));
    if (g == 0.0)
        NUMERIC_ERROR;
    // u and w are differences of squared distances from the origin. Subtracting the circle
    // equations of two points cancels the squares of the centre and leaves two linear equations,
    // solved below with g as the determinant.
    const double u = (p2.y + p1.y) * (p2.y - p1.y) + (p2.x + p1.x) * (p2.x - p1.x);
    const double w = (p3.y + p1.y) * (p3.y - p1.y) + (p3.x + p1.x) * (p3.x - p1.x);
    VCircle circle;
    circle.x = (u * (p3.y - p1.y) - w * (p2.y - p1.y)) / g;
    circle.y = (w * (p2.x - p1.x) - u * (p3.x - p1.x)) / g;
    circle.radius = std::hypot(circle.x - p1.x, circle.y - p1.y);
    return circle;
}

double TrapezoidArea(const VPlanePoint& p1, const VPlanePoint& p2)
{
    return (p1.y + p2.y) * (p2.x - p1.x) / 2.0;
}
