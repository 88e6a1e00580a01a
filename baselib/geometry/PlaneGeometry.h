#pragma once

// Lines and circles of the plane. Coordinates in metres unless the caller says otherwise.

// The line a·x + b·y + c = 0; with b = −1 it reads y = a·x + c.
struct VLineEquation
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

struct VPlanePoint
{
    double x = 0.0;
    double y = 0.0;
};

struct VCircle
{
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

VLineEquation MakeLine(double a, double b, double c);
VLineEquation HorizontalLine(double y0);
// The angle is measured from the y axis, in radians.
VLineEquation LineByPointAndAngle(const VPlanePoint& point, double angle);
// Two points with equal y give the horizontal line, also when the points coincide.
VLineEquation LineByTwoPoints(const VPlanePoint& p1, const VPlanePoint& p2);

double LineCoefA(const VLineEquation& line);
double LineCoefB(const VLineEquation& line);
double LineCoefC(const VLineEquation& line);

// Not guarded: a vertical line (b = 0) gives an infinite or undefined value.
double LineYAtX(const VLineEquation& line, double x);
// 0 for a vertical line.
double LineYIntercept(const VLineEquation& line);
// 0 for a vertical line.
double LineSlope(const VLineEquation& line);

bool AreParallel(const VLineEquation& l1, const VLineEquation& l2);
// The point (0, 0) for parallel lines.
VPlanePoint LineIntersection(const VLineEquation& l1, const VLineEquation& l2);
double AngleBetweenLines(const VLineEquation& l1, const VLineEquation& l2);
// Signed: the sign tells on which side of the line the point lies.
double DistancePointToLine(const VPlanePoint& point, const VLineEquation& line);

// Throws "Exception raised at <path>:<line>" when the points are collinear or two of them coincide.
VCircle CircleByThreePoints(const VPlanePoint& p1, const VPlanePoint& p2, const VPlanePoint& p3);

// Signed area under the segment p1–p2 down to y = 0.
double TrapezoidArea(const VPlanePoint& p1, const VPlanePoint& p2);
