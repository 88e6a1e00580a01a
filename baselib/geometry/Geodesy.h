#pragma once

// Great-circle distances, angle conversions and the texts of angles. Angles are in radians.

#include <string>

// Distance in metres between two points given by latitude and longitude.
double GeoDistance(double latitude1, double longitude1, double latitude2, double longitude2);
double DegMinSecToRadians(int degrees, int minutes, int seconds);

double RadToDeg(double angle);
// The parts of the magnitude of an angle: whole degrees, whole arc minutes, arc seconds with fraction.
int RadToWholeDegrees(double angle);
int RadToArcMinutes(double angle);
double RadToArcSeconds(double angle);

// 55°04'12.500"N: degrees, minutes two wide, seconds with three decimals, N for angles ≥ 0, else S.
std::wstring LatitudeText(double angle);
// As LatitudeText with E and W.
std::wstring LongitudeText(double angle);
// -12°3'4.5": minus for negative angles, seconds with six significant digits.
std::wstring AngleText(double angle);
// Only the whole parts that are not zero: 12°4" for 12 degrees, 0 minutes, 4.7 seconds; 30' for 30 minutes and
// 0.2 seconds; empty for 0.
std::wstring AngleTextShort(double angle);
