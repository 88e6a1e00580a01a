// The simplification and cleaning rules of the plan and level zero-line traits.

#include "calclib/profile/VZeroLineTraits.h"

#include "baselib/geometry/Geodesy.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VLogStream.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/ZeroLineFitMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double RICH_SCALE = 1.4017381553125878;
constexpr int LOG_DEBUG = 4;
constexpr int LOG_WARNING = 2;

bool DetectOptionIsYes(const wchar_t* key)
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(key).IsYes();
}

bool AboveHighSpeed(const VSpeeds& speeds)
{
    return IsSpeedAbove(speeds.GetMaxSpeed(), 140);
}

// Both ends count as inside, and a and b may come in either order, so the test serves rising and
// falling steps alike.
bool Between(double y, double a, double b)
{
    return std::min(a, b) <= y && y <= std::max(a, b);
}

// Zero counts as positive, so the result is never 0 and two signs can be compared directly.
int RuleSign(double value)
{
    return value >= 0 ? 1 : -1;
}

// Segment lengths of the window i … i + 3: the first and the last segment.
void OuterLengths(const VPointList& p, std::size_t i, double& l1, double& l2)
{
    l1 = std::fabs(p[i + 1].x - p[i].x);
    l2 = std::fabs(p[i + 3].x - p[i + 2].x);
}

// Joins the two flats around the transition (points first, first + 1) into one at their length-weighted mean.
void JoinAroundTransition(VPointList& p, std::size_t first)
{
    // The window is flat i to i + 1, transition, flat i + 2 to i + 3, so first must be at least 1
    // and a point must follow the transition. Flats of 100 m at 10 and 300 m at 14 join at (100·10
    // + 300·14) / 400 = 13.
    const std::size_t i = first - 1;
    double l1 = 0;
    double l2 = 0;
    OuterLengths(p, i, l1, l2);
    const double joined = (l1 * p[i].y + l2 * p[i + 3].y) / (l1 + l2);
    p[i].y = joined;
    p[i + 3].y = joined;
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(first), p.begin() + static_cast<std::ptrdiff_t>(first + 2));
}

// Drops the flat that starts at first; the points on either side of it then form one direct ramp.
// Removing two points at once keeps the alternation of ramps and flats.
void RemovePair(VPointList& p, std::size_t first)
{
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(first), p.begin() + static_cast<std::ptrdiff_t>(first + 2));
}

zel::interval<double> SegmentRange(const point_t& a, const point_t& b)
{
    return zel::interval<double>(std::min(a.x, b.x), std::max(a.x, b.x), true, true);
}

// The radius of a plan value (curvature units, rich or not, are taken times the rich scale).
double PlanRadius(double value)
{
    return CurvatureFromRadius(value * RICH_SCALE);
}

} // namespace

// Turns the mean curvature of the series points between a and b, ends included, into a signed
// radius. The series must be sorted by ascending x for the binary search. Values are averaged with
// their signs, so opposite curvatures cancel out.
double MeanRadiusOver(const VPointList& series, const point_t& a, const point_t& b)
{
    const double from = std::min(a.x, b.x);
    const double to = std::max(a.x, b.x);
    const auto begin =
        std::lower_bound(series.begin(), series.end(), from, [](const point_t& p, double x) { return p.x < x; });
    double sum = 0.0;
    std::size_t count = 0;
    for (auto p = begin; p != series.end() && p->x <= to; ++p)
    {
        sum += p->y;
        ++count;
    }
    // No points in the range is treated like a straight, which has the radius 50000 here.
    if (count == 0)
        return 50000.0;
    const double mean = sum / static_cast<double>(count);
    // A mean of 50 gives 1000 m and one of -25 gives -2000 m. Means within ±1 are held at 50000,
    // which avoids a division by zero and huge radii on near-straight track.
    return std::fabs(mean) > 1 ? 50000.0 / mean : 50000.0;
}

double VZeroLineTraitsPlan::AreaToAngle(double area) const
{
    // The area is curvature times length, and with curvature as 50000/R the division leaves length
    // over radius, in radians. A curvature of 100 (R = 500 m) over 50 m has the area 5000 and
    // turns by 0.1.
    return (rich ? area * RICH_SCALE : area) / 50000.0;
}

