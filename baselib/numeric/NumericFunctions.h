#pragma once

// Rounding, percentages and other small numeric helpers shared by the calculations.

#include <optional>
#include <string>

// The one value of π that every formula of the suite uses.
inline constexpr double PI = 3.141592653589793;

// floor(x + 0.5): halves go up, also for negative x (−2.5 gives −2).
double RoundHalfUp(double x);
// x with n decimals, halves up; n = −1 leaves x unchanged.
double RoundToDigits(double x, int digits);
double RoundToStep(double a, double step);
double FloorToStep(double a, double step);

// |a − b| in percent of a, rounded half up; no value when a is 0 (nothing to take a percentage of).
std::optional<double> PercentDifference(double a, double b);
// |a − b| in percent of the mean of a and b, rounded half up.
double RelativeDifferencePercent(double a, double b);
double PercentOfProduct(double a, double b, double c);
double PercentOfRatio(double a, double b, double c);

// 1.0 when x is exactly 0, else 0.0 (a number usable in parameter expressions).
double IsZeroAsDouble(double x);
// b lies within one unit in the last place of a.
bool AlmostEqual(double a, double b);
// The normal density at x with mean m and standard deviation s.
double GaussDensity(double x, double m, double s);

// A small inclination as "1/N" (x = 0.025 gives "1/40", −0.02 gives "-1/50"); "0" for |x| ≤ 0.01.
std::wstring RatioText(double x);
