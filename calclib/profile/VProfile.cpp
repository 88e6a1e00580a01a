/*
 * Turns the car's gradient or pitch readings into track heights by summing them along the ride,
 * then moves that curve onto known heights. Build runs the steps in a fixed order: Integrate fills
 * the values from zero, Correct subtracts up to three corrections, and the cross level is taken
 * off last. Each correction is worked out from the heights the one before it left, so their order
 * affects the result. The heights live in the parameter's own values, and correctionText names the
 * last correction that was applied.
 */
#include "calclib/profile/VProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/numeric/VPiecewise.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/NearestPoint.h"

namespace
{
const wchar_t* const NOT_LOADED_TEXT = L"Необходимый параметр не загружен";
const wchar_t* const UNBOUND_TEXT = L"Профиль не привязан к опорным точкам.";
const wchar_t* const GPS_TEXT = L"Профиль рассчитан с учетом данных GPS.";
const wchar_t* const GNSS_TEXT = L"Профиль рассчитан с учетом данных ГНСС из БПД.";
const wchar_t* const REFERENCE_TEXT = L"Профиль рассчитан с учетом опорных отметок.";

bool OptionIsYes(const wchar_t* key)
{
    return VCalcOptions::Instance().GetVar(key).ValueIs(L"Да");
}

// (coordinate m, profile minus reference height cm)
using VDifferences = std::vector<VPlanePoint>;

// The value of the least-squares line of the differences at x. Differences that all sit at one coordinate
// leave the slope undefined; they shift the profile by their mean instead of dividing by zero.
class VDifferenceLine
{
public:
    // Needs at least one difference, since it divides by their number and reads the first one.
    // Correct meets this by returning early on an empty ride and by skipping a stage that found no
    // marks.
    explicit VDifferenceLine(const VDifferences& differences)
    {
        VRegressionWindow sums;
        double meanD = 0;
        for (const VPlanePoint& p : differences)
        {
            sums.Add(p);
            meanD += p.y;
        }
        const double n = static_cast<double>(differences.size());
        meanD /= n;
        // The comparison is exact because the differences carry coordinates of ride points, so
        // marks that fell on one point have identical x. Differences of 4 and 8 cm at one point
        // give a level line at 6.
        const bool oneCoordinate = std::all_of(differences.begin(), differences.end(),
                                               [&](const VPlanePoint& p) { return p.x == differences.front().x; });
        if (oneCoordinate)
            line = HorizontalLine(meanD);
        else
            line = LinearRegressionLine(sums);
    }
    double At(double x) const { return LineYAtX(line, x); }

private:
    VLineEquation line;
};

void SubtractLine(std::span<float> h, const VAbsCoordData& coords, const VDifferences& differences)
{
    // The line is fixed before the first height changes. If the profile lies 30 cm above every
    // reference, the line is 30 throughout and all heights drop by 30; a growing difference also
    // takes out the tilt.
    const VDifferenceLine line(differences);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<float>(h[i] - line.At(coords.GetItem(i)));
}

// The point of a passport mark, or BAD_INDEX when the ride has none there.
std::uint64_t MarkPoint(const VAbsCoordData& coords, double x)
{
    // With the clamp off a mark outside the ride is not pulled to its first or last point, where
    // it would distort the correction.
    const std::uint64_t k = NearestPoint(coords, x, VClamp::Off);
    return k < coords.GetCount() ? k : BAD_INDEX;
}
} // namespace

bool VProfile::Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& coords,
                         double directionFactor)
{
    if ((!gradient.loaded && !pitch.loaded) || !coords.loaded)
    {
        message = NOT_LOADED_TEXT;
        return false;
    }
    const std::uint64_t n = coords.GetCount();
    const bool usePitch = OptionIsYes(L"USE_TANGAGE") && pitch.loaded;
    const VParameter& source = usePitch ? pitch : gradient;
    // A source longer than the coordinates is accepted and its surplus ignored; a shorter one
    // would be read past its end. This also catches the case where only the pitch is loaded but
    // its option is off.
    if (!source.loaded || source.GetCount() < n)
    {
        message = NOT_LOADED_TEXT;
        return false;
    }
    std::vector<float> h(n, 0.0f);
    double s = 0;
    // Trapezoid rule: each step adds the mean of the two end readings times the distance between
    // them. Gradients of 4 and 6 per mille over 10 m add 5 cm. The first point stays at 0, so the
    // heights are relative until Correct shifts them.
    for (std::uint64_t i = 1; i < n; ++i)
    {
        const double dx = coords.GetItem(i) - coords.GetItem(i - 1);
        if (usePitch)
        {
            const float meanPitch = (source.GetItem(i - 1) + source.GetItem(i)) * 0.5f;
            // The sine of an angle in radians times metres is a rise in metres, and 100 makes it
            // centimetres.
            s += dx * std::sin(meanPitch) * 100;
            // The pitch is the car's; the direction factor turns it onto the track.
            h[i] = static_cast<float>(s * directionFactor);
        }
        else
        {
            // per mille times metres is millimetres; a tenth of that is centimetres
            s += (static_cast<double>(source.GetItem(i - 1)) + source.GetItem(i)) / 2 * dx / 10;
            // The running sum stays in double and only the stored copy is rounded to float, so
            // rounding does not build up over a long ride.
            h[i] = static_cast<float>(s);
        }
    }
    Create(n, 0, 0.0f);
    SetValues(h);
    // This flag also makes a later Build return at once, without the corrections, so Integrate
    // called directly leaves a raw profile.
    loaded = true;
    message.clear();
    correctionText = UNBOUND_TEXT;
    return true;
}