bool VZeroLineTraitsPlan::Clean(VPointList& points, const VPointList&, const VSpeeds& speeds, bool passport) const
{
    if (points.size() < 5)
        return false;
    // Curvature of the largest radius still taken for a curve: 15000 or 13000 m above 140 km/h, 10000 or
    // 5000 m below, the larger radius for the passport variant.
    const double radius = AboveHighSpeed(speeds) ? (passport ? 15000.0 : 13000.0) : (passport ? 10000.0 : 5000.0);
    // 10000 m gives a threshold of 5 and 5000 m gives 10; for rich values the latter drops to
    // about 7.13. The passport variant therefore zeroes fewer points.
    double threshold = 50000.0 / radius;
    if (rich)
        threshold = std::fabs(threshold / RICH_SCALE);
    bool changed = false;
    // Points already at zero are skipped, so a second call on the same line reports no change.
    for (point_t& p : points)
        if (std::fabs(p.y) < threshold && p.y != 0.0)
        {
            p.y = 0.0;
            changed = true;
        }
    return changed;
}

// Looks for transitions between two flats that could be replaced by a single flat. The turning
// angle such a change would cost is the area between the three segments of the window and the
// length-weighted mean level. Each candidate is stored under its angle with the index of the
// transition's first point, the form JoinAroundTransition expects.
VZeroLineCandidates VZeroLineTraitsPlan::FindTransitionCandidates(const VPointList& p, double threshold) const
{
    VZeroLineCandidates candidates;
    for (std::size_t i = 0; i + 3 < p.size(); ++i)
    {
        if (p[i + 1].y == p[i + 2].y)
            continue;
        double l1 = 0;
        double l2 = 0;
        OuterLengths(p, i, l1, l2);
        const VLineEquation level = HorizontalLine((l1 * p[i + 1].y + l2 * p[i + 2].y) / (l1 + l2));
        double area = 0.0;
        for (std::size_t k = i; k < i + 3; ++k)
            area += AreaBetweenLines(level, LineByTwoPoints(p[k], p[k + 1]), SegmentRange(p[k], p[k + 1]));
        const double angle = AreaToAngle(area);
        if (angle < threshold)
        {
            VLogStream(LOG_DEBUG) << L"Изменение угла поворота меньше порога. " << AngleTextShort(angle)
                                  << L". Переходная может быть удалена.";
            candidates.emplace(angle, i + 1);
        }
    }
    return candidates;
}

VZeroLineCandidates VZeroLineTraitsPlan::FindCircularCandidates(const VPointList& p, double threshold) const
{
    VZeroLineCandidates candidates;
    for (std::size_t i = 0; i + 3 < p.size(); ++i)
    {
        // Only a flat that forms a step between its neighbours qualifies. One that stands above or
        // below both is a curve in its own right, and removing it would lose that curve.
        if (p[i + 1].y != p[i + 2].y || !Between(p[i + 1].y, p[i].y, p[i + 3].y))
            continue;
        const double angle = AreaToAngle(FourPointArea(p[i], p[i + 1], p[i + 2], p[i + 3], 1, 1));
        if (angle < threshold)
        {
            VLogStream(LOG_DEBUG) << L"Изменение угла поворота меньше порога. " << AngleTextShort(angle)
                                  << L". Круговая может быть удалена.";
            candidates.emplace(angle, i + 1);
        }
    }
    return candidates;
}

// Applies at most one change per call. Circular curves are examined only when no transition
// qualifies, and in both cases the first entry of the candidate container is used, so a caller
// must call again to simplify further.
bool VZeroLineTraitsPlan::ReduceByAngle(VPointList& points, const VSpeeds& speeds, const VPointList& reference) const
{
    double minutes = AboveHighSpeed(speeds) ? ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS::Instance().GetValue()
                                            : ZERO_LINE_MIN_ANGLE_LOW_SPEEDS::Instance().GetValue();
    if (!reference.empty())
        minutes *= 0.7;
    // The cast drops fractions of a minute: a setting of 15 with a reference becomes 10.5 and then
    // 10 minutes.
    const double threshold = DegMinSecToRadians(0, static_cast<int>(minutes), 0);
    if (const VZeroLineCandidates transitions = FindTransitionCandidates(points, threshold); !transitions.empty())
    {
        JoinAroundTransition(points, transitions.begin()->second);
        return true;
    }
    if (const VZeroLineCandidates circulars = FindCircularCandidates(points, threshold); !circulars.empty())
    {
        RemovePair(points, circulars.begin()->second);
        return true;
    }
    return false;
}

