#include "baselib/numeric/NumericFunctions.h"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

double RoundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

namespace
{
// 10^0 to 10^22: every one of them is a double exactly, so it equals what std::pow(10.0, n) gives.
constexpr std::array<double, 23> EXACT_POWERS_OF_TEN = [] {
    std::array<double, 23> powers{};
    double power = 1;
    for (double& p : powers)
    {
        p = power;
        power *= 10;
    }
    return powers;
}();
} // namespace

double RoundToDigits(double x, int digits)
{
    if (digits == -1)
        return x;
    const double scale = digits >= 0 && digits < static_cast<int>(EXACT_POWERS_OF_TEN.size())
                             ? EXACT_POWERS_OF_TEN[static_cast<std::size_t>(digits)]
                             : std::pow(10.0, digits);
    return std::floor(x * scale + 0.5) / scale;
}

double RoundToStep(double a, double step)
{
    return std::floor(a / step + 0.5) * step;
}

double FloorToStep(double a, double step)
{
    return std::floor(a / step) * step;
}

std::optional<double> PercentDifference(double a, double b)
{
    if (a == 0.0)
        return std::nullopt;
    return std::floor(std::fabs(a - b) * 100.0 / a + 0.5);
}

double RelativeDifferencePercent(double a, double b)
{
    return std::floor(std::fabs((a - b) * 200.0 / (a + b)) + 0.5);
}

double PercentOfProduct(double a, double b, double c)
{
    return a / (100.0 / (b * c));
}

double PercentOfRatio(double a, double b, double c)
{
    return 100.0 / (b * c) * a;
}

double IsZeroAsDouble(double x)
{
    return x == 0.0 ? 1.0 : 0.0;
}

bool AlmostEqual(double a, double b)
{
    if (a == b)
        return true;
    // Finite numbers further apart than two units in the last place of a are no neighbours of each other; the
    // neighbours of a decide the rest.
    if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) > std::fabs(a) * 0x1p-51 + 0x1p-1073)
        return false;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return std::nextafter(a, -infinity) <= b && b <= std::nextafter(a, infinity);
}

double GaussDensity(double x, double m, double s)
{
    // 2.5066282746310002 is √(2π).
    return std::exp(-(x - m) * (x - m) / (2.0 * s * s)) / (2.5066282746310002 * s);
}

std::wstring RatioText(double x)
{
    if (x >= -0.01 && x <= 0.01)
        return L"0";
    std::wostringstream text;
    text << (x < 0.0 ? -1 : 1) << L"/" << static_cast<long long>(RoundHalfUp(std::fabs(1.0 / x)));
    return text.str();
}
