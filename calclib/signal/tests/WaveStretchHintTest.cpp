// Waves made one after another with the hint of the last stretch take the same points as waves made alone,
// whether the next ends lie near the last, far from them or off the source. A stretch taken of an ordered source
// knows its order, and finds the nearest point as a pass over a copy of its points does.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calclib/signal/VWave.h"

TEST(WaveStretchHint, HintedWavesTakeThePointsOfWavesMadeAlone)
{
    for (const double step : {0.25, -0.25})
    {
        SCOPED_TRACE(step);
        std::vector<VPoint> points(400);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].Init(step * static_cast<double>(i / 3 * 3), static_cast<double>(i));
        const VPointSpan source(points);
        const std::int32_t order = PointDequeCoordOrder(source);
        VStretchHint hint;
        // Near the last ends, a jump, ends the other way round, a stretch beyond the source, and one end kept
        // while the other moves far.
        const std::vector<std::pair<double, double>> ends{{10, 20}, {9, 20}, {9, 25},   {8.5, 19}, {60, 90}, {20, 90},
                                                          {20, 2},  {-5, 3}, {95, 120}, {30, 30},  {29, 31}, {29, 80}};
        for (const auto& [x1, x2] : ends)
        {
            VPoint a;
            a.Init(step > 0 ? x1 : -x1, 1);
            VPoint b;
            b.Init(step > 0 ? x2 : -x2, 2);
            const VWavePtr alone = MakeWave(a, b, source, order);
            const VWavePtr hinted = MakeWave(a, b, source, order, hint);
            ASSERT_EQ(hinted->points.size(), alone->points.size()) << x1 << " " << x2;
            EXPECT_EQ(hinted->points.begin(), alone->points.begin());
        }
    }
}

TEST(WaveStretchHint, OrderedStretchFindsTheNearestPointAsAPassDoes)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double step : {0.25, -0.25, 0.1, -0.1})
    {
        SCOPED_TRACE(step);
        // Runs of three equal coordinates, and steps of 0.1 whose distances round unevenly.
        std::vector<VPoint> points(120);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].Init(step * static_cast<double>(step == 0.25 || step == -0.25 ? i / 3 * 3 : i), 0);
        const VPointSpan source(points);
        VPoint a;
        a.Init(points[10].coord, 1);
        VPoint b;
        b.Init(points[100].coord, 2);
        const VWavePtr wave = MakeWave(a, b, source, PointDequeCoordOrder(source));
        ASSERT_TRUE(wave->points.KnownOrder());
        EXPECT_EQ(*wave->points.KnownOrder(), step > 0 ? 1 : -1);
        const VPointSpan copy(std::vector<VPoint>(wave->points.begin(), wave->points.end()));
        ASSERT_FALSE(copy.KnownOrder());
        EXPECT_EQ(PointDequeCoordOrder(copy), *wave->points.KnownOrder());
        std::vector<double> targets{inf, -inf, std::nan(""), 0, 1e9, -1e9};
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            targets.push_back(points[i].coord);
            targets.push_back(points[i].coord + step / 2);
            targets.push_back(points[i].coord + step * 0.3);
            targets.push_back(std::nextafter(points[i].coord + step / 2, inf));
        }
        for (const double x : targets)
            EXPECT_EQ(&PointDequeNearestPoint(wave->points, x) - wave->points.begin(),
                      &PointDequeNearestPoint(copy, x) - copy.begin())
                << x;
    }
}

TEST(WaveStretchHint, EndsAnyNumberOfPointsFromTheHintTakeThePointsOfWavesMadeAlone)
{
    // Each end moves up to twice as many points as are walked from the hint, either way, on its own or together.
    for (const double step : {0.25, -0.25})
    {
        SCOPED_TRACE(step);
        std::vector<VPoint> points(400);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].Init(step * static_cast<double>(i), 0);
        const VPointSpan source(points);
        const std::int32_t order = PointDequeCoordOrder(source);
        for (int shift = -40; shift <= 40; ++shift)
        {
            for (const auto& [moveLow, moveHigh] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
            {
                VStretchHint hint;
                auto wave = [&](int low, int high)
                {
                    VPoint a;
                    a.Init(step * low, 1);
                    VPoint b;
                    b.Init(step * high, 2);
                    const VWavePtr alone = MakeWave(a, b, source, order);
                    const VWavePtr hinted = MakeWave(a, b, source, order, hint);
                    ASSERT_EQ(hinted->points.size(), alone->points.size()) << low << " " << high;
                    EXPECT_EQ(hinted->points.begin(), alone->points.begin()) << low << " " << high;
                };
                wave(150, 250);
                wave(150 + shift * moveLow, 250 + shift * moveHigh);
            }
        }
    }
}
