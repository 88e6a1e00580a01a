// Lookups of the a-priori data by absolute coordinate on a synthetic main way of 500 km: kilometres with
// their pickets, speeds changing every few kilometres, a passport curve every 3 km. In coordinate order the
// searches find the record of the previous call or the next one (the remembered position of the list); at
// random they search. The figures are items per second: a million calls take 1e6 / rate seconds.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"

namespace
{

// Kilometres are numbered from 1, but coordinates run in metres from 0 to 500,000.
constexpr int KILOMETRES = 500;
constexpr double WAY_LENGTH = KILOMETRES * 1000.0;
constexpr std::size_t CALLS = 1000000;

// Makes a 600 m curve with marks at 0, 80, 520 and 600 m from base, all with the value 50000 /
// radius: 50 for a radius of 1000.
VAprinfoPlanCurve Curve(double base, double radius)
{
    VAprinfoPlanCurve curve;
    curve.isThere = 1;
    curve.orientation = 1;
    for (double offset : {0.0, 80.0, 520.0, 600.0})
    {
        VAprinfoCrvLabel mark;
        mark.coord = base + offset;
        mark.value = static_cast<float>(50000 / radius);
        curve.label.push_back(mark);
    }
    // The ends are taken from the marks, so the offsets above must stay in ascending order.
    curve.base = curve.label.front().coord;
    curve.end = curve.label.back().coord;
    VAprinfoPlanRadius element;
    element.radius = radius;
    curve.radius.push_back(element);
    return curve;
}

// The way is built once, on the first call, and shared by all the benchmarks, so any position its
// lists remember carries over from one to the next.
const VAprinfo& Way()
{
    static const VAprinfo aprinfo = []
    {
        VAprinfo a(1);
        for (int k = 0; k < KILOMETRES; ++k)
        {
            VAprinfoKmRecord km;
            km.km = k + 1;
            km.base = k * 1000.0;
            km.end = km.base + 1000;
            km.len = 1000;
            a.kmList.Add(km);
        }
        a.absCoordBase = 0;
        a.absCoordEnd = WAY_LENGTH;
        // No step in the loop header: each section starts at the end of the previous one, and the
        // cut to WAY_LENGTH ends the loop.
        for (double base = 0; base < WAY_LENGTH;)
        {
            VAprinfoSpeedRecord speed;
            speed.base = base;
            // The first section is 2 km long. From then on base / 1000 leaves 2 when divided by 4,
            // giving 4 km sections (2000 to 6000, 6000 to 10000) until the last, 498000 to 502000,
            // is cut at 500000.
            speed.end = std::min(base + 2000 + static_cast<int>(base / 1000) % 4 * 1000, WAY_LENGTH);
            // Gives 60, 100, 80, 60, 140 for the first five sections, so neighbouring sections
            // always differ in speed.
            const std::int32_t passenger = 60 + static_cast<int>(base / 1000) % 5 * 20;
            speed.spd = VSpeeds(VSpeed(passenger), VSpeed(passenger - 20));
            a.speedList.Add(speed);
            base = speed.end;
        }
        // Curves start at 1000, 4000 and so on to 499000, with radii from 600 to 1200. They cover
        // about a fifth of the way, so most lookups fall outside a curve.
        for (double base = 1000; base + 600 < WAY_LENGTH; base += 3000)
            a.crvPassport.curvePlanList.Add(Curve(base, 600 + static_cast<int>(base) % 7 * 100));
        a.CompleteDefaults();
        return a;
    }();
    return aprinfo;
}

// Steps of 0.5 m from 0 to 499,999.5; the end of the way itself is not reached.
std::vector<double> OrderedCoordinates()
{
    std::vector<double> xs(CALLS);
    for (std::size_t i = 0; i < CALLS; ++i)
        xs[i] = WAY_LENGTH * static_cast<double>(i) / CALLS;
    return xs;
}

// The fixed seed repeats the same sequence in every run, which keeps the figures comparable.
std::vector<double> RandomCoordinates()
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> coordinate(0, WAY_LENGTH);
    std::vector<double> xs(CALLS);
    for (double& x : xs)
        x = coordinate(random);
    return xs;
}

// The coordinates and the way are ready before the state loop, so only the lookups are timed. One
// iteration is a full pass over xs.
template <class F> void Lookups(benchmark::State& state, const std::vector<double>& xs, F lookup)
{
    const VAprinfo& aprinfo = Way();
    for (auto _ : state)
    {
        for (double x : xs)
            benchmark::DoNotOptimize(lookup(aprinfo, x));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * xs.size()));
}

// Each lambda has its own type, so Lookups is instantiated for each and the call can be inlined.
const auto KILOMETRE = [](const VAprinfo& a, double x) { return a.GetWayCoord(x); };
const auto PICKET = [](const VAprinfo& a, double x) { return a.GetPicket(x); };
const auto SPEED = [](const VAprinfo& a, double x) { return a.GetSpeed(PassengerCategory, x); };
const auto SPEED_WITH_RAMPS = [](const VAprinfo& a, double x) { return a.GetSpeedWithRamps(PassengerCategory, x); };
const auto CURVE = [](const VAprinfo& a, double x) { return a.GetPassportRadius(x); };

void KilometreInOrder(benchmark::State& s)
{
    Lookups(s, OrderedCoordinates(), KILOMETRE);
}
void KilometreAtRandom(benchmark::State& s)
{
    Lookups(s, RandomCoordinates(), KILOMETRE);
}
void PicketInOrder(benchmark::State& s)
{
    Lookups(s, OrderedCoordinates(), PICKET);
}
void PicketAtRandom(benchmark::State& s)
{
    Lookups(s, RandomCoordinates(), PICKET);
}
void SpeedInOrder(benchmark::State& s)
{
    Lookups(s, OrderedCoordinates(), SPEED);
}
void SpeedAtRandom(benchmark::State& s)
{
    Lookups(s, RandomCoordinates(), SPEED);
}
void SpeedWithRampsInOrder(benchmark::State& s)
{
    Lookups(s, OrderedCoordinates(), SPEED_WITH_RAMPS);
}
void SpeedWithRampsAtRandom(benchmark::State& s)
{
    Lookups(s, RandomCoordinates(), SPEED_WITH_RAMPS);
}
void CurveInOrder(benchmark::State& s)
{
    Lookups(s, OrderedCoordinates(), CURVE);
}
void CurveAtRandom(benchmark::State& s)
{
    Lookups(s, RandomCoordinates(), CURVE);
}

} // namespace

// With a million lookups to an iteration, the milliseconds shown read directly as nanoseconds per
// lookup.
BENCHMARK(KilometreInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(KilometreAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(PicketInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(PicketAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedWithRampsInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedWithRampsAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(CurveInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(CurveAtRandom)->Unit(benchmark::kMillisecond);