bool VZeroLineTraitsPlan::Reduce(VPointList& points, const VPointList&, const VSpeeds& speeds,
                                 const VPointList& reference, bool) const
{
    // Four points are a single curve with its two ramps, which these rules do not break up.
    if (points.size() < 5)
        return false;
    // The rules work on a copy, which replaces the caller's points only once a rule has matched.
    VPointList p = points;
    // With this option on, the angle rules replace the radius rules below entirely, even when they
    // find nothing to remove.
    if (DetectOptionIsYes(L"ZERO_LINE_CHECK_ANGLE"))
    {
        if (!ReduceByAngle(p, speeds, reference))
            return false;
        points = std::move(p);
        return true;
    }
    // Radius rules: the first window that matches is applied.
    for (std::size_t i = 0; i + 3 < p.size(); ++i)
    {
        double l1 = 0;
        double l2 = 0;
        OuterLengths(p, i, l1, l2);
        if (p[i + 1].y != p[i + 2].y)
        {
            const double joined = (l1 * p[i].y + l2 * p[i + 3].y) / (l1 + l2);
            const double r = std::fabs(PlanRadius(joined));
            const double length = std::min(l1, l2);
            // The allowed difference in percent depends on the radius after joining and on the
            // shorter flat. At 600 m it is 10 when that flat is 50 m long but 20 when it is 30 m;
            // at 3000 m it is 30 when the flat exceeds 100 m. The comparison with the largest
            // double keeps such a radius at 20.
            double tolerance = 20;
            if (r <= 650 && length > 40)
                tolerance = 10;
            else if (r > 2000 && r < std::numeric_limits<double>::max() && length > 100)
                tolerance = 30;
            const double r1 = std::fabs(PlanRadius(p[i + 1].y));
            const double r2 = std::fabs(PlanRadius(p[i + 2].y));
            if (RelativeDifferencePercent(r1, r2) < tolerance)
            {
                JoinAroundTransition(p, i + 1);
                points = std::move(p);
                return true;
            }
        }
        else if (Between(p[i + 1].y, p[i].y, p[i + 3].y) &&
                 std::fabs(p[i + 1].x - p[i + 2].x) < (reference.empty() ? 15.0 : 5.0))
        {
            // A flat this short between a lower and a higher neighbour is absorbed into one ramp;
            // the limit is 15 m, or 5 m when there is a reference.
            RemovePair(p, i + 1);
            points = std::move(p);
            return true;
        }
    }
    return false;
}

bool VZeroLineTraitsPlan::CheckDeviation(const VPointList& points, const VPointList& series) const
{
    // The area over 50000 is an angle in radians. An area of 500 gives about 0.57 degrees and
    // warns, 400 gives about 0.46 and stays silent.
    const double degrees = MaxDeviationArea(series, points) / 50000.0 * 180.0 / PI;
    if (degrees <= 0.5)
        return false;
    VLogStream(LOG_WARNING) << L"Отклонение кривизны от нулевой линии на " << degrees << L". Возможно пропущен радиус.";
    return true;
}

bool VZeroLineTraitsLevel::Clean(VPointList& points, const VPointList& directions, const VSpeeds&, bool) const
{
    if (points.size() < 5)
        return false;
    VPointList p = points;
    for (std::size_t j = 0; j + 1 < p.size(); ++j)
    {
        if (p[j].y != p[j + 1].y)
            continue;
        // A plateau whose side the measured directions seldom confirm is taken for a straight.
        const int side = (p[j].y > 0) - (p[j].y < 0);
        const zel::interval<double> range = SegmentRange(p[j], p[j + 1]);
        std::size_t n = 0;
        std::size_t k = 0;
        for (const point_t& d : directions)
            if (range.contains(d.x))
            {
                ++n;
                if (d.y == side)
                    ++k;
            }
        // Integer division sets the limit: of 10 directions at least 3 must agree to keep the
        // plateau. With fewer than 3 directions in the range the limit is 0, so a plateau without
        // enough data is kept.
        if (k < n / 3)
        {
            p[j].y = 0.0;
            p[j + 1].y = 0.0;
        }
    }
    TrimZeroEnds(p);
    bool changed = p.size() != points.size();
    // Runs only when the sizes are equal, so indexing both lists with i is valid.
    for (std::size_t i = 0; !changed && i < p.size(); ++i)
        changed = p[i].y != points[i].y;
    if (changed)
        points = std::move(p);
    return changed;
}

