#pragma once

// The railway formulas of curve evaluation.
//
// Units: speeds in km/h, radii and coordinates in metres, cant (level) in mm, unbalanced lateral
// acceleration in m/s². Curvature is 50000/R (R in metres): a curvature of 100 is a radius of 500 m.

// Unbalanced lateral acceleration at speed v on a curve of radius r with cant h.
double AnpByRadius(double v, double r, double h);
// The same from the curvature k (650000 = 13 · 50000).
double AnpByCurvature(double v, double k, double h);
// Rise rate in m/s³ of the acceleration that goes from a1 at x1 to a2 at x2; 0 when x1 equals x2.
double AnpRiseRate(double v, double a1, double a2, double x1, double x2);
double AnpRiseRateByCurvature(double v, double k1, double k2, double h1, double h2, double x1, double x2);

// 50000/R for |R| > 1, else 50000; the same rule turns a curvature back into a radius.
double CurvatureFromRadius(double r);
// 50000/k; the largest double for k = 0.
double RadiusFromCurvature(double k);
bool IsValidRadius(double r);

// |(a − b)/(c − d)|; 0 when c equals d.
double AbsSlope(double a, double b, double c, double d);

// The scale between the alignment chord of the measuring system and the versine the norms use.
double ApplyScale07134(double x);
double ApplyScale14017(double x);
// Radius in metres from an alignment value in mm as the SDMI export computes it; 50000 for |x| < 1.
double RadiusFromRichSdmi(double x);

double KmhToMs(double speed);

// One end of a curve next to a straight insertion.
struct VCurveEnd
{
    int turnSign = 1;              // +1 or −1: the side the curve turns to
    double transitionLength = 0.0; // m
    double radius = 0.0;           // mean radius, m
    double rampSlope = 0.0;        // slope of the cant ramp, mm/m
};

// The speed (a multiple of 5 km/h) that a straight insertion of the given length between two curves
// allows; −1 when the formula has no real root.
int StraightInsertionSpeed(const VCurveEnd& end1, const VCurveEnd& end2, double insertionLength);

// The speed that corresponds to a track quality score; 0 for a score that is not a number.
double SpeedByQualityScore(double score);

// The quality score of a stretch from four deviation values and their counts; −1 without counts.
float MeanWeightedScore(float w1, float w2, float w3, float w4, int m1, int m2, int m3, int m4);
// The experimental weighting: the fourth value weighs like the third.
float MeanWeightedScore2(float w1, float w2, float w3, float w4, int m1, int m2, int m3, int m4);
