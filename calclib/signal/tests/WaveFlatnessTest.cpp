// The flatness of a wave at its middle: a wave whose points keep their coordinate order gives what the same
// points give with no order known, which looks at every point, whichever points lie at the window's edges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calclib/signal/VWave.h"

namespace
{
struct VFlatCase
{
    const char* name;
    std::vector<double> coords;
    std::vector<double> values;
    // The wave's end coordinates and the window.
    double x1;
    double x2;
    double window;
    // The spread of the values within the window: flat for a threshold above it; NaN when never flat.
    double spread;
};

VWave WaveOver(const VFlatCase& c, const VPointSpan& points)
{
    VWave wave;
    wave.first.Init(c.x1, 0);
    wave.second.Init(c.x2, 0);
    wave.points = points;
    return wave;
}
} // namespace

TEST(WaveFlatness, OrderedWaveIsFlatAsAPassOverAllPointsSays)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<VFlatCase> cases{
        // Spikes just outside the window at both ends; 10 and 14 lie on its edges.
        {"rising", {8, 9.5, 10, 11, 12, 13, 14, 14.5, 16}, {50, 50, 1, 2, 0, 2, 3, 50, 50}, 11, 13, 4, 3},
        {"falling", {16, 14.5, 14, 13, 12, 11, 10, 9.5, 8}, {50, 50, 3, 2, 0, 2, 1, 50, 50}, 13, 11, 4, 3},
        // Runs of equal coordinates across the edges.
        {"runs", {9, 9, 10, 10, 12, 14, 14, 15, 15}, {40, 40, 1, 5, 2, 0, 3, 40, 40}, 10, 14, 4, 5},
        // A NaN value first within the window is never flat; NaN values after it are left out.
        {"nan first", {9, 10, 11, 12, 13}, {40, nan, 1, 2, 40}, 10, 12, 2, nan},
        {"nan later", {9, 10, 11, 12, 13}, {40, 1, nan, 2, 40}, 10, 12, 2, 1},
        // No point within the window: flat for any positive threshold.
        {"gap", {9, 11, 13, 15}, {0, 10, 20, 30}, 10, 14, 0.5, 0},
        {"all inside", {11, 11.5, 12, 12.5, 13}, {1, 4, 2, 0, 3}, 11, 13, 8, 4},
        // A wave end without a coordinate puts every point within the window.
        {"no middle", {9, 10, 11}, {0, 7, 3}, nan, 10, 2, 7},
        {"infinite ends", {-inf, 11, 12, 13, inf}, {90, 1, 2, 3, 90}, 11, 13, 4, 2},
    };
    for (const VFlatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<VPoint> points(c.coords.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].Init(c.coords[i], c.values[i]);
        const VPointSpan source(points);
        const std::int32_t order = PointDequeCoordOrder(source);
        ASSERT_NE(order, 0);
        const VWave ordered = WaveOver(c, source.Sub(source.begin(), source.end(), order));
        const VWave plain = WaveOver(c, VPointSpan(points));
        ASSERT_FALSE(plain.points.KnownOrder());
        const std::vector<double> thresholds =
            std::isnan(c.spread) ? std::vector<double>{0, 1, 1e9}
                                 : std::vector<double>{c.spread, std::nextafter(c.spread, inf), c.spread + 1};
        for (const double threshold : thresholds)
        {
            const bool expected = !std::isnan(c.spread) && threshold > c.spread;
            EXPECT_EQ(ordered.IsFlatAtMiddle(c.window, threshold), expected) << threshold;
            EXPECT_EQ(plain.IsFlatAtMiddle(c.window, threshold), expected) << threshold;
        }
    }
}
