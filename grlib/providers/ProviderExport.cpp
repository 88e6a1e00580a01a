/*
 * Turns the points of a provider into text files: plain points, an amplitude spectrum, summary
 * statistics and a table of slope elements. Each export formats its text in a memory stream and
 * hands it over in a single write at the end. The first three pick their points through one shared
 * range filter, so for the same interval they work on the same points; the slope table tests the
 * start of each element itself.
 */
#include "grlib/providers/ProviderExport.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/signal/FftSpectrum.h"
#include "grlib/providers/VDataProvider.h"

namespace
{

// Digits after the point of the spectrum lines.
constexpr int SpectrumPrecision = 6;

// The export's text, numbers in the classic locale and fixed notation.
std::ostringstream StartExport(int precision)
{
    std::ostringstream out;
    // Commas separate the columns, so a locale with a decimal comma or digit grouping would break
    // the rows.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(precision);
    return out;
}

// Calls visit(x, y) for the points inside the range in index order. GetY is asked only for points
// that pass, and the count is read once, so the provider must not shrink during the walk.
template <class F> void ForEachPointIn(const VDataProvider& provider, const zel::interval<double>& range, F visit)
{
    const std::uint64_t count = provider.GetCount();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const double x = provider.GetX(i);
        if (range.contains(x))
            visit(x, provider.GetY(i));
    }
}

} // namespace

void SavePointsAsCsv(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range)
{
    std::ostringstream out = StartExport(CSV_PRECISION::Instance().GetValue());
    ForEachPointIn(provider, range, [&](double x, double y) { out << x << ", " << y << '\n'; });
    // Written whole beside the file and put in its place: an earlier file stays as it was when it cannot be.
    WriteWholeFile(file, out.str());
}

void SavePointsSpectrum(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range)
{
    std::vector<VPlanePoint> points;
    ForEachPointIn(provider, range, [&](double x, double y) { points.push_back({x, y}); });
    // The collected points are moved into the transform, so the vector must not be used after this
    // line.
    const std::vector<VPlanePoint> spectrum = FftSpectrum(std::move(points));
    std::ostringstream out = StartExport(SpectrumPrecision);
    out << "w[1/m], A[mm]\n";
    // Starting at 1 skips the constant term, and an empty or one-element spectrum leaves just the
    // header line.
    for (std::size_t k = 1; k < spectrum.size(); ++k)
        out << spectrum[k].x << ", " << spectrum[k].y << '\n';
    WriteWholeFile(file, out.str());
}

void SavePointsStatistics(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range)
{
    std::ostringstream out = StartExport(CSV_PRECISION::Instance().GetValue());
    std::uint64_t n = 0;
    double min = std::numeric_limits<double>::max();
    // Starts at the lowest finite double, since numeric_limits::min() is the smallest positive
    // normal value and would hide negative maxima.
    double max = -std::numeric_limits<double>::max();
    double sum = 0;
    // Population variance, updated for each value with n and sum already counting it.
    double variance = 0;
    VRegressionWindow fit;
    ForEachPointIn(provider, range,
                   [&](double x, double y)
                   {
                       ++n;
                       sum += y;
                       min = std::min(min, y);
                       max = std::max(max, y);
                       // The first value has no spread and would divide by count - 1 = 0, so the
                       // variance stays 0 until the second.
                       if (n > 1)
                       {
                           const double count = static_cast<double>(n);
                           // The deviation is from the mean that already includes y, which is why
                           // the update divides by count - 1. For 2, 4, 9: after 4 the mean is 3
                           // and the variance 0 + 1 / 1 = 1; after 9 the mean is 5 and the
                           // variance 1 * 2 / 3 + 16 / 2 = 8.67, the same as 26 / 3 computed
                           // directly.
                           const double deviation = y - sum / count;
                           variance = variance * (count - 1) / count + deviation * deviation / (count - 1);
                       }
                       fit.Add({x, y});
                   });
    const double mean = n == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / static_cast<double>(n);
    // The slope of a fit of fewer than two points is -0 / epsilon; written as 0.
    const double slope = LineSlope(LinearRegressionLine(fit)) + 0.0;
    out << WStringToCp1251(L"размер, мин., макс., ср., СКО, k") << '\n';
    out << n << ", " << min << ", " << max << ", " << mean << ", " << std::sqrt(variance) << ", " << slope << '\n';
    WriteWholeFile(file, out.str());
}

void SaveSlopesAsCsv(const VDataProvider& slopes, const VAprinfo& aprinfo, const std::wstring& file,
                     const zel::interval<double>& range)
{
    std::ostringstream out = StartExport(12);
    // Cancels the fixed notation set by StartExport, so the 12 counts significant digits and
    // trailing zeros disappear: 1234.5 is written as it stands.
    out << std::defaultfloat;
    out << WStringToCp1251(L"Начало (м), Км, м, Профиль (см), Конец (м), Км, м, Профиль (см), Уклон/Радиус, Длина (м)")
        << '\n';
    for (std::uint64_t i = 0; i < slopes.GetCount(); ++i)
    {
        const double startX = slopes.GetX(i);
        // Only the start decides: an element that begins inside the range and ends beyond it is
        // written whole, with its true end.
        if (!range.contains(startX))
            continue;
        const double endX = startX + slopes.GetSizeX(i);
        const VWayCoord start = aprinfo.GetWayCoord(startX);
        const VWayCoord end = aprinfo.GetWayCoord(endX);
        const double startHeight = slopes.GetY(i);
        // The end height is the start height plus the rise, so a falling element needs a negative
        // GetSizeY. The last column is rounded to whole metres: a run of 50.6 gives 51.
        out << startX << ", " << start.km << ", " << static_cast<double>(start.m) << ", " << startHeight << ", " << endX
            << ", " << end.km << ", " << static_cast<double>(end.m) << ", " << startHeight + slopes.GetSizeY(i) << ", "
            << WStringToCp1251(slopes.GetLabel(i)) << ", " << RoundHalfUp(endX - startX) << '\n';
    }
    WriteWholeFile(file, out.str());
}
