#pragma once

// Fixtures of the curve check tests: frame rows made point by point, and the fixed situation that also answers
// the curve lookups by coordinate.

#include <array>
#include <cmath>
#include <functional>

#include "calclib/detectors/VCurveFrameCalc.h"
#include "calclib/detectors/VCurveSituation.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"

// The curvature that gives the acceleration (m/s²) at the speed on level 0.
inline double CurvatureFor(double anp, double speed)
{
    return anp * 650000 / (speed * speed);
}

struct VCurveRowValues
{
    double curvature = 0;
    double level = 0;
    double wear = 0;
    double pprWear = 0;
    bool corruptWear = false;
    bool corruptCurvature = false;
};

inline VAnpFrameRecord CurveRow(double x, const VCurveRowValues& v)
{
    std::array<VPoint, 9> points;
    for (VPoint& point : points)
        point.InitFull(x, 0, 0, 0, static_cast<std::int32_t>(x), 0, 0, 50, 40, 100, 1000 + x);
    for (auto i : {VAnpFrameRecord::CURV_A, VAnpFrameRecord::CURV_B, VAnpFrameRecord::CURV})
    {
        points[i].value = v.curvature;
        points[i].corrupt = v.corruptCurvature ? 1 : 0;
    }
    for (auto i : {VAnpFrameRecord::LEVEL_A, VAnpFrameRecord::LEVEL_B, VAnpFrameRecord::LEVEL})
        points[i].value = v.level;
    points[VAnpFrameRecord::WEAR].value = v.wear;
    points[VAnpFrameRecord::WEAR].corrupt = v.corruptWear ? 1 : 0;
    points[VAnpFrameRecord::EXTRA_GRAPH].value = v.pprWear;
    return VAnpFrameRecord(points);
}

// Rows every step metres over [from, to] with the values the shape gives at each coordinate.
inline VCurveFrameCalc CurveRun(double from, double to, double step,
                                const std::function<VCurveRowValues(double)>& shape)
{
    VCurveFrameCalc run;
    const auto n = static_cast<long>(std::floor((to - from) / step + 1e-9));
    for (long i = 0; i <= n; ++i)
    {
        const double x = from + static_cast<double>(i) * step;
        run.Add(CurveRow(x, shape(x)));
    }
    return run;
}

// The curve lookups by coordinate: the zero lines as functions, the speed categories fixed; the kilometre and
// division index changes at kmBreak.
struct VFixedCurveSituation : VFixedGaugeSituation, VCurveSituation
{
    std::function<std::int32_t(double)> planSide = [](double) { return 0; };
    std::function<std::int32_t(double)> levelSide = [](double) { return 0; };
    std::function<std::int32_t(double)> planKindAt = [](double) { return 0; };
    std::function<std::int32_t(double)> levelKindAt = [](double) { return 0; };
    std::set<VSpeedCategory> categories{0};
    double kmBreak = 1e9;
    // The zero-line values (plan in rich units, level in mm).
    std::function<double(double)> planLine = [](double) { return 0.0; };
    std::function<double(double)> levelLine = [](double) { return 0.0; };

    double GetPlanZeroLine(double x) const override { return planLine(x); }
    double GetZeroLineB(double x) const override { return levelLine(x); }

    std::int32_t GetCurvePlanSide(double x) const override { return planSide(x); }
    std::int32_t GetCurveLevelSide(double x) const override { return levelSide(x); }
    std::int32_t GetCurvePlanKind(double x) const override { return planKindAt(x); }
    std::int32_t GetCurveLevelKind(double x) const override { return levelKindAt(x); }
    std::set<VSpeedCategory> GetCurveSpeedCategories(double, double) const override { return categories; }
    std::uint64_t GetKmAndDivisionIndex(double x) const override { return x < kmBreak ? 7 : 8; }
};

inline std::size_t CountType(const std::deque<VBasicOverstepPtr>& oversteps, std::uint32_t type)
{
    return static_cast<std::size_t>(std::count_if(oversteps.begin(), oversteps.end(),
                                                  [&](const VBasicOverstepPtr& o)
                                                  { return o->GetTypeCode() == static_cast<int>(type); }));
}