void VProfile::Correct(const VAprinfo& aprinfo, const VAbsCoordData& coords,
                       const VTemplateParameter<double>& gpsAltitude)
{
    // The stages read heights and coordinates by the same index, so on a mismatch the profile and
    // its text stay as they are.
    const std::uint64_t n = GetCount();
    if (n == 0 || coords.GetCount() != n)
        return;
    VParameterValues<float> h = GetValues();
    const double first = coords.GetItem(0);
    const double last = coords.GetItem(n - 1);

    // Every point of the ride has its own altitude here, so all n differences shape the line.
    // Altitudes are in metres: a height of 250 cm against 2.0 m gives a difference of 50.
    if (OptionIsYes(L"USE_GPS_ALTITUDE") && gpsAltitude.loaded && gpsAltitude.GetCount() == n)
    {
        VDifferences d;
        d.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i)
            d.push_back({coords.GetItem(i), h[i] - gpsAltitude.GetItem(i) * 100});
        SubtractLine(h, coords, d);
        correctionText = GPS_TEXT;
    }

    if (OptionIsYes(L"USE_GNSS_ALTITUDE"))
    {
        VDifferences d;
        for (const VAprinfoGNSSLabel& mark : aprinfo.GetGnssLabels(first, last))
        {
            // The difference is taken at the ride point nearest the mark and stored under that
            // point's coordinate, because that is where h[k] applies.
            const std::uint64_t k = MarkPoint(coords, mark.coord);
            if (k != BAD_INDEX)
                d.push_back({coords.GetItem(k), h[k] - mark.altitude * 100});
        }
        // Without a usable mark the heights stay as the previous stage left them, and so does the
        // text.
        if (!d.empty())
        {
            SubtractLine(h, coords, d);
            correctionText = GNSS_TEXT;
        }
    }

    if (OptionIsYes(L"USE_PROFILE_REFERENCE_POINTS"))
    {
        VDifferences d;
        for (const VAprinfoProfLabel& mark : aprinfo.GetProfileMarks(first, last))
        {
            // Unlike the altitudes above, the mark's value is used unscaled, as centimetres.
            const std::uint64_t k = MarkPoint(coords, mark.coord);
            if (k != BAD_INDEX)
                d.push_back({coords.GetItem(k), h[k] - static_cast<double>(mark.value)});
        }
        if (!d.empty())
        {
            // Binding fits a piecewise correction that can change from mark to mark; otherwise one
            // straight line is subtracted from the whole ride.
            if (OptionIsYes(L"BIND_PROFILE"))
            {
                // Two marks can share a nearest point, so equal samples may occur, and sorting
                // brings them together. The samples (500, 3), (500, 3), (500, 5) become (500, 3),
                // (500, 5): only a full repeat is dropped, not a different height at the same
                // place.
                std::stable_sort(d.begin(), d.end(), [](const VPlanePoint& a, const VPlanePoint& b) { return a.x < b.x; });
                std::vector<VPlanePoint> samples;
                for (const VPlanePoint& p : d)
                {
                    if (!samples.empty() && AlmostEqual(samples.back().x, p.x) && AlmostEqual(samples.back().y, p.y))
                        continue;
                    samples.push_back(p);
                }
                VPiecewise correction;
                correction.FitSamples(samples, VPiecewiseBounds::Unbounded);
                for (std::uint64_t i = 0; i < n; ++i)
                    h[i] = static_cast<float>(h[i] - correction.ValueAt(coords.GetItem(i)));
            }
            else
            {
                SubtractLine(h, coords, d);
            }
            correctionText = REFERENCE_TEXT;
        }
    }
    SetValues(h);
}

bool VProfile::Build(const VParameter& gradient, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                     const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch, const VParameter& level,
                     double directionFactor)
{
    if (loaded)
        return true;
    if (!Integrate(gradient, pitch, coords, directionFactor))
        return false;
    Correct(aprinfo, coords, gpsAltitude);
    // The lowering comes after the corrections, which would otherwise pull the profile back up to
    // the reference heights. The absolute value makes the sign of the level irrelevant: 40 mm and
    // -40 mm both lower the point by 2 cm.
    if (VCalcOptions::Instance().GetVar(L"PROFILE_TYPE").ValueIs(L"по нижней нити") && level.loaded &&
        level.GetCount() == GetCount())
    {
        VParameterValues<float> h = GetValues();
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] = static_cast<float>(h[i] - std::fabs(level.GetItem(i) * 0.5) / 10);
        SetValues(h);
    }
    loaded = true;
    message.clear();
    return true;
}
