/*
 * Converts between radius, curvature and lateral acceleration, and derives speeds and quality
 * scores from them or from tables. Where an input leaves nothing to divide by, several functions
 * return a fixed value such as 0, −1 or the largest double, which callers must tell from a real
 * result. The score table is read through the line functions of PlaneGeometry.
 */
#include "baselib/geometry/RailwayFormulas.h"

#include "baselib/geometry/PlaneGeometry.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
// Curvature of a curve of radius 1 m in the suite's curvature unit.
constexpr double CURVATURE_UNIT = 50000.0;
constexpr double CHORD_SCALE = 1.4017381553125878;
} // namespace

double AnpByRadius(double v, double r, double h)
{
    // The cant lowers the magnitude only if h has the sign of r, so curves to the other side need
    // both negative.
    return v * v / (13.0 * r) - 0.0061 * h;
}

double AnpByCurvature(double v, double k, double h)
{
    return v * v * k / 650000.0 - 0.0061 * h;
}

double AnpRiseRate(double v, double a1, double a2, double x1, double x2)
{
    if (x1 == x2)
        return 0.0;
    // The 3.6 turns km/h into m/s, so the difference is divided by the travel time from x1 to x2.
    return (a2 - a1) * v / ((x2 - x1) * 3.6);
}

double AnpRiseRateByCurvature(double v, double k1, double k2, double h1, double h2, double x1, double x2)
{
    if (x1 == x2)
        return 0.0;
    return (AnpByCurvature(v, k2, h2) - AnpByCurvature(v, k1, h1)) * v / ((x2 - x1) * 3.6);
}

double CurvatureFromRadius(double r)
{
    // The bound keeps the result within ±50000 and avoids dividing by 0. The sign survives only
    // beyond it: −500 gives −100, but −1 gives +50000.
    return std::fabs(r) > 1.0 ? CURVATURE_UNIT / r : CURVATURE_UNIT;
}

double RadiusFromCurvature(double k)
{
    return k == 0.0 ? std::numeric_limits<double>::max() : CURVATURE_UNIT / k;
}

bool IsValidRadius(double r)
{
    // The upper end is excluded, so the 50000 that RadiusFromRichSdmi returns for values near zero
    // is not a valid radius.
    return r >= 1.0 && r < CURVATURE_UNIT;
}

double AbsSlope(double a, double b, double c, double d)
{
    return c == d ? 0.0 : std::fabs((a - b) / (c - d));
}

double ApplyScale07134(double x)
{
    // 0.7134 is the reciprocal of the constant; sharing one constant makes the two scale functions
    // inverse to each other.
    return x / CHORD_SCALE;
}

double ApplyScale14017(double x)
{
    return x * CHORD_SCALE;
}

double RadiusFromRichSdmi(double x)
{
    if (std::fabs(x) < 1.0)
        return CURVATURE_UNIT;
    const double y = x / 1000.0;
    const double r = std::sqrt(y * y + 319.57 + 5089.4 / (y * y)) / 2.0;
    return x < 0.0 ? -r : r;
}

double KmhToMs(double speed)
{
    return speed * 1000.0 / 3600.0;
}

int StraightInsertionSpeed(const VCurveEnd& end1, const VCurveEnd& end2, double insertionLength)
{
    // Each length counts as the lower end of its class: 12 m is taken as 5, and 15 m or more as
    // 15.
    const double lengthClass = insertionLength < 5.0 ? 0.0 : insertionLength < 15.0 ? 5.0 : 15.0;
    const double d = (end1.turnSign != end2.turnSign && lengthClass < 5.0) ? 0.6 : 0.3;
    const double p1 = end1.transitionLength * end1.radius;
    const double p2 = end2.transitionLength * end2.radius;
    const double c = (p1 + p2) == 0.0 ? 0.0 : p1 * p2 / (p1 + p2);
    const double p = ((end1.rampSlope + end2.rampSlope) / 1000.0) * (-26.5) * c;
    const double q = (lengthClass + 17.0) * (-23.3) * c * d / 17.0;
    // Cardano's formula for v³ + 3p·v + 2q = 0. Two ends with 100 m, 600 m and slope 1 over a 20 m
    // insertion give c = 30000, p = −1590, q ≈ −394729 and v ≈ 109.46.
    const double discriminant = p * p * p + q * q;
    // Written as a negation so that NaN is rejected too. A product of 0 at either end makes c, p
    // and q 0 and also ends here.
    if (!(discriminant > 0.0))
        return -1;
    const double root = std::sqrt(discriminant);
    const double v = std::cbrt(-q - root) + std::cbrt(root - q);
    return static_cast<int>(std::lround(std::floor(v / 5.0) * 5.0));
}

double SpeedByQualityScore(double score)
{
    constexpr double huge = std::numeric_limits<double>::max();
    // Scores must ascend, since neighbouring rows form the segments. The outer rows repeat the
    // speed beside them, so LineByTwoPoints returns a horizontal line and the huge values never
    // enter the arithmetic.
    static const std::array<VPlanePoint, 14> table = {{{-huge, 250},
                                                       {0.4, 250},
                                                       {0.44, 220},
                                                       {0.51, 200},
                                                       {0.59, 180},
                                                       {0.68, 160},
                                                       {0.8, 140},
                                                       {1.0, 120},
                                                       {1.28, 100},
                                                       {1.55, 80},
                                                       {1.85, 60},
                                                       {2.25, 40},
                                                       {2.75, 15},
                                                       {huge, 15}}};
    for (std::size_t i = 1; i < table.size(); ++i)
    {
        const VPlanePoint& left = table[i - 1];
        const VPlanePoint& right = table[i];
        // A score on a shared end takes the left segment, and both give the same speed there. NaN
        // and infinities match no segment and fall through to 0.
        if (std::fmin(left.x, right.x) <= score && score <= std::fmax(left.x, right.x))
            return LineYAtX(LineByTwoPoints(left, right), score);
    }
    return 0.0;
}

namespace
{
enum class VFourthWeight
{
    Third,
    Half,
};

float WeightedScore(float w1, float w2, float w3, float w4, int m1, int m2, int m3, int m4, VFourthWeight fourth)
{
    // Without this the division below would be 0/0.
    if (m1 == 0 && m2 == 0 && m3 == 0 && m4 == 0)
        return -1.0f;
    const float fourthTerm = fourth == VFourthWeight::Third ? m4 * w4 / 3.0f : m4 * w4 * 0.5f;
    // The divisor is the plain sum of the counts, not of the weights, so values and counts of 1
    // give about 0.446 with a third and not 1.
    return (m3 * w3 * 0.5f + fourthTerm + m1 * w1 / 2.1f + m2 * w2 / 2.1f) / static_cast<float>(m3 + m4 + m2 + m1);
}
} // namespace

float MeanWeightedScore(float w1, float w2, float w3, float w4, int m1, int m2, int m3, int m4)
{
    return WeightedScore(w1, w2, w3, w4, m1, m2, m3, m4, VFourthWeight::Third);
}

float MeanWeightedScore2(float w1, float w2, float w3, float w4, int m1, int m2, int m3, int m4)
{
    return WeightedScore(w1, w2, w3, w4, m1, m2, m3, m4, VFourthWeight::Half);
}
