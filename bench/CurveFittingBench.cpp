// Automatic marking and optimisation of every curve of a long synthetic ride (a curve every 5 km), and the
// zero lines of those curves fitted by fact and passport on the worker threads. The rides are written once
// per length; the figures are curves per second.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/profile/VZeroLineVariants.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveRide.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"

namespace
{

// Two benchmarks share one ride per length, which Ride builds on first request and keeps until the
// program exits; both ask for it before their timed loop, so its construction is not measured.
// Ride writes a synthetic file, opens it as a data set and has Fill replace three series in
// memory. The first benchmark takes each passport curve through marking, normalising, fitting and
// optimising in a VCurve. The second cuts a level series around each curve before timing, then
// builds zero lines from those series and the passport's level shape.
struct VBenchRide
{
    // Members are destroyed in reverse order, so the data set goes before the folder that holds
    // its ride file; keep the folder first.
    TempFolder folder;
    testkit::VSyntheticRide synthetic;
    VDataSet dataSet;
};

// Sizes the series to one value per frame and narrows each computed double to float. The plain
// function pointer accepts only lambdas without captures, so a value depends on the ride and the
// frame index alone.
void Fill(VBenchRide& ride, std::int32_t code, double (*value)(const testkit::VSyntheticRide&, std::uint64_t))
{
    VParameter& parameter = ride.dataSet.GetParameter(code);
    const std::uint64_t count = ride.dataSet.GetFrameCount();
    parameter.Create(count, 1, 0.0f);
    for (std::uint64_t i = 0; i < count; ++i)
        parameter.GetItem(i) = static_cast<float>(value(ride.synthetic, i));
    ride.dataSet.MarkChanged(code);
}

// A ride of the length with a curve every 5 km, radii 600 to 990 m, alternating sides; the derived series
// the fitting reads filled from the passport.
VBenchRide& Ride(int kilometres)
{
    // The map owns each ride through a pointer, so a reference handed out earlier stays valid when
    // another length is added.
    static std::map<int, std::unique_ptr<VBenchRide>> rides;
    auto& ride = rides[kilometres];
    if (ride)
        return *ride;
    VDetectOptions::SetInitialized();
    ride = std::make_unique<VBenchRide>();
    testkit::VSyntheticRide& synthetic = ride->synthetic;
    synthetic.ClearPassport();
    synthetic.SetKilometres(1, std::vector<double>(kilometres, 1000.0));
    // A length of 50 gives 10 curves and 500 gives 100. Curve 41 starts at 206000 m with radius
    // 610 m (41 % 40 is 1) and orientation 1; even indices get -1.
    for (int i = 0; i < kilometres / 5; ++i)
        synthetic.AddCurve({i * 5000.0 + 1000, 60, 300, 60, 600 + 10.0 * (i % 40), 80, i % 2 ? 1 : -1});
    synthetic.AddSpeed({0, kilometres * 1000.0, 120, 80});
    const auto path = ride->folder.Path() / "ride.c4f";
    synthetic.Write(path);
    ride->dataSet.Open(platform::ToWide(path), VFileOpenMode::Read);
    ride->dataSet.Load(PRM_ABS_COORD);
    // The course is the ride's own PRM_KURS value at the frame, while the two series below are
    // computed from the passport at the frame's coordinate.
    Fill(*ride, PRM_COURSE, [](const testkit::VSyntheticRide& s, std::uint64_t i) { return s.Value(PRM_KURS, i); });
    Fill(*ride, PRM_CURV_FROM_KURS,
         [](const testkit::VSyntheticRide& s, std::uint64_t i) { return s.PassportCurvature(s.GetCoord(i)); });
    Fill(*ride, PRM_WEIGHTED_LEVEL,
         [](const testkit::VSyntheticRide& s, std::uint64_t i) { return s.PassportLevel(s.GetCoord(i)); });
    return *ride;
}

void BM_MarkAndOptimizeEveryCurve(benchmark::State& state)
{
    VBenchRide& ride = Ride(static_cast<int>(state.range(0)));
    const auto& passport = ride.synthetic.GetCurves();
    for (auto _ : state)
    {
        VCurveList curves;
        VSidewayList sideways;
        VLineMarkList lineMarks;
        VCurveRide view(ride.dataSet, curves, sideways, lineMarks);
        for (const testkit::VSyntheticCurve& c : passport)
        {
            VCurve curve;
            // The first curve starts at 1000 m, so its 300 m margin begins at 700 m, still inside
            // the ride.
            curve.MarkFromSeries(view, ride.synthetic.GetFrame(c.start - 300), ride.synthetic.GetFrame(c.End() + 300),
                                 false);
            curve.NormalizePlan(view);
            curve.FitPlanMarks(view, true);
            if (curve.GetLevelMarks().size() != curve.GetPlanMarks().size())
                curve.RebuildLevelMarks(view);
            curve.NormalizeLevel();
            curve.FitLevelMarks(view);
            // A curve with fewer than four plan marks skips the optimisation but is still appended
            // and counted in the rate.
            if (curve.GetPlanMarks().size() >= 4)
                curve.Optimize(view);
            curves.Append(curve);
        }
        benchmark::DoNotOptimize(curves.GetCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * passport.size()));
    state.counters["curves"] = static_cast<double>(passport.size());
}
BENCHMARK(BM_MarkAndOptimizeEveryCurve)->Arg(50)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ZeroLinesOfEveryCurveByFactAndPassport(benchmark::State& state)
{
    VBenchRide& ride = Ride(static_cast<int>(state.range(0)));
    const auto& passport = ride.synthetic.GetCurves();
    const VAbsCoordData& x = ride.dataSet.GetAbsCoord();
    const VParameter& level = ride.dataSet.GetParameter(PRM_WEIGHTED_LEVEL);
    std::vector<VPointList> series;
    for (const testkit::VSyntheticCurve& c : passport)
    {
        VPointList s;
        for (std::uint64_t i = ride.synthetic.GetFrame(c.start - 100); i <= ride.synthetic.GetFrame(c.End() + 100); ++i)
            s.push_back({x.GetItem(i), level.GetItem(i)});
        series.push_back(std::move(s));
    }
    const VSpeeds speeds;
    for (auto _ : state)
    {
        VZeroLine line;
        // Each curve adds a trapezoid: the level grows from zero over the entry transition, holds,
        // and returns to zero at the end. The first curve, with orientation -1 and level 80, goes
        // from (1000, 0) to (1060, -80). All curves are in the line before the first build.
        for (const testkit::VSyntheticCurve& c : passport)
            line.AddToMainRepository({{c.start, 0},
                                      {c.start + c.transitionIn, c.orientation * c.level},
                                      {c.End() - c.transitionOut, c.orientation * c.level},
                                      {c.End(), 0}});
        for (const VPointList& s : series)
        {
            VPointList directions;
            // The margins are equal, so the middle sample falls within the curve and its sign
            // gives the side for every point; zero counts as positive.
            const double side = s[s.size() / 2].y >= 0 ? 1.0 : -1.0;
            for (const point_t& p : s)
                directions.push_back({p.x, side});
            const VZeroLineVariantInputs inputs{s, s, directions, s, {}, 10, 10, speeds, false, true};
            benchmark::DoNotOptimize(BuildFromVariants(line, inputs).size());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * passport.size()));
    state.counters["curves"] = static_cast<double>(passport.size());
}
BENCHMARK(BM_ZeroLinesOfEveryCurveByFactAndPassport)->Arg(50)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
