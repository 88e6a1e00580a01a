/*
 * Checks which source points a wave takes, and that spans keep their points when what they were
 * taken from changes. The wave test lets MakeWave choose points from ascending, reversed and
 * shuffled copies of one source and compares them with a full scan. The span tests take spans
 * first, then append, drop or clear, and read the earlier spans again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "calclib/signal/VWave.h"

namespace
{

VPointSequence Source(const std::vector<double>& coords)
{
    VPointSequence points;
    for (std::size_t i = 0; i < coords.size(); ++i)
    {
        VPoint point;
        // The index as value tells points of equal coordinate apart, so comparing values shows
        // both which points were taken and in what order.
        point.Init(coords[i], static_cast<double>(i));
        points.push_back(point);
    }
    return points;
}

// The points within 1 m beyond both ends, by a pass over the whole source.
std::vector<double> Expected(const VPoint& a, const VPoint& b, const VPointSequence& source)
{
    std::vector<double> values;
    for (const VPoint& point : source)
        if (point.coord >= std::min(a.coord, b.coord) - 1 && point.coord <= std::max(a.coord, b.coord) + 1)
            values.push_back(point.value);
    return values;
}

std::vector<double> Values(const VWave& wave)
{
    std::vector<double> values;
    for (const VPoint& point : wave.points)
        values.push_back(point.value);
    return values;
}

} // namespace

TEST(WaveRange, OrderOfTheSourceCoordinates)
{
    // An empty source counts as ascending, and equal neighbours break neither order.
    EXPECT_EQ(PointDequeCoordOrder(Source({})), 1);
    EXPECT_EQ(PointDequeCoordOrder(Source({1, 1, 2})), 1);
    EXPECT_EQ(PointDequeCoordOrder(Source({3, 2, 2})), -1);
    // A coordinate that turns back, or one that is not a number, leaves the source without an
    // order.
    EXPECT_EQ(PointDequeCoordOrder(Source({1, 3, 2})), 0);
    EXPECT_EQ(PointDequeCoordOrder(Source({1, NAN, 2})), 0);
}

TEST(WaveRange, WavePointsAreTheSameWhateverTheSourceOrder)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(0, 0.5);
    std::uniform_real_distribution<double> end(-2, 32);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Ascending with repeated coordinates, the same reversed, and shuffled.
        std::vector<double> coords{0};
        // Rounding to quarters makes repeats (a step of 0.1 becomes 0, 0.2 becomes 0.25) and lets
        // points fall exactly on the 1 m bounds, since quarters are exact in a double.
        while (coords.size() < 120)
            coords.push_back(coords.back() + std::round(step(random) * 4) / 4);
        std::vector<double> reversed(coords.rbegin(), coords.rend());
        std::vector<double> shuffled = coords;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        VPoint a;
        VPoint b;
        // The source spans about 30 m, so ends from -2 to 32 can lie off it, and the first end may
        // be on either side of the second.
        a.Init(std::round(end(random) * 4) / 4, 0);
        b.Init(std::round(end(random) * 4) / 4, 0);
        for (const auto& c : {coords, reversed, shuffled})
        {
            const VPointSequence source = Source(c);
            const VWavePtr wave = MakeWave(a, b, source);
            ASSERT_EQ(Values(*wave), Expected(a, b, source)) << trial;
            EXPECT_EQ(wave->first.coord, a.coord);
            EXPECT_EQ(wave->second.coord, b.coord);
        }
    }
}

TEST(PointStore, SpansKeepTheirPointsWhileTheStoreMovesOn)
{
    VPointStore store;
    const auto point = [](double x)
    {
        VPoint p;
        p.Init(x, 2 * x);
        return p;
    };
    for (int i = 0; i < 10; ++i)
        store.push_back(point(i));
    // Point 0 goes before the span is taken, so early[i] is point i + 1, with value 2 * (i + 1).
    store.pop_front();
    const VPointSpan early = store.Span();
    ASSERT_EQ(early.size(), 9u);
    // Enough points to fill several blocks of the store, the front dropped as they come.
    for (int i = 10; i < 20000; ++i)
    {
        store.push_back(point(i));
        if (store.size() > 50)
            store.pop_front();
    }
    EXPECT_EQ(store.size(), 50u);
    // Of points 0 to 19999 the last 50 remain, so the front is 19950.
    EXPECT_EQ(store.front().coord, 19950);
    EXPECT_EQ(store.Span().back().value, 2 * 19999);
    for (std::size_t i = 0; i < early.size(); ++i)
        EXPECT_EQ(early[i].value, 2.0 * static_cast<double>(i + 1));
}

TEST(PointStore, ASpanBuiltByHandLeavesItsCopiesAlone)
{
    VPointSpan built;
    for (double x : {1.0, 2.0, 3.0})
    {
        VPoint p;
        p.Init(x, x);
        built.push_back(p);
    }
    const VPointSpan copy = built;
    const VPointSpan head = built.Sub(built.begin(), built.begin() + 2);
    VPoint more;
    more.Init(4, 4);
    // Both spans were taken before this append, so neither may see the fourth point.
    built.push_back(more);
    EXPECT_EQ(built.size(), 4u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.back().coord, 3);
    EXPECT_EQ(head.size(), 2u);
    EXPECT_EQ(head.back().coord, 2);
    built.clear();
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(copy.front().coord, 1);
}