// Tests each transition by up to three rules: a small step in level, different levels on nearly
// the same radius, and a larger level on a larger radius. All of them store the step under its
// size, so candidates from different rules compete on the same scale. The two radius rules need
// the option, no reference and no flag.
VZeroLineCandidates VZeroLineTraitsLevel::FindTransitionCandidates(const VPointList& p, const VPointList& curvature,
                                                                   const VSpeeds& speeds, const VPointList& reference,
                                                                   bool flag) const
{
    VZeroLineCandidates candidates;
    const bool passport = !reference.empty();
    const double stepThreshold = AboveHighSpeed(speeds) ? (passport ? 5.0 : 10.0) : (passport ? 10.0 : 15.0);
    const bool radiusRules = !flag && !passport && DetectOptionIsYes(L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL");
    for (std::size_t i = 0; i + 3 < p.size(); ++i)
    {
        if (p[i + 1].y == p[i + 2].y)
            continue;
        const double delta = std::fabs(p[i + 1].y - p[i + 2].y);
        // Both levels must exceed minLevel, so a step down to nearly zero is not taken for a small
        // change within a curve. At low speeds without a reference 40 to 50 mm qualifies, while 8
        // to 20 mm does not.
        if (delta < stepThreshold && std::fabs(p[i + 1].y) > minLevel && std::fabs(p[i + 2].y) > minLevel)
        {
            VLogStream(LOG_DEBUG) << L"Изменение возвышения меньше порога: " << delta
                                  << L". Переходная может быть удалена.";
            candidates.emplace(delta, i + 1);
            continue;
        }
        if (!radiusRules)
            continue;
        // Each mean covers one flat together with the transition, so the two ranges overlap there.
        const double ra = MeanRadiusOver(curvature, p[i], p[i + 2]);
        const double rb = MeanRadiusOver(curvature, p[i + 1], p[i + 3]);
        if (RelativeDifferencePercent(ra, rb) < 5)
        {
            const double l1 = std::fabs(p[i + 1].x - p[i].x);
            const double lt = std::fabs(p[i + 2].x - p[i + 1].x);
            const double l2 = std::fabs(p[i + 3].x - p[i + 2].x);
            // Half the transition is added to each flat. With a 40 m flat, a 20 m transition and a
            // 20 mm step the product is 50·20 = 1000, which is enough for a candidate; one short
            // side suffices.
            if ((l1 + 0.5 * lt) * delta < 1300 || delta * (0.5 * lt + l2) < 1300)
            {
                VLogStream(LOG_DEBUG) << L"Различное возвышение на одном радиусе."
                                      << L" Переходная может быть удалена.";
                candidates.emplace(delta, i + 1);
            }
            // Leaves the last rule to windows whose radii really differ.
            continue;
        }
        // Levels of 60 and 40 on radii of 1000 and 600 m give two positive signs and a candidate;
        // with the radii exchanged the signs differ and the transition stays.
        if (RuleSign(p[i + 1].y - p[i + 2].y) == RuleSign(ra - rb))
        {
            VLogStream(LOG_DEBUG) << L"Большее возвышение на большем радиусе." << L" Переходная может быть удалена.";
            candidates.emplace(delta, i + 1);
        }
    }
    return candidates;
}

VZeroLineCandidates VZeroLineTraitsLevel::FindPlateauCandidates(const VPointList& p, const VPointList&,
                                                                const VPointList& reference) const
{
    VZeroLineCandidates candidates;
    if (!DetectOptionIsYes(L"ZERO_LINE_CHECK_DIFF_LEVEL"))
        return candidates;
    const double threshold = reference.empty() ? ZERO_LINE_LEVEL_DIFF_AREA::Instance().GetValue()
                                               : ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT::Instance().GetValue();
    for (std::size_t i = 0; i + 3 < p.size(); ++i)
    {
        if (p[i + 1].y != p[i + 2].y)
            continue;
        const double area = FourPointArea(p[i], p[i + 1], p[i + 2], p[i + 3], 1, 1);
        if (Between(p[i + 1].y, p[i].y, p[i + 3].y) && area < threshold)
        {
            VLogStream(LOG_DEBUG) << L"Элементы нулевой линии по уровню могут быть удалены. Площадь: " << area;
            // The area only decides whether a plateau qualifies; the candidates are keyed by
            // plateau length.
            candidates.emplace(std::fabs(p[i + 1].x - p[i + 2].x), i + 1);
        }
    }
    return candidates;
}

bool VZeroLineTraitsLevel::Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds,
                                  const VPointList& reference, bool flag) const
{
    // A line of four points or fewer skips the joining rules but still undergoes the noise test
    // below.
    if (points.size() > 4)
    {
        VPointList p = points;
        if (const VZeroLineCandidates transitions = FindTransitionCandidates(p, curvature, speeds, reference, flag);
            !transitions.empty())
        {
            JoinAroundTransition(p, transitions.begin()->second);
            points = std::move(p);
            return true;
        }
        if (const VZeroLineCandidates plateaus = FindPlateauCandidates(p, curvature, reference); !plateaus.empty())
        {
            RemovePair(p, plateaus.begin()->second);
            points = std::move(p);
            return true;
        }
    }
    // A line that never leaves the measuring noise is no curve at all. An empty line has nothing to remove,
    // so a caller that reduces until nothing changes comes to an end.
    const double noise = reference.empty() ? 9.0 : 5.0;
    // One point above the limit keeps the whole line. A line whose values reach 8 mm is cleared
    // without a reference but kept with one.
    if (points.empty() ||
        !std::all_of(points.begin(), points.end(), [noise](const point_t& p) { return std::fabs(p.y) <= noise; }))
        return false;
    points.clear();
    return true;
}
