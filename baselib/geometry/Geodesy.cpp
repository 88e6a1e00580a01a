/*
 * Finds great-circle distances with the haversine formula and splits angles into degrees, minutes
 * and seconds. The splitting functions work on the magnitude and so lose the sign; the text
 * functions look at the angle again and add a compass letter or a minus.
 */
#include "baselib/geometry/Geodesy.h"

#include "baselib/numeric/NumericFunctions.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
// An Earth diameter in metres: the great-circle distance is asin(√h) times it.
constexpr double EARTH_DIAMETER = 12734889.314245;

double MagnitudeDegrees(double angle)
{
    return std::fabs(RadToDeg(angle));
}

// Keeps the fraction, which RadToArcSeconds needs: 55.76° gives 45.6, from which come 45 whole
// minutes and 0.6 · 60 = 36 seconds.
double MinutesOf(double angle)
{
    const double degrees = MagnitudeDegrees(angle);
    return (degrees - std::floor(degrees)) * 60.0;
}

std::wstring GeoCoordinateText(double angle, wchar_t positive, wchar_t negative)
{
    std::wostringstream text;
    // The width holds for the next output alone, so it pads the minutes and not the seconds: 4
    // becomes 04.
    text << RadToWholeDegrees(angle) << L"°" << std::setw(2) << std::setfill(L'0') << RadToArcMinutes(angle) << L"'"
         << std::fixed << std::setprecision(3) << RadToArcSeconds(angle) << L"\""
         << (angle >= 0.0 ? positive : negative);
    return text.str();
}
} // namespace

double GeoDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double sinLon = std::sin((longitude2 - longitude1) / 2.0);
    const double sinLat = std::sin((latitude2 - latitude1) / 2.0);
    // h is 0 for equal points and 1 for opposite ones. Its root is the sine of half the central
    // angle, which is why the diameter and not the radius is the factor.
    const double h = sinLon * sinLon * std::cos(latitude1) * std::cos(latitude2) + sinLat * sinLat;
    return std::asin(std::sqrt(h)) * EARTH_DIAMETER;
}

double DegMinSecToRadians(int degrees, int minutes, int seconds)
{
    // The 60.0 keeps integer division out: 36 seconds and 45 minutes make 45.6 minutes, then
    // 0.76°. A negative angle needs the minus on each part, as (-12, 3, 0) is −11.95°.
    return ((seconds / 60.0 + minutes) / 60.0 + degrees) * PI / 180.0;
}

double RadToDeg(double angle)
{
    return angle * 180.0 / PI;
}

int RadToWholeDegrees(double angle)
{
    return static_cast<int>(std::floor(MagnitudeDegrees(angle)));
}

int RadToArcMinutes(double angle)
{
    return static_cast<int>(std::floor(MinutesOf(angle)));
}

double RadToArcSeconds(double angle)
{
    const double minutes = MinutesOf(angle);
    return (minutes - std::floor(minutes)) * 60.0;
}

std::wstring LatitudeText(double angle)
{
    return GeoCoordinateText(angle, L'N', L'S');
}

std::wstring LongitudeText(double angle)
{
    return GeoCoordinateText(angle, L'E', L'W');
}

std::wstring AngleText(double angle)
{
    std::wostringstream text;
    if (angle < 0.0)
        text << L"-";
    text << RadToWholeDegrees(angle) << L"°" << RadToArcMinutes(angle) << L"'" << RadToArcSeconds(angle) << L"\"";
    return text.str();
}

std::wstring AngleTextShort(double angle)
{
    std::wostringstream text;
    if (angle < 0.0)
        text << L"-";
    if (const int degrees = RadToWholeDegrees(angle); degrees != 0)
        text << degrees << L"°";
    if (const int minutes = RadToArcMinutes(angle); minutes != 0)
        text << minutes << L"'";
    // Whole seconds, as the degrees and the minutes: a remainder below a second is no part of the text.
    if (const int seconds = static_cast<int>(RadToArcSeconds(angle)); seconds != 0)
        text << seconds << L"\"";
    return text.str();
}
